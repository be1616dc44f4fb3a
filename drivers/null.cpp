// The null device: accepts everything and draws nothing.
#include "core/coords.h"
#include "core/driver.h"
#include "drivers/devices.h"

// Gives the stream a fixed resolution and coordinate range, then answers the remaining driver
// calls with empty functions reached through one table.
static void vxD_init_null(VxStream* pls) {
  vxP_set_pmm(128.0f, 128.0f);
  // At 128 units per millimetre this spans about 256 by 192 mm, and 32767 still fits the short
  // coordinates of the line calls.
  vxP_setphy(0, 32767, 0, 24575);
  (void)pls;
}

static void vxD_line_null(VxStream*, short, short, short, short) {}
static void vxD_polyline_null(VxStream*, short*, short*, int) {}
static void vxD_eop_null(VxStream*) {}
static void vxD_bop_null(VxStream*) {}
static void vxD_tidy_null(VxStream*) {}
static void vxD_state_null(VxStream*, int) {}
static void vxD_esc_null(VxStream*, int, void*) {}

// Entries are positional; eop, bop and tidy share a signature, so swapping them would still
// compile.
static const VxDispatchTable null_table = {
    "Null device", "null", DEVICE_NONE, 42,
    vxD_init_null,      // init
    vxD_line_null,      // line
    vxD_polyline_null,  // polyline
    vxD_eop_null,       // eop
    vxD_bop_null,       // bop
    vxD_tidy_null,      // tidy
    vxD_state_null,     // state
    vxD_esc_null,       // escape
};

void vxP_dispatch_init_null(VxDispatchTable* pdt) { *pdt = null_table; }
