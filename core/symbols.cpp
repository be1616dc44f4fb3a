// Symbols as stamps at the driver interface (core/symbols.h).
#include "core/symbols.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/clip.h"
#include "core/driver.h"
#include "core/driver_p.h"
#include "core/fillmerge.h"
#include "core/plotbuf.h"
#include "core/transform.h"
#include "core/vxstream.h"

// ---- Stamps ----

void vxP_stamp_clear(VxStamp* s) {
  s->filled = 0;
  s->nstrokes = 0;
  s->npoints = 0;
  s->xmin = s->ymin = 0;
  s->xmax = s->ymax = 0;
}

bool vxP_stamp_add_stroke(VxStamp* s, const int* dx, const int* dy, int n) {
  if (n < 2) return true;
  if (s->npoints + n > VX_STAMP_POINTS || s->nstrokes >= VX_STAMP_POINTS) return false;
  for (int i = 0; i < n; i++) {
    if (dx[i] < -32768 || dx[i] > 32767 || dy[i] < -32768 || dy[i] > 32767) return false;
  }
  for (int i = 0; i < n; i++) {
    short x = static_cast<short>(dx[i]), y = static_cast<short>(dy[i]);
    if (s->npoints == 0 && i == 0) {
      s->xmin = s->xmax = x;
      s->ymin = s->ymax = y;
    }
    s->xmin = x < s->xmin ? x : s->xmin;
    s->xmax = x > s->xmax ? x : s->xmax;
    s->ymin = y < s->ymin ? y : s->ymin;
    s->ymax = y > s->ymax ? y : s->ymax;
    s->dx[s->npoints + i] = x;
    s->dy[s->npoints + i] = y;
  }
  s->len[s->nstrokes++] = static_cast<short>(n);
  s->npoints += n;
  return true;
}

bool vxP_stamp_equal(const VxStamp& a, const VxStamp& b) {
  size_t points = sizeof(short) * static_cast<size_t>(a.npoints);
  return a.filled == b.filled && a.nstrokes == b.nstrokes && a.npoints == b.npoints &&
         std::memcmp(a.len, b.len, sizeof(short) * static_cast<size_t>(a.nstrokes)) == 0 &&
         std::memcmp(a.dx, b.dx, points) == 0 && std::memcmp(a.dy, b.dy, points) == 0;
}

uint64_t vxP_stamp_hash(const VxStamp& s) {
  // FNV-1a over what the stamp draws.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int v) {
    for (int k = 0; k < 2; k++) {
      h ^= static_cast<unsigned>(v >> (8 * k)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(s.filled);
  mix(s.nstrokes);
  for (int i = 0; i < s.nstrokes; i++) mix(s.len[i]);
  for (int i = 0; i < s.npoints; i++) {
    mix(s.dx[i]);
    mix(s.dy[i]);
  }
  return h;
}

// ---- Symbols as their strokes ----

static void stroke_to_driver(short* x, short* y, int n) {
  if (n == 2)
    vxP_line_to_driver(x, y);
  else
    vxP_polyline_to_driver(x, y, n);
}

// The strokes of one symbol centred on (x, y), as the symbol drawn stroke
// by stroke reaches the driver: a filled outline first, in the pen's
// colour whatever the fill pattern (its change announced to the driver
// only: the plot buffer holds the stamp), then every stroke; each cut by
// the clip rectangle when there is one, as the drawing layer cuts them.
void vxP_expand_symbol(const VxStamp* stamp, int x, int y, const int* clip) {
  int px[VX_STAMP_POINTS], py[VX_STAMP_POINTS];
  short sx[VX_STAMP_POINTS], sy[VX_STAMP_POINTS];
  for (int i = 0; i < stamp->npoints; i++) {
    px[i] = x + stamp->dx[i];
    py[i] = y + stamp->dy[i];
    sx[i] = static_cast<short>(px[i]);
    sy[i] = static_cast<short>(py[i]);
  }
  int pen_x = vxsc->pen_x, pen_y = vxsc->pen_y;
  if (stamp->filled && stamp->nstrokes > 0) {
    int saved = vxsc->patt;
    if (saved != 0) {
      vxsc->patt = 0;
      vxsc->dispatch->state(vxsc, STATE_FILL_PATTERN);
    }
    if (clip)
      vxP_clip_polygon(px, py, stamp->len[0], clip[0], clip[1], clip[2], clip[3],
                       vxP_fill_to_driver);
    else
      vxP_fill_to_driver(sx, sy, stamp->len[0]);
    if (saved != 0) {
      vxsc->patt = saved;
      vxsc->dispatch->state(vxsc, STATE_FILL_PATTERN);
    }
  }
  int at = 0;
  for (int k = 0; k < stamp->nstrokes; k++) {
    int n = stamp->len[k];
    if (clip)
      vxP_clip_polyline(px + at, py + at, n, clip[0], clip[1], clip[2], clip[3],
                        stroke_to_driver);
    else
      stroke_to_driver(sx + at, sy + at, n);
    at += n;
  }
  vxsc->pen_x = pen_x;
  vxsc->pen_y = pen_y;
}

// ---- Runs of symbols drawn once ----

// The hash table of a run: centres as keys x * 65536 + y + 1 (0 is free),
// then the list of the slots in use, so that ending a run clears only
// those. A run that fills half the table ends and a new one begins: it is
// left to the driver to draw a repeat then.
constexpr int VX_SYMBOL_RUN_SLOTS = 1 << 16;

void vxP_symbols_end_run() {
  unsigned* table = vxsc->symbol_run;
  if (table) {
    const unsigned* used = table + VX_SYMBOL_RUN_SLOTS;
    for (int i = 0; i < vxsc->symbol_run_count; i++) table[used[i]] = 0;
  }
  vxsc->symbol_run_count = 0;
}

// Whether the run has sent a symbol of this stamp at the device point (x,
// y) already; if not, the point joins the run.
static bool seen_in_run(uint64_t stamp, int x, int y) {
  if (!vxsc->symbol_run) {
    vxsc->symbol_run = static_cast<unsigned*>(calloc(VX_SYMBOL_RUN_SLOTS + VX_SYMBOL_RUN_SLOTS / 2,
                                                     sizeof(unsigned)));
    if (!vxsc->symbol_run) return false;
  }
  if (vxsc->symbol_run_count > 0 && vxsc->symbol_run_stamp != stamp) vxP_symbols_end_run();
  if (vxsc->symbol_run_count >= VX_SYMBOL_RUN_SLOTS / 2) vxP_symbols_end_run();
  vxsc->symbol_run_stamp = stamp;
  unsigned key = (static_cast<unsigned>(x & 0xffff) << 16 | static_cast<unsigned>(y & 0xffff)) + 1;
  unsigned* table = vxsc->symbol_run;
  unsigned slot = (key * 2654435761u) >> 16;
  while (table[slot] != 0) {
    if (table[slot] == key) return true;
    slot = (slot + 1) & (VX_SYMBOL_RUN_SLOTS - 1);
  }
  table[slot] = key;
  table[VX_SYMBOL_RUN_SLOTS + vxsc->symbol_run_count++] = slot;
  return false;
}

// ---- The driver interface ----

bool vxP_di_axes_apart(double* xscale, double* yscale) {
  const VxStream* s = vxsc;
  double x = 1, y = 1;
  if (s->di_flags & DI_ROTATE) return false;
  if (s->di_flags & DI_MAP) x *= s->map_xscale, y *= s->map_yscale;
  if (s->di_flags & DI_PLOT_WINDOW) x *= s->pw_xscale, y *= s->pw_yscale;
  if (s->di_flags & DI_DEVICE_WINDOW) x *= s->dev_xscale, y *= s->dev_yscale;
  *xscale = x;
  *yscale = y;
  return true;
}

void vxP_driver_symbols(const VxStamp* stamp, const short* x, const short* y, int n,
                        const int* clip) {
  if (n <= 0) return;
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  vxsc->page_status = PAGE_DIRTY;
  if (vxsc->buffer_recording) vxbuf_symbols(stamp, x, y, n, clip);
  if (vxsc->buffer_only || stamp->nstrokes == 0) return;
  double sx, sy;
  if (vxsc->drv_symbols && !vxsc->unbatched && vxP_di_axes_apart(&sx, &sy)) {
    VxSymbols symbols = {stamp, x, y, n, clip};
    vxsc->dispatch->escape(vxsc, ESC_SYMBOLS, &symbols);
    return;
  }
  if (!vxsc->drv_symbols_once || vxsc->unbatched) {
    for (int i = 0; i < n; i++) vxP_expand_symbol(stamp, x[i], y[i], clip);
    return;
  }
  // Where each symbol lands on the device decides whether it repeats one.
  int tx[VX_MAX_POINTS], ty[VX_MAX_POINTS];
  for (int i = 0; i < n; i++) tx[i] = x[i], ty[i] = y[i];
  if (vxsc->di_flags) {
    int xmin, xmax, ymin, ymax;
    vxP_di_filter(tx, ty, n, &xmin, &xmax, &ymin, &ymax);
  }
  // A run is of one stamp cut by one rectangle, or by none.
  uint64_t hash = vxP_stamp_hash(*stamp);
  for (int k = 0; clip && k < 4; k++) hash = (hash ^ static_cast<unsigned>(clip[k])) * 1099511628211ull;
  for (int i = 0; i < n; i++) {
    // Points far off the device (a zoomed view) are told apart by their
    // whole coordinates only: they are drawn, clipped, each time.
    bool on_device = tx[i] >= 0 && tx[i] <= 0xffff && ty[i] >= 0 && ty[i] <= 0xffff;
    if (!on_device || !seen_in_run(hash, tx[i], ty[i])) vxP_expand_symbol(stamp, x[i], y[i], clip);
  }
}

VxPlacedSymbols::VxPlacedSymbols(const VxStream* pls, const VxSymbols& symbols)
    : n(symbols.n), sx(1), sy(1),
      clip{pls->phy_xmin, pls->phy_xmax, pls->phy_ymin, pls->phy_ymax},
      transformed(pls->di_flags != 0) {
  std::memcpy(x, symbols.x, sizeof(short) * static_cast<size_t>(n));
  std::memcpy(y, symbols.y, sizeof(short) * static_cast<size_t>(n));
  static_cast<void>(vxP_di_axes_apart(&sx, &sy));
  if (transformed) vxP_di_filter16(x, y, n, &clip[0], &clip[1], &clip[2], &clip[3]);
  const VxStamp& stamp = *symbols.stamp;
  ex0 = std::fmin(sx * stamp.xmin, sx * stamp.xmax);
  ex1 = std::fmax(sx * stamp.xmin, sx * stamp.xmax);
  ey0 = std::fmin(sy * stamp.ymin, sy * stamp.ymax);
  ey1 = std::fmax(sy * stamp.ymin, sy * stamp.ymax);
}
