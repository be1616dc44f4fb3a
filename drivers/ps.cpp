// The PostScript devices: ps (grey) and psc (colour).
//
// Each output file is a self-contained EPSF-flavoured document: a fixed
// prolog of short procedure names, one page per plot page and a trailer,
// after which the placeholder bounding box at the top is overwritten with the
// box actually drawn. The device is landscape, 3600 x 2700 units at 14.0625
// units per millimetre, turned a quarter turn onto a portrait page at 0.2
// point per unit. A stream with a figure size (-size, core/figure.h) gets
// an upright device of the figure's size instead, at the same 0.2 point per
// unit from the page's corner, and its bounding box is the figure; with
// -tight the box is the ink and a margin.
//
// Lines are written through the column reduction of core/polyreduce.h in
// device units: a run of more than a few points inside one device column
// is its first, lowest, highest and last point, which cover the same
// units, so a line of millions of points takes a file of the device's
// width; curves and text, whose columns hold a few points each, are
// written point for point.
#include "core/driver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/coords.h"
#include "core/drvopt.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/polyreduce.h"
#include "core/rounding.h"
#include "core/transform.h"
#include "data/records.h"
#include "draw/markup.h"
#include "draw/textchar.h"
#include "drivers/devices.h"

// ---- Geometry and constants ----

static constexpr int PS_XMAX = 3599;  // device x range 0..PS_XMAX
static constexpr int PS_YMAX = 2699;  // device y range 0..PS_YMAX
static constexpr float PS_UNITS_PER_MM = 14.0625f;
static constexpr int PS_UNDEFINED = -9999999;  // no previous point
static constexpr int PS_MAX_SEGMENTS = 40;     // segments in one path
static constexpr int PS_LINE_LENGTH = 78;      // output column limit
static constexpr int PS_POINTS_PER_UNIT_DIV = 5;  // 0.2 point per unit
static constexpr int PS_PAGE_OFFSET = 32;         // points from the page corner
static constexpr double PS_UNITS_PER_POINT = 5.0;
// Output is collected here and handed to the file once per operation.
static constexpr int PS_OUT_SIZE = 8192;
// Room kept free for the longest piece one step appends.
static constexpr int PS_OUT_SLACK = 128;

// The driver options of one stream.
struct PsOptions {
  int text = 0;   // 0: stroke fonts; 1, 2: PostScript fonts
  int color = 0;  // colour output; starts as the device's own default
  VxFigureOptions figure;
};

static const VxDriverOption ps_options[] = {
    {"text", DRVOPT_INT, offsetof(PsOptions, text), "Use Postscript text (text=0|1|2)"},
    {"color", DRVOPT_INT, offsetof(PsOptions, color), "Use color (color=0|1)"},
    VX_FIGURE_DRIVER_OPTIONS(PsOptions, figure),
    {nullptr, 0, 0, nullptr},
};

struct PsDriverState {
  int text_option;     // the "text" driver option
  int last_x, last_y;  // end of the last segment, page units; PS_UNDEFINED
  int dev_xmin, dev_xmax, dev_xlen;
  int dev_ymin, dev_ymax, dev_ylen;
  int turned;        // 1: the landscape device turned onto the page; 0: upright
  int offset;        // points from the page's corner to the drawing
  double fig_w, fig_h;  // the figure in points; 0: the letter page
  int tight;         // the bounding box is the ink and a margin
  int bbox_xmin, bbox_ymin, bbox_xmax, bbox_ymax;  // page units
  int ink_width;     // widest pen of the stroked lines, page units
  int pen_width;     // the pen's width as last written, page units
  int path_segments;
  long doc_start;    // file offset where this document begins; -1 = can't seek
  int write_failed;  // a write to the file failed; reported once
  int page_open;     // a page has begun and not ended
  int bg_r, bg_g, bg_b;  // the background the page is painted in (white: unpainted)
  VxStream* pls;     // the stream the state belongs to, for the reducer's output
  VxPolyReduce lines;  // the open line, device units, reduced on its way out
  int out_len;
  char out[PS_OUT_SIZE];
};

static PsDriverState* state_of(VxStream* pls) {
  return static_cast<PsDriverState*>(pls->driver_data);
}

// ---- Output ----

// Reports the first failed write of a file; later output to it is dropped.
static void write_failed(VxStream* pls, PsDriverState* st, int err) {
  st->out_len = 0;
  if (st->write_failed) return;
  st->write_failed = 1;
  vxabortf("ps: Cannot write to %s: %s", pls->file_name ? pls->file_name : "output file",
           strerror(err ? err : EIO));
}

static void flush_out(VxStream* pls, PsDriverState* st) {
  if (st->out_len == 0) return;
  if (st->write_failed || !pls->output_file) {
    st->out_len = 0;
    return;
  }
  size_t n = static_cast<size_t>(st->out_len);
  errno = 0;
  if (fwrite(st->out, 1, n, pls->output_file) != n) write_failed(pls, st, errno);
  st->out_len = 0;
}

static inline void reserve(VxStream* pls, PsDriverState* st) {
  if (st->out_len > PS_OUT_SIZE - PS_OUT_SLACK) flush_out(pls, st);
}

static inline void put_char(PsDriverState* st, char c) { st->out[st->out_len++] = c; }

static void put_str(VxStream* pls, PsDriverState* st, const char* text) {
  size_t n = strlen(text);
  while (n > 0) {
    reserve(pls, st);
    size_t room = static_cast<size_t>(PS_OUT_SIZE - st->out_len);
    size_t step = n < room ? n : room;
    memcpy(st->out + st->out_len, text, step);
    st->out_len += static_cast<int>(step);
    text += step;
    n -= step;
  }
}

// Appends a decimal integer; the caller has reserved room.
static inline void put_int(PsDriverState* st, int v) {
  char digits[12];
  int n = 0;
  unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) put_char(st, '-');
  while (n > 0) put_char(st, digits[--n]);
}

static void put_fmt(VxStream* pls, PsDriverState* st, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

static void put_fmt(VxStream* pls, PsDriverState* st, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  put_str(pls, st, text);
}

static void add_bytes(VxStream* pls, int n) {
  pls->bytes_written = pls->bytes_written > INT_MAX - n ? INT_MAX : pls->bytes_written + n;
}

// ---- Page geometry ----

// Device (x, y) onto the page: the quarter turn (2699 - y, x), or as it
// is on an upright figure.
static inline void rotate_onto_page(const PsDriverState* st, int x, int y, int* px, int* py) {
  if (st->turned) {
    *px = PS_YMAX - y;
    *py = x;
  } else {
    *px = x;
    *py = y;
  }
}

static inline void widen_bbox(PsDriverState* st, int x, int y) {
  if (x < st->bbox_xmin) st->bbox_xmin = x;
  if (y < st->bbox_ymin) st->bbox_ymin = y;
  if (x > st->bbox_xmax) st->bbox_xmax = x;
  if (y > st->bbox_ymax) st->bbox_ymax = y;
}

// The pen width in page units (core/figure.h): width 0 and 1 are 3 units,
// 0.6 point.
static int clamped_width(const VxStream* pls) {
  return static_cast<int>(std::lround(vxP_pen_points(pls->width) * PS_UNITS_PER_POINT));
}

// ---- Header and prolog ----

// The creation date in ctime form, without its newline. SOURCE_DATE_EPOCH,
// when it holds a number, gives a reproducible date (taken as UTC).
static void creation_date(char* text, size_t size) {
  time_t now = time(nullptr);
  struct tm parts;
  bool fixed = false;
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(epoch, &end, 10);
    if (end != epoch && *end == '\0' && errno == 0) {
      now = static_cast<time_t>(v);
      fixed = true;
    }
  }
  char buf[64];
  bool ok = fixed ? gmtime_r(&now, &parts) != nullptr : localtime_r(&now, &parts) != nullptr;
  if (!ok || !asctime_r(&parts, buf)) buf[0] = '\0';
  buf[strcspn(buf, "\n")] = '\0';
  snprintf(text, size, "%s", buf);
}

static const char ps_prolog_start[] =
    "\n"
    "/PSSave save def\n"
    "/PSDict 200 dict def\n"
    "PSDict begin\n"
    "/@restore /restore load def\n"
    "/restore\n"
    "   {vmstatus pop\n"
    "    dup @VMused lt {pop @VMused} if\n"
    "    exch pop exch @restore /@VMused exch def\n"
    "   } def\n"
    "/@pri\n"
    "   {\n"
    "    ( ) print\n"
    "    (                                       ) cvs print\n"
    "   } def\n"
    "/@copies\n"
    "   {\n"
    "    /#copies exch def\n"
    "   } def\n"
    "/@start\n"
    "   {\n"
    "    vmstatus pop /@VMused exch def pop\n"
    "   } def\n"
    "/@end\n"
    "   {flush\n"
    "    end\n"
    "    PSSave restore\n"
    "   } def\n"
    "/bop\n"
    "   {\n"
    "    /SaveImage save def\n"
    "   } def\n"
    "/eop\n"
    "   {\n"
    "    showpage\n"
    "    SaveImage restore\n"
    "   } def\n"
    "/@line\n"
    "   {0 setlinecap\n"
    "    0 setlinejoin\n"
    "    1 setmiterlimit\n"
    "   } def\n"
    "/@hsize   {/hs exch def} def\n"
    "/@vsize   {/vs exch def} def\n"
    "/@hoffset {/ho exch def} def\n"
    "/@voffset {/vo exch def} def\n";

// The rest of the prolog; its numbers are filled in by write_header.
static const char ps_prolog_end[] =
    "/@SetPlot\n"
    "   {\n"
    "    ho vo translate\n"
    "    XScale YScale scale\n"
    "    lw setlinewidth\n"
    "   } def\n"
    "/XScale\n"
    "   {hs %d div} def\n"
    "/YScale\n"
    "   {vs %d div} def\n"
    "/M {moveto} def\n"
    "/D {lineto} def\n"
    "/A {0.5 0 360 arc} def\n"
    "/S {stroke} def\n"
    "/Z {stroke newpath} def\n"
    "/F {fill} def\n"
    "/C {setrgbcolor} def\n"
    "/G {setgray} def\n"
    "/W {setlinewidth} def\n"
    "/SF {selectfont} def\n"
    "/R {rotate} def\n"
    "/SW {stringwidth 2 index mul exch 2 index mul exch rmoveto pop} bind def\n"
    "/B {Z %d %d M %d %d D %d %d D %d %d D %d %d closepath} def\n"
    "end\n"
    "\n"
    "PSDict begin\n"
    "@start\n"
    "%d @copies\n"
    "@line\n"
    "%d @hsize\n"
    "%d @vsize\n"
    "%d @hoffset\n"
    "%d @voffset\n"
    "@SetPlot\n"
    "\n";

// The bounding box of a figure is known from the start; the rest get a
// placeholder that the trailer writes over.
static bool box_at_start(const PsDriverState* st) { return st->fig_w > 0 && !st->tight; }

static void write_header(VxStream* pls, PsDriverState* st) {
  char date[64];
  creation_date(date, sizeof date);
  put_str(pls, st, "%!PS-Adobe-2.0 EPSF-2.0\n");
  if (box_at_start(st)) {
    put_fmt(pls, st, "%%%%BoundingBox: 0 0 %d %d\n", static_cast<int>(std::ceil(st->fig_w)),
            static_cast<int>(std::ceil(st->fig_h)));
    put_fmt(pls, st, "%%%%HiResBoundingBox: 0 0 %.3f %.3f\n", st->fig_w, st->fig_h);
  } else {
    put_str(pls, st, "%%BoundingBox:         \n");
    put_str(pls, st, "%%%%%%%%%%%%%%%%%%%%%%%%%%%\n");
  }
  put_str(pls, st, "%%Title: Vurdex Graph\n");
  put_fmt(pls, st, "%%%%Creator: Vurdex Version %s\n", VX_VERSION);
  put_fmt(pls, st, "%%%%CreationDate: %s\n", date);
  put_str(pls, st, "%%Pages: (atend)\n");
  put_str(pls, st, "%%EndComments\n");
  put_str(pls, st, ps_prolog_start);
  st->pen_width = clamped_width(pls);
  put_fmt(pls, st, "/lw %d def\n", st->pen_width);
  // The B procedure: a closed rectangle 160 units beyond the drawable area,
  // reaching the page's corner; on a figure, the figure.
  int lo = -160, hx = PS_YMAX + 160, hy = PS_XMAX + 160;
  if (!st->turned) {
    lo = 0;
    hx = static_cast<int>(std::ceil(st->fig_w * PS_UNITS_PER_POINT));
    hy = static_cast<int>(std::ceil(st->fig_h * PS_UNITS_PER_POINT));
  }
  char text[sizeof ps_prolog_end + 64];
  snprintf(text, sizeof text, ps_prolog_end, PS_XMAX + 1, PS_YMAX + 1, lo, lo, lo, hy, hx, hy,
           hx, lo, lo, lo, 1, 720, 540, st->offset, st->offset);
  put_str(pls, st, text);
}

// ---- Initialisation ----

static void write_reduced(void* data, const int* x, const int* y, int n);

static void init_common(VxStream* pls, const PsOptions& options) {
  if (options.text) pls->drv_text = 1;
  pls->drv_solid_fill = 1;
  // A symbol drawn again where the same one was drawn last adds nothing
  // but bytes.
  pls->drv_symbols_once = 1;
  // vxflush reaches the driver, which writes out what it holds: a failed
  // write shows when the caller flushes, not only when the file ends.
  pls->drv_flush = 1;

  vxP_family_init(pls);
  vxP_open_output(pls);

  vxP_release_driver_data(pls);
  auto* st = static_cast<PsDriverState*>(calloc(1, sizeof(PsDriverState)));
  pls->driver_data = st;
  if (!st) vxexit("ps_init: Out of memory.");
  st->text_option = options.text;
  st->last_x = st->last_y = PS_UNDEFINED;
  st->pls = pls;
  vxP_reduce_init(&st->lines, 1, write_reduced, st);
  // The document starts where the file stands now (0 for a file just
  // opened); output that can't seek gets no rewritten bounding box.
  st->doc_start = ftell(pls->output_file);

  st->tight = pls->fig_tight;
  double aspect = pls->dev_aspect > 0 ? pls->dev_aspect : 4.0 / 3.0;
  double fw, fh;
  if (vxP_figure_size(pls, aspect, pls->page_xdpi > 0 ? pls->page_xdpi : 100.0, &fw, &fh)) {
    // An upright figure of fw x fh points, in true millimetres.
    st->fig_w = fw;
    st->fig_h = fh;
    st->dev_xmax = static_cast<int>(std::lround(fw * PS_UNITS_PER_POINT)) - 1;
    st->dev_ymax = static_cast<int>(std::lround(fh * PS_UNITS_PER_POINT)) - 1;
    vxP_set_pmm(static_cast<float>(PS_UNITS_PER_POINT * VX_POINTS_PER_MM),
                static_cast<float>(PS_UNITS_PER_POINT * VX_POINTS_PER_MM));
  } else {
    st->turned = 1;
    st->offset = PS_PAGE_OFFSET;
    st->dev_xmax = PS_XMAX;
    st->dev_ymax = PS_YMAX;
    vxP_set_pmm(PS_UNITS_PER_MM, PS_UNITS_PER_MM);
  }
  // The page's box, empty: the first point drawn sets it.
  st->bbox_xmin = (st->turned ? st->dev_ymax : st->dev_xmax) + 1;
  st->bbox_ymin = (st->turned ? st->dev_xmax : st->dev_ymax) + 1;
  st->bbox_xmax = 0;
  st->bbox_ymax = 0;
  st->dev_xmin = 0;
  st->dev_xlen = st->dev_xmax;
  st->dev_ymin = 0;
  st->dev_ylen = st->dev_ymax;
  vxP_setphy(0, st->dev_xmax, 0, st->dev_ymax);

  if (pls->portrait && st->turned) {
    vxsdiori(1.0f);
    pls->free_aspect = 1;
  }

  write_header(pls, st);
  flush_out(pls, st);
}

// Options first: "color" starts from the device's own default.
static void init_device(VxStream* pls, int colour) {
  PsOptions options;
  options.color = colour;
  pls->colour_output = colour;
  vxP_parse_driver_options(pls, ps_options, &options);
  vxP_apply_figure_options(pls, &options.figure);
  pls->colour_output = options.color;
  init_common(pls, options);
}

static void vxD_init_ps(VxStream* pls) { init_device(pls, 0); }
static void vxD_init_psc(VxStream* pls) { init_device(pls, 1); }

// ---- Lines ----

// One segment in page units, continuing the current path when it starts
// where the last one ended.
static inline void segment(VxStream* pls, PsDriverState* st, int x1, int y1, int x2, int y2) {
  reserve(pls, st);
  int start;
  if (x1 == st->last_x && y1 == st->last_y && st->path_segments < PS_MAX_SEGMENTS) {
    if (pls->line_position + 12 > PS_LINE_LENGTH) {
      put_char(st, '\n');
      pls->line_position = 0;
    } else {
      put_char(st, ' ');
    }
    start = st->out_len;
    put_int(st, x2);
    put_char(st, ' ');
    put_int(st, y2);
    put_char(st, ' ');
    put_char(st, 'D');
    st->path_segments++;
    pls->line_position += 12;
  } else {
    put_char(st, ' ');
    put_char(st, 'Z');
    put_char(st, '\n');
    pls->line_position = 0;
    start = st->out_len;
    put_int(st, x1);
    put_char(st, ' ');
    put_int(st, y1);
    if (x1 == x2 && y1 == y2) {
      memcpy(st->out + st->out_len, " A", 2);
      st->out_len += 2;
    } else {
      memcpy(st->out + st->out_len, " M ", 3);
      st->out_len += 3;
      put_int(st, x2);
      put_char(st, ' ');
      put_int(st, y2);
      memcpy(st->out + st->out_len, " D", 2);
      st->out_len += 2;
    }
    widen_bbox(st, x1, y1);
    st->path_segments = 1;
    pls->line_position += 24;
  }
  widen_bbox(st, x2, y2);
  st->ink_width = std::max(st->ink_width, st->pen_width);
  add_bytes(pls, st->out_len - start + 1);
  st->last_x = x2;
  st->last_y = y2;
}

// Writes a polyline of device points as its segments.
static void write_points(VxStream* pls, PsDriverState* st, const int* x, const int* y, int n) {
  if (n < 2) return;
  int px, py;
  rotate_onto_page(st, x[0], y[0], &px, &py);
  for (int i = 1; i < n; i++) {
    int qx, qy;
    rotate_onto_page(st, x[i], y[i], &qx, &qy);
    segment(pls, st, px, py, qx, qy);
    px = qx;
    py = qy;
  }
  flush_out(pls, st);
}

// The reducer's output: one chunk of the reduced line.
static void write_reduced(void* data, const int* x, const int* y, int n) {
  auto* st = static_cast<PsDriverState*>(data);
  write_points(st->pls, st, x, y, n);
}

// Writes what is left of the open line: before anything else is written and
// whenever the pen changes.
static void end_line(PsDriverState* st) { vxP_reduce_end(&st->lines); }

// Continues the open line with n device points, or starts a new one; drawn
// as it comes on an unbatched stream.
static void add_line(VxStream* pls, PsDriverState* st, const short* x, const short* y, int n) {
  if (pls->unbatched) {
    end_line(st);
    int ix[VX_MAX_POINTS], iy[VX_MAX_POINTS];
    for (int i = 0; i < n; i++) ix[i] = x[i], iy[i] = y[i];
    write_points(pls, st, ix, iy, n);
    return;
  }
  if (!vxP_reduce_continues(&st->lines, x[0], y[0])) end_line(st);
  vxP_reduce_keeping(&st->lines, x, y, n);
}

static void vxD_line_ps(VxStream* pls, short x1, short y1, short x2, short y2) {
  short x[2] = {x1, x2}, y[2] = {y1, y2};
  add_line(pls, state_of(pls), x, y, 2);
}

static void vxD_polyline_ps(VxStream* pls, short* x, short* y, int n) {
  if (n < 2 || n > VX_MAX_POINTS) return;
  add_line(pls, state_of(pls), x, y, n);
}

// ---- Pages ----

static void vxD_eop_ps(VxStream* pls) {
  PsDriverState* st = state_of(pls);
  end_line(st);
  put_str(pls, st, " S\neop\n");
  st->page_open = 0;
  flush_out(pls, st);
}

static void vxD_state_ps(VxStream* pls, int op);

// Paints the page in map 0's entry 0 where it differs from the paint the
// page has (white pages are left unpainted at their start); true when it
// painted.
static bool paint_background(VxStream* pls, PsDriverState* st, bool at_start) {
  if (!pls->colour_output || !pls->cmap0 || pls->ncol0 <= 0) return false;
  const VxColour& bg = pls->cmap0[0];
  if (bg.r == st->bg_r && bg.g == st->bg_g && bg.b == st->bg_b) return false;
  put_fmt(pls, st, "%sB %.4f %.4f %.4f C F\n", at_start ? "" : " S\n",
          static_cast<double>(bg.r / 255.0f), static_cast<double>(bg.g / 255.0f),
          static_cast<double>(bg.b / 255.0f));
  st->bg_r = bg.r;
  st->bg_g = bg.g;
  st->bg_b = bg.b;
  return true;
}

static void vxD_bop_ps(VxStream* pls) {
  PsDriverState* st = state_of(pls);
  end_line(st);
  st->last_x = st->last_y = PS_UNDEFINED;
  if (!pls->interactive) {
    vxP_family_check(pls);
    st = state_of(pls);  // a new member has a new driver state
  }
  pls->page_number++;
  put_fmt(pls, st, "%%%%Page: %d %d\n", pls->page_number,
          pls->family_enabled ? 1 : pls->page_number);
  put_str(pls, st, "bop\n");
  st->page_open = 1;
  st->bg_r = st->bg_g = st->bg_b = 255;
  static_cast<void>(paint_background(pls, st, true));
  pls->line_position = 0;
  flush_out(pls, st);
  vxD_state_ps(pls, STATE_COLOR0);
  vxD_state_ps(pls, STATE_PEN_WIDTH);
}

// ---- Trailer ----

static void vxD_tidy_ps(VxStream* pls) {
  PsDriverState* st = state_of(pls);
  FILE* file = pls->output_file;
  if (!st || !file) return;
  end_line(st);
  put_str(pls, st, "\n%%Trailer\n");
  // The box encloses the ink: a line's stroke reaches half the pen width
  // beyond its path, rounded up to a whole point (page units are a fifth);
  // a tight box keeps a margin around it as well.
  int ink = (st->ink_width + 2 * PS_POINTS_PER_UNIT_DIV - 1) / (2 * PS_POINTS_PER_UNIT_DIV);
  if (st->tight) ink += static_cast<int>(std::ceil(VX_TIGHT_MARGIN));
  int xmin = st->bbox_xmin / PS_POINTS_PER_UNIT_DIV + st->offset - ink;
  int ymin = st->bbox_ymin / PS_POINTS_PER_UNIT_DIV + st->offset - ink;
  int xmax = st->bbox_xmax / PS_POINTS_PER_UNIT_DIV + st->offset + 1 + ink;
  int ymax = st->bbox_ymax / PS_POINTS_PER_UNIT_DIV + st->offset + 1 + ink;
  if (st->tight) {
    xmin = std::max(xmin, 0);
    ymin = std::max(ymin, 0);
  }
  st->bbox_xmin = xmin;
  st->bbox_ymin = ymin;
  st->bbox_xmax = xmax;
  st->bbox_ymax = ymax;
  put_fmt(pls, st, "%%%%Pages: %d\n", pls->family_enabled ? 1 : pls->page_number);
  put_str(pls, st, "@end\n");
  flush_out(pls, st);

  // The box goes over the placeholder at the top; output that can't seek
  // back keeps the placeholder.
  errno = 0;
  if (!st->write_failed && fflush(file) != 0) write_failed(pls, st, errno);
  long end = st->write_failed || st->doc_start < 0 || box_at_start(st) ? -1 : ftell(file);
  if (end >= 0 && fseek(file, st->doc_start, SEEK_SET) == 0) {
    put_str(pls, st, "%!PS-Adobe-2.0 EPSF-2.0\n");
    put_fmt(pls, st, "%%%%BoundingBox: %d %d %d %d\n", xmin, ymin, xmax, ymax);
    flush_out(pls, st);
    // A file that stays open (standard output) goes on after the document.
    fseek(file, end, SEEK_SET);
  }
  errno = 0;
  if (pls->output_is_stdout || file == stdout) {
    // Standard output belongs to the process: flushed, not closed.
    if (fflush(file) != 0 && !st->write_failed) write_failed(pls, st, errno);
    static_cast<void>(pls->output_file.release());
    return;
  }
  // A document that missed output does not replace the file it was to.
  if (st->write_failed) pls->output_file.fail();
  if (pls->output_file.close() != 0 && !st->write_failed) write_failed(pls, st, errno);
}

// ---- State changes ----

static void vxD_state_ps(VxStream* pls, int op) {
  PsDriverState* st = state_of(pls);
  end_line(st);
  const VxColour& c = pls->current_colour;
  switch (op) {
    case STATE_PEN_WIDTH:
      st->pen_width = clamped_width(pls);
      put_fmt(pls, st, " S\n%d W", st->pen_width);
      st->last_x = st->last_y = PS_UNDEFINED;
      break;
    case STATE_COLOR0:
    case STATE_COLOR1:
      if (pls->colour_output)
        put_fmt(pls, st, " S\n%.4f %.4f %.4f C", static_cast<double>(c.r / 255.0f),
                static_cast<double>(c.g / 255.0f), static_cast<double>(c.b / 255.0f));
      else if (op == STATE_COLOR0)
        put_fmt(pls, st, " S\n%.4f G", pls->icol0 == 0 ? 1.0 : 0.0);
      else
        put_fmt(pls, st, " S\n%.4f G", static_cast<double>(1.0f - c.r / 255.0f));
      break;
    case STATE_CMAP0:
      // A new background before anything is drawn is the page's (a
      // stream that starts its first page before its colours are set).
      // The pen's colour again after the fill.
      if (st->page_open && pls->page_status == PAGE_CLEAN && paint_background(pls, st, false))
        vxD_state_ps(pls, STATE_COLOR0);
      break;
    default:
      break;
  }
  // The next segment from the last point continues a fresh path.
  if (st->last_x != PS_UNDEFINED && st->last_y != PS_UNDEFINED) {
    reserve(pls, st);
    put_char(st, ' ');
    put_int(st, st->last_x);
    put_char(st, ' ');
    put_int(st, st->last_y);
    put_str(pls, st, " M \n");
  }
  flush_out(pls, st);
}

// ---- Filled polygons ----

static void fill_polygon(VxStream* pls, PsDriverState* st) {
  put_str(pls, st, " Z\n");
  for (int i = 0; i < pls->esc_npts; i++) {
    int x, y;
    rotate_onto_page(st, pls->esc_x[i], pls->esc_y[i], &x, &y);
    reserve(pls, st);
    if (i > 0) {
      if (pls->line_position + 21 > PS_LINE_LENGTH) {
        put_char(st, '\n');
        pls->line_position = 0;
      } else {
        put_char(st, ' ');
      }
      add_bytes(pls, 1);
    }
    int start = st->out_len;
    put_int(st, x);
    put_char(st, ' ');
    put_int(st, y);
    put_char(st, ' ');
    put_char(st, i == 0 ? 'M' : 'D');
    if (i > 0) pls->line_position += 21;
    add_bytes(pls, st->out_len - start);
    widen_bbox(st, x, y);
  }
  st->last_x = st->last_y = PS_UNDEFINED;
  put_str(pls, st, " F ");
}

// ---- Text ----

// Font scale and the names of the base fonts by font number.
static constexpr double PS_FONT_SCALE = 1.4;

static const char* base_font(int font) {
  switch (font) {
    case 2:
      return "Times-Roman";
    case 3:
      return "Times-Italic";
    case 4:
      return "ZapfChancery";
    default:
      return "Helvetica";
  }
}

static const char* font_for_letter(char letter) {
  switch (letter) {
    case 'i':
      return "Times-Italic";
    case 'r':
      return "Times-Roman";
    case 's':
      return "ZapfChancery";
    default:
      return "Helvetica";
  }
}

// Appends c to a PostScript string body: parentheses and backslashes are
// escaped, so that no text can end the string early.
static void append_ps_char(std::string& out, char c) {
  if (c == '(' || c == ')' || c == '\\') out += '\\';
  out += c;
}

// The string without its escape sequences, for measuring its width. A
// character beyond ASCII is measured as an ASCII one of about its width.
static std::string width_copy(const char* s, char esc) {
  std::string out;
  VxMarkupScanner scan(s, esc);
  for (VxMarkupToken t = scan.next(); t.kind != VxMarkupToken::END; t = scan.next()) {
    if (t.kind == VxMarkupToken::CHAR) {
      const VxTextChar& tc = scan.character();
      append_ps_char(out, tc.ascii ? static_cast<char>(tc.ascii) : tc.stand_in);
    } else if (t.kind == VxMarkupToken::TEXT) {
      for (int i = 0; i < t.length; i++) append_ps_char(out, t.text[i]);
    } else {
      // An escape and its code, one byte; "f" and "g" take the next byte
      // too, and "(" everything up to the next ")".
      int code = scan.take_byte();
      if (code == static_cast<unsigned char>(esc))
        append_ps_char(out, esc);
      else if (code == 'f' || code == 'g')
        scan.take_byte();
      else if (code == '(')
        scan.skip_past(')');
    }
  }
  return out;
}

static void draw_text(VxStream* pls, PsDriverState* st, const VxTextRecord* args) {
  st->last_x = st->last_y = PS_UNDEFINED;
  const double ft = pls->chr_ht * 72.0 / 25.4;  // font height, points
  const double size = 5.0 * PS_FONT_SCALE * ft;  // in page units
  double m0 = args->xform[0], m1 = args->xform[1], m2 = args->xform[2], m3 = args->xform[3];

  // The orientation turns the plot clockwise onto the device by ori_rot
  // quarter turns, and the device is turned a quarter turn counter-clockwise
  // onto the page. theta is the text angle on the device minus 180 degrees.
  double ofs = (2.0 + pls->ori_rot) * 90.0;
  // acos is only defined on -1..1; rounding may leave m0 just outside.
  double theta = acos(fmin(1.0, fmax(-1.0, m0))) * 180.0 / M_PI;
  theta = (m2 > 0 ? theta : 360.0 - theta) - ofs;

  double u = args->base == 2 ? 5.0 * ft / 2 : args->base == 1 ? 0.0 : -5.0 * ft / 2;

  int x = args->x, y = args->y;
  int cxmin, cxmax, cymin, cymax;
  vxP_di_filter(&x, &y, 1, &cxmin, &cxmax, &cymin, &cymax);
  if (x < cxmin || x > cxmax || y < cymin || y > cymax) return;

  double rad = theta * M_PI / 180.0;
  // Text of any size moves the point within the device range.
  y = vxP_trunc_saturate(y - u * cos(rad), VX_PHYS_LIMIT);
  x = vxP_trunc_saturate(x + u * sin(rad), VX_PHYS_LIMIT);
  int ax, ay;
  rotate_onto_page(st, x, y, &ax, &ay);

  const char* font = base_font(pls->font);
  const int option = st->text_option;
  put_fmt(pls, st, " %d %d M\n", ax, ay);

  if (option == 1) {
    // The page turns the device's angles by a quarter turn; an upright
    // figure keeps them.
    put_fmt(pls, st, "gsave %.3f R\n", st->turned ? theta - 90.0 : theta + 180.0);
  } else if (!st->turned) {
    // The font matrix is the text transform turned as the orientation turns
    // the plot onto the device.
    double r = -pls->ori_rot * 90.0 * M_PI / 180.0;
    double n0 = m0 * cos(r) - m2 * sin(r), n2 = m0 * sin(r) + m2 * cos(r);
    double n1 = m1 * cos(r) - m3 * sin(r), n3 = m1 * sin(r) + m3 * cos(r);
    m0 = n0;
    m1 = n1;
    m2 = n2;
    m3 = n3;
    put_str(pls, st, "gsave\n");
  } else {
    // The font matrix is the text transform turned onto the page.
    double r = (1.0 - pls->ori_rot) * 90.0 * M_PI / 180.0;
    double n0 = m0 * cos(r) + m1 * sin(r), n1 = -m0 * sin(r) + m1 * cos(r);
    double n2 = m2 * cos(r) + m3 * sin(r), n3 = -m2 * sin(r) + m3 * cos(r);
    bool swap_shear = m0 == 0 && m2 == 1, swap_diag = m1 == 0 && m3 == 1;
    m0 = n0;
    m1 = n1;
    m2 = n2;
    m3 = n3;
    if (swap_shear) {
      m1 = -n2;
      m2 = -n1;
    } else if (swap_diag) {
      m0 = n3;
      m3 = n0;
    }
    put_str(pls, st, "gsave\n");
  }

  const char esc = pls->text_escape ? pls->text_escape : '#';
  const char* s = args->string ? args->string : "";
  std::string measure = width_copy(s, esc);
  if (option == 1)
    put_fmt(pls, st, "/%s %.1f SF\n", font, size);
  else
    put_fmt(pls, st, "/%s [%.3f %.3f %.3f %.3f 0 0] SF\n", font, size * m0, size * m2,
            size * m1, size * m3);
  put_fmt(pls, st, "%.3f (", -static_cast<double>(args->just));
  put_str(pls, st, measure.c_str());
  put_str(pls, st, ") SW\n");

  // The string in segments, each up to the next escape sequence. Raising
  // and lowering add up: with text=1 through the current point, with text=2
  // through the shift of the font matrix along the glyphs' up direction.
  std::string text;
  double level = 0;
  VxMarkupScanner scan(s, esc);
  for (VxMarkupToken t = scan.next(); t.kind != VxMarkupToken::END; t = scan.next()) {
    const char* seg_font = font;
    const char* glyph = nullptr;  // a glyph shown by its name
    double m = 0;
    bool single = false;
    text.clear();
    if (t.kind == VxMarkupToken::CHAR) {
      // A character beyond ASCII: a Greek letter as the Greek escape shows
      // it, a sign by its glyph name, else an ASCII character.
      single = true;
      const VxTextChar& tc = scan.character();
      if (tc.greek >= 0) {
        seg_font = "Symbol";
        append_ps_char(text, HERSHEY_GREEK[tc.greek]);
      } else if (tc.ascii) {
        append_ps_char(text, static_cast<char>(tc.ascii));
      } else if (tc.ps_glyph) {
        if (tc.ps_symbol) seg_font = "Symbol";
        glyph = tc.ps_glyph;
      } else {
        append_ps_char(text, tc.stand_in);
      }
    } else if (t.kind == VxMarkupToken::TEXT) {
      for (int i = 0; i < t.length; i++) append_ps_char(text, t.text[i]);
    } else {
      int code = scan.peek_byte();
      if (code == static_cast<unsigned char>(esc)) {
        scan.take_byte();
        append_ps_char(text, esc);
      } else if (code == 'u' || code == 'd') {
        scan.take_byte();
        m = (code == 'u' ? 1 : -1) * 5.0 * PS_FONT_SCALE * ft / 2;
      } else if (code == 'f') {
        scan.take_byte();
        if (int letter = scan.take_byte()) seg_font = font_for_letter(static_cast<char>(letter));
      } else if (code == 'g') {
        scan.take_byte();
        seg_font = "Symbol";
        single = true;
        if (int letter = scan.take_byte()) append_ps_char(text, static_cast<char>(letter));
      } else if (code == '(') {
        scan.skip_past(')');
        vxwarn("'g(...)' text escape sequence not processed.");
      } else if (code == '+' || code == '-' || code == 'b') {
        scan.take_byte();
        vxwarn("'+', '-', and 'b' text escape sequences not processed.");
      }
      // Any other code character is not taken: it is written as text.
    }
    // The segment's text runs on to the next escape or character beyond
    // ASCII; a plain run that began the segment has been taken whole.
    if (!single && t.kind == VxMarkupToken::ESCAPE) {
      VxMarkupToken run = scan.next_text();
      for (int i = 0; i < run.length; i++) append_ps_char(text, run.text[i]);
    }
    if (glyph) {
      if (option == 1)
        put_fmt(pls, st, "/%s %.1f SF\n", seg_font, size);
      else
        put_fmt(pls, st, "/%s [%.3f %.3f %.3f %.3f %.3f %.3f] SF\n", seg_font, size * m0,
                size * m2, size * m1, size * m3, level * m1, level * m3);
      put_fmt(pls, st, "/%s glyphshow\n", glyph);
    } else if (option == 1) {
      put_fmt(pls, st, "/%s %.1f SF\n", seg_font, size);
      if (m != 0) put_fmt(pls, st, "0 %.3f rmoveto gsave\n", m);
      put_str(pls, st, "(");
      put_str(pls, st, text.c_str());
      put_str(pls, st, ") show\n");
      if (m != 0) {
        put_str(pls, st, "grestore (");
        put_str(pls, st, text.c_str());
        put_str(pls, st, ") stringwidth rmoveto\n");
      }
    } else {
      level += m;
      put_fmt(pls, st, "/%s [%.3f %.3f %.3f %.3f %.3f %.3f] SF\n", seg_font, size * m0,
              size * m2, size * m1, size * m3, level * m1, level * m3);
      put_str(pls, st, "(");
      put_str(pls, st, text.c_str());
      put_str(pls, st, ") show\n");
    }
  }
  put_str(pls, st, "grestore\n");

  int dx = vxP_trunc_saturate(2 * PS_FONT_SCALE * ft * 25.4 / 72.0 * pls->xpmm, VX_PHYS_LIMIT);
  int dy = vxP_trunc_saturate(2 * PS_FONT_SCALE * ft * 25.4 / 72.0 * pls->ypmm, VX_PHYS_LIMIT);
  widen_bbox(st, ax - dx, ay - dy);
  widen_bbox(st, ax + dx, ay + dy);
}

// ---- Escapes ----

static void vxD_esc_ps(VxStream* pls, int op, void* arg) {
  PsDriverState* st = state_of(pls);
  end_line(st);
  switch (op) {
    case ESC_FILL:
      fill_polygon(pls, st);
      break;
    case ESC_DRAW_TEXT:
      if ((st->text_option == 1 || st->text_option == 2) && arg)
        draw_text(pls, st, static_cast<const VxTextRecord*>(arg));
      break;
    case ESC_FLUSH:
      flush_out(pls, st);
      errno = 0;
      if (!st->write_failed && pls->output_file && fflush(pls->output_file) != 0)
        write_failed(pls, st, errno);
      return;
    default:
      return;
  }
  flush_out(pls, st);
}

// ---- Device table rows ----

// The PostScript devices share every operation but their start.
static const VxDispatchTable ps_table = {
    "PostScript File (monochrome)", "ps", DEVICE_FILE, 29,
    vxD_init_ps,      // init
    vxD_line_ps,      // line
    vxD_polyline_ps,  // polyline
    vxD_eop_ps,       // eop
    vxD_bop_ps,       // bop
    vxD_tidy_ps,      // tidy
    vxD_state_ps,     // state
    vxD_esc_ps,       // escape
};

static const VxDispatchTable psc_table = {
    "PostScript File (color)", "psc", DEVICE_FILE, 30,
    vxD_init_psc,     // init
    vxD_line_ps,      // line
    vxD_polyline_ps,  // polyline
    vxD_eop_ps,       // eop
    vxD_bop_ps,       // bop
    vxD_tidy_ps,      // tidy
    vxD_state_ps,     // state
    vxD_esc_ps,       // escape
};

void vxP_dispatch_init_ps(VxDispatchTable* pdt) { *pdt = ps_table; }
void vxP_dispatch_init_psc(VxDispatchTable* pdt) { *pdt = psc_table; }
