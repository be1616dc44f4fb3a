// The driver-interface layer: page status, recording into the plot buffer,
// the driver-interface transforms and the clip to the device, between the
// library and the current stream's driver.
#include "core/driver.h"

#include <atomic>

#include <cstdlib>

#include "core/clip.h"
#include "core/driver_p.h"
#include "core/fillmerge.h"
#include "core/coords.h"
#include "core/hooks.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/plotbuf.h"
#include "core/symbols.h"
#include "core/transform.h"

// Transformed points of one primitive, on the caller's stack; callers never
// pass more than VX_MAX_POINTS points in one call.
struct TransformedPoints {
  int x[VX_MAX_POINTS];
  int y[VX_MAX_POINTS];
};

static bool recording() { return vxsc->buffer_recording != 0; }

// Anything but a symbol ends the run of symbols a driver takes once each,
// and anything but a fill the run of fills merged for the driver: what
// comes after them is drawn over them.
static inline void end_runs() {
  if (vxsc->symbol_run_count) vxP_symbols_end_run();
  if (vxsc->fill_batch) vxP_fill_batch_flush();
}

void vxP_driver_init() {
  vxsc->page_status = PAGE_ENDED;
  // A device that draws the page larger says so in its init.
  vxsc->size_scale = 1;
  vxsc->dispatch->init(vxsc);
  if (recording()) vxbuf_init();
}

bool vxP_driver_eop() {
  end_runs();
  if (vxsc->page_status != PAGE_DIRTY) return true;
  vxsc->page_status = PAGE_ENDED;
  if (recording()) vxbuf_eop();
  VxStreamRef ref = vxP_current_ref();
  vxsc->dispatch->eop(vxsc);
  return vxP_stream_alive(ref);
}

bool vxP_driver_bop() {
  end_runs();
  vxP_set_default_sizes();
  if (vxsc->page_status == PAGE_CLEAN) return true;
  vxsc->page_status = PAGE_CLEAN;
  vxsc->window_count = 0;
  VxStreamRef ref = vxP_current_ref();
  vxsc->dispatch->bop(vxsc);
  if (!vxP_stream_alive(ref)) return false;
  if (recording()) vxbuf_bop();
  return true;
}

void vxP_driver_tidy() {
  end_runs();
  vxsc->dispatch->tidy(vxsc);
  if (recording()) vxbuf_tidy();
  // A file the driver left open goes with it.
  vxsc->output_file.close();
  vxsc->file_name = nullptr;
}

void vxP_driver_state(int op) {
  if (vxsc->symbol_run_count) vxP_symbols_end_run();
  if (vxP_fill_batch_defers(op)) {
    if (recording()) vxbuf_state(op);
    return;
  }
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  vxsc->dispatch->state(vxsc, op);
  if (recording()) vxbuf_state(op);
}

bool vxP_driver_esc(int op, void* arg) {
  end_runs();
  VxStreamRef ref = vxP_current_ref();
  vxsc->dispatch->escape(vxsc, op, arg);
  if (!vxP_stream_alive(ref)) return false;
  if (recording()) vxbuf_esc(op, arg);
  return true;
}

bool vxP_send_escape(int op, void* arg) { return vxP_driver_esc(op, arg); }

// ---- Transformed primitives ----

static void draw_run(short* x, short* y, int n) {
  if (n == 2)
    vxsc->dispatch->line(vxsc, x[0], y[0], x[1], y[1]);
  else
    vxsc->dispatch->polyline(vxsc, x, y, n);
}

static void fill_run(short* x, short* y, int n) {
  vxsc->esc_npts = n;
  vxsc->esc_x = x;
  vxsc->esc_y = y;
  vxsc->dispatch->escape(vxsc, ESC_FILL, nullptr);
}

// Transforms n points into out and returns the clip box.
static void transform_points(const short* x, const short* y, int n, TransformedPoints* out,
                             int* xmin, int* xmax, int* ymin, int* ymax) {
  for (int i = 0; i < n; i++) {
    out->x[i] = x[i];
    out->y[i] = y[i];
  }
  vxP_di_filter(out->x, out->y, n, xmin, xmax, ymin, ymax);
}

// Whether every point of a polyline lands strictly beyond one edge of the
// clip box once transformed, so that the clipper would draw nothing (a
// segment along an edge is drawn): a zoomed view leaves most of a long line
// outside. Each transform but the
// orientation maps x and y each on their own and never turns back, so the
// transformed corners of the bounding box bound the transformed points.
static bool beyond_the_clip_box(const short* x, const short* y, int n) {
  if ((vxsc->di_flags & DI_ROTATE) || n <= 0) return false;
  int x0, x1, y0, y1;
  vxP_bounds(x, y, n, &x0, &x1, &y0, &y1);
  int cx[2] = {x0, x1}, cy[2] = {y0, y1};
  int xmin, xmax, ymin, ymax;
  vxP_di_filter(cx, cy, 2, &xmin, &xmax, &ymin, &ymax);
  int lo_x = cx[0] < cx[1] ? cx[0] : cx[1], hi_x = cx[0] < cx[1] ? cx[1] : cx[0];
  int lo_y = cy[0] < cy[1] ? cy[0] : cy[1], hi_y = cy[0] < cy[1] ? cy[1] : cy[0];
  return hi_x < xmin || lo_x > xmax || hi_y < ymin || lo_y > ymax;
}

// Clips the transformed polyline to the device; the pen position belongs to
// the caller's untransformed drawing and is kept.
static void transformed_polyline(short* x, short* y, int n) {
  if (beyond_the_clip_box(x, y, n)) return;
  int xmin, xmax, ymin, ymax;
  TransformedPoints t;
  transform_points(x, y, n, &t, &xmin, &xmax, &ymin, &ymax);
  int pen_x = vxsc->pen_x, pen_y = vxsc->pen_y;
  vxP_clip_polyline(t.x, t.y, n, xmin, xmax, ymin, ymax, draw_run);
  vxsc->pen_x = pen_x;
  vxsc->pen_y = pen_y;
}

void vxP_line_to_driver(short* x, short* y) {
  if (vxsc->di_flags == 0)
    vxsc->dispatch->line(vxsc, x[0], y[0], x[1], y[1]);
  else
    transformed_polyline(x, y, 2);
}

void vxP_polyline_to_driver(short* x, short* y, int n) {
  if (vxsc->di_flags == 0)
    vxsc->dispatch->polyline(vxsc, x, y, n);
  else
    transformed_polyline(x, y, n);
}

void vxP_driver_line(short* x, short* y) {
  end_runs();
  vxsc->page_status = PAGE_DIRTY;
  if (recording()) vxbuf_line(x, y);
  if (vxsc->buffer_only) return;
  vxP_line_to_driver(x, y);
}

void vxP_driver_polyline(short* x, short* y, int n) {
  end_runs();
  vxsc->page_status = PAGE_DIRTY;
  if (recording()) vxbuf_polyline(x, y, n);
  if (vxsc->buffer_only) return;
  vxP_polyline_to_driver(x, y, n);
}

// The software hatch belongs to the drawing layer.
static void fill_soft(const short* x, const short* y, int n) {
  if (auto hatch = vxP_hooks().hatch) hatch(x, y, n);
}

static void hatch_run(short* x, short* y, int n) { fill_soft(x, y, n); }

// Hatches a polygon in the device's own units, unrecorded. With the
// driver-interface transforms on (a zoomed window, a copy mapped onto
// another device) the polygon is transformed and clipped to the device
// first and hatched there, the transforms off and the clip at the device's
// box: the lines are spaced and clipped as the device measures them.
static void hatch(short* x, short* y, int n) {
  int was_recording = vxsc->buffer_recording;
  vxsc->buffer_recording = 0;
  if (vxsc->di_flags == 0) {
    fill_soft(x, y, n);
  } else {
    int xmin, xmax, ymin, ymax;
    TransformedPoints t;
    transform_points(x, y, n, &t, &xmin, &xmax, &ymin, &ymax);
    int flags = vxsc->di_flags;
    int cx0, cx1, cy0, cy1;
    vxP_get_clip(&cx0, &cx1, &cy0, &cy1);
    vxsc->di_flags = 0;
    vxP_set_clip(xmin, xmax, ymin, ymax);
    vxP_clip_polygon(t.x, t.y, n, xmin, xmax, ymin, ymax, hatch_run);
    vxP_set_clip(cx0, cx1, cy0, cy1);
    vxsc->di_flags = flags;
  }
  vxsc->buffer_recording = was_recording;
}

// The pattern a fill takes: a solid fill on a driver that can't fill is
// hatched, and a driver that hatches itself keeps the pattern negated.
static void prepare_pattern() {
  if (vxsc->patt == 0 && !vxsc->drv_solid_fill) {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true)) {
      vxwarn("Driver does not support hardware solid fills, switching to software fill.\n");
    }
    vxpsty(8);
  }
  if (vxsc->drv_pattern_fill) vxsc->patt = -abs(vxsc->patt);
}

// The fill as the driver gets it, hatched here for a positive pattern.
static void fill_prepared(short* x, short* y, int n) {
  if (vxsc->patt > 0) {
    hatch(x, y, n);
    return;
  }
  if (vxsc->di_flags == 0) {
    fill_run(x, y, n);
    return;
  }
  int xmin, xmax, ymin, ymax;
  TransformedPoints t;
  transform_points(x, y, n, &t, &xmin, &xmax, &ymin, &ymax);
  vxP_clip_polygon(t.x, t.y, n, xmin, xmax, ymin, ymax, fill_run);
}

void vxP_fill_to_driver(short* x, short* y, int n) {
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  prepare_pattern();
  fill_prepared(x, y, n);
}

void vxP_driver_fill(short* x, short* y, int n) {
  if (vxsc->symbol_run_count) vxP_symbols_end_run();
  vxsc->page_status = PAGE_DIRTY;
  prepare_pattern();

  // Every fill is recorded as its ESC_FILL with its pattern, and the hatch
  // lines drawn here are not: a replay hatches once, a copy hatches in its
  // own device units, and a metafile saved from a widget holds the fill as
  // one written straight to it does.
  if (recording()) {
    vxsc->esc_npts = n;
    vxsc->esc_x = x;
    vxsc->esc_y = y;
    vxbuf_esc(ESC_FILL, nullptr);
  }
  // A solid fill waits to be merged with the fills of its run.
  if (vxsc->patt == 0 && vxP_fill_batch_add(x, y, n)) return;
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  fill_prepared(x, y, n);
}

// ---- Text ----

bool vxP_outline_text() { return vxsc->drv_outline_text && vxsc->font_family[0] != '\0'; }

// Whether the driver draws text itself: in outline fonts, or in the
// PostScript fonts of its text option.
static bool driver_draws_text() { return vxP_outline_text() || vxsc->drv_text; }

static void stroke_text(int base, const float* xform, int refx, int refy, const char* string) {
  if (auto stroke = vxP_hooks().stroke_text) stroke(base, xform, refx, refy, string);
}

static void stroke_extent(const char* text, VxTextExtent* out) {
  *out = VxTextExtent{};
  if (auto extent = vxP_hooks().stroke_extent) extent(text, out);
}

void vxP_text_extent(const char* text, VxTextExtent* out) {
  auto outline = vxP_hooks().outline_extent;
  if (vxP_outline_text() && outline)
    outline(vxsc, text ? text : "", out);
  else
    stroke_extent(text ? text : "", out);
}

float vxP_text_length(const char* text) {
  VxTextExtent extent;
  vxP_text_extent(text, &extent);
  return extent.length;
}

// The start point of the strokes that stand for a text in the plot buffer.
// The caller justified the text by the outline font's length when the
// driver draws outline text; the strokes are justified by their own.
static void stroke_reference(const VxTextRecord& text, int* refx, int* refy) {
  *refx = text.refx;
  *refy = text.refy;
  if (!vxP_outline_text() || text.just == 0.0f) return;
  VxTextExtent extent;
  stroke_extent(text.string, &extent);
  double shift = static_cast<double>(text.just) * extent.length;
  *refx = vxP_round(text.x - shift * text.xform[0] * vxsc->xpmm);
  *refy = vxP_round(text.y - shift * text.xform[2] * vxsc->ypmm);
}

// A stream with a font family keeps its texts in the plot buffer as they
// were given, followed by the strokes that stand for them on devices
// without outline text: a replay draws the one or the other (the driver the
// replay reaches decides), and so does a copy for another device.
void vxP_driver_text(int base, float just, const float* xform, int x, int y, int refx,
                     int refy, const char* string) {
  end_runs();
  VxTextRecord text = {base, just, xform, x, y, refx, refy, string};
  bool group = recording() && vxsc->font_family[0] != '\0';
  if (!driver_draws_text()) {
    if (group) vxbuf_text(text);
    stroke_text(base, xform, refx, refy, string);
    if (group) vxbuf_text_end();
    return;
  }
  if (!group) {
    if (vxP_outline_text()) vxsc->page_status = PAGE_DIRTY;
    vxP_driver_esc(ESC_DRAW_TEXT, &text);
    return;
  }
  vxsc->page_status = PAGE_DIRTY;
  vxbuf_text(text);
  VxStreamRef ref = vxP_current_ref();
  vxsc->dispatch->escape(vxsc, ESC_DRAW_TEXT, &text);
  if (!vxP_stream_alive(ref)) return;
  int sx, sy;
  stroke_reference(text, &sx, &sy);
  vxsc->buffer_only = 1;
  stroke_text(base, xform, sx, sy, string);
  vxsc->buffer_only = 0;
  vxbuf_text_end();
}

bool vxP_text_drawn_by_driver() { return driver_draws_text(); }

void vxP_fill_tiles(int on) {
  if (vxsc->fill_tiles == on) return;
  vxsc->fill_tiles = on;
  if (recording()) vxbuf_esc(ESC_TILES, &on);
}

void vxP_fill_bands(int on) {
  if (vxsc->fill_bands == on) return;
  vxsc->fill_bands = on;
  if (recording()) vxbuf_esc(ESC_BANDS, &on);
  // The bands' merged areas are drawn once they are all there.
  if (!on && vxsc->fill_batch) vxP_fill_batch_flush();
}

void vxP_window_notify(VxWindowRecord* record) {
  if (recording()) vxbuf_esc(ESC_SET_WINDOW, record);
  vxP_store_window(record);
  if (vxsc->drv_window_info) vxsc->dispatch->escape(vxsc, ESC_SET_WINDOW, nullptr);
}

// ---- Public calls ----

void vxtext() {
  if (vxsc->level > 0) vxP_driver_esc(ESC_TEXT_MODE, nullptr);
}

void vxgra() {
  if (vxsc->level > 0) vxP_driver_esc(ESC_GRAPHICS_MODE, nullptr);
}

void vxflush() {
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  if (vxsc->drv_flush)
    vxsc->dispatch->escape(vxsc, ESC_FLUSH, nullptr);
  else if (vxsc->output_file)
    fflush(vxsc->output_file);
}

void vxreplot() {
  if (vxsc->buffer_file)
    vxbuf_replay();
  else
    vxwarn("vxreplot: plot buffer not available");
}

void vxxormod(int mod, int* st) {
  if (!vxsc->drv_xor) {
    *st = 0;
    return;
  }
  if (vxsc->level > 0) {
    vxP_driver_esc(ESC_XOR_MODE, &mod);
    if (mod) {
      vxsc->xor_saved_recording = vxsc->buffer_recording;
      vxsc->buffer_recording = 0;
    } else {
      vxsc->buffer_recording = vxsc->xor_saved_recording;
    }
  }
  *st = 1;
}

void vxP_rotate_point(int rot, int xmin, int ymin, int xmax, int ymax, int* x, int* y) {
  int r = rot < 0 ? -((-rot) % 4) : rot % 4;
  int ox = *x, oy = *y;
  switch (r) {
    case 1:
      *x = xmin + (oy - ymin);
      *y = ymin + (xmax - ox);
      break;
    case 2:
      *x = xmin + xmax - ox;
      *y = ymin + ymax - oy;
      break;
    case 3:
      *x = xmin + ymax - oy;
      *y = ymin + (ox - xmin);
      break;
    default:
      break;
  }
}
