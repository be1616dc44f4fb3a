// Draws one page of lines, polylines, colours and solid fills into a colour
// PostScript file: ps_page [file.ps]
#include <cmath>

#include "core/colour.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "drivers/library.h"

int main(int argc, char** argv) {
  vxLibraryInit();
  vxsdev("psc");
  vxsfnam(argc > 1 ? argv[1] : "ps_page.ps");
  vxscolbg(255, 255, 255);  // before vxinit: the first page is begun there
  vxinit();
  vxadv(0);
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  vxwind(0.0f, 10.0f, -1.5f, 1.5f);

  // A frame.
  vxcol0(1);
  const float bx[] = {0, 10, 10, 0, 0}, by[] = {-1.5f, -1.5f, 1.5f, 1.5f, -1.5f};
  vxline(5, bx, by);

  // Solid fills in three colours.
  const int fills[] = {3, 9, 13};
  for (int i = 0; i < 3; i++) {
    vxcol0(fills[i]);
    float x0 = 0.5f + 3.2f * i;
    const float fx[] = {x0, x0 + 2.5f, x0 + 2.5f, x0}, fy[] = {-1.3f, -1.3f, -0.6f, -0.6f};
    vxfill(4, fx, fy);
  }

  // Sine curves as polylines, in colours set directly.
  float x[200], y[200];
  for (int k = 0; k < 3; k++) {
    vxrgb(k == 0 ? 1.0f : 0.0f, k == 1 ? 0.6f : 0.0f, k == 2 ? 1.0f : 0.0f);
    vxwid(1 + 4 * k);
    for (int i = 0; i < 200; i++) {
      x[i] = 10.0f * i / 199;
      y[i] = (0.3f + 0.3f * k) * std::sin(x[i] * (1 + k) * 0.7f);
    }
    vxline(200, x, y);
  }

  // Separate segments: a fan of rays.
  vxwid(0);
  vxcol0(8);
  for (int i = 0; i <= 12; i++) {
    float a = static_cast<float>(M_PI) * i / 12;
    vxjoin(5.0f, 0.2f, 5.0f + 1.2f * std::cos(a), 0.2f + 1.2f * std::sin(a));
  }
  vxend();
  return 0;
}
