// The widget command: one table of sub-commands matched by prefix, and the
// sub-commands themselves (plotting commands and colour maps, options, the
// selection box, view and scrolling, page set-up, save, print, report).
#include "tk/widget.h"



#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/libsearch.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/plotbuf.h"
#include "tcl/cmdtable.h"
#include "tcl/colourmap_cmds.h"
#include "tcl/fatal.h"
#include "tcl/words.h"
#include "tk/widget_p.h"

namespace {

using SubProc = int (*)(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc,
                        Tcl_Obj* const objv[]);

// The usage text is joined straight onto the path, so each caller starts it with a space. The
// return value is the command's status, which lets a caller report and leave in one statement.
int wrong_args(Tcl_Interp* interp, Tcl_Obj* path, const char* usage) {
  Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(path), usage, "\"",
                   nullptr);
  return TCL_ERROR;
}

int error(Tcl_Interp* interp, const char* message) {
  Tcl_AppendResult(interp, message, nullptr);
  return TCL_ERROR;
}

// A non-empty word that begins the name.
bool is_prefix(const char* word, const char* name) {
  // Without the length test an empty word would match every name, since strncmp over zero
  // characters returns 0. A word longer than the name fails where the name ends.
  size_t len = strlen(word);
  return len > 0 && strncmp(word, name, len) == 0;
}

void append_format(Tcl_Interp* interp, const char* format, double a, double b, double c,
                   double d) {
  // Four floats fit even as %f: each takes at most 47 characters, so 191 with the three spaces.
  // Formats that use fewer than four values ignore the rest.
  char text[200];
  snprintf(text, sizeof text, format, a, b, c, d);
  Tcl_AppendResult(interp, text, nullptr);
}

// Four floats as the shortest texts that read back as the same floats: a
// view a millionth of the page wide is not printed as a point.
void append_floats(Tcl_Interp* interp, float a, float b, float c, float d) {
  std::string text;
  for (float v : {a, b, c, d}) {
    char buf[32];
    // Nine significant digits tell any two floats apart, so the loop needs no fallback. 0.5 stops
    // at six digits as "0.5", while a third fails at six and seven and is written at eight as
    // 0.33333334.
    for (int digits = 6; digits <= 9; digits++) {
      snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
      if (strtof(buf, nullptr) == v) break;
    }
    if (!text.empty()) text += ' ';
    text += buf;
  }
  Tcl_AppendResult(interp, text.c_str(), nullptr);
}

// The widget stream current, or an error.
[[nodiscard]] int need_stream(VurDexter* vx, Tcl_Interp* interp) {
  // This call also makes the widget's stream the current one. The drawing-library calls in the
  // sub-commands take no stream argument and act on the current one, so this has to come before
  // them.
  if (vxP_frame_stream(vx)) return TCL_OK;
  // A fresh stream's first page script may have destroyed the window.
  if (!vx->tk_window) return error(interp, "Error -- window destroyed by its page script");
  return error(interp, "Error -- cannot create stream");
}

void update_if_not_plotted(VurDexter* vx, Tcl_Interp* interp) {
  // Running "update" handles the events still pending before the first plot. It can run bindings
  // and other scripts, so state read before the call may have changed after it.
  if (!vx->plotted) Tcl_Eval(interp, "update");
}

// ---- Colour texts ----

// A colour text as the widget's display reads it.
bool read_display_colour(void* data, const char* text, unsigned short rgb[3]) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  XColor xc;
  // The colormap is taken from the window, so the window is tested first. False covers both a
  // window that is gone and a text the display can't read.
  if (!vx->tk_window || !XParseColor(vx->x_display, Tk_Colormap(vx->tk_window), text, &xc))
    return false;
  rgb[0] = xc.red;
  rgb[1] = xc.green;
  rgb[2] = xc.blue;
  return true;
}

// ---- Sub-commands ----
// Each starts with its usage; objv[0] is the path, objv[1] the sub-command.

// pathName cmd ?name args ...?
int cmd_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  // A bare "cmd" goes straight on with zero words, without handling events or needing a stream.
  // With a name, the stream is asked for after the update, because the update may have changed the
  // widget.
  if (objc > 2) {
    update_if_not_plotted(vx, interp);
    if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  }
  return VxStreamCmd({read_display_colour, vx}, interp, objc - 2, objv + 2);
}

// pathName cget option
int cget_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return wrong_args(interp, objv[0], " cget option");
  // The option table describes fields of the VurDexter record itself, so the record is passed as
  // plain bytes. On failure Tk leaves its message in the interpreter.
  Tcl_Obj* value = Tk_GetOptionValue(interp, reinterpret_cast<char*>(vx), vx->option_table,
                                     objv[2], vx->tk_window);
  if (!value) return TCL_ERROR;
  Tcl_SetObjResult(interp, value);
  return TCL_OK;
}

// pathName configure ?option? ?value option value ...?
int configure_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  // Two words list every option (a null name asks for all) and three describe one. Setting starts
  // at four words, as in "configure option value", and only the words after the sub-command are
  // passed on.
  if (objc <= 3) {
    Tcl_Obj* info = Tk_GetOptionInfo(interp, reinterpret_cast<char*>(vx), vx->option_table,
                                     objc == 3 ? objv[2] : nullptr, vx->tk_window);
    if (!info) return TCL_ERROR;
    Tcl_SetObjResult(interp, info);
    return TCL_OK;
  }
  return VXFrameApplyOptions(interp, vx, objc - 2, objv + 2);
}

// pathName closelink
int closelink_cmd(VurDexter*, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc > 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]), nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// The same call shows the box and takes it away again, because drawing the same lines twice
// through the GC restores the pixels. This works only if box_points stays unchanged between the
// two calls; box_shown records which state the window is in.
void draw_box(VurDexter* vx) {
  if (vx->tk_window && vx->xor_gc)
    XDrawLines(vx->x_display, Tk_WindowId(vx->tk_window), vx->xor_gc, vx->box_points, 5,
               CoordModeOrigin);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// pathName draw op ?options?
int draw_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc < 3) return wrong_args(interp, objv[0], " draw op ?options?");
  update_if_not_plotted(vx, interp);
  const char* op = Tcl_GetString(objv[2]);
  if (strcmp(op, "init") == 0) {
    Tk_DefineCursor(vx->tk_window, vx->crosshair_cursor);
  } else if (strcmp(op, "end") == 0) {
    Tk_DefineCursor(vx->tk_window, vx->cursor);
    // Only a box that is on the window is drawn again; with none there, the call would put one on
    // it instead of removing it.
    if (vx->box_shown) {
      draw_box(vx);
      XFlush(vx->x_display);
    }
    vx->box_shown = 0;
  } else if (strcmp(op, "rect") == 0) {
    // pathName draw rect x0 y0 x1 y1
    if (objc < 7) return wrong_args(interp, objv[0], " draw rect x0 y0 x1 y1");
    int w = Tk_Width(vx->tk_window) - 1, h = Tk_Height(vx->tk_window) - 1;
    // Clamping comes before the narrowing because XPoint holds 16-bit coordinates. In a window 400
    // pixels wide, 70000 becomes 399 rather than wrapping to some other value.
    short x0 = static_cast<short>(clamp(VxWordInt(objv[3]), 0, w));
    short y0 = static_cast<short>(clamp(VxWordInt(objv[4]), 0, h));
    short x1 = static_cast<short>(clamp(VxWordInt(objv[5]), 0, w));
    short y1 = static_cast<short>(clamp(VxWordInt(objv[6]), 0, h));
    // The old box has to go before box_points is overwritten, since draw_box reads the corners
    // from there.
    if (vx->box_shown) draw_box(vx);
    // The fifth point repeats the first, so that the connected lines close the rectangle.
    XPoint box[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    memcpy(vx->box_points, box, sizeof box);
    draw_box(vx);
    // Xlib holds requests in a buffer; flushing sends them now, so the box keeps up while it is
    // being dragged.
    XFlush(vx->x_display);
    vx->box_shown = 1;
  }
  return TCL_OK;
}

// pathName info ?devkeys|devnames?
int info_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc == 2) {
    Tcl_AppendResult(interp, "devkeys devnames", nullptr);
    return TCL_OK;
  }
  const char** list = nullptr;
  const char* word = Tcl_GetString(objv[2]);
  // Abbreviations are accepted and devkeys is tried first, so "dev", which begins both names,
  // lists the keywords.
  if (strncmp(word, "devkeys", strlen(word)) == 0)
    list = vx->device_keywords;
  else if (strncmp(word, "devnames", strlen(word)) == 0)
    list = vx->device_descriptions;
  if (!list) {
    Tcl_AppendResult(interp, "bad option to \"info\": must be ", "devkeys, devnames", nullptr);
    return TCL_ERROR;
  }
  // The list ends at its first null entry, or at the slot count when every slot is filled.
  for (int i = 0; i < VX_FRAME_DEVICE_SLOTS && list[i]; i++) VxAppendElement(interp, list[i]);
  return TCL_OK;
}

// pathName nextpage
int nextpage_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc > 2) return wrong_args(interp, objv[0], " nextpage");
  // The bit is added to the flags already set. Without a device the command does nothing and still
  // succeeds.
  if (tkwDevice* dev = vxP_frame_device(vx)) dev->wait_flags |= TKW_NEXT_PAGE;
  return TCL_OK;
}

// pathName orient ?rot?
int orient_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  if (objc > 2) {
    vxsdiori(VxWordReal(objv[2]));
    return VXFrameRequestReplay(vx);
  }
  float rot;
  vxgdiori(&rot);
  char text[64];
  snprintf(text, sizeof text, "%f", static_cast<double>(rot));
  Tcl_AppendResult(interp, text, nullptr);
  return TCL_OK;
}

// pathName openlink arg ?arg ...?
int openlink_cmd(VurDexter*, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc < 3) return wrong_args(interp, objv[0], " option ?arg arg ...?");
  return TCL_OK;
}

// pathName page ?mar aspect jx jy?
int page_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  if (objc == 2) {
    float mar, aspect, jx, jy;
    vxgdidev(&mar, &aspect, &jx, &jy);
    append_format(interp, "%g %g %g %g", mar, aspect, jx, jy);
    return TCL_OK;
  }
  if (objc < 6) return wrong_args(interp, objv[0], " page mar aspect jx jy");
  vxsdidev(VxWordReal(objv[2]), VxWordReal(objv[3]),
           VxWordReal(objv[4]), VxWordReal(objv[5]));
  return VXFrameRequestReplay(vx);
}

// ---- Copies: save and print ----

// pathName print
int print_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  // This is tested before the stream is asked for, because need_stream may create a new one. A
  // widget without a plot is turned away with no such side effect.
  if (!vx->plotted) return error(interp, "Error -- widget not plotted to yet");
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  if (VxPrintCopy(&vx->copies, vx->stream_id, interp) != TCL_OK) return TCL_ERROR;
  // The program is looked up only after a copy has succeeded, and the result is kept. While it is
  // still null, each later print searches again.
  if (!vx->print_program) vx->print_program = vxFindCommand("vxpr");
  return TCL_OK;
}

// pathName save ?as device file ?-size size? ?-tight boolean?? | ?close?
int save_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (!vx->plotted) return error(interp, "Error -- widget not plotted to yet");
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  return VxSaveCommand(&vx->copies, vx->stream_id, interp, objv[0], objc - 2, objv + 2);
}

// pathName redraw
int redraw_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc > 2) return wrong_args(interp, objv[0], " redraw");
  // A page that lost records can't be drawn again in full.
  if (vxP_frame_stream(vx) && !vxbuf_complete()) return error(interp, VXBUF_LOST);
  return VXFrameRequestReplay(vx);
}

// pathName report wc x y
int report_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc == 2) return error(interp, "report what?");
  if (strcmp(Tcl_GetString(objv[2]), "wc") != 0) return error(interp, "nonsensical request.");
  if (objc != 5) return error(interp, "Wrong # of args: report wc x y");
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  tkwDevice* dev = vxP_frame_device(vx);
  if (!dev) return error(interp, "Cannot locate");
  // A window of one pixel has no extent to divide by.
  float w = dev->width > 1 ? static_cast<float>(dev->width - 1) : 1.0f;
  float h = dev->height > 1 ? static_cast<float>(dev->height - 1) : 1.0f;
  VxGraphicsInput* gin = &dev->cursor_input;
  // Pixels 0 to width - 1 map to 0..1, so x 200 in a window 401 wide gives 0.5. The values go into
  // the device's own input record and replace what it held.
  gin->dX = VxWordReal(objv[3]) / w;
  // Window rows count from the top and device y from the bottom. Row 75 in a window 301 high gives
  // 1 - 75/300 = 0.75.
  gin->dY = 1 - VxWordReal(objv[4]) / h;
  if (vxP_translate_cursor(gin)) {
    append_format(interp, "%f %f", gin->wX, gin->wY, 0, 0);
  } else {
    // A point that can't be translated is an ordinary answer with status TCL_OK, unlike the
    // missing device above, which is an error.
    Tcl_AppendResult(interp, "Cannot locate", nullptr);
  }
  return TCL_OK;
}

// ---- View and scrolling ----

// The four words as a box in 0..1, corners ordered.
void read_box(Tcl_Obj* const* words, float* x0, float* y0, float* x1, float* y1) {
  // Each word is limited to 0..1 before the corners are sorted. The words 0.8 0.9 0.2 1.5 give x
  // from 0.2 to 0.8 and y from 0.9 to 1.
  float v[4];
  for (int i = 0; i < 4; i++) {
    float f = VxWordReal(words[i]);
    v[i] = f < 0 ? 0 : f > 1 ? 1 : f;
  }
  *x0 = v[0] < v[2] ? v[0] : v[2];
  *x1 = v[0] < v[2] ? v[2] : v[0];
  *y0 = v[1] < v[3] ? v[1] : v[3];
  *y1 = v[1] < v[3] ? v[3] : v[1];
}

// pathName view ?bounds | reset ?wait? | select x0 y0 x1 y1 | zoom x0 y0 x1 y1 ?wait??
int view_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (need_stream(vx, interp) != TCL_OK) return TCL_ERROR;
  float x0, y0, x1, y1;
  if (objc == 2) {
    vxgdiplt(&x0, &y0, &x1, &y1);
    append_floats(interp, x0, y0, x1, y1);
    return TCL_OK;
  }
  const char* word = Tcl_GetString(objv[2]);
  bool wait = false;
  if (is_prefix(word, "bounds")) {
    // The conversion works in place, so the variables first hold the whole unit box and then its
    // converted corners.
    x0 = y0 = 0;
    x1 = y1 = 1;
    vxdip2dc(&x0, &y0, &x1, &y1);
    append_floats(interp, x0, y0, x1, y1);
    return TCL_OK;
  } else if (is_prefix(word, "reset")) {
    vxsdiplt(0, 0, 1, 1);
    wait = objc > 3 && strcmp(Tcl_GetString(objv[3]), "wait") == 0;
  } else if (is_prefix(word, "select")) {
    if (objc < 7) return wrong_args(interp, objv[0], " view select xmin ymin xmax ymax");
    read_box(objv + 3, &x0, &y0, &x1, &y1);
    vxsdiplt(x0, y0, x1, y1);
  } else if (is_prefix(word, "zoom")) {
    if (objc < 7) return wrong_args(interp, objv[0], " view zoom xmin ymin xmax ymax");
    read_box(objv + 3, &x0, &y0, &x1, &y1);
    // Unlike select, which sets the box as given, zoom converts the corners in place first and
    // hands them to a different call.
    vxdid2pc(&x0, &y0, &x1, &y1);
    vxsdiplz(x0, y0, x1, y1);
    wait = objc > 7 && strcmp(Tcl_GetString(objv[7]), "wait") == 0;
  } else {
    Tcl_AppendResult(interp, "bad option \"", word,
                     "\":  options to \"view\" are: bounds, reset, select, or zoom", nullptr);
    return TCL_ERROR;
  }
  // The view is read back from the stream rather than copied from the arguments, so that the
  // scroll commands start from what the stream holds.
  vxgdiplt(&vx->view_xmin, &vx->view_ymin, &vx->view_xmax, &vx->view_ymax);
  vx->refresh_flags |= VSCROLL_STALE | HSCROLL_STALE;
  // With "wait" the view is already set and the scroll bars are marked stale; only the replay is
  // left out, for a later request to do.
  if (!wait) VXFrameRequestReplay(vx);
  return TCL_OK;
}

// pathName xview|yview ?moveto f | scroll n pages|units?
int scroll_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[], bool x) {
  // These are references, so the changes below go straight into the widget's view fields.
  float& lo = x ? vx->view_xmin : vx->view_ymin;
  float& hi = x ? vx->view_xmax : vx->view_ymax;
  if (objc == 2) {
    // The visible fractions, as scroll bars count them (y from the top).
    char text[64];
    // Plot y grows upward and scroll bars count downward, so the y pair is flipped and swapped: a
    // view from 0.2 to 0.5 is reported as "0.5 0.8".
    snprintf(text, sizeof text, "%g %g", x ? lo : 1 - hi, x ? hi : 1 - lo);
    Tcl_AppendResult(interp, text, nullptr);
    return TCL_OK;
  }
  double fraction = 0;
  int count = 0;
  float w = hi - lo;
  // Scrolling forward in y moves down the page, toward smaller plot values.
  float sign = x ? 1.0f : -1.0f;
  switch (Tk_GetScrollInfoObj(interp, static_cast<int>(objc), objv, &fraction, &count)) {
    case TK_SCROLL_MOVETO:
      if (x) {
        lo = static_cast<float>(fraction);
        hi = static_cast<float>(fraction) + w;
      } else {
        // This undoes the flip of the query: fraction 0.5 with a height of 0.3 gives 0.2 to 0.5.
        lo = 1 - static_cast<float>(fraction) - w;
        hi = 1 - static_cast<float>(fraction);
      }
      break;
    case TK_SCROLL_PAGES:
      // A page is nine tenths of the visible extent, so a tenth of the old view stays in sight. A
      // view 0.5 wide moves by 0.45, and a unit below moves it by 0.01.
      lo += sign * static_cast<float>(count) * w * 0.9f;
      hi += sign * static_cast<float>(count) * w * 0.9f;
      break;
    case TK_SCROLL_UNITS:
      lo += sign * static_cast<float>(count) * w / 50;
      hi += sign * static_cast<float>(count) * w / 50;
      break;
    default:
      return TCL_ERROR;
  }
  // A view pushed past an edge is moved back at its old width rather than cut: 0.8 to 1.1 becomes
  // 0.7 to 1.
  if (hi > 1) {
    hi = 1;
    // The negated test below also catches a NaN position, which fails every comparison, and puts
    // the view at 0.
    lo = 1 - w;
  } else if (!(lo >= 0)) {
    lo = 0;
    hi = w;
  }
  VXFrameApplyView(vx);
  return TCL_OK;
}

// The table's procedures share one signature with no room for an axis, so this function and the
// next supply it.
int xview_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return scroll_cmd(vx, interp, objc, objv, true);
}

int yview_cmd(VurDexter* vx, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return scroll_cmd(vx, interp, objc, objv, false);
}

// ---- The table ----

struct SubCommand {
  const char* name;
  size_t min_length;  // shortest abbreviation accepted
  const char* usage;  // for the manual: the forms after the path, one a line
  SubProc proc;
};

// Tried in this order; the first match wins ("c" is cmd, "co" configure).
const SubCommand sub_commands[] = {
    {"cmd", 1, "cmd ?name arg ...?", cmd_cmd},
    {"cget", 2, "cget option", cget_cmd},
    {"configure", 1, "configure ?option? ?value option value ...?", configure_cmd},
    {"closelink", 1, "closelink", closelink_cmd},
    {"draw", 1, "draw init\ndraw end\ndraw rect x0 y0 x1 y1", draw_cmd},
    {"info", 1, "info\ninfo devkeys\ninfo devnames", info_cmd},
    {"nextpage", 1, "nextpage", nextpage_cmd},
    {"orient", 1, "orient ?rot?", orient_cmd},
    {"openlink", 1, "openlink arg ?arg ...?", openlink_cmd},
    {"page", 1, "page ?mar aspect jx jy?", page_cmd},
    {"print", 1, "print", print_cmd},
    {"redraw", 1, "redraw", redraw_cmd},
    {"report", 1, "report wc x y", report_cmd},
    {"save", 1, VX_SAVE_USAGE, save_cmd},
    {"view", 1,
     "view\nview bounds\nview reset ?wait?\nview select xmin ymin xmax ymax\n"
     "view zoom xmin ymin xmax ymax ?wait?",
     view_cmd},
    {"xview", 1, "xview\nxview moveto fraction\nxview scroll number units|pages", xview_cmd},
    {"yview", 1, "yview\nyview moveto fraction\nyview scroll number units|pages", yview_cmd},
};

// The first row that fits wins, so table order settles shared beginnings: "p" is page, "r" is
// redraw, "cl" is closelink. An empty word finds nothing, because its terminator never equals a
// name's first letter.
const SubCommand* find_sub_command(const char* word) {
  size_t len = strlen(word);
  for (const SubCommand& c : sub_commands)
    if (word[0] == c.name[0] && len >= c.min_length && strncmp(word, c.name, len) == 0) return &c;
  return nullptr;
}

}  // namespace

// A row's usage is split at its newlines into one entry per form, each under the row's name, so
// draw gives three.
std::vector<VxUsage> VXFrameSubCommandUsages() {
  std::vector<VxUsage> out;
  for (const SubCommand& c : sub_commands) {
    const char* p = c.usage;
    while (*p) {
      size_t len = strcspn(p, "\n");
      out.push_back({c.name, "pathName " + std::string(p, len)});
      p += len;
      // The newline is stepped over but the terminator is not, so the outer loop stops at the end
      // of the text.
      if (*p) p++;
    }
  }
  return out;
}

// The data pointer is the widget the command belongs to. The thread is checked before anything
// else uses the widget; then the sub-command is looked up and its procedure gets all the words,
// which is why the procedures count from the path at objv[0].
int VXFrameDispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  // A widget lives in its thread's Tk, and its stream in that thread's
  // stream table: from any other thread it is out of reach.
  if (Tcl_GetCurrentThread() != vx->thread) {
    Tcl_AppendResult(interp, "can't use widget \"", Tcl_GetString(objv[0]),
                     "\" from a thread other than the one that made it", nullptr);
    return TCL_ERROR;
  }
  if (objc < 2) return wrong_args(interp, objv[0], " option ?arg arg ...?");
  const char* word = Tcl_GetString(objv[1]);
  const SubCommand* c = find_sub_command(word);
  if (!c) {
    Tcl_AppendResult(interp, "bad option \"", word,
                     "\":  must be closelink, cmd, configure, draw, info, nextpage ",
                     "openlink, orient, page, print, redraw, save, view, ", "xview, or yview",
                     nullptr);
    return TCL_ERROR;
  }
  // A sub-command can run scripts, and those may destroy the widget. Tcl_Preserve holds back a
  // release made through Tcl_EventuallyFree until the matching Tcl_Release, so the procedure can
  // still read the record after its scripts return.
  Tcl_Preserve(vx);
  int status = VxGuardCommand(interp, [&] { return c->proc(vx, interp, objc, objv); });
  Tcl_Release(vx);
  return status;
}
