// The axes of a 3-D plot: two base axes along the front edges of the
// projected box, a vertical axis at each outer end of that pair, their
// ticks, labels and titles. Everything is drawn in the 2-D world into which
// the box projects; the projected x of a point does not depend on its
// height, so every vertical edge of the box is a vertical line.
#include "draw/box3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "draw/plot3d.h"

namespace {

using Letters = VxAxisOptions;

// Whole steps below v, for the first tick of a walk: far from zero too (an
// axis at 1.7e9 in steps of 200), 0 for what is not finite.
float floor_steps(float v) { return std::isfinite(v) ? std::floor(v) : 0.0f; }

// The unit direction on the page (millimetres) of the world vector (dx, dy).
void page_direction(float dx, float dy, float* c, float* s) {
  float a = vxsc->wm_xscl * dx, b = vxsc->wm_yscl * dy;
  float d = std::sqrt(a * a + b * b);
  if (d > 0.0f) {
    *c = a / d;
    *s = b / d;
  } else {
    *c = 1.0f;
    *s = 0.0f;
  }
}

// Hands a text to the driver at a point given in millimetres, moved back
// along the transform's baseline by just times its length.
void place_text(float just, const float* xform, float xmm, float ymm, const char* text) {
  float shift = just == 0.0f ? 0.0f : just * vxP_text_length(text);
  float rx = xmm - shift * xform[0], ry = ymm - shift * xform[2];
  vxP_driver_text(0, just, xform, vxP_mm_to_phys_x(xmm), vxP_mm_to_phys_y(ymm),
                  vxP_mm_to_phys_x(rx), vxP_mm_to_phys_y(ry), text);
}

// The place of value v along an axis over lo..hi: the fraction from its
// start, measured from hi when the axis runs from high to low values.
float fraction(float v, float lo, float hi, bool descending) {
  return descending ? (hi - v) / (hi - lo) : (v - lo) / (hi - lo);
}

// The label after tn; past every range when the step is lost in the
// magnitude of the values.
float next_label(float tn, float step) {
  float next = tn + step;
  return next == tn ? HUGE_VALF : next;
}

// The ascending tick walk over lo..hi: minor ticks (with "s") and major
// ticks at their values, each through tick(value, major).
template <class F>
void walk_ticks(float lo, float hi, float step, int nsub, const Letters& o, F&& tick) {
  auto inside = [&](float v) { return v >= lo && v <= hi; };
  float tn = floor_steps(lo / step) * step;
  for (;;) {
    float tp = tn + step;
    if (tp == tn) break;  // a step lost in the magnitude of the values
    if (o.has('s')) {
      if (o.has('l')) {
        for (int k = 2; k <= 9; k++) {
          float v = tn + std::log10(static_cast<float>(k));
          if (inside(v)) tick(v, false);
        }
      } else {
        for (int i = 1; i <= nsub - 1; i++) {
          float v = tn + static_cast<float>(i) * step / static_cast<float>(nsub);
          if (inside(v)) tick(v, false);
        }
      }
    }
    if (!inside(tp)) break;
    tick(tp, true);
    tn = tp;
  }
}

}  // namespace

// ---- Text under a base axis and beside a vertical axis ----

void vxP_axis3_base_text(float wx1, float wy1, float wx2, float wy2, float disp, float pos,
                         float just, const char* text) {
  float c, s;
  page_direction(wx2 - wx1, wy2 - wy1, &c, &s);
  float xform[4] = {c, 0.0f, s, 1.0f};
  float xmm = vxP_ndc_to_mm_x(vxP_world_to_ndc_x(wx1 + pos * (wx2 - wx1)));
  float ymm = vxP_ndc_to_mm_y(vxP_world_to_ndc_y(wy1 + pos * (wy2 - wy1)));
  ymm -= disp * vxsc->chr_ht;
  place_text(just, xform, xmm, ymm, text);
}

void vxP_axis3_z_text(const char* side, float dx, float dy, float wx, float wy1, float wy2,
                      float disp, float pos, float just, const char* text) {
  float c, s;
  page_direction(dx, dy, &c, &s);
  float y = wy1 + pos * (wy2 - wy1);
  bool along = std::strchr(side, 'v') || std::strchr(side, 'V');
  bool up = std::strchr(side, 'h') || std::strchr(side, 'H');
  float xform[4] = {c, 0.0f, s, 1.0f};
  if (!along && up) {
    xform[0] = 0.0f;
    xform[1] = -c;
    xform[2] = 1.0f;
    xform[3] = -s;
  }
  float xmm = vxP_ndc_to_mm_x(vxP_world_to_ndc_x(wx)) - disp * vxsc->chr_ht * c;
  float ymm = vxP_ndc_to_mm_y(vxP_world_to_ndc_y(y)) - disp * vxsc->chr_ht * s;
  place_text(just, xform, xmm, ymm, text);
}

// ---- One base axis ----

void vxP_axis3_base(const char* opt, const char* label, float wx1, float wy1, float wx2,
                    float wy2, float vfrom, float vto, float tick, int nsub, int* digits) {
  Letters o(opt);
  float lo = std::min(vfrom, vto), hi = std::max(vfrom, vto);
  bool descending = vto <= vfrom;
  float dwx = wx2 - wx1, dwy = wy2 - wy1;
  // Tick lengths as the 2-D axes take them: sizes of any value, not a
  // number included, give a length within the device range.
  int major = std::max(1, vxP_round(vxsc->maj_ht * vxsc->ypmm));
  int minor = std::max(1, vxP_round(vxsc->min_ht * vxsc->ypmm));
  float tick1 = tick;
  int nsub1 = nsub;

  if (o.has('u')) vxP_axis3_base_text(wx1, wy1, wx2, wy2, 3.2f, 0.5f, 0.5f, label);
  if (!o.has('b')) return;
  if (o.has('l')) tick1 = 1.0f;
  if (o.has('t')) vxdtik(lo, hi, &tick1, &nsub1);

  vxP_moveto_world(wx1, wy1);
  if (o.has('t')) {
    bool down = o.has('i');
    walk_ticks(lo, hi, tick1, nsub1, o, [&](float v, bool is_major) {
      float f = fraction(v, lo, hi, descending);
      int len = is_major ? major : minor;
      vxP_tick_vertical(vxP_world_to_phys_x(wx1 + f * dwx), vxP_world_to_phys_y(wy1 + f * dwy),
                        down ? len : 0, down ? 0 : len);
    });
  }
  vxP_lineto_world(wx2, wy2);

  if (!(o.has('n') && o.has('t'))) return;
  int mode, prec, scale;
  vxP_label_precision(lo, hi, tick1, o.has('f'), &mode, &prec, *digits, &scale);
  float margin = 0.1f * tick1;
  std::vector<float> values;
  for (float tn = (floor_steps(lo / tick1) + 1.0f) * tick1; tn >= lo && tn <= hi;
       tn = next_label(tn, tick1)) {
    if (tn >= lo + margin && tn <= hi - margin) values.push_back(tn);
  }
  prec = vxP_distinct_precision(values.data(), static_cast<int>(values.size()), scale, prec,
                                o.has('l'), o.has('f'));
  char text[VX_LABEL_SIZE];
  for (float tn : values) {
    vxP_label_format(tn, scale, prec, text, o.has('l'), o.has('f'));
    vxP_axis3_base_text(wx1, wy1, wx2, wy2, 1.5f, fraction(tn, lo, hi, descending), 0.5f, text);
  }
  *digits = 2;
  if (!o.has('l') && mode == 1) {
    std::snprintf(text, sizeof text, "(x10#u%d#d)", scale);
    vxP_axis3_base_text(wx1, wy1, wx2, wy2, 3.2f, 1.0f, 0.5f, text);
  }
}

// ---- One vertical axis ----

void vxP_axis3_z(const char* opt, const char* label, int right, float dx, float dy, float wx,
                 float wy1, float wy2, float vmin, float vmax, float tick, int nsub,
                 int* digits) {
  Letters o(opt);
  float lo = std::min(vmin, vmax), hi = std::max(vmin, vmax);
  bool descending = vmax <= vmin;
  float dwy = wy2 - wy1;
  float major = vxsc->maj_ht, minor = vxsc->min_ht;
  float tick1 = tick;
  int nsub1 = nsub;

  if (o.has('u') && right == 0)
    vxP_axis3_z_text("h", dx, dy, wx, wy1, wy2, 5.0f, 0.5f, 0.5f, label);
  if (o.has('v') && right == 1)
    vxP_axis3_z_text("h", dx, dy, wx, wy1, wy2, -5.0f, 0.5f, 0.5f, label);
  if (!((right == 0 && o.has('b')) || (right == 1 && o.has('c')))) return;

  if (o.has('l')) tick1 = 1.0f;
  if (o.has('t')) vxdtik(lo, hi, &tick1, &nsub1);
  if ((o.has('i') && right == 0) || (!o.has('i') && right == 1)) {
    major = -major;
    minor = -minor;
  }
  float c, s;
  page_direction(dx, dy, &c, &s);

  vxP_moveto_world(wx, wy1);
  if (o.has('t')) {
    float xmm = vxP_world_to_mm_x(wx);
    walk_ticks(lo, hi, tick1, nsub1, o, [&](float v, bool is_major) {
      float f = fraction(v, lo, hi, descending);
      float len = is_major ? major : minor;
      vxP_tick_mm(xmm, vxP_world_to_mm_y(wy1 + f * dwy), len * c, len * s);
    });
  }
  vxP_lineto_world(wx, wy2);

  if (!((o.has('n') || o.has('m')) && o.has('t'))) return;
  int mode, prec, scale;
  vxP_label_precision(lo, hi, tick1, o.has('f'), &mode, &prec, *digits, &scale);
  *digits = 0;
  std::vector<float> values;
  for (float tn = (floor_steps(lo / tick1) + 1.0f) * tick1; tn >= lo && tn <= hi;
       tn = next_label(tn, tick1))
    values.push_back(tn);
  prec = vxP_distinct_precision(values.data(), static_cast<int>(values.size()), scale, prec,
                                o.has('l'), o.has('f'));
  char text[VX_LABEL_SIZE];
  for (float tn : values) {
    vxP_label_format(tn, scale, prec, text, o.has('l'), o.has('f'));
    float f = fraction(tn, lo, hi, descending);
    if (o.has('n') && right == 0) vxP_axis3_z_text("v", dx, dy, wx, wy1, wy2, 0.5f, f, 1.0f, text);
    if (o.has('m') && right == 1)
      vxP_axis3_z_text("v", dx, dy, wx, wy1, wy2, -0.5f, f, 0.0f, text);
    *digits = std::max(*digits, static_cast<int>(std::strlen(text)));
  }
  if (!o.has('l') && mode == 1) {
    std::snprintf(text, sizeof text, "(x10#u%d#d)", scale);
    if (o.has('n') && right == 0)
      vxP_axis3_z_text("v", dx, dy, wx, wy1, wy2, 0.5f, 1.15f, 0.5f, text);
    if (o.has('m') && right == 1)
      vxP_axis3_z_text("v", dx, dy, wx, wy1, wy2, -0.5f, 1.15f, 0.5f, text);
  }
}

// ---- The box ----

void vxbox3(const char* xopt, const char* xlabel, float xtick, int nxsub, const char* yopt,
            const char* ylabel, float ytick, int nysub, const char* zopt, const char* zlabel,
            float ztick, int nzsub) {
  if (vxsc->level < 3) {
    vxabort("vxbox3: Please set up window first");
    return;
  }
  // The counts of ticks are held against the limit before anything is drawn.
  struct Ticks {
    const char* opt;
    char name;
    float a, b, tick;
    int nsub;
  };
  const Ticks ticks[] = {
      {xopt, 'x', vxsc->dom_xmin, vxsc->dom_xmax, xtick, nxsub},
      {yopt, 'y', vxsc->dom_ymin, vxsc->dom_ymax, ytick, nysub},
      {zopt, 'z', vxsc->z_min, vxsc->z_max, ztick, nzsub},
  };
  for (const Ticks& t : ticks) {
    Letters o(t.opt);
    if (!o.has('t')) continue;
    float lo = std::min(t.a, t.b), hi = std::max(t.a, t.b);
    float tick = o.has('l') ? 1.0f : t.tick;
    int nsub = t.nsub;
    vxdtik(lo, hi, &tick, &nsub);
    if (!(vxP_tick_count(VxAxisOptions(t.opt), lo, hi, tick, nsub) <= VX_MAX_TICKS)) {
      vxabortf("vxbox3: Too many ticks on the %c axis (at most %d)", t.name, VX_MAX_TICKS);
      return;
    }
  }

  int xdig = vxsc->xdigmax, ydig = vxsc->ydigmax, zdig = vxsc->zdigmax;

  // The back-wall grid the 3-D plots draw.
  vxsc->back_grid = Letters(zopt).has('d');
  if (vxsc->back_grid) {
    vxsc->back_grid_spacing = ztick;
    vxsc->back_grid_colour = vxsc->icol0;
  }

  const float xmin = vxsc->dom_xmin, xmax = vxsc->dom_xmax;
  const float ymin = vxsc->dom_ymin, ymax = vxsc->dom_ymax;
  const float zmin = vxsc->z_min, zmax = vxsc->z_max;
  // One axis of the pair: its base corners, values and settings.
  struct Axis {
    float x1, y1, x2, y2;  // 3-D base corners, from and to
    float vfrom, vto;
    bool is_x;
  };
  Axis first, second;
  const float cxx = vxsc->cxx, cxy = vxsc->cxy;
  const Axis ax_a = {xmin, ymin, xmax, ymin, xmin, xmax, true};
  const Axis ay_a = {xmin, ymax, xmin, ymin, ymax, ymin, false};
  const Axis ax_b = {xmax, ymax, xmin, ymax, xmax, xmin, true};
  const Axis ay_c = {xmax, ymin, xmax, ymax, ymin, ymax, false};
  if (cxx >= 0 && cxy <= 0) {
    first = ax_a, second = ay_a;
  } else if (cxx <= 0 && cxy <= 0) {
    first = ay_a, second = ax_b;
  } else if (cxx <= 0 && cxy >= 0) {
    first = ax_b, second = ay_c;
  } else {
    first = ay_c, second = ax_a;
  }

  auto draw_base = [&](const Axis& a) {
    vxP_axis3_base(a.is_x ? xopt : yopt, a.is_x ? xlabel : ylabel,
                   vxP_3d_to_world_x(a.x1, a.y1), vxP_3d_to_world_y(a.x1, a.y1, zmin),
                   vxP_3d_to_world_x(a.x2, a.y2), vxP_3d_to_world_y(a.x2, a.y2, zmin), a.vfrom,
                   a.vto, a.is_x ? xtick : ytick, a.is_x ? nxsub : nysub, a.is_x ? &xdig : &ydig);
  };
  // The vertical axis at one end (to: the axis's end, else its start).
  auto draw_z = [&](const Axis& a, int right, bool to) {
    float dx = vxP_3d_to_world_x(a.x2, a.y2) - vxP_3d_to_world_x(a.x1, a.y1);
    float dy = vxP_3d_to_world_y(a.x2, a.y2, zmin) - vxP_3d_to_world_y(a.x1, a.y1, zmin);
    float cx = to ? a.x2 : a.x1, cy = to ? a.y2 : a.y1;
    vxP_axis3_z(zopt, zlabel, right, dx, dy, vxP_3d_to_world_x(cx, cy),
                vxP_3d_to_world_y(cx, cy, zmin), vxP_3d_to_world_y(cx, cy, zmax), zmin, zmax,
                ztick, nzsub, &zdig);
  };
  draw_base(first);
  draw_z(first, 1, true);
  draw_base(second);
  zdig = vxsc->zdigmax;
  draw_z(second, 0, false);

  vxsc->xdigits = xdig;
  vxsc->ydigits = ydig;
  vxsc->zdigits = zdig;
}
