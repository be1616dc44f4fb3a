// The null device: accepts everything and draws nothing.
#include "core/coords.h"
#include "core/driver.h"
#include "core/vxstream.h"
#include "drivers/devices.h"

// Given a page in pixels (vxsetopt geometry), the null device stands in for
// a window of that size: its page has the window's shape and it takes
// fills and outline text whole, as the window device does, so that its
// plot buffer holds what a widget's would and copies of it are a widget's.
static void vxD_init_null(VxStream* pls) {
  vxP_setphy(0, 32767, 0, 24575);
  pls->drv_symbols = 1;  // and draws none
  if (pls->page_xlen > 0 && pls->page_ylen > 0) {
    pls->drv_solid_fill = 1;
    pls->drv_outline_text = 1;
    static_cast<void>(vxP_window_page(32768, 24576, pls->page_xlen, pls->page_ylen, 1));
  } else {
    vxP_set_pmm(128.0f, 128.0f);
  }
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
