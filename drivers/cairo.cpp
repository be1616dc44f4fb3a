// The cairo devices: pdf (one file of many pages), svg and png (one page per
// file, further pages go to family members of the output name).
//
// The device is the null device's landscape extent, 32768 x 24576 units at
// 128 units per millimetre, drawn onto a US letter page as psc draws it:
// 720 x 540 points, 32 points in from the left and top edges of a landscape
// page, or, with the portrait option, turned a quarter turn onto a portrait
// page exactly where psc puts it. A stream with a figure size (-size,
// core/figure.h) gets a page of exactly that size instead, the same extent
// spread over it and its resolution set so that a millimetre is one on the
// page. With -tight each page keeps the box of its ink and becomes that box
// and a margin: pdf draws the page into a recording first and then onto a
// page of that size, svg rewrites the size of the page it drew, png writes
// those pixels. Pen widths, caps, joins and the
// background fill follow psc, so that one script gives the same picture on
// all of them. Polylines reach cairo reduced: on pdf and svg to the points
// that can make a difference at the device resolution (core/polyreduce.h,
// unit 1), on png in the image's own pixels (core/rasterline.h). Text is
// drawn in outline fonts when the stream has a font family
// (drivers/outline.h), else with the stroke fonts.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/clip.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/drvopt.h"
#include "core/fillmerge.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/polyreduce.h"
#include "core/rasterline.h"
#include "core/rounding.h"
#include "core/symbols.h"
#include "core/transform.h"
#include "draw/hershey.h"
#include "drivers/devices.h"
#include "drivers/symbolfont.h"
#include "drivers/tilefill.h"
#include "drivers/outline.h"

// ---- Geometry and constants ----

enum CairoKind { KIND_PDF, KIND_SVG, KIND_PNG };

static constexpr int CR_XMAX = 32767;  // device x range 0..CR_XMAX
static constexpr int CR_YMAX = 24575;  // device y range 0..CR_YMAX
static constexpr float CR_UNITS_PER_MM = 128.0f;
// The drawable area is 720 x 540 points, as psc's 3600 x 2700 units at 0.2
// point each.
static constexpr double CR_POINTS_PER_UNIT = 720.0 / (CR_XMAX + 1);
static constexpr double CR_MARGIN = 32.0;  // points from the left and top
static constexpr double CR_PAGE_LONG = 792.0;
static constexpr double CR_PAGE_SHORT = 612.0;
static constexpr double CR_SEAM_WIDTH = 0.5;  // points: the outline of pdf and svg fills
// A segment of length 0 is a dot: psc's arc of half a unit, stroked.
static constexpr double CR_DOT_RADIUS = 0.1;
static constexpr double CR_DEFAULT_DPI = 100.0;
// The largest page image png makes: cairo's limit per side, and a bound on
// the memory of one page (4 bytes a pixel).
static constexpr int CR_MAX_PIXELS_SIDE = 32767;
static constexpr double CR_MAX_PIXELS = 256.0 * 1024 * 1024;
// A path is stroked once it holds this many points, to bound its memory.
static constexpr int CR_PATH_LIMIT = 1 << 16;
// png: a run of surface tiles is filled once it holds this many points.
static constexpr size_t CR_TILE_LIMIT = 1 << 21;

struct CairoDevice {
  int kind;
  const char* label;     // "pdf", "svg", "png": the first word of messages
  VxStream* pls;         // the stream the device writes for
  cairo_surface_t* surface;  // pdf: the document; svg, png: the current page
  cairo_surface_t* record;   // pdf with -tight: the page as drawn, before it is cropped
  // pdf with -tight: the recordings of the pages done, which the document
  // reads only when it is finished.
  std::vector<cairo_surface_t*> done_records;
  cairo_t* cr;               // drawing context on record, else on surface
  int tight;                 // pages are cropped to their ink
  int inked;                 // -tight: the page has ink, in ink_box
  double ink_box[4];         // x0, y0, x1, y1 of the ink, surface units
  std::string svg_page;      // svg: the page's document until it is finished
  std::string svg_notes;     // svg: the notes that keep the strings of its outline text
  double page_w, page_h;     // page size in surface units
  double scale;              // surface units per point: 1, or png's mean dpi / 72
  // Surface position of device point (x, y): u = ux*x + uy*y + u0, and
  // v = vx*x + vy*y + v0.
  double ux, uy, u0, vx, vy, v0;
  int page_open;      // the current page has a surface and its background
  int pages_in_file;  // pages finished in the current output file
  int write_failed;   // reported once per file; later output is dropped
  int path_points;    // points in the path not yet stroked
  // Points of the fills in the path not yet filled: the path holds the
  // fills of one pen, or lines, never both.
  int fill_points;
  int smooth;  // png: fills anti-aliased before they are filled whole
  int tile_points;    // pdf, svg: points of the run of surface tiles the path holds, not yet filled
  VxTileRun tile_run;  // png: the run of surface tiles not yet filled
  uint32_t pen_pixel;  // png: the pen's colour as an image pixel
  int line_started;   // the reducer's open line has its first point in the path
  VxPolyReduce reduce;  // pdf, svg: the open line, reduced on its way into the path
  VxRasterLine raster_line;  // png: the same in image pixels
  double pen_width;     // surface units
  double red, green, blue;
  // Symbols (drivers/symbolfont.h): their glyphs, made on first use, and
  // the run not drawn yet, which follows the open path's strokes.
  std::unique_ptr<VxSymbolFont> symbols;
  VxGlyphRun glyph_run;
  // The run of symbols the clip rectangle cuts, and the rectangle: x0, y0,
  // x1, y1, surface units.
  VxGlyphRun cut_run;
  double cut_box[4];
};

static CairoDevice* device_of(VxStream* pls) { return static_cast<CairoDevice*>(pls->driver_data); }

// The driver options of a stream: the figure's, which every file device
// takes, and the resolution of png's pages: the "dpi" driver option, else
// the stream's resolution (vxsetopt dpi), else CR_DEFAULT_DPI.
struct PngOptions {
  float dpi = 0;  // 0: not given
  int smooth = 1;  // fills smoothed along their edges
};
struct CairoOptions {
  VxFigureOptions figure;
  PngOptions png;
};

// The three devices take the same options; the resolution sizes the
// pixels of -geometry on pdf and svg too.
static const VxDriverOption cairo_options[] = {
    {"dpi", DRVOPT_FLOAT, offsetof(CairoOptions, png) + offsetof(PngOptions, dpi),
     "Resolution in dots per inch (dpi=100)"},
    {"smooth", DRVOPT_INT, offsetof(CairoOptions, png) + offsetof(PngOptions, smooth),
     "Fills of png smoothed along their edges (smooth=1)"},
    VX_FIGURE_DRIVER_OPTIONS(CairoOptions, figure),
    {nullptr, 0, 0, nullptr},
};

// ---- Output ----

// Reports the first failure on a file; later output to it is dropped.
static void write_failed(CairoDevice* dev, int err) {
  if (dev->write_failed) return;
  dev->write_failed = 1;
  const char* name = dev->pls->file_name ? dev->pls->file_name : "output file";
  vxabortf("%s: Cannot write to %s: %s", dev->label, name, strerror(err ? err : EIO));
}

// A cairo failure that is not a write error (memory, a size out of range).
static void cairo_failed(CairoDevice* dev, cairo_status_t status) {
  if (dev->write_failed) return;
  dev->write_failed = 1;
  vxabortf("%s: %s", dev->label, cairo_status_to_string(status));
}

static cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
  auto* dev = static_cast<CairoDevice*>(closure);
  VxStream* pls = dev->pls;
  if (dev->write_failed || !pls->output_file) return CAIRO_STATUS_WRITE_ERROR;
  errno = 0;
  if (fwrite(data, 1, length, pls->output_file) != length) {
    write_failed(dev, errno);
    return CAIRO_STATUS_WRITE_ERROR;
  }
  long total = static_cast<long>(pls->bytes_written) + length;
  pls->bytes_written = total > INT_MAX ? INT_MAX : static_cast<int>(total);
  return CAIRO_STATUS_SUCCESS;
}

// ---- PNG encoding ----

// libpng encodes the page: cairo's own writer tries every row filter at the
// default compression, four times slower for a file hardly smaller. Plots
// are mostly flat ground, which the "up" filter at level 3 packs well.
static constexpr int CR_PNG_LEVEL = 3;

static void png_write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* dev = static_cast<CairoDevice*>(png_get_io_ptr(png));
  if (write_out(dev, data, static_cast<unsigned int>(length)) != CAIRO_STATUS_SUCCESS)
    png_error(png, "write failed");
}
static void png_flush_data(png_structp) {}
static void png_quiet(png_structp, png_const_charp) {}

// Encodes h rows of w pixels, stride bytes apart from data. Returns false
// when libpng gave up; a failed write is reported already. No object with a
// destructor lives in this frame: libpng leaves it by longjmp on errors.
static bool write_png_rows(CairoDevice* dev, const unsigned char* data, int stride, int w, int h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, dev, png_write_data, png_flush_data);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, CR_PNG_LEVEL);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  // cairo's pixels are 32-bit words 0xXXRRGGBB in host order.
  static const uint32_t probe = 1;
  const bool little = *reinterpret_cast<const unsigned char*>(&probe) == 1;
  if (little) {
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < h; y++) png_write_row(png, const_cast<png_bytep>(data + static_cast<size_t>(y) * stride));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes the pixels x0 .. x0 + w - 1 by y0 .. y0 + h - 1 of the page, or
// the whole page when w is 0.
static bool write_png(CairoDevice* dev, int x0 = 0, int y0 = 0, int w = 0, int h = 0) {
  cairo_surface_t* s = dev->surface;
  cairo_surface_flush(s);
  if (w <= 0 || h <= 0) {
    x0 = y0 = 0;
    w = cairo_image_surface_get_width(s);
    h = cairo_image_surface_get_height(s);
  }
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data =
      cairo_image_surface_get_data(s) + static_cast<size_t>(y0) * stride + 4 * x0;
  return write_png_rows(dev, data, stride, w, h);
}

static void check_status(CairoDevice* dev) {
  if (dev->write_failed) return;
  cairo_status_t status = dev->cr ? cairo_status(dev->cr) : CAIRO_STATUS_SUCCESS;
  if (status == CAIRO_STATUS_SUCCESS && dev->surface) status = cairo_surface_status(dev->surface);
  if (status == CAIRO_STATUS_WRITE_ERROR)
    write_failed(dev, EIO);
  else if (status != CAIRO_STATUS_SUCCESS)
    cairo_failed(dev, status);
}

// Hands buffered output to the system, so that a full disk shows at the
// page that filled it.
static void flush_file(CairoDevice* dev) {
  FILE* file = dev->pls->output_file;
  if (!file || dev->write_failed) return;
  errno = 0;
  if (fflush(file) != 0) write_failed(dev, errno);
}

// The page's drawing context and recording.
static void destroy_page_context(CairoDevice* dev) {
  if (dev->cr) cairo_destroy(dev->cr);
  if (dev->record) cairo_surface_destroy(dev->record);
  dev->cr = nullptr;
  dev->record = nullptr;
}

static void destroy_surface(CairoDevice* dev) {
  destroy_page_context(dev);
  if (dev->surface) cairo_surface_destroy(dev->surface);
  dev->surface = nullptr;
  for (cairo_surface_t* r : dev->done_records) cairo_surface_destroy(r);
  dev->done_records.clear();
}

// ---- Paths ----

static inline void device_to_surface(const CairoDevice* dev, int x, int y, double* u, double* v) {
  *u = dev->ux * x + dev->uy * y + dev->u0;
  *v = dev->vx * x + dev->vy * y + dev->v0;
}

// A chunk of the reduced line into the path. Chunks of one line share their
// end points; a line that stayed on one device point is a dot.
static void path_chunk(void* closure, const int* x, const int* y, int n) {
  auto* dev = static_cast<CairoDevice*>(closure);
  cairo_t* cr = dev->cr;
  double u, v;
  if (!dev->line_started && n == 2 && x[0] == x[1] && y[0] == y[1]) {
    device_to_surface(dev, x[0], y[0], &u, &v);
    cairo_new_sub_path(cr);
    cairo_arc(cr, u, v, CR_DOT_RADIUS * dev->scale, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    dev->path_points += 2;
    return;
  }
  if (!dev->line_started) {
    device_to_surface(dev, x[0], y[0], &u, &v);
    cairo_move_to(cr, u, v);
    dev->line_started = 1;
  }
  for (int i = 1; i < n; i++) {
    device_to_surface(dev, x[i], y[i], &u, &v);
    cairo_line_to(cr, u, v);
  }
  dev->path_points += n;
}

// png pages reduce lines in image pixels, the others in device units.
static bool raster(const CairoDevice* dev) { return dev->kind == KIND_PNG; }

// A subpath of a png page's reduced line into the path; its points are
// image pixels in fixed point. A subpath of one point twice is a dot.
static void raster_chunk(void* closure, const int* x, const int* y, int n, bool joined) {
  auto* dev = static_cast<CairoDevice*>(closure);
  cairo_t* cr = dev->cr;
  constexpr double step = 1.0 / VX_RASTER_SUBPIXEL;
  if (!joined && n == 2 && x[0] == x[1] && y[0] == y[1]) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x[0] * step, y[0] * step, CR_DOT_RADIUS * dev->scale, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
  } else {
    if (!joined) cairo_move_to(cr, x[0] * step, y[0] * step);
    for (int i = 1; i < n; i++) cairo_line_to(cr, x[i] * step, y[i] * step);
  }
  dev->path_points += n;
}

// Ends the open line; the next points begin a new one.
static void end_line(CairoDevice* dev) {
  if (raster(dev))
    dev->raster_line.end();
  else
    vxP_reduce_end(&dev->reduce);
  dev->line_started = 0;
}

// Widens the page's ink box by the box x0, y0, x1, y1 (surface units).
static void widen_ink(CairoDevice* dev, double x0, double y0, double x1, double y1) {
  double* b = dev->ink_box;
  if (!dev->inked) {
    b[0] = x0, b[1] = y0, b[2] = x1, b[3] = y1;
    dev->inked = 1;
    return;
  }
  b[0] = std::fmin(b[0], x0), b[1] = std::fmin(b[1], y0);
  b[2] = std::fmax(b[2], x1), b[3] = std::fmax(b[3], y1);
}

// With -tight, the ink the path in cr would leave when stroked or filled
// widens the page's ink box.
static void add_ink(CairoDevice* dev, bool fill) {
  if (!dev->tight) return;
  double x0, y0, x1, y1;
  if (fill)
    cairo_fill_extents(dev->cr, &x0, &y0, &x1, &y1);
  else
    cairo_stroke_extents(dev->cr, &x0, &y0, &x1, &y1);
  if (!(x1 > x0 || y1 > y0)) return;
  widen_ink(dev, x0, y0, x1, y1);
}

// Strokes what the path holds.
// Draws the runs of symbols, the cut one inside its rectangle; with -tight
// their ink widens the page's box.
static void draw_glyphs(CairoDevice* dev) {
  if (dev->glyph_run.empty() && dev->cut_run.empty()) return;
  if (!dev->cr || !dev->symbols) {
    dev->glyph_run.clear();
    dev->cut_run.clear();
    return;
  }
  double box[4] = {dev->page_w, dev->page_h, 0, 0};
  dev->glyph_run.draw(dev->cr, dev->symbols.get(), dev->tight ? box : nullptr);
  if (!dev->cut_run.empty()) {
    const double* c = dev->cut_box;
    double cut[4] = {dev->page_w, dev->page_h, 0, 0};
    cairo_save(dev->cr);
    cairo_rectangle(dev->cr, c[0], c[1], c[2] - c[0], c[3] - c[1]);
    cairo_clip(dev->cr);
    dev->cut_run.draw(dev->cr, dev->symbols.get(), dev->tight ? cut : nullptr);
    cairo_restore(dev->cr);
    box[0] = std::fmin(box[0], std::fmax(cut[0], c[0]));
    box[1] = std::fmin(box[1], std::fmax(cut[1], c[1]));
    box[2] = std::fmax(box[2], std::fmin(cut[2], c[2]));
    box[3] = std::fmax(box[3], std::fmin(cut[3], c[3]));
  }
  if (!dev->tight || box[2] < box[0]) return;
  widen_ink(dev, box[0], box[1], box[2], box[3]);
}

// Fills the path with the pen, and strokes its outline in the pen's colour
// as well: anti-aliased edges of two fills that meet would let the ground
// show through as a faint seam (a shade plot is made of such fills).
static void fill_with_seam(CairoDevice* dev) {
  cairo_t* cr = dev->cr;
  add_ink(dev, true);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_set_line_width(cr, CR_SEAM_WIDTH * dev->scale);
  add_ink(dev, false);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Fills the open run of surface tiles. A png page fills them into its
// pixels without anti-aliasing (drivers/tilefill.h): a pixel is the tile's
// that holds its centre, so tiles that meet cover every pixel once and
// leave no seam; the run waits across changes of colour and is filled
// from the nearest tile back, each pixel written once by the last tile
// that holds it, so that tiles hidden behind nearer ones cost nothing. pdf
// and svg fill a run of one colour as one path and close their seams with
// its outline; their tiles are opaque, so the run covers what its tiles
// cover.
static void end_tiles(CairoDevice* dev) {
  if (raster(dev)) {
    if (dev->tile_run.empty()) return;
    cairo_surface_t* s = dev->surface;
    if (!dev->cr || !s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
      dev->tile_run.clear();
      return;
    }
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int box[4] = {w, h, 0, 0};
    VxTilePixels pixels = {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), w, h,
                           cairo_image_surface_get_stride(s)};
    dev->tile_run.fill(pixels, box);
    if (box[2] <= box[0]) return;
    cairo_surface_mark_dirty_rectangle(s, box[0], box[1], box[2] - box[0], box[3] - box[1]);
    if (dev->tight) widen_ink(dev, box[0], box[1], box[2], box[3]);
    return;
  }
  if (dev->tile_points == 0) return;
  dev->tile_points = 0;
  if (dev->cr) fill_with_seam(dev);
}

// Strokes what the path holds.
static void stroke_path(CairoDevice* dev) {
  end_tiles(dev);
  end_line(dev);
  if (dev->path_points > 0 && dev->cr) {
    add_ink(dev, false);
    cairo_stroke(dev->cr);
  }
  dev->path_points = 0;
}

// Fills the run of fills of one pen in the path as one: the pieces of an
// area, cells of a band or merged loops, meet without a seam since no edge
// between them is drawn. Where two such areas of different colours meet,
// the ground must not show either: png fills each area a second time
// without anti-aliasing, so that a pixel whose centre lies inside it takes
// its colour whole; pdf and svg, which are rendered elsewhere, draw the
// outline in the fill's colour as well. Both depend on the area alone, not
// on the pieces it came in.
static void end_fills(CairoDevice* dev) {
  if (dev->fill_points == 0) return;
  dev->fill_points = 0;
  cairo_t* cr = dev->cr;
  if (!cr) return;
  if (!raster(dev)) {
    fill_with_seam(dev);
    return;
  }
  add_ink(dev, true);
  if (dev->smooth) cairo_fill_preserve(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// Draws everything open: the path, then the symbols. Lines and fills of the
// pen come and go while a run of its symbols waits: a pen covers the same
// whatever it drew first.
static void stroke(CairoDevice* dev) {
  end_fills(dev);
  stroke_path(dev);
  draw_glyphs(dev);
}

static void set_pen(CairoDevice* dev) {
  if (!dev->cr) return;
  cairo_set_source_rgb(dev->cr, dev->red, dev->green, dev->blue);
  cairo_set_line_width(dev->cr, dev->pen_width);
}

static void take_colour(CairoDevice* dev, const VxColour& c) {
  dev->red = c.r / 255.0;
  dev->green = c.g / 255.0;
  dev->blue = c.b / 255.0;
  dev->pen_pixel = 0xff000000u | (static_cast<uint32_t>(c.r) << 16) |
                   (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

static void take_width(CairoDevice* dev, int width) {
  dev->pen_width = vxP_pen_points(width) * dev->scale;
}

// ---- Pages ----

// svg and png hold one page a file: the page after the first goes to the
// next member of the family of the output name, which is turned on here when
// it was not. Standard output takes the pages one after another.
static void next_file(VxStream* pls, CairoDevice* dev) {
  if (pls->output_is_stdout) return;
  if (!pls->base_name) {
    // A file the caller opened has no name to number.
    if (!dev->write_failed) {
      dev->write_failed = 1;
      vxabortf("%s: One page per file, and the output has no name for page %d", dev->label,
               pls->page_number);
    }
    return;
  }
  if (!pls->family_enabled) {
    pls->family_enabled = 1;
    vxP_family_init(pls);
  }
  pls->family_advance = 1;
}

// The surface of a png page of w x h pixels.
static void create_page_target(CairoDevice* dev, double w, double h) {
  if (dev->kind == KIND_PNG) {
    dev->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, vxP_round_half_away(w),
                                              vxP_round_half_away(h));
  }
}

static cairo_status_t write_svg_page(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<CairoDevice*>(closure)->svg_page.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// What the page is drawn on: its own surface; with -tight for pdf a
// recording, which close_page draws onto a page of its ink's size. An svg
// page is a document kept in memory until it is finished, when its size is
// rewritten for -tight and the notes of its outline text go in. (Drawn onto
// an svg page, a recording stays in memory: cairo 1.16 keeps it; a
// recording with bounds drawn onto a pdf page is let go.)
static bool create_page_surface(CairoDevice* dev) {
  dev->inked = 0;
  if (dev->tight && dev->kind == KIND_PDF) {
    cairo_rectangle_t page = {0, 0, dev->page_w, dev->page_h};
    dev->record = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page);
    dev->cr = cairo_create(dev->record);
  } else if (dev->kind == KIND_SVG) {
    dev->svg_page.clear();
    dev->svg_notes.clear();
    dev->surface = cairo_svg_surface_create_for_stream(write_svg_page, dev, dev->page_w, dev->page_h);
    cairo_svg_surface_restrict_to_version(dev->surface, CAIRO_SVG_VERSION_1_1);
    cairo_svg_surface_set_document_unit(dev->surface, CAIRO_SVG_UNIT_PT);
    dev->cr = cairo_create(dev->surface);
  } else {
    if (dev->kind != KIND_PDF) create_page_target(dev, dev->page_w, dev->page_h);
    dev->cr = cairo_create(dev->surface);
  }
  check_status(dev);
  return !dev->write_failed;
}

// The page's background: map 0 entry 0 over the whole page; white on png
// where the stream has no map yet (svg and pdf pages are white to begin with).
static void paint_background(CairoDevice* dev, cairo_t* cr) {
  VxStream* pls = dev->pls;
  VxColour bg = pls->cmap0 && pls->ncol0 > 0 ? pls->cmap0[0] : VxColour{255, 255, 255, nullptr};
  if (dev->kind == KIND_PNG || bg.r != 255 || bg.g != 255 || bg.b != 255) {
    cairo_set_source_rgb(cr, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
    cairo_paint(cr);
  }
}

// The page begins at its first drawing, so that a page begun and never
// drawn on leaves no file behind.
static CairoDevice* start_page(VxStream* pls, bool may_switch) {
  CairoDevice* dev = device_of(pls);
  if (!dev) return nullptr;
  if (dev->page_open) return dev;
  if (may_switch) {
    if (dev->kind != KIND_PDF && dev->pages_in_file > 0) next_file(pls, dev);
    vxP_family_check(pls);
    dev = device_of(pls);  // a new member has a new device record
  }
  if (dev->write_failed || !pls->output_file) return nullptr;
  if (!dev->cr && !create_page_surface(dev)) return nullptr;
  dev->page_open = 1;
  cairo_t* cr = dev->cr;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 1.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // A recorded page gets its background once it is cropped.
  if (!dev->record) paint_background(dev, cr);
  take_colour(dev, pls->current_colour);
  take_width(dev, pls->width);
  set_pen(dev);
  return dev;
}

static CairoDevice* open_page(VxStream* pls) { return start_page(pls, true); }

// The box of the page's ink and the margin, in surface units, within the
// page; the whole page when nothing was drawn on it. png's box is whole
// pixels within its surface, which has the page's size rounded.
static void tight_box(CairoDevice* dev, double* x, double* y, double* w, double* h) {
  double page_w = dev->page_w, page_h = dev->page_h;
  if (dev->kind == KIND_PNG && dev->surface) {
    page_w = cairo_image_surface_get_width(dev->surface);
    page_h = cairo_image_surface_get_height(dev->surface);
  }
  double m = VX_TIGHT_MARGIN * dev->scale;
  double x0 = std::fmin(std::fmax(dev->ink_box[0] - m, 0.0), page_w);
  double y0 = std::fmin(std::fmax(dev->ink_box[1] - m, 0.0), page_h);
  double x1 = std::fmin(dev->ink_box[2] + m, page_w);
  double y1 = std::fmin(dev->ink_box[3] + m, page_h);
  if (dev->kind == KIND_PNG) {
    x0 = std::floor(x0), y0 = std::floor(y0);
    x1 = std::ceil(x1), y1 = std::ceil(y1);
  }
  // Ink only beyond the page's edges (a turned plot) leaves none on it.
  if (!dev->inked || !(x1 > x0 && y1 > y0)) {
    *x = *y = 0;
    *w = page_w;
    *h = page_h;
    return;
  }
  *x = x0;
  *y = y0;
  *w = std::fmax(x1 - x0, 1.0);
  *h = std::fmax(y1 - y0, 1.0);
}

// Sets one attribute of the first tag of an svg document.
static void set_svg_attribute(std::string* doc, const char* name, const std::string& value) {
  size_t tag = doc->find("<svg"), end = doc->find('>', tag);
  if (tag == std::string::npos || end == std::string::npos) return;
  std::string key = std::string(" ") + name + "=\"";
  size_t at = doc->find(key, tag);
  if (at == std::string::npos || at > end) return;
  at += key.size();
  size_t close = doc->find('"', at);
  if (close != std::string::npos) doc->replace(at, close - at, value);
}

// Writes the svg page kept in memory: with -tight as the document of its
// ink's box, with the notes of its outline text before its end tag.
static void write_svg(CairoDevice* dev) {
  std::string& doc = dev->svg_page;
  if (dev->tight) {
    double x, y, w, h;
    tight_box(dev, &x, &y, &w, &h);
    char text[160];
    snprintf(text, sizeof text, "%gpt", w);
    set_svg_attribute(&doc, "width", text);
    snprintf(text, sizeof text, "%gpt", h);
    set_svg_attribute(&doc, "height", text);
    snprintf(text, sizeof text, "%g %g %g %g", x, y, w, h);
    set_svg_attribute(&doc, "viewBox", text);
  }
  if (!dev->svg_notes.empty()) {
    size_t end = doc.rfind("</svg>");
    if (end != std::string::npos) doc.insert(end, "<g>\n" + dev->svg_notes + "</g>\n");
  }
  write_out(dev, reinterpret_cast<const unsigned char*>(doc.data()),
            static_cast<unsigned int>(doc.size()));
  doc.clear();
  dev->svg_notes.clear();
}

// Draws the recorded pdf page onto a page the size of its ink; the context
// that drew it goes, and cr is one on the page. The recording stays until
// the document is finished, when cairo reads it.
static void crop_page(CairoDevice* dev) {
  double x, y, w, h;
  tight_box(dev, &x, &y, &w, &h);
  cairo_pdf_surface_set_size(dev->surface, w, h);
  cairo_t* cr = cairo_create(dev->surface);
  paint_background(dev, cr);
  cairo_set_source_surface(cr, dev->record, -x, -y);
  cairo_paint(cr);
  cairo_destroy(dev->cr);
  dev->cr = cr;
}

// Ends the page in its file: pdf adds it to the document, svg finishes its
// document, png encodes its image.
static void close_page(CairoDevice* dev) {
  if (!dev->page_open) return;
  stroke(dev);
  dev->page_open = 0;
  if (dev->tight && dev->record && !dev->write_failed) {
    check_status(dev);
    if (!dev->write_failed) crop_page(dev);
  }
  if (!dev->write_failed) {
    switch (dev->kind) {
      case KIND_PDF:
        cairo_show_page(dev->cr);
        check_status(dev);
        // A recorded page's context belongs to that page alone; its
        // recording is kept for the document.
        if (dev->tight) {
          dev->done_records.push_back(dev->record);
          dev->record = nullptr;
          destroy_page_context(dev);
        }
        break;
      case KIND_SVG:
        cairo_surface_finish(dev->surface);
        check_status(dev);
        if (!dev->write_failed) write_svg(dev);
        break;
      case KIND_PNG: {
        check_status(dev);
        double x = 0, y = 0, w = 0, h = 0;
        if (dev->tight) tight_box(dev, &x, &y, &w, &h);
        if (!dev->write_failed &&
            !write_png(dev, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                       static_cast<int>(h)))
          cairo_failed(dev, CAIRO_STATUS_NO_MEMORY);
        break;
      }
    }
  }
  if (dev->kind != KIND_PDF) destroy_surface(dev);
  dev->pages_in_file++;
  flush_file(dev);
}

static void vxD_bop_cairo(VxStream* pls) {
  CairoDevice* dev = device_of(pls);
  if (!dev) return;
  pls->page_number++;
}

static void vxD_eop_cairo(VxStream* pls) {
  if (CairoDevice* dev = device_of(pls)) close_page(dev);
}

// ---- Initialisation ----

// Where device points land on the letter page: see the top of the file.
static void set_geometry(CairoDevice* dev, int portrait, double xscale, double yscale) {
  const double s = CR_POINTS_PER_UNIT;
  dev->scale = (xscale + yscale) / 2;
  if (!portrait) {
    dev->page_w = CR_PAGE_LONG * xscale;
    dev->page_h = CR_PAGE_SHORT * yscale;
    dev->ux = s * xscale, dev->uy = 0, dev->u0 = CR_MARGIN * xscale;
    dev->vx = 0, dev->vy = -s * yscale, dev->v0 = (CR_MARGIN + s * CR_YMAX) * yscale;
  } else {
    dev->page_w = CR_PAGE_SHORT * xscale;
    dev->page_h = CR_PAGE_LONG * yscale;
    dev->ux = 0, dev->uy = -s * xscale, dev->u0 = (CR_MARGIN + s * CR_YMAX) * xscale;
    dev->vx = -s * yscale, dev->vy = 0, dev->v0 = (CR_PAGE_LONG - CR_MARGIN) * yscale;
  }
}

// A page that is the figure, w x h points: the device's extent spread over
// it, y up, and a resolution in true millimetres.
static void set_figure_geometry(CairoDevice* dev, double w, double h, double xscale,
                                double yscale) {
  const double sx = w / (CR_XMAX + 1), sy = h / (CR_YMAX + 1);
  dev->scale = (xscale + yscale) / 2;
  dev->page_w = w * xscale;
  dev->page_h = h * yscale;
  dev->ux = sx * xscale, dev->uy = 0, dev->u0 = 0;
  dev->vx = 0, dev->vy = -sy * yscale, dev->v0 = sy * CR_YMAX * yscale;
  vxP_set_pmm(static_cast<float>((CR_XMAX + 1) / (w / VX_POINTS_PER_MM)),
              static_cast<float>((CR_YMAX + 1) / (h / VX_POINTS_PER_MM)));
}

// The png resolution asked for in x and y: the "dpi" driver option, else
// the stream's resolution, else CR_DEFAULT_DPI.
static void requested_dpi(const VxStream* pls, const PngOptions& options, double* xdpi,
                          double* ydpi) {
  double x = CR_DEFAULT_DPI, y = CR_DEFAULT_DPI;
  if (options.dpi != 0) {
    x = y = options.dpi;
  } else if (pls->page_xdpi > 0) {
    x = pls->page_xdpi;
    y = pls->page_ydpi > 0 ? pls->page_ydpi : x;
  }
  *xdpi = x;
  *ydpi = y;
}

// A png resolution that gives a page of w x h points more pixels than the
// device can hold is refused and the default used.
static void check_png_resolution(CairoDevice* dev, double w, double h, double* xdpi,
                                 double* ydpi) {
  double pw = *xdpi * w / 72, ph = *ydpi * h / 72;
  bool usable = std::isfinite(pw) && std::isfinite(ph) && pw >= 1 && ph >= 1 &&
                pw <= CR_MAX_PIXELS_SIDE && ph <= CR_MAX_PIXELS_SIDE && pw * ph <= CR_MAX_PIXELS;
  if (usable) return;
  vxabortf("%s: A resolution of %g x %g dpi is out of range", dev->label, *xdpi, *ydpi);
  *xdpi = *ydpi = CR_DEFAULT_DPI;
}

// The page: the figure of the stream when it has one (its height taken
// from the aspect asked for, or the letter page's plot area), else the
// letter page, landscape or portrait.
static void set_page(VxStream* pls, CairoDevice* dev, const PngOptions& options) {
  // The resolution sizes png's pixels, and on every device the pixels of
  // -geometry.
  double dpi = CR_DEFAULT_DPI, ydpi_asked = CR_DEFAULT_DPI;
  requested_dpi(pls, options, &dpi, &ydpi_asked);
  double xdpi = 72, ydpi = 72;
  if (dev->kind == KIND_PNG) xdpi = dpi, ydpi = ydpi_asked;
  double aspect = pls->dev_aspect > 0 ? pls->dev_aspect : 4.0 / 3.0;
  double w, h;
  bool figure = vxP_figure_size(pls, aspect, dpi, &w, &h);
  if (!figure) {
    w = pls->portrait ? CR_PAGE_SHORT : CR_PAGE_LONG;
    h = pls->portrait ? CR_PAGE_LONG : CR_PAGE_SHORT;
  }
  if (dev->kind == KIND_PNG) check_png_resolution(dev, w, h, &xdpi, &ydpi);
  if (figure) {
    set_figure_geometry(dev, w, h, xdpi / 72, ydpi / 72);
    return;
  }
  if (pls->portrait) {
    vxsdiori(1.0f);
    pls->free_aspect = 1;
  }
  set_geometry(dev, pls->portrait, xdpi / 72, ydpi / 72);
}

static void release_device(void* data) {
  auto* dev = static_cast<CairoDevice*>(data);
  destroy_surface(dev);
  delete dev;
}

static const char* kind_label(int kind) {
  return kind == KIND_PDF ? "pdf" : kind == KIND_SVG ? "svg" : "png";
}

// The creation date SOURCE_DATE_EPOCH gives, when it holds a number, in the
// form cairo takes (UTC); otherwise cairo writes the time of writing. The
// PostScript driver dates its files the same way, so that a build makes
// the same files each time.
static bool fixed_creation_date(char* text, size_t size) {
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  if (!epoch) return false;
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(epoch, &end, 10);
  if (end == epoch || *end != '\0' || errno != 0) return false;
  time_t when = static_cast<time_t>(v);
  struct tm parts;
  if (!gmtime_r(&when, &parts)) return false;
  return strftime(text, size, "%Y-%m-%dT%H:%M:%SZ", &parts) > 0;
}

static void vxD_init_cairo(VxStream* pls, int kind) {
  CairoOptions options;
  vxP_parse_driver_options(pls, cairo_options, &options);
  vxP_apply_figure_options(pls, &options.figure);
  pls->colour_output = 1;
  pls->drv_solid_fill = 1;
  pls->drv_merge_fills = 1;
  pls->drv_symbols = 1;
  pls->drv_outline_text = 1;

  vxP_family_init(pls);
  errno = 0;
  bool opened = vxP_try_open_output(pls);
  int open_errno = errno;

  vxP_release_driver_data(pls);
  CairoDevice* dev = new (std::nothrow) CairoDevice();
  if (!dev) vxexit("cairo_init: Out of memory.");
  pls->driver_data = dev;
  pls->driver_data_free = release_device;
  dev->kind = kind;
  dev->label = kind_label(kind);
  dev->pls = pls;
  vxP_reduce_init(&dev->reduce, 1, path_chunk, dev);
  dev->raster_line.init(raster_chunk, dev);
  if (!opened) {
    dev->write_failed = 1;
    vxabortf("%s: Cannot open %s: %s", dev->label, pls->file_name ? pls->file_name : "",
             strerror(open_errno ? open_errno : ENOENT));
  }

  vxP_set_pmm(CR_UNITS_PER_MM, CR_UNITS_PER_MM);
  vxP_setphy(0, CR_XMAX, 0, CR_YMAX);
  dev->tight = pls->fig_tight;
  set_page(pls, dev, options.png);
  dev->smooth = options.png.smooth != 0;
  take_colour(dev, pls->current_colour);
  take_width(dev, pls->width);

  if (kind == KIND_PDF && opened) {
    dev->surface = cairo_pdf_surface_create_for_stream(write_out, dev, dev->page_w, dev->page_h);
    cairo_pdf_surface_set_metadata(dev->surface, CAIRO_PDF_METADATA_TITLE, "Vurdex Graph");
    char creator[64];
    snprintf(creator, sizeof creator, "Vurdex Version %s", VX_VERSION);
    cairo_pdf_surface_set_metadata(dev->surface, CAIRO_PDF_METADATA_CREATOR, creator);
    char date[32];
    if (fixed_creation_date(date, sizeof date))
      cairo_pdf_surface_set_metadata(dev->surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
    if (!dev->tight) dev->cr = cairo_create(dev->surface);
    check_status(dev);
  }
}

static void vxD_init_pdf(VxStream* pls) { vxD_init_cairo(pls, KIND_PDF); }
static void vxD_init_svg(VxStream* pls) { vxD_init_cairo(pls, KIND_SVG); }
static void vxD_init_png(VxStream* pls) { vxD_init_cairo(pls, KIND_PNG); }

// ---- Lines ----

// A device point on a png page as its reducer takes it: image pixels in
// fixed point.
static inline void device_to_fixed(const CairoDevice* dev, int x, int y, int* fx, int* fy) {
  double u, v;
  device_to_surface(dev, x, y, &u, &v);
  *fx = vxP_raster_fixed(u);
  *fy = vxP_raster_fixed(v);
}

// Adds points to the path, continuing the open line when the first point is
// where it ends.
static void add_points(CairoDevice* dev, const short* x, const short* y, int n) {
  end_fills(dev);
  end_tiles(dev);
  if (!raster(dev)) {
    if (!vxP_reduce_continues(&dev->reduce, x[0], y[0])) end_line(dev);
    if (dev->path_points >= CR_PATH_LIMIT) stroke_path(dev);
    vxP_reduce_points(&dev->reduce, x, y, n);
    return;
  }
  VxRasterLine& line = dev->raster_line;
  int fx, fy;
  device_to_fixed(dev, x[0], y[0], &fx, &fy);
  if (!line.continues(fx, fy)) end_line(dev);
  if (dev->path_points >= CR_PATH_LIMIT) stroke_path(dev);
  // A new line takes its strips from the pen it is drawn with: butt caps,
  // bevelled corners (a miter limit of 1).
  if (!line.open()) line.set_pen(dev->pen_width, 0, dev->pen_width / 2);
  line.add_each(n, [dev, x, y](int i, int* px, int* py, int* column) {
    device_to_fixed(dev, x[i], y[i], px, py);
    *column = x[i];
  });
}

static void vxD_line_cairo(VxStream* pls, short x1, short y1, short x2, short y2) {
  CairoDevice* dev = open_page(pls);
  if (!dev) return;
  short x[2] = {x1, x2}, y[2] = {y1, y2};
  add_points(dev, x, y, 2);
}

static void vxD_polyline_cairo(VxStream* pls, short* x, short* y, int n) {
  if (n < 2) return;
  CairoDevice* dev = open_page(pls);
  if (!dev) return;
  add_points(dev, x, y, n);
}

// ---- Tidying ----

// Finishes the file: the page in progress, a blank page when the file has
// none (so that it is a picture all the same), the document, the file.
static void vxD_tidy_cairo(VxStream* pls) {
  CairoDevice* dev = device_of(pls);
  if (!dev) return;
  FILE* file = pls->output_file;
  if (file && !dev->write_failed) {
    if (dev->pages_in_file == 0 && !dev->page_open) {
      start_page(pls, false);
    }
    close_page(dev);
    if (dev->kind == KIND_PDF && dev->surface && !dev->write_failed) {
      cairo_surface_finish(dev->surface);
      check_status(dev);
    }
  }
  destroy_surface(dev);
  if (file) {
    errno = 0;
    if (pls->output_is_stdout || file == stdout) {
      // Standard output belongs to the process: flushed, not closed.
      if (fflush(file) != 0) write_failed(dev, errno);
      static_cast<void>(pls->output_file.release());
    } else {
      // A picture that failed does not replace the file it was to.
      if (dev->write_failed) pls->output_file.fail();
      if (pls->output_file.close() != 0) write_failed(dev, errno);
    }
  }
  static_cast<void>(pls->output_file.release());
}

// ---- State changes and escapes ----

static void vxD_state_cairo(VxStream* pls, int op) {
  CairoDevice* dev = device_of(pls);
  if (!dev) return;
  switch (op) {
    case STATE_PEN_WIDTH:
      if (dev->page_open) stroke(dev);
      take_width(dev, pls->width);
      break;
    case STATE_COLOR0:
    case STATE_COLOR1:
      // A png page's surface tiles wait across colours, each with its own;
      // the symbols waiting came before them.
      if (dev->page_open && raster(dev) && !dev->tile_run.empty())
        draw_glyphs(dev);
      else if (dev->page_open)
        stroke(dev);
      take_colour(dev, pls->current_colour);
      break;
    default:
      return;
  }
  if (dev->page_open) set_pen(dev);
}

// One closed loop of the fill path; the loops of a path all wind the same
// way round what they cover, so that together they cover its union.
template <typename T>
static void add_loop(CairoDevice* dev, const T* x, const T* y, int n, bool reversed) {
  cairo_t* cr = dev->cr;
  for (int k = 0; k < n; k++) {
    int i = reversed ? n - 1 - k : k;
    double u, v;
    device_to_surface(dev, x[i], y[i], &u, &v);
    if (k == 0)
      cairo_move_to(cr, u, v);
    else
      cairo_line_to(cr, u, v);
  }
  cairo_close_path(cr);
}

static void fill_polygon(VxStream* pls) {
  int n = pls->esc_npts;
  if (n < 1 || !pls->esc_x || !pls->esc_y) return;
  CairoDevice* dev = open_page(pls);
  if (!dev) return;
  const bool tile = pls->fill_tiles != 0;
  if (tile && raster(dev)) {
    if (dev->tile_run.empty()) {
      end_fills(dev);
      stroke_path(dev);
    }
    int fx[VX_MAX_POINTS], fy[VX_MAX_POINTS];
    int m = std::min(n, VX_MAX_POINTS);
    for (int i = 0; i < m; i++) device_to_fixed(dev, pls->esc_x[i], pls->esc_y[i], &fx[i], &fy[i]);
    dev->tile_run.add(fx, fy, m, dev->pen_pixel);
    if (pls->unbatched || dev->tile_run.points() >= CR_TILE_LIMIT) end_tiles(dev);
    return;
  }
  if (!dev->cr) return;
  if (tile) {
    // A run's tiles all turn one way, so that under the winding rule tiles
    // that overlap add up rather than cancel.
    end_fills(dev);
    if (dev->tile_points == 0) stroke_path(dev);
    add_loop(dev, pls->esc_x, pls->esc_y, n, vxP_polygon_area2(pls->esc_x, pls->esc_y, n) < 0);
    dev->tile_points += n;
    if (pls->unbatched || dev->tile_points >= CR_PATH_LIMIT) end_tiles(dev);
    return;
  }
  stroke_path(dev);
  // A polygon that may cross itself is filled by itself, as the non-zero
  // rule fills it alone.
  int winding = vxP_polygon_winding(pls->esc_x, pls->esc_y, n);
  if (winding == 2) end_fills(dev);
  add_loop(dev, pls->esc_x, pls->esc_y, n, winding < 0);
  dev->fill_points += n;
  if (winding == 2 || dev->fill_points >= CR_PATH_LIMIT) end_fills(dev);
}

static void fill_loops(VxStream* pls, const VxFillLoops& loops) {
  CairoDevice* dev = open_page(pls);
  if (!dev || !dev->cr) return;
  stroke_path(dev);
  const int *x = loops.x, *y = loops.y;
  for (int k = 0; k < loops.nloops; k++) {
    add_loop(dev, x, y, loops.len[k], loops.winding < 0);
    dev->fill_points += loops.len[k];
    x += loops.len[k];
    y += loops.len[k];
  }
  if (dev->fill_points >= CR_PATH_LIMIT) end_fills(dev);
}

// ---- Text ----

static void draw_text(VxStream* pls, const VxTextRecord* text) {
  if (!text || !vxP_outline_text()) return;
  CairoDevice* dev = open_page(pls);
  if (!dev) return;
  stroke(dev);
  VxOutlineTarget target;
  if (!vxP_outline_frame(*text, &target.frame)) return;
  cairo_matrix_t to_surface;
  cairo_matrix_init(&to_surface, dev->ux, dev->vx, dev->uy, dev->vy, dev->u0, dev->v0);
  cairo_matrix_multiply(&target.frame, &target.frame, &to_surface);
  target.cr = dev->cr;
  target.pen_width = dev->pen_width;
  target.raster = dev->kind == KIND_PNG;
  cairo_t* cr = dev->cr;
  cairo_save(cr);
  vxP_outline_clip(cr, to_surface);
  cairo_set_source_rgb(cr, dev->red, dev->green, dev->blue);
  double box[4];
  bool drawn = vxP_outline_draw(*text, target, dev->kind == KIND_SVG ? &dev->svg_notes : nullptr,
                                box);
  cairo_restore(cr);
  if (drawn && dev->tight) {
    // The text's box, in its frame, widens the page's ink.
    cairo_save(cr);
    cairo_set_matrix(cr, &target.frame);
    cairo_new_path(cr);
    cairo_rectangle(cr, box[0], box[1], box[2] - box[0], box[3] - box[1]);
    cairo_restore(cr);
    add_ink(dev, true);
    cairo_new_path(cr);
  }
  if (!drawn) {
    // No outline font on the system: the stroke fonts, not recorded again.
    int saved = pls->buffer_recording;
    pls->buffer_recording = 0;
    vxP_hershey_string(text->base, text->xform, text->refx, text->refy, text->string);
    pls->buffer_recording = saved;
  }
}

// ---- Symbols ----

// A run holds at most this many symbols before it is drawn (a bound on its
// memory; counted as they come, so that the run is the same whichever calls
// bring its symbols).
static constexpr size_t CR_RUN_LIMIT = 1 << 20;

// Symbols as glyphs, centred where their centres land: on png on whole
// pixels. A symbol the transforms leave wholly outside the device is
// dropped, one they leave across its edge is drawn stroke by stroke. svg
// draws every symbol stroke by stroke: cairo writes a glyph of an svg file
// as the outline of its strokes in pieces, whose seams viewers show.
static void draw_symbols(VxStream* pls, const VxSymbols& symbols) {
  CairoDevice* dev = open_page(pls);
  if (!dev) return;
  end_fills(dev);
  end_tiles(dev);
  if (dev->kind == KIND_SVG) {
    for (int i = 0; i < symbols.n; i++)
      vxP_expand_symbol(symbols.stamp, symbols.x[i], symbols.y[i], symbols.clip);
    return;
  }
  const VxPlacedSymbols placed(pls, symbols);
  if (!dev->symbols) dev->symbols.reset(new VxSymbolFont(dev->kind == KIND_PNG));
  const double m[4] = {dev->ux * placed.sx, dev->uy * placed.sy, dev->vx * placed.sx,
                       dev->vy * placed.sy};
  unsigned long glyph =
      dev->symbols->glyph(*symbols.stamp, m, dev->pen_width, CR_DOT_RADIUS * dev->scale);
  VxGlyphRun* run = &dev->glyph_run;
  if (symbols.clip) {
    // The rectangle that cuts them, on the surface.
    int cx[2] = {symbols.clip[0], symbols.clip[1]}, cy[2] = {symbols.clip[2], symbols.clip[3]};
    if (pls->di_flags) {
      int unused[4];
      vxP_di_filter(cx, cy, 2, &unused[0], &unused[1], &unused[2], &unused[3]);
    }
    double u[2], v[2], box[4];
    for (int k = 0; k < 2; k++) device_to_surface(dev, cx[k], cy[k], &u[k], &v[k]);
    box[0] = std::fmin(u[0], u[1]), box[2] = std::fmax(u[0], u[1]);
    box[1] = std::fmin(v[0], v[1]), box[3] = std::fmax(v[0], v[1]);
    if (!dev->cut_run.empty() && std::memcmp(box, dev->cut_box, sizeof box) != 0) draw_glyphs(dev);
    std::memcpy(dev->cut_box, box, sizeof box);
    run = &dev->cut_run;
  }
  for (int i = 0; i < placed.n; i++) {
    if (!placed.whole(symbols, i)) continue;
    double u, v;
    device_to_surface(dev, placed.x[i], placed.y[i], &u, &v);
    if (dev->kind == KIND_PNG) {
      u = std::floor(u);
      v = std::floor(v);
    }
    run->add(glyph, u, v);
    if (run->size() >= CR_RUN_LIMIT) draw_glyphs(dev);
  }
}

static void vxD_esc_cairo(VxStream* pls, int op, void* arg) {
  if (op == ESC_FILL) fill_polygon(pls);
  if (op == ESC_FILL_LOOPS && arg) fill_loops(pls, *static_cast<const VxFillLoops*>(arg));
  if (op == ESC_DRAW_TEXT) draw_text(pls, static_cast<const VxTextRecord*>(arg));
  if (op == ESC_SYMBOLS && arg) draw_symbols(pls, *static_cast<const VxSymbols*>(arg));
}

// ---- Device table rows ----

// The three devices share every operation but their start.
static constexpr VxDispatchTable cairo_row(const char* menu, const char* name, int sequence,
                                           void (*init)(VxStream*)) {
  return {menu,          name,           DEVICE_FILE,        sequence,
          init,          vxD_line_cairo, vxD_polyline_cairo, vxD_eop_cairo,
          vxD_bop_cairo, vxD_tidy_cairo, vxD_state_cairo,    vxD_esc_cairo};
}

static constexpr VxDispatchTable pdf_table = cairo_row("PDF File", "pdf", 46, vxD_init_pdf);
static constexpr VxDispatchTable svg_table = cairo_row("SVG File", "svg", 47, vxD_init_svg);
static constexpr VxDispatchTable png_table = cairo_row("PNG File", "png", 48, vxD_init_png);

void vxP_dispatch_init_pdf(VxDispatchTable* pdt) { *pdt = pdf_table; }
void vxP_dispatch_init_svg(VxDispatchTable* pdt) { *pdt = svg_table; }
void vxP_dispatch_init_png(VxDispatchTable* pdt) { *pdt = png_table; }
