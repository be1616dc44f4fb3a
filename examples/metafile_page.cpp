// Draws two pages of lines, polylines, colours and solid and hatched fills
// into a metafile: metafile_page [file.vxm]. Check, list or replay the file
// with vxmread.
#include <cmath>

#include "core/colour.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/fill.h"
#include "draw/line.h"

int main(int argc, char** argv) {
  vxsdev("vxmeta");
  vxsfnam(argc > 1 ? argv[1] : "metafile_page.vxm");
  // Set before vxinit, because the first page is begun there.
  vxscolbg(255, 255, 255);
  vxinit();
  for (int page = 0; page < 2; page++) {
    vxadv(0);
    vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
    vxwind(0.0f, 10.0f, -1.5f, 1.5f);
    vxcol0(1);
    const float bx[] = {0, 10, 10, 0, 0}, by[] = {-1.5f, -1.5f, 1.5f, 1.5f, -1.5f};
    vxline(5, bx, by);
    for (int i = 0; i < 3; i++) {
      vxcol0(3 + 4 * i);
      // Page 0 fills with pattern 0, solid; page 1 uses patterns 1, 3 and 5.
      vxpsty(page == 0 ? 0 : 1 + 2 * i);
      float x0 = 0.5f + 3.2f * i;
      const float fx[] = {x0, x0 + 2.5f, x0 + 2.5f, x0}, fy[] = {-1.3f, -1.3f, -0.6f, -0.6f};
      vxfill(4, fx, fy);
    }
    float x[200], y[200];
    for (int k = 0; k < 3; k++) {
      vxrgb(k == 0 ? 1.0f : 0.0f, k == 1 ? 0.6f : 0.0f, k == 2 ? 1.0f : 0.0f);
      vxwid(1 + 4 * k);
      for (int i = 0; i < 200; i++) {
        // Dividing by 199 puts the last of the 200 points on x = 10, the window's right edge.
        x[i] = 10.0f * i / 199;
        // Amplitudes 0.3, 0.6 and 0.9 stay within the window's 1.5; adding page raises each
        // frequency, so the two pages differ.
        y[i] = (0.3f + 0.3f * k) * std::sin(x[i] * (1 + k + page) * 0.7f);
      }
      vxline(200, x, y);
    }
    // The last curve left the width at 9, which the rays would otherwise inherit.
    vxwid(0);
    vxcol0(8);
    // Both ends are included: 13 rays, 15 degrees apart.
    for (int i = 0; i <= 12; i++) {
      float a = static_cast<float>(M_PI) * i / 12;
      vxjoin(5.0f, 0.2f, 5.0f + 1.2f * std::cos(a), 0.2f + 1.2f * std::sin(a));
    }
  }
  vxend();
  return 0;
}
