// Draws a framed sine curve through the library into a tiny driver of its
// own that counts what it receives, and prints the count: what a real
// driver is handed for one page.
#include <cmath>
#include <cstdio>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "drivers/library.h"

namespace {

struct Counts {
  int pages = 0, lines = 0, polylines = 0, points = 0, colours = 0;
};
Counts counts;

void count_init(VxStream*) {
  vxP_set_pmm(10, 10);
  vxP_setphy(0, 1999, 0, 1499);
}
void count_line(VxStream*, short, short, short, short) { counts.lines++; }
void count_polyline(VxStream*, short*, short*, int n) {
  counts.polylines++;
  counts.points += n;
}
void count_eop(VxStream*) {}
void count_bop(VxStream* pls) {
  pls->page_number++;
  counts.pages++;
}
void count_tidy(VxStream*) {}
void count_state(VxStream*, int op) { counts.colours += op == STATE_COLOR0; }
void count_escape(VxStream*, int, void*) {}

// A device of 2000 x 1500 units, 10 to the millimetre.
VxDispatchTable count_table = {
    "Count of driver calls", "count", DEVICE_NONE, 0,
    count_init,   // init
    count_line,   // line
    count_polyline,  // polyline
    count_eop,    // eop
    count_bop,    // bop
    count_tidy,   // tidy
    count_state,  // state
    count_escape,  // escape
};

}  // namespace

int main() {
  vxLibraryInit();
  vxsc->dispatch = &count_table;
  vxsc->device_ready = 1;
  vxinit();
  vxadv(0);
  vxvsta();
  vxwind(0, 6.2832f, -1.2f, 1.2f);

  // The frame of the viewport.
  float fx[5] = {0, 6.2832f, 6.2832f, 0, 0}, fy[5] = {-1.2f, -1.2f, 1.2f, 1.2f, -1.2f};
  vxline(5, fx, fy);

  // A sine curve of 300 points in two colours, the axis dashed.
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
  printf("null_lines: %d page, %d lines, %d polylines of %d points in all, %d colour changes\n",
         counts.pages, counts.lines, counts.polylines, counts.points, counts.colours);
  return 0;
}
