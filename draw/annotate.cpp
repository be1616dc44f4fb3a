// Symbols, point markers, arrows and text placed around the viewport or at
// a world point.
#include "draw/annotate.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/hershey.h"
#include "draw/line.h"

namespace {

// The matrices are stored by rows, so elements 0 and 2 give the baseline direction in x and y.
// vxmtex shifts justified text along exactly these two, so a new matrix must keep that layout.
const float HORIZONTAL[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float VERTICAL[4] = {0.0f, -1.0f, 1.0f, 0.0f};  // reads upward

// Truncates toward zero into the int range (NaN gives 0).
int trunc_to_int(float v) {
  if (!(v == v)) return 0;
  // INT_MAX as a float rounds up to 2147483648, so the test must be >= for that value to be
  // clamped. The largest float below it, 2147483520, still converts without overflow.
  if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Hands a string to the driver interface with its text point and the start
// point justification moves it to, both in millimetres.
void place_text(float just, const float* xform, float xmm, float ymm, float refxmm,
                float refymm, const char* text) {
  vxP_driver_text(0, just, xform, vxP_mm_to_phys_x(xmm), vxP_mm_to_phys_y(ymm),
                  vxP_mm_to_phys_x(refxmm), vxP_mm_to_phys_y(refymm), text);
}

}  // namespace

// ---- Symbols ----

namespace {

// The symbols of n world points, converted a chunk at a time; h is a
// Hershey number, or -1 for dots. A dot whose point a device coordinate
// can't hold (NaN, far off the page) is the segment vxjoin draws there:
// nothing.
void symbols_at(int h, int n, const float* x, const float* y) {
  constexpr int kChunk = 1024;
  int px[kChunk], py[kChunk];
  int k = 0;
  // The world-to-device map of vxP_world_to_phys_x and _y, read once.
  const float xscl = vxsc->wp_xscl, xoff = vxsc->wp_xoff;
  const float yscl = vxsc->wp_yscl, yoff = vxsc->wp_yoff;
  auto draw = [&] {
    if (h < 0)
      vxP_symbol_dots(k, px, py);
    else
      vxP_hershey_symbols(h, k, px, py);
    k = 0;
  };
  for (int i = 0; i < n; i++) {
    if (h < 0) {
      float fx = xscl * x[i] + xoff, fy = yscl * y[i] + yoff;
      if (!(std::fabs(fx) <= static_cast<float>(VX_PHYS_LIMIT) &&
            std::fabs(fy) <= static_cast<float>(VX_PHYS_LIMIT))) {
        draw();
        vxjoin(x[i], y[i], x[i], y[i]);
        continue;
      }
    }
    px[k] = vxP_round(xscl * x[i] + xoff);
    py[k] = vxP_round(yscl * y[i] + yoff);
    if (++k == kChunk) draw();
  }
  draw();
}

}  // namespace

void vxsym(int n, const float* x, const float* y, int code) {
  if (vxsc->level < 3) {
    vxabort("vxsym: Please set up window first");
    return;
  }
  if (code < 0) {
    vxabort("vxsym: Invalid code");
    return;
  }
  symbols_at(code, n, x, y);
}

void vxpoin(int n, const float* x, const float* y, int code) {
  if (vxsc->level < 3) {
    vxabort("vxpoin: Please set up window first");
    return;
  }
  if (code < -1 || code > 127) {
    vxabort("vxpoin: Invalid code");
    return;
  }
  symbols_at(code == -1 ? -1 : vxP_hershey_lookup(code), n, x, y);
}

// ---- Arrows ----

void vxarrows(const float* u, const float* v, const float* x, const float* y, int n,
              float scale, float dx, float dy) {
  // The arrow in units of the half vector: a shaft and one barb.
  static const float along[4] = {0.5f, -0.5f, -0.27f, -0.5f};
  // Each column is one point, as a multiple of the half vector and of its perpendicular. With a
  // half vector of (100, 0) device units the shaft runs from +50 to -50 and the barb from (-27, 0)
  // to (-50, 20), relative to the grid point.
  static const float across[4] = {0.0f, 0.0f, 0.0f, 0.2f};
  if (n < 1) return;
  // A positive scale is used as given. Otherwise the largest component, counted in grid spacings,
  // sets the scale.
  if (scale <= 0.0f) {
    float umax = 0.0f, vmax = 0.0f;
    for (int i = 0; i < n; i++) {
      umax = std::fmax(umax, std::fabs(u[i]));
      vmax = std::fmax(vmax, std::fabs(v[i]));
    }
    umax /= std::fabs(dx);
    vmax /= std::fabs(dy);
    float m = umax > vmax ? umax : vmax;
    // All vectors zero: there is nothing to draw and no scale to fit.
    if (!(m > 0.0f)) return;
    // With a largest u of 4 and dx 0.5, m is 8 and t 0.25, so that vector becomes 1.0 long, two
    // spacings. The shaft drawn is half the vector, hence one spacing. A negative scale multiplies
    // this fit: -2 doubles the arrows.
    float t = 2.0f / m;
    scale = scale == 0.0f ? t : -scale * t;
  }
  for (int i = 0; i < n; i++) {
    float su = scale * u[i];
    float sv = scale * v[i];
    if (su == 0.0f && sv == 0.0f) continue;
    int px = vxP_world_to_phys_x(x[i]);
    int py = vxP_world_to_phys_y(y[i]);
    float hx = static_cast<float>(vxP_world_to_phys_x(x[i] + 0.5f * su) - px);
    float hy = static_cast<float>(vxP_world_to_phys_y(y[i] + 0.5f * sv) - py);
    int ax[4], ay[4];
    for (int k = 0; k < 4; k++) {
      // The perpendicular is formed from device differences, after the world scaling, by swapping
      // hx and hy and negating one.
      ax[k] = trunc_to_int(hx * along[k] - hy * across[k] + px);
      ay[k] = trunc_to_int(hy * along[k] + hx * across[k] + py);
    }
    vxP_moveto_phys(ax[0], ay[0]);
    vxP_lineto_phys(ax[1], ay[1]);
    vxP_moveto_phys(ax[2], ay[2]);
    vxP_lineto_phys(ax[3], ay[3]);
  }
}

// ---- Text ----

void vxlab(const char* xlabel, const char* ylabel, const char* tlabel) {
  if (vxsc->level < 2) {
    vxabort("vxlab: Please set up viewport first");
    return;
  }
  vxmtex("t", 2.0f, 0.5f, 0.5f, tlabel);
  vxmtex("b", 3.2f, 0.5f, 0.5f, xlabel);
  vxmtex("l", 5.0f, 0.5f, 0.5f, ylabel);
}

namespace {

enum Edge { EDGE_BOTTOM, EDGE_TOP, EDGE_LEFT, EDGE_RIGHT };

// The side codes of vxmtex, tested in this order; a side matches when it
// contains either text.
struct SideRule {
  const char* text;
  const char* other;
  Edge edge;
  const float* xform;
};

// "lv" also contains "l", so the horizontal rules must stand before the plain ones. Bottom and top
// win over the sides when a string names several.
const SideRule SIDE_RULES[] = {
    {"b", "B", EDGE_BOTTOM, HORIZONTAL}, {"t", "T", EDGE_TOP, HORIZONTAL},
    {"LV", "lv", EDGE_LEFT, HORIZONTAL}, {"RV", "rv", EDGE_RIGHT, HORIZONTAL},
    {"l", "L", EDGE_LEFT, VERTICAL},     {"r", "R", EDGE_RIGHT, VERTICAL},
};

const SideRule* find_side(const char* side) {
  if (!side) return nullptr;
  for (const SideRule& rule : SIDE_RULES)
    if (std::strstr(side, rule.text) || std::strstr(side, rule.other)) return &rule;
  return nullptr;
}

}  // namespace

void vxmtex(const char* side, float disp, float pos, float just, const char* text) {
  if (vxsc->level < 2) {
    vxabort("vxmtex: Please set up viewport first");
    return;
  }
  const SideRule* rule = find_side(side);
  if (!rule) return;
  int cx0, cx1, cy0, cy1;
  vxP_get_clip(&cx0, &cx1, &cy0, &cy1);
  vxP_set_clip(vxsc->spp_xmin, vxsc->spp_xmax, vxsc->spp_ymin, vxsc->spp_ymax);

  float vxmin = vxsc->vpd_xmin, vxmax = vxsc->vpd_xmax;
  float vymin = vxsc->vpd_ymin, vymax = vxsc->vpd_ymax;
  float offset = disp * vxsc->chr_ht;
  float xmm, ymm;
  switch (rule->edge) {
    case EDGE_BOTTOM:
    case EDGE_TOP:
      xmm = vxP_ndc_to_mm_x(vxmin + pos * (vxmax - vxmin));
      ymm = rule->edge == EDGE_BOTTOM ? vxP_ndc_to_mm_y(vymin) - offset
                                      : vxP_ndc_to_mm_y(vymax) + offset;
      break;
    default:
      ymm = vxP_ndc_to_mm_y(vymin + pos * (vymax - vymin));
      xmm = rule->edge == EDGE_LEFT ? vxP_ndc_to_mm_x(vxmin) - offset
                                    : vxP_ndc_to_mm_x(vxmax) + offset;
      break;
  }
  const float* xform = rule->xform;
  float shift = just == 0.0f ? 0.0f : just * vxP_text_length(text);
  place_text(just, xform, xmm, ymm, xmm - shift * xform[0], ymm - shift * xform[2], text);
  vxP_set_clip(cx0, cx1, cy0, cy1);
}

void vxptex(float x, float y, float dx, float dy, float just, const char* text) {
  if (vxsc->level < 3) {
    vxabort("vxptex: Please set up window first");
    return;
  }
  if (dx == 0.0f && dy == 0.0f) dx = 1.0f;
  float c = vxsc->wm_xscl * dx;
  float s = vxsc->wm_yscl * dy;
  float d = std::sqrt(c * c + s * s);
  if (d > 0.0f) {
    c /= d;
    s /= d;
  } else {
    c = 1.0f;
    s = 0.0f;
  }
  float xform[4] = {c, -s, s, c};
  float xmm = vxP_ndc_to_mm_x(vxP_world_to_ndc_x(x));
  float ymm = vxP_ndc_to_mm_y(vxP_world_to_ndc_y(y));
  float shift = just == 0.0f ? 0.0f : just * vxP_text_length(text);
  place_text(just, xform, xmm, ymm, xmm - shift * c, ymm - shift * s, text);
}

void vxgtext(const char* text, float* length, float* above, float* below) {
  *length = *above = *below = 0.0f;
  if (!vxP_require_init("vxgtext")) return;
  VxTextExtent extent;
  vxP_text_extent(text, &extent);
  *length = extent.length;
  *above = extent.above;
  *below = extent.below;
}
