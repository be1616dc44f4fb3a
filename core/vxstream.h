// The stream record, the records it shares with drivers, and the stream table.
//
// All plotting state lives in one VxStream per output stream. Each thread
// has a stream table of its own, stream 0 included; exactly one of its
// streams is current, and every library operation acts on it. A record starts
// zero-filled (VxStream{}) but for the few fields whose defaults are given
// below; what it owns (texts, colour maps, its files, its driver options)
// is held by owners (core/handles.h) that release it with the record.
#ifndef VX_CORE_VXSTREAM_H
#define VX_CORE_VXSTREAM_H

#include <cstdint>
#include <cstdio>

#include "core/drvopt.h"
#include "core/handles.h"
#include "data/records.h"

struct PdfStream;
struct VxStream;
struct VxFillBatch;
void vxP_fill_batch_release(VxFillBatch* batch);
struct VxFillBatchRelease {
  void operator()(VxFillBatch* batch) const { vxP_fill_batch_release(batch); }
};

// ---- Limits and constants ----

constexpr int VX_MAX_STREAMS = 100;    // stream slots 0..99
constexpr int VX_MAX_CMAP1_POINTS = 256;
constexpr int VX_MAX_COLOURS = 1 << 20;  // entries of a colour map at most
constexpr int VX_WINDOW_RING = 64;     // recorded viewport/window pairs
constexpr int VX_MAX_DASH = 10;        // mark/space pairs of a dash style
constexpr const char* VX_VERSION = VX_VERSION_STRING;  // from the build
constexpr int VX_MAX_FONT_FAMILY = 128;  // bytes of a font family name, with its end

// An argument value that leaves a setting unchanged.
constexpr int KEEP_VALUE = -42;

// A device point no computed point equals: "no point yet".
constexpr int VX_UNDEFINED_POINT = -9999999;

// Device kinds of the device table.
enum { DEVICE_NONE = -1, DEVICE_FILE = 0, DEVICE_INTERACTIVE = 1 };

// Page status.
enum { PAGE_CLEAN = 0, PAGE_DIRTY = 1, PAGE_ENDED = 2 };

// Bits of di_flags: which driver-interface transforms are on.
enum { DI_MAP = 1, DI_ROTATE = 2, DI_PLOT_WINDOW = 4, DI_DEVICE_WINDOW = 8 };

// ---- Shared records ----

// A colour-map entry. Only the defaults of map 0 carry names; the name points
// at a constant text and is never owned.
struct VxColour {
  unsigned char r, g, b;
  const char* name;
};

// A colour map 1 control point.
struct VxControlPoint {
  float h;         // hue, degrees
  float l;         // lightness 0..1
  float s;         // saturation 0..1
  float position;  // 0..1 along map 1
  int reverse;     // interpolate the hue the other way round to the next point
};

// A viewport (normalised device coordinates) and the world window shown in it.
struct VxWindowRecord {
  float dxmin, dxmax, dymin, dymax;
  float wxmin, wxmax, wymin, wymax;
};

// The cursor record of ESC_GET_CURSOR.
struct VxGraphicsInput {
  int type;
  unsigned int state;
  unsigned int keysym;
  unsigned int button;
  int subwindow;
  char string[16];
  int pX, pY;    // pixels
  float dX, dY;  // relative device coordinates 0..1
  float wX, wY;  // world coordinates
};

// The record handed to a driver with ESC_DRAW_TEXT.
struct VxTextRecord {
  int base;            // always 0
  float just;          // justification 0..1 along the string
  const float* xform;  // text transform matrix, four floats
  int x, y;            // reference point the caller gave, device
  int refx, refy;      // where the string starts after justification, device
  const char* string;  // with the text escape sequences still in it
};

// The size of a string as the stream draws it, in millimetres in the
// string's own frame: its length along the text direction (what
// justification moves it by), and how far its ink reaches above and below
// the line through its reference point (above is the highest ink, below the
// depth of the lowest; 0 and 0 for text that draws nothing).
struct VxTextExtent {
  float length;
  float above;
  float below;
};

// One device: its menu entry and its eight operations.
struct VxDispatchTable {
  const char* menu_text;
  const char* device_name;
  int kind;
  int sequence;
  void (*init)(VxStream*);
  void (*line)(VxStream*, short x1, short y1, short x2, short y2);
  void (*polyline)(VxStream*, short* x, short* y, int n);
  void (*eop)(VxStream*);
  void (*bop)(VxStream*);
  void (*tidy)(VxStream*);
  void (*state)(VxStream*, int op);
  void (*escape)(VxStream*, int op, void* arg);
};

// ---- The stream record ----

struct VxStream {
  int stream_number;      // slot of this record
  int level;              // 0 none, 1 initialised, 2 viewport set, 3 window set
  int verbose;            // -verbose / -debug
  int debug;              // debug messages on
  int colour_maps_ready;  // both colour maps allocated
  int device_ready;       // the device has been chosen

  // Colours.
  int icol0;                 // map 0 index; 128 = pen set directly as RGB
  int ncol0;                 // entries of map 0; 0 = not allocated
  int icol1;                 // map 1 index
  int ncol1;                 // entries of map 1; 0 = not allocated
  int cmap1_npts;            // map 1 control points in use
  int current_map;           // 0: pen from map 0 or RGB, 1: from map 1
  VxColour current_colour;   // the pen colour
  VxMallocPtr<VxColour> cmap0;  // ncol0 entries, may be null
  VxMallocPtr<VxColour> cmap1;  // ncol1 entries, may be null
  VxControlPoint cmap1_points[VX_MAX_CMAP1_POINTS];

  int width;         // pen width
  int width_locked;  // -width given: later widths are stored, not sent

  // Device.
  VxDispatchTable* dispatch;  // the chosen device's entry
  int buffer_replaying;       // the plot buffer is being replayed
  int buffer_recording;       // every driver-interface call is recorded
  int device_number;          // 1-based position in the device table
  int interactive;            // output is an interactive window
  int graphics_mode;          // a terminal device shows graphics
  int no_pause;               // drivers must not wait at end of page
  int colour_output;          // colour (1) or grey (0)
  int colour_output_set;      // vxscolor has been called

  // Families of output files.
  int family_enabled;
  int family_member;
  int family_step;
  int family_digits;
  int family_bytemax;
  int family_advance;  // start the next member at the next page

  // Driver capabilities.
  int drv_solid_fill;
  int drv_pattern_fill;
  int drv_dash;
  int drv_transform;
  int drv_flush;
  int drv_window_info;
  int drv_text;
  int drv_xor;
  int drv_symbols;       // the driver draws stamps of symbols (ESC_SYMBOLS, core/symbols.h)
  int drv_symbols_once;  // a symbol repeating one of its run at the same point is not sent
  // The run of symbols sent to a drv_symbols_once driver: the centres sent,
  // as a hash table (VX_SYMBOL_RUN_SLOTS keys, 0 = free, then the slots in
  // use), allocated on first use; their count; the stamp's hash.
  VxMallocPtr<unsigned> symbol_run;
  int symbol_run_count;
  uint64_t symbol_run_stamp;
  // The drivers and the drawing layer draw every primitive as it comes:
  // dense lines are not reduced on PostScript, symbols not stamped, cells
  // not merged, fills not batched. The reference the tests compare the
  // faster drawing with; a copy (vxcpstrm) takes it over.
  int unbatched;
  int drv_merge_fills;  // the driver takes runs of fills merged (ESC_FILL_LOOPS)
  // The run of fills waiting to be merged (core/fillmerge.h).
  std::unique_ptr<VxFillBatch, VxFillBatchRelease> fill_batch;
  // The fills that come now tile a surface in painter's order (the
  // triangles of vxsurf3d; set around them through vxP_fill_tiles, marked
  // in the plot buffer, never sent to a driver): a raster device may fill
  // them without anti-aliasing, where tiles that meet leave no seam, and a
  // run of them at once.
  int fill_tiles;
  // The fills that come now are the bands of one plot, in order, each
  // where the ones before it are not (vxshades; set around them through
  // vxP_fill_bands, marked in the plot buffer, never sent to a driver):
  // merged, each band may be drawn with the bands after it.
  int fill_bands;
  int drv_outline_text;  // the driver draws ESC_DRAW_TEXT in outline fonts when
                         // the stream has a font family

  char device_name[80];  // requested or chosen device keyword
  VxFile output_file;    // open output file: owned when the library opened it
                         // or was handed it, lent when it is standard output
  VxText base_name;      // the output name as set by the user
  VxText file_name;      // the name in use; a display name for windows
  int output_is_stdout;  // the output name was "-"
  int bytes_written;     // bytes written to the current output file
  int page_number;       // pages begun
  int line_position;     // column in a text output line
  PdfStream* pdf_stream; // metafile driver's portable-data stream

  int esc_npts;          // points handed with ESC_FILL / ESC_DASH
  short* esc_x;          // not owned
  short* esc_y;          // not owned
  void* driver_data;     // the driver's private record, released by vxend1
  void (*driver_data_free)(void*);  // how to release driver_data; null = free()

  // Page setup.
  float page_xdpi, page_ydpi;
  int page_xlen, page_ylen;
  int page_xoff, page_yoff;
  int page_set;
  // The figure a file device draws (core/figure.h): its size in points, 0
  // for the device's own page (a width alone: fig_height 0), and -tight.
  float fig_width, fig_height;
  int fig_tight;  // the page is cropped to the ink and a margin

  int* abort_flag;       // vxabort stores 1 here when set
  char* abort_message;   // vxabort writes its message here when set
  int window_id;         // window to draw into (the widget)
  int no_pixmap;         // -nopixmap
  int double_buffer;     // -db
  VxDriverOptionList driver_options;  // -drvopt settings for the next driver

  VxBufferFile buffer_file;  // the plot buffer's temporary file; borrowed by a copy
  int buffer_lost;     // records of this page could not be written: a replay is incomplete

  int xor_saved_recording;  // buffer_recording while vxxormod's XOR drawing is on

  // Driver-interface transforms.
  int di_flags;
  int di_clip_xmin, di_clip_xmax, di_clip_ymin, di_clip_ymax;
  float pw_xmin, pw_ymin, pw_xmax, pw_ymax;
  float pw_xscale, pw_xoffset, pw_yscale, pw_yoffset;
  float device_aspect;
  float dev_aspect;
  float rotated_aspect;
  float char_aspect;
  float dev_mar, dev_jx, dev_jy;
  float dev_xscale, dev_xoffset, dev_yscale, dev_yoffset;
  float ori_rot;
  float ori_xx, ori_xy, ori_x0, ori_yx, ori_yy, ori_y0;
  float map_xscale, map_xoffset, map_yscale, map_yoffset;
  float dimxmin, dimymin, dimxmax, dimymax, dimxpmm, dimypmm;

  int page_status;
  int free_aspect;
  int portrait;

  // Fill pattern.
  int patt;
  int pat_inc[2];  // tenths of a degree
  int pat_del[2];  // micrometres
  int pat_nlin;

  int pen_x, pen_y;  // pen position, device

  // Dash style, micrometres, and the dash generator's phase.
  int mark[VX_MAX_DASH];
  int space[VX_MAX_DASH];
  int nms;
  int dash_done, dash_length, dash_pen_down, dash_element;
  // Where the dash generator last stopped: a segment that starts there
  // goes on with the pattern, any other starts it afresh.
  int dash_last_x = VX_UNDEFINED_POINT, dash_last_y = VX_UNDEFINED_POINT;

  char text_escape;  // 0 reads as '#'
  // The outline font family of text ("sans", "serif", a fontconfig name);
  // empty: the stroke fonts (vxsfontfam's "stroke"). Drivers without outline text stroke it anyway.
  char font_family[VX_MAX_FONT_FAMILY];
  // The strokes of an outline text go to the plot buffer only (the driver
  // drew the text): set while they are made.
  int buffer_only;

  // Sizes, millimetres.
  float chr_def, chr_ht;
  float sym_def, sym_ht;
  float maj_def, maj_ht;
  float min_def, min_ht;

  // Labels.
  int prec_fixed, prec;
  int xdigmax, ydigmax, zdigmax;
  int xdigits, ydigits, zdigits;

  // Boxes in device coordinates.
  int vpp_xmin, vpp_xmax, vpp_ymin, vpp_ymax;
  int spp_xmin, spp_xmax, spp_ymin, spp_ymax;
  int clp_xmin, clp_xmax, clp_ymin, clp_ymax;
  int phy_xmin, phy_xmax, phy_xlen;
  int phy_ymin, phy_ymax, phy_ylen;
  int um_x, um_y;    // micrometres per device unit
  float xpmm, ypmm;  // device units per millimetre
  int size_scale;    // the device's scale of the default sizes (a dense screen's 2 or 3):
                     // they are those of a page that many times its size; set by the
                     // device's init, 1 otherwise

  // 3-D window.
  float basex, basey;
  float base_cx, base_cy;
  float dom_xmin, dom_xmax, dom_ymin, dom_ymax;
  float z_scale, z_min, z_max;
  float cxx, cxy, cyx, cyy, cyz;
  // The z range of the grid being drawn (its finite values), which colours
  // by height and places the surface contours.
  float data_zmin, data_zmax = 1.0f;
  // The back-wall grid vxbox3 asks the 3-D plots for: on, its colour-map-0
  // index and its z spacing (0: automatic).
  int back_grid;
  int back_grid_colour = 1;
  float back_grid_spacing;
  float light_x, light_y, light_z;  // light source of shaded surfaces, 3-D world

  // Contour labels (vx_setcontlabelparam, vx_setcontlabelformat).
  float contour_label_offset = 0.006f;  // from the line, normalised units
  float contour_label_size = 0.3f;      // character height, times the default
  float contour_label_spacing = 0.1f;   // path length between labels, normalised
  int contour_labels;                   // labels are written
  int contour_label_lexp = 4;   // exponent magnitude from which labels use exponent form
  int contour_label_sigdig = 2;  // significant digits of the mantissa

  int window_count;
  VxWindowRecord windows[VX_WINDOW_RING];

  // Subpages, viewport and world window.
  int nsubx, nsuby;
  int cur_subpage;  // 1-based; 0 = none selected
  float spd_xmin, spd_xmax, spd_ymin, spd_ymax;
  float vpd_xmin, vpd_xmax, vpd_ymin, vpd_ymax;
  float vpw_xmin, vpw_xmax, vpw_ymin, vpw_ymax;
  float wp_xscl, wp_xoff, wp_yscl, wp_yoff;  // world to device
  float wm_xscl, wm_xoff, wm_yscl, wm_yoff;  // world to millimetres
  float wd_xscl, wd_xoff, wd_yscl, wd_yoff;  // world to normalised

  int compression;
  int font;
  void* widget;  // the plotting widget owning the stream; not owned
  unsigned serial;  // this life of the record, told from any later one in its slot
};

// ---- The stream table ----

// The calling thread's current stream record; null until the thread's
// first call into the library, which makes the thread's table. A plain
// pointer read at a fixed offset from the thread pointer (__thread, initial
// exec), as every operation reads it many times.
extern __thread VxStream* vxP_current_record;

// Makes the calling thread's table and returns its current record. Declared
// const as __errno_location is: its one effect, done once a thread, is
// invisible to callers, which may take its result for the same in a thread.
[[gnu::const, gnu::cold]] VxStream* vxP_first_use();

// The current stream's record; never null.
inline VxStream* vxP_current_or_first() {
  VxStream* s = vxP_current_record;
  return __builtin_expect(s != nullptr, 1) ? s : vxP_first_use();
}
#define vxsc (vxP_current_or_first())

// The current stream record (for the widget and the binding).
VxStream* vxP_current_stream();
// The record in slot strm, or null when the slot is empty or out of range.
VxStream* vxP_stream(int strm);
// The current stream number.
int vxP_current_stream_number();

// A stream as it is at one moment. Drivers run scripts (page scripts, the
// page wait) that may end or replace the stream; code that goes on after
// such a call checks that its stream is still alive.
struct VxStreamRef {
  int number;
  const VxStream* record;  // compared, never read through
  unsigned serial;
};
VxStreamRef vxP_current_ref();
// Whether the stream still exists as it was (neither ended nor replaced).
bool vxP_stream_alive(const VxStreamRef& ref);

void vxsstrm(int strm);
void vxgstrm(int* strm);
void vxmkstrm(int* strm);
void vxcpstrm(int source, int flags);
void vxinit();
void vxend1();
void vxend();
// Ends every started stream of a file device, so that its files are
// complete (page ended, trailer or close record written, the file in its
// name's place), of the calling thread's table. Other streams are left as
// they are. For a program's or a thread's exit.
void vxP_finish_file_streams();

void vxglevel(int* level);
void vxsdev(const char* devnam);
void vxgdev(char* devnam);
void vxspause(int paus);
void vxsesc(char esc);
void vxgesc(char* esc);
// The outline font family of the stream's text; VX_STROKE_FONTS (or "")
// for the stroke fonts.
constexpr const char* VX_STROKE_FONTS = "stroke";
void vxsfontfam(const char* family);
void vxgfontfam(char* family);
void vxgver(char* ver);
void vxprec(int setp, int prec);
void vxgprec(int* setp, int* prec);
void vxsxax(int digmax, int digits);
void vxsyax(int digmax, int digits);
void vxszax(int digmax, int digits);
void vxgxax(int* digmax, int* digits);
void vxgyax(int* digmax, int* digits);
void vxgzax(int* digmax, int* digits);
void vxspage(float xp, float yp, int xleng, int yleng, int xoff, int yoff);
void vxgpage(float* xp, float* yp, int* xleng, int* yleng, int* xoff, int* yoff);
void vxwid(int width);

// A driver's resolution in device units per millimetre. Before vxinit
// (in the driver's init) it is only stored; on a started stream whose
// device changed its shape (a window resized) the device aspect, the
// transforms and the aspect factor follow, as vxinit computes them. Sizes
// in millimetres stay.
void vxP_device_resolution(float xpmm, float ypmm);

// The page a window of w x h pixels shows, on a device of units_x x
// units_y units: the largest box of the window's aspect within the 256 x
// 192 mm of the file devices' plot area (a 4:3 window shows that page), so
// that a millimetre is as many pixels across as down; on a screen of the
// given scale (a dense screen's 2 or 3) 1/scale of it, its default sizes
// those of the whole page. Sets the device's resolution and the stream's
// size scale; returns the page's width in millimetres.
double vxP_window_page(int units_x, int units_y, int w, int h, int scale);

// Internal setters used by the widget and the binding.
void vxP_set_window_id(int id);
// The stream takes the file over: its driver closes it.
void vxP_set_output_file(FILE* file);
void vxP_set_output_file(VxFile&& file);
void vxP_set_compression(int compression);
void vxP_set_abort_buffers(int* flag, char* message);
// Releases the driver's private record of a stream (with driver_data_free
// when the driver set one) and clears both fields.
void vxP_release_driver_data(VxStream* s);

#endif  // VX_CORE_VXSTREAM_H
