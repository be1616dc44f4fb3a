// The Tk window device: draws into the plotting widget's window and its
// off-screen pixmap, allocates colours through Tk, waits at the end of a page
// and serves the widget's exposures, resizes and redraws. Text of a stream
// with a font family is drawn in outline fonts through cairo, in both
// drawing modes, as on the cairo file devices.
#include "tk/tkwin.h"

#include <X11/Xproto.h>

#include <cairo-xlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <initializer_list>

#include "core/clip.h"
#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/plotbuf.h"
#include "core/symbols.h"
#include "core/transform.h"
#include "draw/hershey.h"
#include "drivers/outline.h"
#include "drivers/symbolfont.h"
#include "tk/tkstamp.h"

// Display records by slot; a record lives while a stream uses it. Each
// thread has its own Tk and its own display connections: the records that
// share a connection are those of one thread, in a table of the thread's
// own, made as its first stream opens the device.
struct DisplayTable {
  tkwDisplay* slots[TKW_MAX_DISPLAYS] = {};
};
static thread_local std::unique_ptr<DisplayTable> thread_displays;

static tkwDisplay** display_table() {
  if (!thread_displays) thread_displays.reset(new DisplayTable);
  return thread_displays->slots;
}

static void release_device(void* data);
static void draw_reduced(void* data, const int* x, const int* y, int n);
static void aa_chunk(void* data, const int* x, const int* y, int n, bool joined);

tkwDevice* tkwDeviceOf(VxStream* pls) {
  if (!pls || !pls->driver_data || pls->driver_data_free != release_device) return nullptr;
  return static_cast<tkwDevice*>(pls->driver_data);
}

// ---- The widget ----
//
// The widget that owns a stream is the stream's `widget`, opaque to the
// driver; the driver reaches it through the hooks the widget installs.

// Set by the widget of every thread, always to the same table.
static std::atomic<const tkwWidgetHooks*> widget_hooks{nullptr};

void tkwSetWidgetHooks(const tkwWidgetHooks* hooks) { widget_hooks = hooks; }

namespace {

struct Widget {
  void* context;
  explicit operator bool() const { return context && widget_hooks; }
  Tk_Window window() const { return widget_hooks.load()->window(context); }
  Display* display() const { return widget_hooks.load()->display(context); }
  Tcl_Interp* interp() const { return widget_hooks.load()->interp(context); }
  int antialias() const { return widget_hooks.load()->antialias(context); }
  void begin_page() const { widget_hooks.load()->begin_page(context); }
  void end_page() const { widget_hooks.load()->end_page(context); }
};

}  // namespace

static Widget widget_of(VxStream* pls) { return Widget{pls->widget}; }

static bool stopped(const tkwDevice* dev) { return (dev->wait_flags & TKW_STOP) != 0; }

// A driver call that runs scripts (a page script, the page wait) holds the
// record: a script may end the stream, whose release then only marks the
// record, and the call frees it when it lets go. let_go is false when the
// stream is gone; neither the record nor the stream may be used then.
static void hold_device(tkwDevice* dev) { dev->holds++; }

static void free_aa_symbols(tkwDevice* dev) {
  delete dev->aa_run;
  delete dev->aa_symbols;
  dev->aa_run = nullptr;
  dev->aa_symbols = nullptr;
}

static void free_device(tkwDevice* dev) {
  tkwStampsFree(dev->stamps, nullptr);
  free_aa_symbols(dev);
  free(dev->pixel_table);
  free(dev->aa_table);
  free(dev->fill_run);
  free(dev);
}

[[nodiscard]] static bool let_go(tkwDevice* dev) {
  dev->holds--;
  if (!dev->released) return true;
  if (dev->holds == 0) free_device(dev);
  return false;
}

// ---- Colours ----

void tkwColourToX(const VxColour* colour, XColor* xcolour) {
  xcolour->red = static_cast<unsigned short>(colour->r * 257);
  xcolour->green = static_cast<unsigned short>(colour->g * 257);
  xcolour->blue = static_cast<unsigned short>(colour->b * 257);
  xcolour->flags = DoRed | DoGreen | DoBlue;
}

int tkwColourFromX(VxColour* colour, const XColor* xcolour) {
  unsigned char r = static_cast<unsigned char>(xcolour->red >> 8);
  unsigned char g = static_cast<unsigned char>(xcolour->green >> 8);
  unsigned char b = static_cast<unsigned char>(xcolour->blue >> 8);
  int changed = colour->r != r || colour->g != g || colour->b != b;
  colour->r = r;
  colour->g = g;
  colour->b = b;
  return changed;
}

void tkwAllocColour(VxStream* pls, XColor* xcolour) {
  Widget vx = widget_of(pls);
  if (!vx || !vx.window()) return;
  XColor* got = Tk_GetColorByValue(vx.window(), xcolour);
  if (!got) return;
  xcolour->pixel = got->pixel;
  xcolour->red = got->red;
  xcolour->green = got->green;
  xcolour->blue = got->blue;
}

static void alloc_library_colour(VxStream* pls, const VxColour& colour, XColor* out) {
  tkwColourToX(&colour, out);
  tkwAllocColour(pls, out);
}

// Map 0 entries beyond the display record's room are drawn from the
// stream's pen colour, so the record never holds more than 16.
static int display_ncol0(const VxStream* pls) {
  int n = pls->ncol0;
  if (n > TKW_CMAP0_COLOURS) n = TKW_CMAP0_COLOURS;
  return n < 0 ? 0 : n;
}

static void alloc_cmap0(VxStream* pls, tkwDisplay* d) {
  d->ncol0 = display_ncol0(pls);
  if (!d->colour || !pls->cmap0) return;
  for (int i = 1; i < d->ncol0; i++) alloc_library_colour(pls, pls->cmap0[i], &d->cmap0_colours[i]);
}

void tkwStoreBackground(VxStream* pls) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || !pls->cmap0) return;
  tkwDisplay* d = dev->shared;
  if (!d->colour) pls->cmap0[0] = VxColour{255, 255, 255, pls->cmap0[0].name};
  alloc_library_colour(pls, pls->cmap0[0], &d->cmap0_colours[0]);
  const VxColour& bg = pls->cmap0[0];
  int grey = (bg.r + bg.g + bg.b) / 3;
  unsigned short level = grey < 128 ? 0xFFFF : 0;
  d->fg_colour.red = d->fg_colour.green = d->fg_colour.blue = level;
  d->fg_colour.flags = DoRed | DoGreen | DoBlue;
  tkwAllocColour(pls, &d->fg_colour);
}

// The display's colours of map 1, interpolated from the stream's map.
static void alloc_cmap1(VxStream* pls, tkwDisplay* d) {
  if (!d->colour || !pls->cmap1) return;
  for (int i = 0; i < d->ncol1; i++) {
    VxColour c = {0, 0, 0, nullptr};
    vxP_cmap1_interp(pls, &c, i, d->ncol1);
    alloc_library_colour(pls, c, &d->cmap1_colours[i]);
  }
}

static void set_foreground(tkwDevice* dev) {
  XSetForeground(dev->shared->xdisplay, dev->gc, dev->pen_colour.pixel);
}

// ---- The page's shape and the pen width ----

// The window shows a page of its own shape: the largest box of the
// window's aspect within the 256 x 192 mm of the file devices' plot area
// (a 4:3 window shows that page). A millimetre is then as many pixels
// across as down, so text and symbols keep their shape in a window of any
// aspect. The page is the files' 720 x 540 points across that box, and a
// pen draws as many points there as on a file (core/figure.h), never less
// than one pixel: a window of 720 pixels across shows a file at 72 dpi.
constexpr double TKW_PAGE_MM_X = 256, TKW_PAGE_MM_Y = 192;
constexpr double TKW_POINTS_PER_MM = 720 / TKW_PAGE_MM_X;

// The screen's density over the 96 dpi that desktops are laid out for, as
// a whole number, 1 at 96 dpi and below: tk scaling is pixels per point,
// 4/3 at 96 dpi. Tk keeps the scaling as whole millimetres of the screen,
// so that 2.0 reads back as 1.998; half a percent covers that before the
// ratio is rounded. A whole number draws every pen width as that many
// times its pixels, lines as crisp as at 96 dpi.
static int screen_scale(Tk_Window window) {
  int pixels = 0;
  if (!window || Tk_GetPixels(nullptr, window, "1000p", &pixels) != TCL_OK) return 1;
  double ratio = pixels / 1000.0 / (96.0 / 72.0);
  int scale = static_cast<int>(std::floor(ratio * 1.005 + 0.5));
  return scale > 1 ? scale : 1;
}

// Gives the stream the resolution of a window of w x h pixels on a screen
// of the given scale: a page of 1/scale the size fills the window, so that
// its text, symbols and pens are scale times as many pixels.
static void set_page_shape(tkwDevice* dev, int w, int h, int scale) {
  double mm_x = vxP_window_page(dev->extent_x + 1, dev->extent_y + 1, w, h, scale);
  dev->pixels_per_point = (w > 1 ? w : mm_x) / (mm_x * TKW_POINTS_PER_MM);
}

// The pen's width in pixels: fractional for cairo, at least one.
static double pen_pixels(const VxStream* pls, const tkwDevice* dev) {
  double w = vxP_pen_points(pls->width) * dev->pixels_per_point;
  return w > 1 ? w : 1;
}

// Xlib's whole pixels; 1 is X's thin line. Wide lines have their ends and
// corners cut square, as the PostScript file draws them.
static int pixel_width(const VxStream* pls, const tkwDevice* dev) {
  return static_cast<int>(std::lround(pen_pixels(pls, dev)));
}

static void apply_pen_width(const VxStream* pls, tkwDevice* dev) {
  int w = pixel_width(pls, dev);
  dev->pen_pixels = w;
  XSetLineAttributes(dev->shared->xdisplay, dev->gc, static_cast<unsigned>(w > 1 ? w : 0),
                     LineSolid, CapButt, JoinBevel);
}

// ---- Opening and connecting ----

// Shares the display record of the stream's display name, or makes one. A
// stream without a widget, or a widget without a display, is a fatal error.
static void connect_display(VxStream* pls, tkwDevice* dev) {
  tkwDisplay** table = display_table();
  for (int i = 0; i < TKW_MAX_DISPLAYS; i++) {
    tkwDisplay* d = table[i];
    if (!d) continue;
    bool same = (!d->name && !pls->file_name) ||
                (d->name && pls->file_name && strcmp(d->name, pls->file_name) == 0);
    if (same) {
      d->users++;
      dev->shared = d;
      return;
    }
  }

  // Checked before a record is made, so that a fatal error leaves none.
  Widget vx = widget_of(pls);
  if (!vx) vxexit("No tk vxframe widget to connect to");
  if (!vx.display()) vxexit("Can't open display");

  tkwDisplay* d = static_cast<tkwDisplay*>(calloc(1, sizeof(tkwDisplay)));
  if (!d) vxexit("Init: Out of memory.");
  int slot = -1;
  for (int i = 0; i < TKW_MAX_DISPLAYS && slot < 0; i++)
    if (!table[i]) slot = i;
  if (slot < 0) {
    free(d);
    vxexit("Init: Out of tkwDisplay's.");
  }
  table[slot] = d;
  d->slot = slot;
  d->users = 1;
  dev->shared = d;

  // The display the widget's window is on stands for the default one.
  if (!pls->file_name) pls->file_name = vxP_strdup(Tk_DisplayName(vx.window()));
  d->xdisplay = vx.display();
  d->name = vxP_strdup(pls->file_name);
  d->screen = DefaultScreen(d->xdisplay);
  d->colormap = Tk_Colormap(vx.window());

  Colormap unused;
  int depth = 0;
  d->visual = Tk_GetVisual(vx.interp(), vx.window(), "best", &depth, &unused);
  d->depth = depth;

  if (pls->colour_output_set) {
    d->colour = pls->colour_output;
  } else {
    pls->colour_output = 1;
    int cls = Tk_Visual(vx.window())->c_class;
    d->colour = !(cls == StaticGray || cls == GrayScale);
  }
  tkwStoreBackground(pls);
}

void vxD_open_tkw(VxStream* pls) {
  if (pls->driver_data) {
    vxwarn("vxD_open_tkw: device pointer is already set");
    vxP_release_driver_data(pls);
  }
  tkwDevice* dev = static_cast<tkwDevice*>(calloc(1, sizeof(tkwDevice)));
  if (!dev) vxexit("vxD_init_tkw: Out of memory.");
  pls->driver_data = dev;
  pls->driver_data_free = release_device;
  vxP_reduce_init(&dev->lines, 1, draw_reduced, dev);
  new (&dev->aa_line) VxRasterLine();
  dev->aa_line.init(aa_chunk, dev);
  dev->aa_line.set_dense_columns(1);
  connect_display(pls, dev);
}

// The X error of a pixmap request the server could not honour.
static int pixmap_refused(ClientData data, XErrorEvent*) {
  *static_cast<int*>(data) = 1;
  return 0;
}

// Makes the off-screen pixmap. A server that can't (a huge window) answers
// with an error, which is caught here: the stream then draws straight into
// the window, as without pixmaps, after one warning.
static void create_pixmap(VxStream* pls, tkwDevice* dev) {
  Widget vx = widget_of(pls);
  vxP_debug("CreatePixmap", "creating pixmap: width = %d, height = %d, depth = %d\n", dev->width,
            dev->height, dev->shared->depth);
  int w = Tk_Width(vx.window()), h = Tk_Height(vx.window());
  Display* xd = dev->shared->xdisplay;
  int refused = 0;
  Tk_ErrorHandler handler =
      Tk_CreateErrorHandler(xd, -1, X_CreatePixmap, -1, pixmap_refused, &refused);
  // The pixmap is copied to the window, so it takes the window's depth.
  dev->pixmap = Tk_GetPixmap(xd, dev->window, w > 0 ? w : 1, h > 0 ? h : 1,
                             Tk_Depth(vx.window()));
  // The answer comes now, while the handler is there to take an error.
  XSync(xd, False);
  Tk_DeleteErrorHandler(handler);
  if (!refused) return;
  dev->pixmap = None;
  dev->draw_pixmap = 0;
  dev->draw_window = 1;
  pls->no_pixmap = 1;
  pls->double_buffer = 0;
  vxwarnf("CreatePixmap: the X server can't make a pixmap of %d x %d; drawing without one", w, h);
}

static void vxD_state_tkw(VxStream* pls, int op);

// Connects the stream to the widget's window.
static void connect_window(VxStream* pls, tkwDevice* dev) {
  Widget vx = widget_of(pls);
  if (!vx) {
    vxwarn("Init: Illegal call --- driver can't find enclosing VurDexter");
    return;
  }
  // A stream started again after its driver was tidied connects anew.
  if (!dev->shared) connect_display(pls, dev);
  tkwDisplay* d = dev->shared;
  dev->window = static_cast<Window>(pls->window_id);

  if (d->colour) alloc_cmap0(pls, d);
  XSetWindowColormap(d->xdisplay, dev->window, d->colormap);
  if (!dev->gc) dev->gc = XCreateGC(d->xdisplay, dev->window, 0, nullptr);
  if (!d->xor_gc) {
    XGCValues values;
    values.function = GXxor;
    values.foreground = 0xFF;
    values.background = d->cmap0_colours[0].pixel;
    d->xor_gc = XCreateGC(d->xdisplay, dev->window, GCFunction | GCForeground | GCBackground,
                          &values);
  }

  dev->width = dev->first_width = Tk_Width(vx.window());
  dev->height = dev->first_height = Tk_Height(vx.window());
  d->depth = Tk_Depth(vx.window());

  if (pls->no_pixmap) {
    dev->draw_pixmap = 0;
    pls->double_buffer = 0;
  } else {
    dev->draw_pixmap = 1;
  }
  dev->draw_window = !pls->double_buffer;
  if (dev->draw_pixmap && dev->pixmap == None) create_pixmap(pls, dev);

  vxD_state_tkw(pls, STATE_COLOR0);
  apply_pen_width(pls, dev);
  XSetWindowBackground(d->xdisplay, dev->window, d->cmap0_colours[0].pixel);
  XSetBackground(d->xdisplay, dev->gc, d->cmap0_colours[0].pixel);
}

static void vxD_init_tkw(VxStream* pls) {
  pls->interactive = 1;
  pls->drv_flush = 1;
  pls->drv_solid_fill = 1;
  pls->drv_outline_text = 1;
  pls->drv_symbols = 1;
  pls->buffer_recording = 1;
  if (!tkwDeviceOf(pls)) vxD_open_tkw(pls);
  tkwDevice* dev = tkwDeviceOf(pls);
  connect_window(pls, dev);
  if (Widget vx = widget_of(pls)) dev->antialias = vx.antialias();

  dev->extent_x = 32767;
  dev->extent_y = 24575;
  dev->base_xscale = static_cast<double>(dev->first_width) / dev->extent_x;
  dev->base_yscale = static_cast<double>(dev->first_height) / dev->extent_y;
  dev->xscale = dev->base_xscale;
  dev->yscale = dev->base_yscale;

  vxP_setphy(0, 32767, 0, 24575);
  // A window not yet shown is 1 x 1: the size asked for gives the shape.
  int w = dev->first_width, h = dev->first_height;
  Widget vx = widget_of(pls);
  Tk_Window window = vx ? vx.window() : nullptr;
  if (window && (w <= 1 || h <= 1)) {
    w = Tk_ReqWidth(window);
    h = Tk_ReqHeight(window);
  }
  set_page_shape(dev, w, h, screen_scale(window));
  apply_pen_width(pls, dev);
}

// ---- Anti-aliased drawing ----

// With -antialias, lines and fills go through cairo onto the same window
// and pixmap that Xlib draws on otherwise; everything else (clearing,
// copies, the widget's XOR feedback) stays with Xlib.

static void aa_release(cairo_t** cr) {
  if (!*cr) return;
  cairo_surface_destroy(cairo_get_target(*cr));
  cairo_destroy(*cr);
  *cr = nullptr;
}

// The cairo context on the window or the pixmap, made on first use.
static cairo_t* aa_context(VxStream* pls, tkwDevice* dev, bool pixmap) {
  cairo_t** cr = pixmap ? &dev->aa_pixmap : &dev->aa_window;
  if (*cr) return *cr;
  Widget vx = widget_of(pls);
  Drawable target = pixmap ? dev->pixmap : dev->window;
  if (!vx || !vx.window() || target == None) return nullptr;
  int w = Tk_Width(vx.window()), h = Tk_Height(vx.window());
  cairo_surface_t* surface = cairo_xlib_surface_create(dev->shared->xdisplay, target,
                                                       Tk_Visual(vx.window()), w > 0 ? w : 1,
                                                       h > 0 ? h : 1);
  *cr = cairo_create(surface);
  cairo_set_line_width(*cr, 1.0);
  cairo_set_line_cap(*cr, CAIRO_LINE_CAP_SQUARE);
  return *cr;
}

// The pen on one cairo context: the colour, w pixels wide; one-pixel lines
// have square ends and mitred corners as X's thin lines do, wider ones cut
// ends and corners.
static void aa_pen(const tkwDevice* dev, cairo_t* cr, double w) {
  const XColor& c = dev->pen_colour;
  cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}

// The contexts the device draws on now (the window's, the pixmap's), made
// on first use; how many.
static int aa_targets(VxStream* pls, tkwDevice* dev, cairo_t* out[2]) {
  int n = 0;
  for (bool pixmap : {false, true}) {
    if (!(pixmap ? dev->draw_pixmap : dev->draw_window)) continue;
    if (cairo_t* cr = aa_context(pls, dev, pixmap)) out[n++] = cr;
  }
  return n;
}

// Draws with cairo on each surface the device draws on; false in the Xlib mode.
template <typename Draw>
static bool aa_draw(VxStream* pls, tkwDevice* dev, Draw draw) {
  if (!dev->antialias) return false;
  cairo_t* targets[2];
  int n = aa_targets(pls, dev, targets);
  for (int k = 0; k < n; k++) {
    aa_pen(dev, targets[k], pen_pixels(pls, dev));
    draw(targets[k]);
  }
  return true;
}

// Pixel centres of device points, unrounded.
static void aa_path(const tkwDevice* dev, cairo_t* cr, const short* x, const short* y, int n) {
  for (int i = 0; i < n; i++) {
    double u = x[i] * dev->xscale + 0.5, v = (dev->extent_y - y[i]) * dev->yscale + 0.5;
    if (i == 0)
      cairo_move_to(cr, u, v);
    else
      cairo_line_to(cr, u, v);
  }
}

// Before Xlib reads or draws on the surfaces, and after it drew on them.
static void aa_flush(tkwDevice* dev) {
  for (cairo_t* cr : {dev->aa_window, dev->aa_pixmap})
    if (cr) cairo_surface_flush(cairo_get_target(cr));
}
static void aa_mark_dirty(tkwDevice* dev) {
  for (cairo_t* cr : {dev->aa_window, dev->aa_pixmap})
    if (cr) cairo_surface_mark_dirty(cairo_get_target(cr));
}

// ---- Drawing ----

// Device to pixel: products truncated, y counted down from the top.
static inline short pixel_x(const tkwDevice* dev, int x) {
  return static_cast<short>(static_cast<int>(x * dev->xscale));
}

static inline short pixel_y(const tkwDevice* dev, int y) {
  return static_cast<short>(static_cast<int>((dev->extent_y - y) * dev->yscale));
}

static int convert_points(const tkwDevice* dev, const short* x, const short* y, int n,
                          XPoint* out) {
  for (int i = 0; i < n; i++) {
    out[i].x = pixel_x(dev, x[i]);
    out[i].y = pixel_y(dev, y[i]);
  }
  return n;
}

// A polyline of pixels (tkwDrawLine: a line on one pixel is a dot).
static void draw_points(tkwDevice* dev, XPoint* points, int n) {
  Display* xd = dev->shared->xdisplay;
  int w = dev->pen_pixels;
  if (dev->draw_window) tkwDrawLine(xd, dev->window, dev->gc, points, n, w);
  if (dev->draw_pixmap) tkwDrawLine(xd, dev->pixmap, dev->gc, points, n, w);
}

// Lines of a thin solid pen drawn over what is there (GXcopy) cover the
// same pixels however they are cut into requests, and a run of points in
// one pixel column covers the column from its lowest to its highest point.
// Such lines are joined across calls and reduced in pixels (polyreduce.h)
// before they become requests: a window a thousand pixels wide then takes a
// few thousand points for a line of millions. The open line is drawn before
// anything else reaches the drawables or the pen changes.
static bool thin_pen(const tkwDevice* dev) {
  // Every change of the pen ends the open line first, so a line is open
  // only under a thin pen.
  if (dev->lines.open) return true;
  XGCValues v;
  if (!XGetGCValues(dev->shared->xdisplay, dev->gc, GCLineWidth | GCLineStyle | GCFunction, &v))
    return false;
  return v.line_width == 0 && v.line_style == LineSolid && v.function == GXcopy;
}

// The reducer's output: one chunk of the reduced line.
static void draw_reduced(void* data, const int* x, const int* y, int n) {
  tkwDevice* dev = static_cast<tkwDevice*>(data);
  if (!dev->shared || stopped(dev)) return;
  XPoint points[VX_REDUCE_CHUNK];
  for (int i = 0; i < n; i++) {
    points[i].x = static_cast<short>(x[i]);
    points[i].y = static_cast<short>(y[i]);
  }
  draw_points(dev, points, n);
}

// ---- Anti-aliased lines ----
//
// With -antialias lines are joined across calls too, and reduced in window
// pixels by the reducer for anti-aliasing rasters (core/rasterline.h), which
// keeps their points where they are: the path goes onto the window's and
// the pixmap's cairo and is stroked once, when the line ends. A window a
// thousand pixels wide then strokes a few thousand upright sweeps for a
// noisy line of millions of points.

// Window pixels of a device point, unrounded (pixel centres), in the
// reducer's fixed point.
static inline void aa_fixed(const tkwDevice* dev, int x, int y, int* fx, int* fy) {
  *fx = vxP_raster_fixed(x * dev->xscale + 0.5);
  *fy = vxP_raster_fixed((dev->extent_y - y) * dev->yscale + 0.5);
}

// Where the open line goes: into the pixmap when the device draws there
// (the window then takes a copy of what the stroke covered), else into the
// window.
static cairo_t* aa_line_target(const tkwDevice* dev) {
  if (dev->draw_pixmap && dev->aa_pixmap) return dev->aa_pixmap;
  return dev->draw_window ? dev->aa_window : nullptr;
}

// The alpha image lines are rasterised on, of the window's size, made on
// first use. A line is stroked there by cairo's own rasteriser and the
// server only composites its colour through that mask: the same shades
// whatever the path (cairo on Xlib would hand the server trapezoids, whose
// shades depend on how the path is cut), and a fraction of the server's
// work for a long line.
static cairo_t* aa_mask(tkwDevice* dev) {
  if (dev->aa_mask) return dev->aa_mask;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(dev->width, 1),
                                                  std::max(dev->height, 1));
  dev->aa_mask = cairo_create(s);
  cairo_surface_destroy(s);  // the context holds it
  if (cairo_status(dev->aa_mask) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dev->aa_mask);
    dev->aa_mask = nullptr;
  }
  return dev->aa_mask;
}

static void aa_release_mask(tkwDevice* dev) {
  if (dev->aa_mask) cairo_destroy(dev->aa_mask);
  dev->aa_mask = nullptr;
}

// The reducer's output: one subpath of the open line into the mask's path.
static void aa_chunk(void* data, const int* x, const int* y, int n, bool joined) {
  tkwDevice* dev = static_cast<tkwDevice*>(data);
  cairo_t* cr = dev->aa_mask;
  if (!cr) return;
  constexpr double step = 1.0 / VX_RASTER_SUBPIXEL;
  if (!joined) cairo_move_to(cr, x[0] * step, y[0] * step);
  for (int i = 1; i < n; i++) cairo_line_to(cr, x[i] * step, y[i] * step);
  dev->aa_path_points += n;
}

// Strokes what is left of the open anti-aliased line: onto the mask, over
// the rectangle the stroke covers, then the pen's colour through it onto
// the target.
static void aa_end_line(tkwDevice* dev) {
  if (!dev->aa_line.open()) return;
  dev->aa_line.end();
  cairo_t* m = dev->aa_mask;
  cairo_t* cr = aa_line_target(dev);
  if (!m) return;
  if (!cr || dev->aa_path_points == 0) {
    cairo_new_path(m);
    dev->aa_path_points = 0;
    return;
  }
  dev->aa_path_points = 0;
  double w = dev->aa_width;
  cairo_set_line_width(m, w);
  cairo_set_line_cap(m, w > 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(m, w > 1 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
  double x0, y0, x1, y1;
  cairo_stroke_extents(m, &x0, &y0, &x1, &y1);
  cairo_surface_t* mask = cairo_get_target(m);
  int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
  int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  int right = std::min(mw, static_cast<int>(std::ceil(x1)) + 1);
  int bottom = std::min(mh, static_cast<int>(std::ceil(y1)) + 1);
  if (right <= left || bottom <= top) {
    cairo_new_path(m);
    return;
  }
  // The rectangle is cleared, the line stroked into it.
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  for (int y = top; y < bottom; y++)
    memset(data + static_cast<size_t>(y) * stride + left, 0, static_cast<size_t>(right - left));
  cairo_surface_mark_dirty_rectangle(mask, left, top, right - left, bottom - top);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_stroke(m);
  cairo_surface_flush(mask);

  const XColor& c = dev->pen_colour;
  cairo_save(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_restore(cr);
  if (cr == dev->aa_pixmap && dev->draw_window) {
    cairo_surface_flush(cairo_get_target(cr));
    XCopyArea(dev->shared->xdisplay, dev->pixmap, dev->window, dev->gc, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), left, top);
    if (dev->aa_window)
      cairo_surface_mark_dirty_rectangle(cairo_get_target(dev->aa_window), left, top,
                                         right - left, bottom - top);
  }
}

// Continues the open anti-aliased line with n device points, or starts one.
static void aa_add_line(VxStream* pls, tkwDevice* dev, const short* x, const short* y, int n);

// Draws what is left of the open line.
static void end_line(tkwDevice* dev) {
  vxP_reduce_end(&dev->lines);
  aa_end_line(dev);
}

// ---- Symbols ----
//
// In the Xlib mode symbols are pictures the server drew, placed into a run
// that is drawn in one request (tk/tkstamp.h). A solid pen covers the same
// pixels in any order, so the run waits across lines, fills and further
// symbols of its pen, and is drawn when the pen changes, the page begins or
// ends, before a copy or text, and at every flush. With -antialias each
// symbol is drawn stroke by stroke.

static TkwStampTarget stamp_target(VxStream* pls, tkwDevice* dev) {
  TkwStampTarget t;
  t.xdisplay = dev->shared->xdisplay;
  t.window = dev->draw_window ? dev->window : None;
  t.pixmap = dev->draw_pixmap ? dev->pixmap : None;
  t.gc = dev->gc;
  t.width = dev->width;
  t.height = dev->height;
  t.xscale = dev->xscale;
  t.yscale = dev->yscale;
  t.extent_y = dev->extent_y;
  t.line_width = pixel_width(pls, dev);
  return t;
}

static void expand_symbol(const VxSymbols& symbols, int i, void*) {
  vxP_expand_symbol(symbols.stamp, symbols.x[i], symbols.y[i], symbols.clip);
}

// With -antialias symbols are glyphs (drivers/symbolfont.h), each centred
// on the pixel its centre falls in; a symbol the transforms leave across the
// window's edge is drawn stroke by stroke, one wholly outside not at all.
static void aa_symbols(VxStream* pls, tkwDevice* dev, const VxSymbols& symbols) {
  const VxStamp& stamp = *symbols.stamp;
  int n = symbols.n;
  short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
  memcpy(x, symbols.x, sizeof(short) * static_cast<size_t>(n));
  memcpy(y, symbols.y, sizeof(short) * static_cast<size_t>(n));
  double sx = 1, sy = 1;
  static_cast<void>(vxP_di_axes_apart(&sx, &sy));
  int clip[4] = {pls->phy_xmin, pls->phy_xmax, pls->phy_ymin, pls->phy_ymax};
  if (pls->di_flags) vxP_di_filter16(x, y, n, &clip[0], &clip[1], &clip[2], &clip[3]);
  if (!dev->aa_symbols) dev->aa_symbols = new VxSymbolFont(true);
  if (!dev->aa_run) dev->aa_run = new VxGlyphRun();
  const double m[4] = {dev->xscale * sx, 0, 0, -dev->yscale * sy};
  unsigned long glyph = dev->aa_symbols->glyph(stamp, m, pen_pixels(pls, dev), 0.25);
  double ex0 = std::fmin(sx * stamp.xmin, sx * stamp.xmax), ex1 = std::fmax(sx * stamp.xmin, sx * stamp.xmax);
  double ey0 = std::fmin(sy * stamp.ymin, sy * stamp.ymax), ey1 = std::fmax(sy * stamp.ymin, sy * stamp.ymax);
  for (int i = 0; i < n; i++) {
    if (pls->di_flags) {
      double x0 = x[i] + ex0, x1 = x[i] + ex1, y0 = y[i] + ey0, y1 = y[i] + ey1;
      if (x1 < clip[0] || x0 > clip[1] || y1 < clip[2] || y0 > clip[3]) continue;
      if (x0 < clip[0] || x1 > clip[1] || y0 < clip[2] || y1 > clip[3]) {
        vxP_expand_symbol(symbols.stamp, symbols.x[i], symbols.y[i], symbols.clip);
        continue;
      }
    }
    dev->aa_run->add(glyph, std::floor(x[i] * dev->xscale),
                     std::floor((dev->extent_y - y[i]) * dev->yscale));
  }
}

// Symbols the clip rectangle cuts are drawn stroke by stroke, as the
// rectangle cuts their strokes.
static void draw_symbols(VxStream* pls, tkwDevice* dev, const VxSymbols& symbols) {
  if (dev->antialias && !symbols.clip) {
    aa_symbols(pls, dev, symbols);
    return;
  }
  if (pls->debug || symbols.clip) {
    for (int i = 0; i < symbols.n; i++) expand_symbol(symbols, i, nullptr);
    return;
  }
  tkwStampsAdd(&dev->stamps, stamp_target(pls, dev), symbols, expand_symbol, nullptr);
}

static void flush_symbols(VxStream* pls, tkwDevice* dev) {
  if (!dev->shared) return;
  if (dev->stamps) tkwStampsFlush(dev->stamps, stamp_target(pls, dev));
  if (dev->aa_run && !dev->aa_run->empty()) {
    cairo_t* targets[2];
    int n = aa_targets(pls, dev, targets);
    for (int k = 0; k < n; k++) {
      aa_pen(dev, targets[k], pen_pixels(pls, dev));
      dev->aa_run->draw(targets[k], dev->aa_symbols, nullptr, k + 1 < n);
    }
    dev->aa_run->clear();
  }
}

// A path holds at most this many points before it is stroked.
static constexpr int AA_PATH_LIMIT = 1 << 16;

// ---- Runs of fills ----
//
// Fills of a solid pen drawn over what is there (GXcopy) cover the pixels
// whose centres they hold in any order, so convex ones wait in a run and
// are drawn in one request when the pen changes, as the symbols are. The
// run is one polygon: each fill turned the same way, joined to the run's
// first point by an edge out and the same edge back. Under the winding
// rule those edges cancel and the fills add up, so the polygon covers the
// union of the fills' pixels, each as X fills it alone.

// Points a run holds before it is drawn, well inside the smallest request.
static constexpr int TKW_FILL_RUN_POINTS = 16000;
// Rows a run may span. The server fills the run scan line by scan line, and
// the edges that join its fills to its first point cross every row between
// them: fills scattered over the window (the symbols a zoomed view's edge
// cuts) would make each of thousands of rows cross hundreds of edges.
static constexpr int TKW_FILL_RUN_ROWS = 64;

static void flush_fills(tkwDevice* dev) {
  if (dev->fill_run_points == 0) return;
  int n = dev->fill_run_points;
  dev->fill_run_points = 0;
  tkwDisplay* d = dev->shared;
  if (!d) return;
  XSetFillRule(d->xdisplay, dev->gc, WindingRule);
  if (dev->draw_window)
    XFillPolygon(d->xdisplay, dev->window, dev->gc, dev->fill_run, n, Complex, CoordModeOrigin);
  if (dev->draw_pixmap)
    XFillPolygon(d->xdisplay, dev->pixmap, dev->gc, dev->fill_run, n, Complex, CoordModeOrigin);
  XSetFillRule(d->xdisplay, dev->gc, EvenOddRule);
}

// Whether fills drawn now may wait in a run: a solid fill over what is
// there, no outlines of the debug mode, the stream not asking for every
// fill as it comes.
static bool fills_may_wait(const VxStream* pls, const tkwDevice* dev) {
  if (pls->debug || pls->unbatched) return false;
  XGCValues v;
  if (!XGetGCValues(dev->shared->xdisplay, dev->gc, GCFunction | GCFillStyle, &v)) return false;
  return v.function == GXcopy && v.fill_style == FillSolid;
}

// Adds a fill of n pixels to the run; false when it is not convex (it is
// then drawn alone: its own fill rule holds).
static bool add_to_fill_run(tkwDevice* dev, const XPoint* points, int n) {
  short px[TKW_MAX_POINTS], py[TKW_MAX_POINTS];
  for (int i = 0; i < n; i++) px[i] = points[i].x, py[i] = points[i].y;
  if (!vxP_convex(px, py, n)) return false;
  if (dev->fill_run_points + n + 2 > TKW_FILL_RUN_POINTS) flush_fills(dev);
  int top = py[0], bottom = py[0];
  for (int i = 1; i < n; i++) {
    top = std::min(top, static_cast<int>(py[i]));
    bottom = std::max(bottom, static_cast<int>(py[i]));
  }
  // The run keeps to a band of rows.
  if (dev->fill_run_points > 0) {
    top = std::min(top, dev->fill_run_top);
    bottom = std::max(bottom, dev->fill_run_bottom);
    if (bottom - top > TKW_FILL_RUN_ROWS) {
      flush_fills(dev);
      return add_to_fill_run(dev, points, n);
    }
  }
  dev->fill_run_top = top;
  dev->fill_run_bottom = bottom;
  if (!dev->fill_run) {
    dev->fill_run = static_cast<XPoint*>(malloc(sizeof(XPoint) * TKW_FILL_RUN_POINTS));
    if (!dev->fill_run) return false;
  }
  const bool reverse = vxP_polygon_area2(px, py, n) < 0;
  XPoint* out = dev->fill_run + dev->fill_run_points;
  const bool first = dev->fill_run_points == 0;
  for (int k = 0; k < n; k++) *out++ = points[reverse ? n - 1 - k : k];
  *out++ = points[reverse ? n - 1 : 0];
  if (!first) *out++ = dev->fill_run[0];
  dev->fill_run_points = static_cast<int>(out - dev->fill_run);
  return true;
}

// Fills the surface tiles in the anti-aliased targets' paths, without
// anti-aliasing: tiles that meet cover every pixel once and leave no seam,
// and one path of them fills the pixels they fill one by one.
static void aa_end_tiles(VxStream* pls, tkwDevice* dev) {
  if (dev->aa_tile_points == 0) return;
  dev->aa_tile_points = 0;
  cairo_t* targets[2];
  int n = aa_targets(pls, dev, targets);
  for (int k = 0; k < n; k++) {
    aa_pen(dev, targets[k], pen_pixels(pls, dev));
    cairo_set_antialias(targets[k], CAIRO_ANTIALIAS_NONE);
    cairo_fill(targets[k]);
    cairo_set_antialias(targets[k], CAIRO_ANTIALIAS_DEFAULT);
  }
}

// Adds a surface tile to the anti-aliased targets' paths, turned as every
// tile of the run is.
static void aa_add_tile(VxStream* pls, tkwDevice* dev, const short* x, const short* y, int n) {
  short rx[TKW_MAX_POINTS], ry[TKW_MAX_POINTS];
  if (vxP_polygon_area2(x, y, n) < 0) {
    for (int k = 0; k < n; k++) rx[k] = x[n - 1 - k], ry[k] = y[n - 1 - k];
    x = rx;
    y = ry;
  }
  cairo_t* targets[2];
  int count = aa_targets(pls, dev, targets);
  for (int k = 0; k < count; k++) {
    aa_path(dev, targets[k], x, y, n);
    cairo_close_path(targets[k]);
  }
  dev->aa_tile_points += n;
  if (pls->unbatched || dev->aa_tile_points >= AA_PATH_LIMIT) aa_end_tiles(pls, dev);
}

// Draws what is open: the line, the runs of fills and of symbols.
static void end_drawing(VxStream* pls, tkwDevice* dev) {
  end_line(dev);
  flush_fills(dev);
  aa_end_tiles(pls, dev);
  flush_symbols(pls, dev);
}

// The pixels of points outside the device range, which the driver
// interface does not hand over.
static int outside_x(void* data, int x) { return pixel_x(static_cast<tkwDevice*>(data), x); }
static int outside_y(void* data, int y) { return pixel_y(static_cast<tkwDevice*>(data), y); }

// The pixels of the device range at the current scales, made by the
// conversion itself, as the reducer takes them: most points of a long line
// are then told apart from the lines' turns in device units. Null when the
// table can not be had; the conversion is used then. Rebuilt only when the
// scales change, which ends the open line first.
static const VxReduceTable* pixel_map(tkwDevice* dev) {
  if (dev->pixel_table && dev->table_xscale == dev->xscale && dev->table_yscale == dev->yscale)
    return &dev->pixel_map;
  size_t size = static_cast<size_t>(dev->extent_x) + 1 + static_cast<size_t>(dev->extent_y) + 1;
  if (!dev->pixel_table) dev->pixel_table = static_cast<short*>(malloc(size * sizeof(short)));
  if (!dev->pixel_table) return nullptr;
  short* table = dev->pixel_table;
  for (int x = 0; x <= dev->extent_x; x++) *table++ = pixel_x(dev, x);
  for (int y = 0; y <= dev->extent_y; y++) *table++ = pixel_y(dev, y);
  dev->table_xscale = dev->xscale;
  dev->table_yscale = dev->yscale;
  dev->pixel_map = {dev->pixel_table, dev->extent_x, dev->pixel_table + dev->extent_x + 1,
                    dev->extent_y, outside_x, outside_y, dev};
  return &dev->pixel_map;
}

// Continues the open line with n device points, or starts a new one.
static void add_line(tkwDevice* dev, const short* x, const short* y, int n) {
  VxPolyReduce* r = &dev->lines;
  if (!vxP_reduce_continues(r, pixel_x(dev, x[0]), pixel_y(dev, y[0]))) end_line(dev);
  if (const VxReduceTable* map = pixel_map(dev)) {
    vxP_reduce_table(r, x, y, n, map);
    return;
  }
  vxP_reduce_each(r, n, [dev, x, y](int i, int* px, int* py) {
    *px = pixel_x(dev, x[i]);
    *py = pixel_y(dev, y[i]);
  });
}


// The fixed-point pixels of the device range at the current scales, made by
// aa_fixed itself; null when the table can not be had. Rebuilt only when
// the scales change, which ends the open line first.
static const int* aa_table(tkwDevice* dev) {
  if (dev->aa_table && dev->aa_table_xscale == dev->xscale && dev->aa_table_yscale == dev->yscale)
    return dev->aa_table;
  size_t size = static_cast<size_t>(dev->extent_x) + 1 + static_cast<size_t>(dev->extent_y) + 1;
  if (!dev->aa_table) dev->aa_table = static_cast<int*>(malloc(size * sizeof(int)));
  if (!dev->aa_table) return nullptr;
  int* ys = dev->aa_table + dev->extent_x + 1;
  int unused;
  for (int x = 0; x <= dev->extent_x; x++) aa_fixed(dev, x, 0, &dev->aa_table[x], &unused);
  for (int y = 0; y <= dev->extent_y; y++) aa_fixed(dev, 0, y, &unused, &ys[y]);
  dev->aa_table_xscale = dev->xscale;
  dev->aa_table_yscale = dev->yscale;
  return dev->aa_table;
}

static void aa_add_line(VxStream* pls, tkwDevice* dev, const short* x, const short* y, int n) {
  VxRasterLine& line = dev->aa_line;
  int fx, fy;
  aa_fixed(dev, x[0], y[0], &fx, &fy);
  if (!line.continues(fx, fy) || dev->aa_path_points >= AA_PATH_LIMIT) end_line(dev);
  cairo_t* targets[2];
  if (aa_targets(pls, dev, targets) == 0 || !aa_mask(dev)) return;
  if (!line.open()) {
    // One-pixel lines have square ends (half a pixel past the end) and
    // corners mitred up to cairo's limit of 10 (five pixels out).
    double w = pen_pixels(pls, dev);
    dev->aa_width = w;
    line.set_pen(w, w > 1 ? 0.0 : 0.5, w > 1 ? w / 2 : 5.0);
  }
  // The driver interface hands over points of the device range only.
  if (const int* table = aa_table(dev)) {
    const int* ys = table + dev->extent_x + 1;
    const unsigned max_x = static_cast<unsigned>(dev->extent_x);
    const unsigned max_y = static_cast<unsigned>(dev->extent_y);
    line.add_each(n, [=](int i, int* px, int* py, int* column) {
      unsigned u = static_cast<unsigned short>(x[i]), v = static_cast<unsigned short>(y[i]);
      if (__builtin_expect(u <= max_x && v <= max_y, 1)) {
        *px = table[u];
        *py = ys[v];
      } else {
        aa_fixed(dev, x[i], y[i], px, py);
      }
      *column = x[i];
    });
    return;
  }
  line.add_each(n, [dev, x, y](int i, int* px, int* py, int* column) {
    aa_fixed(dev, x[i], y[i], px, py);
    *column = x[i];
  });
}

static void vxD_line_tkw(VxStream* pls, short x1, short y1, short x2, short y2) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || stopped(dev)) return;
  short x[2] = {x1, x2}, y[2] = {y1, y2};
  if (dev->antialias) {
    aa_add_line(pls, dev, x, y, 2);
    return;
  }
  if (thin_pen(dev)) {
    add_line(dev, x, y, 2);
    return;
  }
  end_line(dev);
  XPoint points[2];
  convert_points(dev, x, y, 2, points);
  draw_points(dev, points, 2);
}

static void vxD_polyline_tkw(VxStream* pls, short* x, short* y, int n) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || stopped(dev)) return;
  if (n > TKW_MAX_POINTS) vxexit("vxD_polyline_tkw: Too many points in polyline\n");
  if (n <= 0) return;
  if (dev->antialias) {
    aa_add_line(pls, dev, x, y, n);
    return;
  }
  if (thin_pen(dev)) {
    add_line(dev, x, y, n);
    return;
  }
  end_line(dev);
  XPoint points[TKW_MAX_POINTS];
  convert_points(dev, x, y, n, points);
  draw_points(dev, points, n);
}

static void fill_polygon(VxStream* pls, tkwDevice* dev) {
  if (pls->esc_npts > TKW_MAX_POINTS) vxexit("FillPolygonCmd: Too many points in polygon\n");
  int n = pls->esc_npts;
  if (n <= 0) return;
  end_line(dev);
  if (dev->antialias && pls->fill_tiles) {
    aa_add_tile(pls, dev, pls->esc_x, pls->esc_y, n);
    return;
  }
  aa_end_tiles(pls, dev);
  if (aa_draw(pls, dev, [&](cairo_t* cr) {
        aa_path(dev, cr, pls->esc_x, pls->esc_y, n);
        cairo_close_path(cr);
        // As on the cairo file devices: the outline, half a pixel wide,
        // closes the seam between fills that meet.
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        cairo_restore(cr);
      }))
    return;
  XPoint points[TKW_MAX_POINTS];
  convert_points(dev, pls->esc_x, pls->esc_y, n, points);
  if (fills_may_wait(pls, dev) && add_to_fill_run(dev, points, n)) return;
  tkwDisplay* d = dev->shared;
  if (dev->draw_window)
    XFillPolygon(d->xdisplay, dev->window, dev->gc, points, n, Nonconvex, CoordModeOrigin);
  if (dev->draw_pixmap)
    XFillPolygon(d->xdisplay, dev->pixmap, dev->gc, points, n, Nonconvex, CoordModeOrigin);
  if (pls->debug) {
    XSetForeground(d->xdisplay, dev->gc, d->fg_colour.pixel);
    if (dev->draw_window) XDrawLines(d->xdisplay, dev->window, dev->gc, points, n, CoordModeOrigin);
    if (dev->draw_pixmap) XDrawLines(d->xdisplay, dev->pixmap, dev->gc, points, n, CoordModeOrigin);
    set_foreground(dev);
  }
}

// ---- Text ----

// Outline text through cairo onto each drawable, whatever the drawing mode:
// Xlib's drawing since the surfaces last drew is marked for cairo first.
static void draw_text(VxStream* pls, tkwDevice* dev, const VxTextRecord* text) {
  if (!text || !vxP_outline_text()) return;
  VxOutlineTarget target;
  if (!vxP_outline_frame(*text, &target.frame)) return;
  // Device to pixel, as the lines are mapped.
  cairo_matrix_t to_pixels;
  cairo_matrix_init(&to_pixels, dev->xscale, 0, 0, -dev->yscale, 0, dev->extent_y * dev->yscale);
  cairo_matrix_multiply(&target.frame, &target.frame, &to_pixels);
  target.pen_width = pen_pixels(pls, dev);
  target.raster = true;
  const XColor& c = dev->pen_colour;
  bool drawn = true;
  for (bool pixmap : {false, true}) {
    if (!(pixmap ? dev->draw_pixmap : dev->draw_window)) continue;
    cairo_t* cr = aa_context(pls, dev, pixmap);
    if (!cr) continue;
    if (!dev->antialias) cairo_surface_mark_dirty(cairo_get_target(cr));
    cairo_save(cr);
    vxP_outline_clip(cr, to_pixels);
    cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
    target.cr = cr;
    drawn = vxP_outline_draw(*text, target, nullptr);
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
    if (!drawn) break;
  }
  if (!drawn) {
    // No outline font on the system: the stroke fonts, not recorded again.
    int saved = pls->buffer_recording;
    pls->buffer_recording = 0;
    vxP_hershey_string(text->base, text->xform, text->refx, text->refy, text->string);
    pls->buffer_recording = saved;
  }
}

// ---- Pages ----

// Runs the widget's page script last: it may end the stream. False when it did.
[[nodiscard]] static bool begin_page(VxStream* pls, tkwDevice* dev) {
  end_drawing(pls, dev);
  tkwDisplay* d = dev->shared;
  aa_flush(dev);
  if (dev->draw_window) XClearWindow(d->xdisplay, dev->window);
  if (dev->draw_pixmap) {
    XSetForeground(d->xdisplay, dev->gc, d->cmap0_colours[0].pixel);
    XFillRectangle(d->xdisplay, dev->pixmap, dev->gc, 0, 0, static_cast<unsigned>(dev->width),
                   static_cast<unsigned>(dev->height));
    set_foreground(dev);
  }
  aa_mark_dirty(dev);
  XFlush(d->xdisplay);
  pls->page_number++;
  Widget vx = widget_of(pls);
  if (!vx) return true;
  hold_device(dev);
  vx.begin_page();
  return let_go(dev);
}

static void vxD_bop_tkw(VxStream* pls) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || stopped(dev)) return;
  static_cast<void>(begin_page(pls, dev));  // nothing follows
}

static void expose(VxStream* pls, const VxArea* area);

// Runs the event loop until the widget asks for the next page or goes away.
// Handlers that run meanwhile may make other streams current; the waiting
// stream is current again afterwards.
static void wait_for_page(VxStream* pls, tkwDevice* dev) {
  dev->wait_flags &= TKW_STOP;
  Widget vx = widget_of(pls);
  if (!vx) {
    vxwarn("WaitForPage: Illegal call --- driver can't find enclosing VurDexter");
    return;
  }
  int strm = pls->stream_number;
  Tcl_Interp* interp = vx.interp();
  hold_device(dev);
  vx.end_page();
  // Handlers that run meanwhile leave their results; the command that
  // waits keeps its own.
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  // A script that ends the stream releases the record, which stops the wait.
  while (dev->wait_flags == 0 && !Tcl_InterpDeleted(interp) && Tk_GetNumMainWindows() > 0)
    Tcl_DoOneEvent(0);
  Tcl_RestoreInterpState(interp, saved);
  Tcl_Release(interp);
  if (!let_go(dev)) return;
  if (Tcl_InterpDeleted(interp) || Tk_GetNumMainWindows() <= 0) dev->wait_flags |= TKW_STOP;
  dev->wait_flags &= TKW_STOP;
  vxsstrm(strm);
}

static void vxD_eop_tkw(VxStream* pls) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || stopped(dev)) return;
  end_drawing(pls, dev);
  if (pls->double_buffer) expose(pls, nullptr);
  if (!pls->no_pause) wait_for_page(pls, dev);
}

// ---- Tidying ----

// Gives back what the device holds on the display; the display record goes
// with its last stream.
static void disconnect(tkwDevice* dev) {
  // The window may be gone: what is still open is not drawn.
  dev->lines.open = false;
  dev->aa_line.abandon();
  dev->aa_path_points = 0;
  tkwDisplay* d = dev->shared;
  if (!d) return;
  tkwStampsFree(dev->stamps, d->xdisplay);
  dev->stamps = nullptr;
  free_aa_symbols(dev);
  aa_release(&dev->aa_window);
  aa_release(&dev->aa_pixmap);
  aa_release_mask(dev);
  if (dev->pixmap != None) Tk_FreePixmap(d->xdisplay, dev->pixmap);
  dev->pixmap = None;
  if (dev->gc) XFreeGC(d->xdisplay, dev->gc);
  dev->gc = nullptr;
  dev->shared = nullptr;
  if (--d->users > 0) return;
  if (d->xor_gc) XFreeGC(d->xdisplay, d->xor_gc);
  display_table()[d->slot] = nullptr;
  free(d->name);
  free(d);
}

static void vxD_tidy_tkw(VxStream* pls) {
  if (tkwDevice* dev = tkwDeviceOf(pls)) disconnect(dev);
}

// The stream's release of its driver data: a device that was never tidied
// (its stream was not initialised) still gives back its display share.
static void release_device(void* data) {
  tkwDevice* dev = static_cast<tkwDevice*>(data);
  disconnect(dev);
  dev->wait_flags |= TKW_STOP;
  if (dev->holds > 0)
    dev->released = 1;
  else
    free_device(dev);
}

// ---- State changes ----

static void vxD_state_tkw(VxStream* pls, int op) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared || stopped(dev)) return;
  end_drawing(pls, dev);
  tkwDisplay* d = dev->shared;
  switch (op) {
    case STATE_COLOR0:
      if (!d->colour) {
        dev->pen_colour = d->fg_colour;
      } else if (pls->icol0 == 128 || pls->icol0 < 0 || pls->icol0 >= d->ncol0) {
        // Direct RGB, and map 0 entries the display record has no room for:
        // the stream's pen colour holds the colour.
        alloc_library_colour(pls, pls->current_colour, &dev->pen_colour);
      } else {
        dev->pen_colour = d->cmap0_colours[pls->icol0];
      }
      set_foreground(dev);
      break;
    case STATE_COLOR1: {
      if (d->ncol1 == 0) {
        int n = pls->ncol1;
        d->ncol1 = n < 2 ? 2 : n > TKW_CMAP1_USED ? TKW_CMAP1_USED : n;
        alloc_cmap1(pls, d);
      }
      if (d->ncol1 < 2) break;
      if (d->colour) {
        // A map 1 of one colour is drawn in the first allocated colour.
        int i = pls->ncol1 > 1 ? (pls->icol1 * (d->ncol1 - 1)) / (pls->ncol1 - 1) : 0;
        if (i < 0) i = 0;
        if (i > d->ncol1 - 1) i = d->ncol1 - 1;
        dev->pen_colour = d->cmap1_colours[i];
      } else {
        dev->pen_colour = d->fg_colour;
      }
      set_foreground(dev);
      break;
    }
    case STATE_CMAP0:
      tkwStoreBackground(pls);
      alloc_cmap0(pls, d);
      // The window is cleared to the same background the pixmap is filled with.
      XSetWindowBackground(d->xdisplay, dev->window, d->cmap0_colours[0].pixel);
      XSetBackground(d->xdisplay, dev->gc, d->cmap0_colours[0].pixel);
      break;
    case STATE_CMAP1:
      alloc_cmap1(pls, d);
      break;
    case STATE_PEN_WIDTH:
      apply_pen_width(pls, dev);
      break;
    default:
      break;
  }
}

// ---- Escapes ----

// Copies an area of the pixmap to the window, or replays the page without one.
static void expose(VxStream* pls, const VxArea* area) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared) {
    vxwarn("ExposeCmd: Illegal call -- driver uninitialized");
    return;
  }
  VxArea a = area ? *area
                  : VxArea{0, 0, static_cast<unsigned>(dev->width), static_cast<unsigned>(dev->height)};
  end_drawing(pls, dev);
  Display* xd = dev->shared->xdisplay;
  aa_flush(dev);
  XFlush(xd);
  if (!dev->draw_pixmap) {
    vxbuf_replay();
    return;
  }
  XCopyArea(xd, dev->pixmap, dev->window, dev->gc, a.x, a.y, a.width, a.height, a.x, a.y);
  XFlush(xd);
  if (pls->debug) {
    int x1 = a.x + static_cast<int>(a.width), y1 = a.y + static_cast<int>(a.height);
    XPoint outline[5] = {{static_cast<short>(a.x), static_cast<short>(a.y)},
                         {static_cast<short>(x1), static_cast<short>(a.y)},
                         {static_cast<short>(x1), static_cast<short>(y1)},
                         {static_cast<short>(a.x), static_cast<short>(y1)},
                         {static_cast<short>(a.x), static_cast<short>(a.y)}};
    XDrawLines(xd, dev->window, dev->gc, outline, 5, CoordModeOrigin);
  }
}

// Begins the page again and replays it; with a pixmap the replay goes into
// the pixmap only and is shown in one copy.
static void redraw(VxStream* pls, tkwDevice* dev) {
  Display* xd = dev->shared->xdisplay;
  int saved = dev->draw_window;
  if (dev->draw_pixmap) dev->draw_window = 0;
  // The page script may have ended the stream or destroyed the window.
  if (!begin_page(pls, dev) || stopped(dev)) return;
  vxbuf_replay();
  end_drawing(pls, dev);
  aa_flush(dev);
  XFlush(xd);
  if (dev->draw_pixmap) {
    dev->draw_window = saved;
    XCopyArea(xd, dev->pixmap, dev->window, dev->gc, 0, 0, static_cast<unsigned>(dev->width),
              static_cast<unsigned>(dev->height), 0, 0);
    XFlush(xd);
  }
}

static void resize(VxStream* pls, const VxArea* area) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (!dev || !dev->shared) {
    vxwarn("ResizeCmd: Illegal call -- driver uninitialized");
    return;
  }
  if (!area) {
    vxwarn("ResizeCmd: Illegal call -- window pointer uninitialized");
    return;
  }
  end_drawing(pls, dev);
  dev->width = static_cast<int>(area->width);
  dev->height = static_cast<int>(area->height);
  dev->xscale = (static_cast<double>(dev->width) / dev->first_width) * dev->base_xscale;
  dev->yscale = (static_cast<double>(dev->height) / dev->first_height) * dev->base_yscale;
  // What is drawn from now on takes the new shape; the page drawn already
  // is replayed stretched to it.
  Widget vx = widget_of(pls);
  set_page_shape(dev, dev->width, dev->height, screen_scale(vx ? vx.window() : nullptr));
  apply_pen_width(pls, dev);
  // The surfaces have the old size, and the pixmap goes.
  aa_release(&dev->aa_window);
  aa_release(&dev->aa_pixmap);
  aa_release_mask(dev);
  if (dev->draw_pixmap) {
    if (dev->pixmap != None) Tk_FreePixmap(dev->shared->xdisplay, dev->pixmap);
    dev->pixmap = None;
    create_pixmap(pls, dev);
  }
  redraw(pls, dev);
}

static void vxD_esc_tkw(VxStream* pls, int op, void* arg) {
  tkwDevice* dev = tkwDeviceOf(pls);
  if (dev && stopped(dev)) return;
  // Symbols and fills join what is open (the same pen covers the same
  // pixels in any order); every other escape, the flush at the end of each
  // command among them, draws it first.
  if (op == ESC_SYMBOLS) {
    if (dev && dev->shared && arg) draw_symbols(pls, dev, *static_cast<const VxSymbols*>(arg));
    return;
  }
  if (dev && dev->shared) {
    if (op == ESC_FILL)
      end_line(dev);
    else
      end_drawing(pls, dev);
  }
  switch (op) {
    case ESC_EXPOSE:
      expose(pls, static_cast<const VxArea*>(arg));
      break;
    case ESC_RESIZE:
      resize(pls, static_cast<const VxArea*>(arg));
      break;
    case ESC_REDRAW:
      if (!dev || !dev->shared) {
        vxwarn("RedrawCmd: Illegal call -- driver uninitialized");
        break;
      }
      redraw(pls, dev);
      break;
    case ESC_FILL:
      if (dev && dev->shared) fill_polygon(pls, dev);
      break;
    case ESC_FLUSH:
      if (dev && dev->shared) aa_flush(dev);
      break;
    case ESC_DRAW_TEXT:
      if (dev && dev->shared) draw_text(pls, dev, static_cast<const VxTextRecord*>(arg));
      break;
    default:
      break;
  }
}

// The device row of the Tk window; the package installs this registrar.
static const VxDispatchTable tkw_table = {
    "Vurdex Tk plotter", "tkwin", DEVICE_INTERACTIVE, 45,
    vxD_init_tkw,      // init
    vxD_line_tkw,      // line
    vxD_polyline_tkw,  // polyline
    vxD_eop_tkw,       // eop
    vxD_bop_tkw,       // bop
    vxD_tidy_tkw,      // tidy
    vxD_state_tkw,     // state
    vxD_esc_tkw,       // escape
};

void vxD_dispatch_init_tkw(VxDispatchTable* pdt) { *pdt = tkw_table; }
