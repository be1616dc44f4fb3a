// Draws a framed sine curve through the library and prints every call that
// reaches the device: a tiny text driver shows what a real driver receives.
#include <cmath>
#include <cstdio>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"

static void print_init(VxStream*) {
  vxP_set_pmm(10, 10);
  vxP_setphy(0, 1999, 0, 1499);
  printf("init: 2000 x 1500 device units, 10 per mm\n");
}
static void print_line(VxStream*, short x1, short y1, short x2, short y2) {
  printf("line %d,%d -> %d,%d\n", x1, y1, x2, y2);
}
static void print_polyline(VxStream*, short* x, short* y, int n) {
  printf("polyline of %d points: %d,%d ... %d,%d\n", n, x[0], y[0], x[n - 1], y[n - 1]);
}
static void print_eop(VxStream*) { printf("end of page\n"); }
static void print_bop(VxStream* pls) { printf("begin page %d\n", ++pls->page_number); }
static void print_tidy(VxStream*) { printf("tidy\n"); }
static void print_state(VxStream* pls, int op) {
  if (op == STATE_COLOR0)
    printf("colour %d,%d,%d\n", pls->current_colour.r, pls->current_colour.g,
           pls->current_colour.b);
}
static void print_escape(VxStream*, int, void*) {}

static VxDispatchTable print_table = {
    "Text listing of driver calls", "print", DEVICE_NONE, 0,
    print_init, print_line, print_polyline, print_eop,
    print_bop,  print_tidy, print_state,    print_escape,
};

int main() {
  vxsc->dispatch = &print_table;
  vxsc->device_ready = 1;
  vxinit();
  vxadv(0);
  vxvsta();
  vxwind(0, 6.2832f, -1.2f, 1.2f);

  // The frame of the viewport.
  float fx[5] = {0, 6.2832f, 6.2832f, 0, 0}, fy[5] = {-1.2f, -1.2f, 1.2f, 1.2f, -1.2f};
  vxline(5, fx, fy);

  // A sine curve of 300 points in two colours, the second dashed.
  float x[300], y[300];
  for (int i = 0; i < 300; i++) {
    x[i] = 6.2832f * i / 299;
    y[i] = std::sin(x[i]);
  }
  vxcol0(9);
  vxline(300, x, y);
  vxcol0(3);
  vxlsty(2);
  vxjoin(0, 0, 6.2832f, 0);
  vxend();
  return 0;
}
