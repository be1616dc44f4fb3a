// The driver-interface layer: page status, recording into the plot buffer,
// the driver-interface transforms and the clip to the device, between the
// library and the current stream's driver.
#include "core/driver.h"

#include <cstdlib>

#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/transform.h"
#include "data/plotbuf.h"
#include "draw/fill.h"
#include "draw/hershey.h"
#include "draw/line.h"

// Scratch arrays for transformed primitives; callers never pass more than
// VX_MAX_POINTS points in one call.
static int di_x[VX_MAX_POINTS];
static int di_y[VX_MAX_POINTS];

// Saved recording flag of vxxormod.
static int saved_recording = 0;

static bool recording() { return vxsc->buffer_recording != 0; }

void vxP_driver_init() {
  vxsc->page_status = PAGE_ENDED;
  vxsc->dispatch->init(vxsc);
  if (recording()) vxbuf_init();
}

void vxP_driver_eop() {
  if (vxsc->page_status != PAGE_DIRTY) return;
  vxsc->page_status = PAGE_ENDED;
  if (recording()) vxbuf_eop();
  vxsc->dispatch->eop(vxsc);
}

void vxP_driver_bop() {
  vxP_set_default_sizes();
  if (vxsc->page_status == PAGE_CLEAN) return;
  vxsc->page_status = PAGE_CLEAN;
  vxsc->window_count = 0;
  vxsc->dispatch->bop(vxsc);
  if (recording()) vxbuf_bop();
}

void vxP_driver_tidy() {
  vxsc->dispatch->tidy(vxsc);
  if (recording()) vxbuf_tidy();
  vxsc->output_file = nullptr;
  free(vxsc->file_name);
  vxsc->file_name = nullptr;
}

void vxP_driver_state(int op) {
  vxsc->dispatch->state(vxsc, op);
  if (recording()) vxbuf_state(op);
}

void vxP_driver_esc(int op, void* arg) {
  vxsc->dispatch->escape(vxsc, op, arg);
  if (recording()) vxbuf_esc(op, arg);
}

void vxP_send_escape(int op, void* arg) { vxP_driver_esc(op, arg); }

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

// Transforms n points into the scratch arrays and returns the clip box.
static void transform_points(const short* x, const short* y, int n, int* xmin, int* xmax,
                             int* ymin, int* ymax) {
  for (int i = 0; i < n; i++) {
    di_x[i] = x[i];
    di_y[i] = y[i];
  }
  vxP_di_filter(di_x, di_y, n, xmin, xmax, ymin, ymax);
}

// Whether every point of a polyline lands strictly beyond one edge of the
// clip box once transformed, so that the clipper would draw nothing (a
// segment along an edge is drawn): a zoomed view leaves most of a long line
// outside. Each transform but the
// orientation maps x and y each on their own and never turns back, so the
// transformed corners of the bounding box bound the transformed points.
static bool beyond_the_clip_box(const short* x, const short* y, int n) {
  if ((vxsc->di_flags & DI_ROTATE) || n <= 0) return false;
  int x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  for (int i = 1; i < n; i++) {
    x0 = x[i] < x0 ? x[i] : x0;
    x1 = x[i] > x1 ? x[i] : x1;
    y0 = y[i] < y0 ? y[i] : y0;
    y1 = y[i] > y1 ? y[i] : y1;
  }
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
  transform_points(x, y, n, &xmin, &xmax, &ymin, &ymax);
  int pen_x = vxsc->pen_x, pen_y = vxsc->pen_y;
  vxP_clip_polyline(di_x, di_y, n, xmin, xmax, ymin, ymax, draw_run);
  vxsc->pen_x = pen_x;
  vxsc->pen_y = pen_y;
}

void vxP_driver_line(short* x, short* y) {
  vxsc->page_status = PAGE_DIRTY;
  if (recording()) vxbuf_line(x, y);
  if (vxsc->di_flags == 0)
    vxsc->dispatch->line(vxsc, x[0], y[0], x[1], y[1]);
  else
    transformed_polyline(x, y, 2);
}

void vxP_driver_polyline(short* x, short* y, int n) {
  vxsc->page_status = PAGE_DIRTY;
  if (recording()) vxbuf_polyline(x, y, n);
  if (vxsc->di_flags == 0)
    vxsc->dispatch->polyline(vxsc, x, y, n);
  else
    transformed_polyline(x, y, n);
}

void vxP_driver_fill(short* x, short* y, int n) {
  vxsc->page_status = PAGE_DIRTY;

  if (vxsc->patt == 0 && !vxsc->drv_solid_fill) {
    static int warned = 0;
    if (!warned) {
      warned = 1;
      vxwarn("Driver does not support hardware solid fills, switching to software fill.\n");
    }
    vxpsty(8);
  }
  if (vxsc->drv_pattern_fill) vxsc->patt = -abs(vxsc->patt);

  // A hatch drawn here reaches the plot buffer as its lines; recording the
  // fill as well would draw every hatch line twice on a replay, and a replay
  // into another device would hatch again in the wrong device units.
  if (recording() && vxsc->patt <= 0) {
    vxsc->esc_npts = n;
    vxsc->esc_x = x;
    vxsc->esc_y = y;
    vxbuf_esc(ESC_FILL, nullptr);
  }

  if (vxsc->patt > 0) {
    vxP_fill_soft(x, y, n);
    return;
  }
  if (vxsc->di_flags == 0) {
    fill_run(x, y, n);
    return;
  }
  int xmin, xmax, ymin, ymax;
  transform_points(x, y, n, &xmin, &xmax, &ymin, &ymax);
  vxP_clip_polygon(di_x, di_y, n, xmin, xmax, ymin, ymax, fill_run);
}

void vxP_driver_text(int base, float just, const float* xform, int x, int y, int refx,
                     int refy, const char* string) {
  if (!vxsc->drv_text) {
    vxP_hershey_string(base, xform, refx, refy, string);
    return;
  }
  VxTextRecord text = {base, just, xform, x, y, refx, refy, string};
  vxP_driver_esc(ESC_DRAW_TEXT, &text);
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
      saved_recording = vxsc->buffer_recording;
      vxsc->buffer_recording = 0;
    } else {
      vxsc->buffer_recording = saved_recording;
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
