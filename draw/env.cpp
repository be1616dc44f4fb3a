// vxenv: a whole graph set up in one call.
#include "draw/axes.h"

#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"

namespace {

// The frame each axis code asks for; null options draw no box.
struct AxisStyle {
  int code;
  const char* xopt;
  const char* yopt;
};

const AxisStyle AXIS_STYLES[] = {
    {-2, nullptr, nullptr},
    {-1, "bc", "bc"},
    {0, "bcnst", "bcnstv"},
    {1, "abcnst", "abcnstv"},
    {2, "abcgnst", "abcgnstv"},
    {10, "bclnst", "bcnstv"},
    {11, "abclnst", "abcnstv"},
    {12, "abcglnst", "abcgnstv"},
    {20, "bcnst", "bclnstv"},
    {21, "abcnst", "abclnstv"},
    {22, "abcgnst", "abcglnstv"},
    {30, "bclnst", "bclnstv"},
    {31, "abclnst", "abclnstv"},
    {32, "abcglnst", "abcglnstv"},
};

}  // namespace

void vxenv(float xmin, float xmax, float ymin, float ymax, int just, int axis) {
  if (!vxP_require_init("vxenv")) return;
  // Limits that are not finite, or whose range is not, are invalid too.
  if (xmin == xmax || !std::isfinite(xmax - xmin)) {
    vxabort("vxenv: Invalid xmin and xmax arguments");
    return;
  }
  if (ymin == ymax || !std::isfinite(ymax - ymin)) {
    vxabort("vxenv: Invalid ymin and ymax arguments");
    return;
  }
  if (just != 0 && just != 1) {
    vxabort("vxenv: Invalid just option");
    return;
  }
  vxadv(0);
  if (just == 1) {
    // Equal millimetre scales in x and y, within margins of 8 and 5
    // character heights.
    float h = vxsc->chr_ht;
    float sx0, sx1, sy0, sy1;
    vxgspa(&sx0, &sx1, &sy0, &sy1);
    float lx = std::fabs(xmax - xmin), ly = std::fabs(ymax - ymin);
    float width = sx1 - sx0, height = sy1 - sy0;
    float xscale = lx / (width - 8.0f * h - 5.0f * h);
    float yscale = ly / (height - 5.0f * h - 5.0f * h);
    float s = std::max(xscale, yscale);
    float vx0 = std::max(8.0f * h, 0.5f * (width - lx / s));
    float vy0 = std::max(5.0f * h, 0.5f * (height - ly / s));
    vxsvpa(vx0, vx0 + lx / s, vy0, vy0 + ly / s);
  } else {
    vxvsta();
  }
  vxwind(xmin, xmax, ymin, ymax);
  for (const AxisStyle& style : AXIS_STYLES) {
    if (style.code != axis) continue;
    if (style.xopt) vxbox(style.xopt, 0.0f, 0, style.yopt, 0.0f, 0);
    return;
  }
  vxwarn("vxenv: Invalid axis argument");
}
