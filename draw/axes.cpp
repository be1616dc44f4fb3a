// Boxes, axes, ticks, grids, numeric labels and error bars.
#include "draw/axes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/hershey.h"
#include "draw/line.h"

namespace {

using AxisOptions = VxAxisOptions;

// floor() of a float as an int, clamped so that infinities and huge values
// convert without overflow.
int floor_int(float v) {
  if (!(v == v)) return 0;
  // Rounding down, not toward zero, keeps decades right below 1: log10(0.5) is about -0.3 and
  // belongs to decade -1.
  double f = std::floor(static_cast<double>(v));
  return static_cast<int>(std::max(-100000.0, std::min(100000.0, f)));
}

float pow10f(int e) { return std::pow(10.0f, static_cast<float>(e)); }

// The decimal with the fewest significant digits that a float reads back
// as; a float needs at most nine.
// Past 10^15 a double no longer holds every decimal digit: the float's own
// value is written out.
double shortest_decimal(float v) {
  if (!(std::fabs(v) < 1e15f)) return v;
  char text[32];
  for (int digits = 1; digits < 9; digits++) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) return std::strtod(text, nullptr);
  }
  return v;
}

// The world window of the current stream, limits sorted.
struct Window {
  float xmin, xmax, ymin, ymax;
  bool x_reversed, y_reversed;
};

// Ticks, grid and labels compare values against sorted limits. The reversed flags keep the
// direction, which the label positions need.
Window sorted_window() {
  Window w;
  w.xmin = std::min(vxsc->vpw_xmin, vxsc->vpw_xmax);
  w.xmax = std::max(vxsc->vpw_xmin, vxsc->vpw_xmax);
  w.ymin = std::min(vxsc->vpw_ymin, vxsc->vpw_ymax);
  w.ymax = std::max(vxsc->vpw_ymin, vxsc->vpw_ymax);
  w.x_reversed = vxsc->vpw_xmin > vxsc->vpw_xmax;
  w.y_reversed = vxsc->vpw_ymin > vxsc->vpw_ymax;
  return w;
}

// Both limits count as inside. A NaN compares false, so loops that run while a value is inside end
// on it.
bool inside(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

// ---- Tick spacing ----

void vxdtik(float vmin, float vmax, float* tick, int* nsub) {
  // By the fraction of the decade the range spans: the major step, the
  // minor intervals and the decade of the step.
  struct StepRule {
    float above;
    float step;
    int minor;
    int decade;
  };
  static const StepRule rules[] = {
      {0.7781512503f, 2.0f, 4, 0},   // past log10 6
      {0.4771212549f, 1.0f, 5, 0},   // past log10 3
      {0.1760912591f, 5.0f, 5, -1},  // past log10 1.5
      {-HUGE_VALF, 2.0f, 4, -1},
  };
  float range = std::fabs(vmax - vmin);
  float t1 = range > 0.0f && std::isfinite(range) ? std::log10(range) : 0.0f;
  int np = floor_int(t1);
  float t2 = t1 - np;
  const StepRule* rule = rules;
  while (!(t2 > rule->above)) rule++;
  float step = rule->step * pow10f(np + rule->decade);
  if (*tick == 0.0f) {
    *tick = step;
  } else {
    *tick = std::fabs(*tick);
    if (*tick < step * 0.0001f) vxexit("vxdtik: magnitude of specified tick spacing is much too small");
  }
  if (*nsub == 0) *nsub = rule->minor;
  // The most negative int has no positive twin.
  *nsub = *nsub == INT_MIN ? INT_MAX : std::abs(*nsub);
}

double vxP_tick_count(const VxAxisOptions& opt, float lo, float hi, float tick, int nsub) {
  if (!opt.has('t') && !opt.has('g')) return 0;
  double majors = (static_cast<double>(hi) - lo) / tick;
  bool minors = opt.has('s') || opt.has('h');
  double per_major = !minors ? 1 : opt.has('l') ? 9 : std::max(nsub, 1);
  return std::fabs(majors) * per_major;
}

// ---- Label precision and format ----

void vxP_label_precision(float vmin, float vmax, float tick, int fixed, int* mode, int* prec,
                         int digmax, int* scale) {
  *mode = 0;
  *scale = 0;
  if (digmax == 0) digmax = 5;
  // The user's number of digits; far beyond any label, it means the same.
  digmax = std::max(-1000, std::min(1000, digmax));
  bool vmax_bigger = std::fabs(vmax) >= std::fabs(vmin);
  float big = vmax_bigger ? vmax : vmin;
  float small = vmax_bigger ? vmin : vmax;
  float lb = std::fabs(big) > 0.0f ? std::log10(std::fabs(big)) : 0.0f;
  int msd = floor_int(lb);
  int msd2 = std::fabs(small) > 0.0f ? floor_int(std::log10(std::fabs(small))) : msd;
  int digits, limit;
  if (msd >= 0) {
    digits = msd + 1;
    limit = digmax > 0 ? std::min(digmax, 6) : 6;
  } else {
    digits = 2 - msd;
    limit = digmax > 0 ? std::min(digmax, 4) : 4;
  }
  if (big < 0.0f || (small < 0.0f && (msd2 == msd || msd <= 0))) digits++;  // minus sign
  if (digits > limit && !fixed) {
    *mode = 1;
    *scale = msd;
  }
  int tdig = floor_int(std::log10(std::fabs(tick)));
  *prec = *mode ? msd - tdig : std::max(0, -tdig);
  if (*mode == 0 && digmax > 0 && !fixed) {
    if (lb < 0.0f) {
      if (digmax - 2 - *prec < 0) {
        *mode = 1;
        *scale = msd;
      }
    } else {
      *prec = std::max(0, std::min(*prec, digmax - msd - 1));
    }
  }
  if (*mode) *prec = std::max(0, std::min(msd - tdig, std::max(digmax - 1, 3)));
}

void vxP_label_format(float value, int scale, int prec, char* text, int log, int fixed) {
  constexpr int room = VX_LABEL_SIZE - 1;  // characters a label may have
  if (log) {
    int e = vxP_round(value);
    if (fixed && e < 0 && 2 - e <= room) {
      std::snprintf(text, VX_LABEL_SIZE, "%.*f", -e, static_cast<double>(pow10f(e)));
      return;
    }
    if (fixed && e >= 0 && e + 1 <= room) {
      // 10^e in digits, exactly, also past the int range.
      text[0] = '1';
      std::memset(text + 1, '0', e);
      text[e + 1] = '\0';
      return;
    }
    // Plain log labels, and fixed ones too long to write out.
    std::snprintf(text, VX_LABEL_SIZE, "10#u%d", e);
    return;
  }
  if (vxsc->prec_fixed) prec = vxsc->prec;
  prec = std::max(0, std::min(prec, room));
  // The shortest decimal that reads back as the float, rounded in double:
  // 0.35f is 0.35 and rounds up, and a float at 1709000448 is labelled as
  // itself, not as the float nearest to each step of the rounding.
  double v = shortest_decimal(value);
  if (scale != 0) v /= std::pow(10.0, scale);
  double p = std::pow(10.0, prec);
  double t = v * p;
  if (std::isfinite(t)) v = std::floor(t + 0.5) / p;
  // A label too long for the buffer loses decimals; one that does not fit
  // even without them is written with an exponent.
  char wide[2 * VX_LABEL_SIZE + 64];
  for (int p10 = prec; p10 >= 0; p10--) {
    int len = std::snprintf(wide, sizeof wide, "%.*f", p10, v);
    if (len >= 0 && len <= room) {
      std::memcpy(text, wide, len + 1);
      return;
    }
  }
  std::snprintf(text, VX_LABEL_SIZE, "%.*e", std::min(prec, 6), v);
}

// ---- Ticks ----

void vxP_tick_vertical(int x, int y, int below, int above) {
  // The pen draws to the base point instead of moving there, so the stretch of edge since the last
  // tick is drawn on the way. It ends on the base again for the next stretch. The caller must have
  // placed the pen on the line first.
  vxP_lineto_phys(x, y);
  if (below != 0) vxP_lineto_phys(x, y - below);
  if (above != 0) vxP_lineto_phys(x, y + above);
  vxP_lineto_phys(x, y);
}

void vxP_tick_horizontal(int x, int y, int left, int right) {
  vxP_lineto_phys(x, y);
  if (left != 0) vxP_lineto_phys(x - left, y);
  if (right != 0) vxP_lineto_phys(x + right, y);
  vxP_lineto_phys(x, y);
}

void vxP_tick_mm(float x, float y, float dx, float dy) {
  int px = vxP_mm_to_phys_x(x), py = vxP_mm_to_phys_y(y);
  vxP_lineto_phys(px, py);
  vxP_lineto_phys(vxP_mm_to_phys_x(x + dx), vxP_mm_to_phys_y(y + dy));
  vxP_lineto_phys(px, py);
}

namespace {

// One edge or axis line of the frame, with its ticks.
struct FrameLine {
  bool x_axis;          // ticks at x values (vertical ticks)
  int x0, y0, x1, y1;   // from, to (device)
  bool ascending;       // tick walk order
  int outside;          // the side outside the viewport: 1 below/left, 2 above/right, 0 both
};

// The tick walk of one axis.
struct TickAxis {
  // On an axis with ticks or a grid, d and n pass through vxdtik in vxaxes before use, so zeros
  // there have been replaced.
  AxisOptions opt;
  float lo, hi;  // sorted window limits
  float d;       // major spacing
  int n;         // minor intervals
  int major, minor;  // tick lengths, device units
};

void place_tick(const TickAxis& axis, const FrameLine& line, float value, bool major) {
  int len = major ? axis.major : axis.minor;
  int side1 = len, side2 = len;
  if (line.outside != 0) {
    // On the bottom edge, outside is 1 and side1 points down. Without "i" the tick goes to side2,
    // up into the viewport; with "i" it goes to side1. Axis lines, with outside 0, keep both
    // halves.
    bool out = axis.opt.has('i');
    bool first_outside = line.outside == 1;
    // Ticks point into the viewport, or out of it with "i".
    bool draw_first = first_outside == out;
    side1 = draw_first ? len : 0;
    side2 = draw_first ? 0 : len;
  }
  if (line.x_axis)
    vxP_tick_vertical(vxP_world_to_phys_x(value), line.y0, side1, side2);
  else
    vxP_tick_horizontal(line.x0, vxP_world_to_phys_y(value), side1, side2);
}

// Places the minor ticks of the interval above base in walk order.
void place_minor(const TickAxis& axis, const FrameLine& line, float base, bool ascending) {
  if (!axis.opt.has('s')) return;
  bool log = axis.opt.has('l');
  // A decade has 8 minor ticks, at log10 of 2 to 9, whatever n is. A linear interval of n parts
  // has n - 1 inner ticks: spacing 10 and n 5 give base + 2, 4, 6 and 8.
  int count = log ? 8 : axis.n - 1;
  for (int j = 0; j < count; j++) {
    // The descending walk counts backward so that the pen, which draws between ticks, keeps going
    // one way.
    int k = ascending ? j : count - 1 - j;
    float v = log ? base + std::log10(static_cast<float>(k + 2))
                  : base + (k + 1) * axis.d / axis.n;
    if (inside(v, axis.lo, axis.hi)) place_tick(axis, line, v, false);
  }
}

void walk_ticks(const TickAxis& axis, const FrameLine& line) {
  if (!(axis.d > 0.0f)) return;
  if (line.ascending) {
    // The walk starts at the multiple at or below the lower limit, so that minor ticks before the
    // first major one are found. For limits 3 to 27, spacing 10 and n 5 it starts at 0 and places
    // 4, 6, 8, then 10.
    float tn = std::floor(axis.lo / axis.d) * axis.d;
    for (;;) {
      float tp = tn + axis.d;
      place_minor(axis, line, tn, true);
      // Tested after the minor ticks, so the last, partial interval gets its own. The equality
      // stops a spacing too small to change the float, which would otherwise loop forever.
      if (!inside(tp, axis.lo, axis.hi) || tp == tn) break;
      place_tick(axis, line, tp, true);
      tn = tp;
    }
  } else {
    // The mirror of the ascending walk: it starts at the multiple above the upper limit. For 27
    // and spacing 10 that is 30, and the interval above 20 is walked first.
    float tn = (std::floor(axis.hi / axis.d) + 1.0f) * axis.d;
    for (;;) {
      float tp = tn - axis.d;
      place_minor(axis, line, tp, false);
      if (!inside(tp, axis.lo, axis.hi) || tp == tn) break;
      place_tick(axis, line, tp, true);
      tn = tp;
    }
  }
}

void draw_frame_line(const TickAxis& axis, const FrameLine& line) {
  // The ticks draw the edge piece by piece, so the pen must start at its beginning, and the final
  // line covers the rest. Without "t" that line is the whole edge.
  vxP_moveto_phys(line.x0, line.y0);
  if (axis.opt.has('t')) walk_ticks(axis, line);
  vxP_lineto_phys(line.x1, line.y1);
}

// At least one device unit, so that a tick does not vanish on a coarse device.
int tick_length(float mm, float per_mm) { return std::max(1, vxP_round(mm * per_mm)); }


}  // namespace

// ---- Box and axes ----

void vxbox(const char* xopt, float xtick, int nxsub, const char* yopt, float ytick,
           int nysub) {
  vxaxes(0.0f, 0.0f, xopt, xtick, nxsub, yopt, ytick, nysub);
}

void vxaxes(float x0, float y0, const char* xopt, float xtick, int nxsub, const char* yopt,
            float ytick, int nysub) {
  if (vxsc->level < 3) {
    vxabort("vxbox: Please set up window first");
    return;
  }
  int pxmin = vxsc->vpp_xmin, pxmax = vxsc->vpp_xmax;
  int pymin = vxsc->vpp_ymin, pymax = vxsc->vpp_ymax;
  Window w = sorted_window();
  int xp0 = vxP_world_to_phys_x(x0), yp0 = vxP_world_to_phys_y(y0);

  TickAxis xa{AxisOptions(xopt), w.xmin, w.xmax, 0.0f, 0, 0, 0};
  TickAxis ya{AxisOptions(yopt), w.ymin, w.ymax, 0.0f, 0, 0, 0};
  xa.major = tick_length(vxsc->maj_ht, vxsc->ypmm);
  ya.major = tick_length(vxsc->maj_ht, vxsc->xpmm);
  xa.minor = tick_length(vxsc->min_ht, vxsc->ypmm);
  ya.minor = tick_length(vxsc->min_ht, vxsc->xpmm);
  xa.d = xa.opt.has('l') ? 1.0f : xtick;
  ya.d = ya.opt.has('l') ? 1.0f : ytick;
  xa.n = nxsub;
  ya.n = nysub;
  bool x_axis_line = xa.opt.has('a') && w.ymin < y0 && y0 < w.ymax;
  bool y_axis_line = ya.opt.has('a') && w.xmin < x0 && x0 < w.xmax;
  if (xa.opt.has('t') || xa.opt.has('g')) vxdtik(w.xmin, w.xmax, &xa.d, &xa.n);
  if (ya.opt.has('t') || ya.opt.has('g')) vxdtik(w.ymin, w.ymax, &ya.d, &ya.n);
  if (!(vxP_tick_count(xa.opt, xa.lo, xa.hi, xa.d, xa.n) <= VX_MAX_TICKS)) {
    vxabortf("vxbox: Too many ticks on the x axis (at most %d)", VX_MAX_TICKS);
    return;
  }
  if (!(vxP_tick_count(ya.opt, ya.lo, ya.hi, ya.d, ya.n) <= VX_MAX_TICKS)) {
    vxabortf("vxbox: Too many ticks on the y axis (at most %d)", VX_MAX_TICKS);
    return;
  }

  // The frame goes outside the viewport: clipped to the device only.
  int cx0, cx1, cy0, cy1;
  vxP_get_clip(&cx0, &cx1, &cy0, &cy1);
  vxP_set_clip(vxsc->phy_xmin, vxsc->phy_xmax, vxsc->phy_ymin, vxsc->phy_ymax);

  // The frame in drawing order, each part with the option that asks for it.
  struct Part {
    bool wanted;
    const TickAxis* axis;
    FrameLine line;
  };
  const Part parts[] = {
      {xa.opt.has('b'), &xa, {true, pxmin, pymin, pxmax, pymin, true, 1}},    // bottom
      {ya.opt.has('c'), &ya, {false, pxmax, pymin, pxmax, pymax, true, 2}},   // right
      {xa.opt.has('c'), &xa, {true, pxmax, pymax, pxmin, pymax, false, 2}},   // top
      {ya.opt.has('b'), &ya, {false, pxmin, pymax, pxmin, pymin, false, 1}},  // left
      {x_axis_line, &xa, {true, pxmin, yp0, pxmax, yp0, true, 0}},            // x axis
      {y_axis_line, &ya, {false, xp0, pymin, xp0, pymax, true, 0}},           // y axis
  };
  for (const Part& part : parts)
    if (part.wanted) draw_frame_line(*part.axis, part.line);

  vxP_box_grid(xopt, xa.d, xa.n, yopt, ya.d, ya.n);
  vxP_box_labels(xopt, xa.d, yopt, ya.d);
  vxP_set_clip(cx0, cx1, cy0, cy1);
}

// ---- Grid ----

namespace {

// Grid lines across one axis: at p = value along the axis, from one edge
// of the window to the other, kept a tenth of their spacing away from the
// window edges.
void grid_lines(const AxisOptions& opt, float d, int n, float lo, float hi, bool x_axis,
                const Window& w) {
  if (!opt.has('g') || !(d > 0.0f)) return;
  auto line = [&](float p, float m) {
    // The margin keeps grid lines off the frame: with spacing 10, a line less than 1 from either
    // limit is left out.
    if (!(lo + m <= p && p <= hi - m)) return;
    if (x_axis)
      vxjoin(p, w.ymin, p, w.ymax);
    else
      vxjoin(w.xmin, p, w.xmax, p);
  };
  bool log = opt.has('l');
  for (float tn = std::floor(lo / d) * d; tn <= hi; tn += d) {
    if (opt.has('h')) {
      if (log) {
        // Log lines are unevenly spaced, so each takes its margin from the gap to the line before
        // it: about 0.03 for 2, but about 0.005 for 9.
        float q = tn;
        for (int k = 2; k <= 9; k++) {
          float p = tn + std::log10(static_cast<float>(k));
          line(p, 0.1f * (p - q));
          q = p;
        }
      } else {
        for (int i = 1; i < n; i++) line(tn + i * d / n, 0.1f * d / n);
      }
    }
    line(tn, 0.1f * d);
    // A spacing too small to change tn would never reach hi.
    if (tn + d == tn) break;
  }
}

}  // namespace

void vxP_box_grid(const char* xopt, float xtick, int nxsub, const char* yopt, float ytick,
                  int nysub) {
  Window w = sorted_window();
  grid_lines(AxisOptions(xopt), xtick, nxsub, w.xmin, w.xmax, true, w);
  grid_lines(AxisOptions(yopt), ytick, nysub, w.ymin, w.ymax, false, w);
}

// ---- Labels ----

int vxP_distinct_precision(const float* values, int n, int scale, int prec, int log,
                           int fixed) {
  if (log || vxsc->prec_fixed || n < 2) return prec;
  // A float holds about nine significant digits: decimals past them tell
  // nothing apart.
  float big = 0.0f;
  for (int i = 0; i < n; i++) big = std::max(big, std::fabs(values[i]));
  if (scale != 0) big /= pow10f(scale);
  int lead = big >= 1.0f ? floor_int(std::log10(big)) + 1 : 1;
  int most = std::max(prec, std::min(9 - lead, VX_LABEL_SIZE - 1));
  char a[VX_LABEL_SIZE], b[VX_LABEL_SIZE];
  for (; prec < most; prec++) {
    bool repeated = false;
    vxP_label_format(values[0], scale, prec, a, 0, fixed);
    for (int i = 1; i < n && !repeated; i++) {
      vxP_label_format(values[i], scale, prec, b, 0, fixed);
      repeated = std::strcmp(a, b) == 0;
      std::memcpy(a, b, sizeof a);
    }
    if (!repeated) break;
  }
  return prec;
}

namespace {

// One label of an axis: the value it stands at and its text.
struct Label {
  float value;
  char text[VX_LABEL_SIZE];
};

// k times the decade 10^e as a label: in digits with "f", else as
// "k×10^e" like the decades' own labels.
void log_minor_label(int k, int e, bool fixed, char* text) {
  constexpr int room = VX_LABEL_SIZE - 1;
  if (fixed && e >= 0 && e + 1 <= room) {
    text[0] = static_cast<char>('0' + k);
    std::memset(text + 1, '0', e);
    text[e + 1] = '\0';
  } else if (fixed && e < 0 && 2 - e <= room) {
    std::snprintf(text, VX_LABEL_SIZE, "%.*f", -e, k * std::pow(10.0, e));
  } else {
    std::snprintf(text, VX_LABEL_SIZE, "%d#(229)10#u%d", k, e);
  }
}

// True when no two labels, each taking room along the axis (its length,
// or with across its height), come closer than a third of a character
// height; axis_mm is the length of the axis, lo..hi its window.
bool labels_apart(const std::vector<Label>& labels, float lo, float hi, float axis_mm,
                  bool across) {
  float gap = vxsc->chr_ht / 3.0f;
  float last_end = 0.0f;
  for (size_t i = 0; i < labels.size(); i++) {
    float length = vxsc->chr_ht;
    if (!across) length = vxP_text_length(labels[i].text);
    float centre = (labels[i].value - lo) / (hi - lo) * axis_mm;
    if (i > 0 && centre - length / 2 < last_end + gap) return false;
    last_end = centre + length / 2;
  }
  return true;
}

// The labels of one axis over the sorted window lo..hi, every tick apart.
// A log axis spanning less than two decades labels minor ticks too, as
// many as fit: below one decade from all of them down, below two 2 and 5.
std::vector<Label> axis_labels(const AxisOptions& o, float lo, float hi, float tick, int scale,
                               int prec, float axis_mm, bool across) {
  bool log = o.has('l'), fixed = o.has('f');
  std::vector<Label> majors;
  for (float tn = (std::floor(lo / tick) + 1.0f) * tick; inside(tn, lo, hi); tn += tick) {
    majors.push_back(Label{tn, {}});
    if (tn + tick == tn) break;
  }
  std::vector<float> values;
  for (const Label& l : majors) values.push_back(l.value);
  prec = vxP_distinct_precision(values.data(), static_cast<int>(values.size()), scale, prec,
                                log, fixed);
  for (Label& l : majors) vxP_label_format(l.value, scale, prec, l.text, log, fixed);
  if (!log || !(hi - lo < 2.0f)) return majors;

  // From the densest; the last three serve below two decades, all of them
  // below one.
  static const int minor_sets[][9] = {
      {2, 3, 4, 5, 6, 7, 8, 9, 0}, {2, 3, 4, 5, 6, 8, 0}, {2, 3, 4, 5, 0}, {2, 3, 5, 0},
      {2, 5, 0},                   {2, 0},
  };
  constexpr int nsets = sizeof minor_sets / sizeof minor_sets[0];
  for (int c = hi - lo < 1.0f ? 0 : nsets - 2; c < nsets; c++) {
    const int* minors = minor_sets[c];
    std::vector<Label> labels;
    for (float e = std::floor(lo); e <= hi; e += 1.0f) {
      Label decade{e, {}};
      vxP_label_format(e, scale, prec, decade.text, 1, fixed);
      if (inside(e, lo, hi)) labels.push_back(decade);
      for (const int* k = minors; *k; k++) {
        Label minor{e + std::log10(static_cast<float>(*k)), {}};
        if (!inside(minor.value, lo, hi)) continue;
        log_minor_label(*k, vxP_round(e), fixed, minor.text);
        labels.push_back(minor);
      }
    }
    if (labels_apart(labels, lo, hi, axis_mm, across)) return labels;
  }
  return majors;
}

}  // namespace

void vxP_box_labels(const char* xopt, float xtick, const char* yopt, float ytick) {
  Window w = sorted_window();
  char text[VX_LABEL_SIZE];
  AxisOptions xo(xopt), yo(yopt);
  float width_mm = vxP_ndc_to_mm_x(vxsc->vpd_xmax) - vxP_ndc_to_mm_x(vxsc->vpd_xmin);
  float height_mm = vxP_ndc_to_mm_y(vxsc->vpd_ymax) - vxP_ndc_to_mm_y(vxsc->vpd_ymin);

  if (xo.has('t') && (xo.has('n') || xo.has('m')) && xtick > 0.0f) {
    int mode, prec, scale;
    vxP_label_precision(w.xmin, w.xmax, xtick, xo.has('f'), &mode, &prec, vxsc->xdigmax,
                        &scale);
    float disp = xo.has('i') ? 1.75f : 1.5f;
    for (const Label& l : axis_labels(xo, w.xmin, w.xmax, xtick, scale, prec, width_mm, false)) {
      float pos = (w.x_reversed ? w.xmax - l.value : l.value - w.xmin) / (w.xmax - w.xmin);
      if (xo.has('n')) vxmtex("b", disp, pos, 0.5f, l.text);
      if (xo.has('m')) vxmtex("t", disp, pos, 0.5f, l.text);
    }
    vxsc->xdigits = 2;
    if (!xo.has('l') && mode == 1) {
      std::snprintf(text, sizeof text, "(x10#u%d#d)", scale);
      if (xo.has('n')) vxmtex("b", 3.2f, 1.0f, 0.5f, text);
      if (xo.has('m')) vxmtex("t", 3.2f, 1.0f, 0.5f, text);
    }
  }

  if (yo.has('t') && (yo.has('n') || yo.has('m')) && ytick > 0.0f) {
    int mode, prec, scale;
    vxP_label_precision(w.ymin, w.ymax, ytick, yo.has('f'), &mode, &prec, vxsc->ydigmax,
                        &scale);
    bool across = yo.has('v');  // written horizontally
    float disp = across ? (yo.has('i') ? 1.0f : 0.5f) : (yo.has('i') ? 1.75f : 1.5f);
    int widest = 0;
    for (const Label& l : axis_labels(yo, w.ymin, w.ymax, ytick, scale, prec, height_mm, across)) {
      float pos = (w.y_reversed ? w.ymax - l.value : l.value - w.ymin) / (w.ymax - w.ymin);
      if (yo.has('n')) vxmtex(across ? "lv" : "l", disp, pos, across ? 1.0f : 0.5f, l.text);
      if (yo.has('m')) vxmtex(across ? "rv" : "r", disp, pos, across ? 0.0f : 0.5f, l.text);
      widest = std::max(widest, static_cast<int>(std::strlen(l.text)));
    }
    vxsc->ydigits = across ? widest : 2;
    if (!yo.has('l') && mode == 1) {
      std::snprintf(text, sizeof text, "(x10#u%d#d)", scale);
      if (yo.has('n')) vxmtex("t", 2.0f, -0.02f, 1.0f, text);
      if (yo.has('m')) vxmtex("t", 2.0f, 1.02f, 0.0f, text);
    }
  }
}

// ---- Error bars ----

namespace {

using TickFn = void (*)(int x, int y, int side1, int side2);

void error_bars(int n, const float* x1, const float* y1, const float* x2, const float* y2,
                float per_mm, TickFn tick) {
  // The size is the user's: rounded with the coordinates' limits.
  int len = std::max(1, vxP_round(vxsc->min_ht * per_mm));
  for (int i = 0; i < n; i++) {
    vxP_moveto_world(x1[i], y1[i]);
    tick(vxP_world_to_phys_x(x1[i]), vxP_world_to_phys_y(y1[i]), len, len);
    vxP_lineto_world(x2[i], y2[i]);
    tick(vxP_world_to_phys_x(x2[i]), vxP_world_to_phys_y(y2[i]), len, len);
  }
}

}  // namespace

void vxerrx(int n, const float* xmin, const float* xmax, const float* y) {
  if (vxsc->level < 3) {
    vxabort("vxerrx: Please set up window first");
    return;
  }
  // The bar is horizontal, so its caps are vertical and their length uses the y resolution.
  error_bars(n, xmin, y, xmax, y, vxsc->ypmm, vxP_tick_vertical);
}

void vxerry(int n, const float* x, const float* ymin, const float* ymax) {
  if (vxsc->level < 3) {
    vxabort("vxerry: Please set up window first");
    return;
  }
  // Here the caps are horizontal, so their length uses the x resolution.
  error_bars(n, x, ymin, x, ymax, vxsc->xpmm, vxP_tick_horizontal);
}
