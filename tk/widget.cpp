// The plotting widget: creation and first plot, options, events, the idle
// refresh, crosshairs and rubber band, scroll notification, page scripts and
// release. The sub-commands are in widget_cmds.cpp.
#include "tk/widget.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/driver.h"
#include "core/page.h"
#include "core/transform.h"
#include "tcl/fatal.h"
#include "tk/widget_p.h"

// ---- Options ----

// The widget's options, in the order configure lists them. The booleans
// without a database name keep at creation the values the record starts
// with. Every value lives in the record in its internal form only.
static const Tk_OptionSpec option_specs[] = {
    {TK_OPTION_BOOLEAN, "-activeplot", nullptr, nullptr, "1", TCL_INDEX_NONE,
     offsetof(VurDexter, activeplot), TK_OPTION_DONT_SET_DEFAULT, nullptr, 0},
    // The client data of a border is its default on a monochrome display.
    {TK_OPTION_BORDER, "-background", "background", "Background", "Black", TCL_INDEX_NONE,
     offsetof(VurDexter, background), 0, "White", 0},
    // The client data of a synonym is the option it stands for.
    {TK_OPTION_SYNONYM, "-bd", nullptr, nullptr, nullptr, TCL_INDEX_NONE, TCL_INDEX_NONE, 0,
     "-borderwidth", 0},
    {TK_OPTION_SYNONYM, "-bg", nullptr, nullptr, nullptr, TCL_INDEX_NONE, TCL_INDEX_NONE, 0,
     "-background", 0},
    {TK_OPTION_STRING, "-bopcmd", "bopcmd", "PgCommand", nullptr, TCL_INDEX_NONE,
     offsetof(VurDexter, bopcmd), TK_OPTION_NULL_OK, nullptr, 0},
    {TK_OPTION_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "0", TCL_INDEX_NONE,
     offsetof(VurDexter, borderWidth), 0, nullptr, 0},
    {TK_OPTION_BOOLEAN, "-doublebuffer", nullptr, nullptr, "0", TCL_INDEX_NONE,
     offsetof(VurDexter, doublebuffer), TK_OPTION_DONT_SET_DEFAULT, nullptr, 0},
    // Tk defines a cursor option's cursor on the window as it sets it.
    {TK_OPTION_CURSOR, "-cursor", "cursor", "Cursor", nullptr, TCL_INDEX_NONE,
     offsetof(VurDexter, cursor), TK_OPTION_NULL_OK, nullptr, 0},
    {TK_OPTION_STRING, "-eopcmd", "eopcmd", "PgCommand", nullptr, TCL_INDEX_NONE,
     offsetof(VurDexter, eopcmd), TK_OPTION_NULL_OK, nullptr, 0},
    {TK_OPTION_PIXELS, "-height", "height", "Height", "250", TCL_INDEX_NONE,
     offsetof(VurDexter, height), 0, nullptr, 0},
    {TK_OPTION_RELIEF, "-relief", "relief", "Relief", "flat", TCL_INDEX_NONE,
     offsetof(VurDexter, relief), 0, nullptr, 0},
    {TK_OPTION_PIXELS, "-width", "width", "Width", "250", TCL_INDEX_NONE,
     offsetof(VurDexter, width), 0, nullptr, 0},
    {TK_OPTION_BOOLEAN, "-xhairs", nullptr, nullptr, "0", TCL_INDEX_NONE,
     offsetof(VurDexter, xhairs), TK_OPTION_DONT_SET_DEFAULT, nullptr, 0},
    {TK_OPTION_BOOLEAN, "-rubberband", nullptr, nullptr, "0", TCL_INDEX_NONE,
     offsetof(VurDexter, rubberband), TK_OPTION_DONT_SET_DEFAULT, nullptr, 0},
    {TK_OPTION_STRING, "-xscrollcommand", "xScrollCommand", "ScrollCommand", nullptr,
     TCL_INDEX_NONE, offsetof(VurDexter, xScrollCommand), TK_OPTION_NULL_OK, nullptr, 0},
    {TK_OPTION_STRING, "-yscrollcommand", "yScrollCommand", "ScrollCommand", nullptr,
     TCL_INDEX_NONE, offsetof(VurDexter, yScrollCommand), TK_OPTION_NULL_OK, nullptr, 0},
    {TK_OPTION_BOOLEAN, "-antialias", "antiAlias", "AntiAlias", "0", TCL_INDEX_NONE,
     offsetof(VurDexter, antialias), 0, nullptr, 0},
    {TK_OPTION_END, nullptr, nullptr, nullptr, nullptr, TCL_INDEX_NONE, TCL_INDEX_NONE, 0,
     nullptr, 0},
};

Tk_OptionTable vxP_frame_option_table(Tcl_Interp* interp) {
  // Tk keeps one table per interpreter and hands back the same one.
  return Tk_CreateOptionTable(interp, option_specs);
}

// The word the manual shows for an option's value.
static const char* value_kind(Tk_OptionType type) {
  switch (type) {
    case TK_OPTION_BOOLEAN: return "boolean";
    case TK_OPTION_BORDER:
    case TK_OPTION_COLOR: return "color";
    case TK_OPTION_PIXELS: return "pixels";
    case TK_OPTION_RELIEF: return "relief";
    case TK_OPTION_CURSOR: return "cursor";
    case TK_OPTION_INT: return "integer";
    case TK_OPTION_DOUBLE: return "number";
    default: return "string";
  }
}

static const char* client_text(const Tk_OptionSpec* s) {
  return static_cast<const char*>(s->clientData);
}

// The row of the option a synonym stands for.
static const Tk_OptionSpec* synonym_target(const Tk_OptionSpec* synonym) {
  for (const Tk_OptionSpec* s = option_specs; s->type != TK_OPTION_END; s++)
    if (s->type != TK_OPTION_SYNONYM && strcmp(s->optionName, client_text(synonym)) == 0)
      return s;
  return nullptr;
}

std::vector<VxUsage> VXFrameOptionUsages() {
  std::vector<VxUsage> out;
  for (const Tk_OptionSpec* s = option_specs; s->type != TK_OPTION_END; s++) {
    std::string line = s->optionName;
    if (s->type == TK_OPTION_SYNONYM) {
      const Tk_OptionSpec* target = synonym_target(s);
      if (!target) continue;
      line += std::string(" ") + value_kind(target->type) + ", same as " + target->optionName;
      out.push_back({s->optionName, line});
      continue;
    }
    line += std::string(" ") + value_kind(s->type);
    if (s->defValue) line += std::string(", default ") + s->defValue;
    bool colour = s->type == TK_OPTION_BORDER || s->type == TK_OPTION_COLOR;
    if (colour && s->clientData)
      line += std::string(" (") + client_text(s) + " on a monochrome display)";
    out.push_back({s->optionName, line});
  }
  return out;
}

// Whether the option words name -width or -height (Tk accepts any
// abbreviation of them: no other option starts with -w or -h).
static bool size_given(Tcl_Size objc, Tcl_Obj* const objv[]) {
  for (Tcl_Size i = 0; i < objc; i += 2) {
    Tcl_Size len = 0;
    const char* word = Tcl_GetStringFromObj(objv[i], &len);
    size_t n = static_cast<size_t>(len);
    if (n >= 2 && (strncmp(word, "-width", n) == 0 || strncmp(word, "-height", n) == 0))
      return true;
  }
  return false;
}

// ---- Streams ----

static bool owns_stream(const VurDexter* vx);

// The first plot: the stream is started on the window, without pausing at
// the end of a page.
static void first_plot(VurDexter* vx) {
  vxsstrm(vx->stream_id);
  vxsdev("tkwin");
  vxP_set_window_id(static_cast<int>(Tk_WindowId(vx->tk_window)));
  vxspause(0);
  vx->plotted = 1;
  vxinit();
  // The page script may have ended the stream or destroyed the window.
  if (!owns_stream(vx)) return;
  vxbop();
  if (!vx->tk_window) return;
  // The options keep the size asked for: a window not yet shown is 1 x 1,
  // which a later configure would otherwise request.
  vx->last_width = Tk_Width(vx->tk_window);
  vx->last_height = Tk_Height(vx->tk_window);
}

// The window driver reaches the widget through these.
static VurDexter* as_widget(void* widget) { return static_cast<VurDexter*>(widget); }
static const tkwWidgetHooks driver_hooks = {
    [](void* w) { return as_widget(w)->tk_window; },
    [](void* w) { return as_widget(w)->x_display; },
    [](void* w) { return as_widget(w)->interp; },
    [](void* w) { return as_widget(w)->antialias; },
    [](void* w) { VXFrameBopHook(as_widget(w)); },
    [](void* w) { VXFrameEopHook(as_widget(w)); },
};

// A new stream for the widget, current, with the device opened on it.
[[nodiscard]] static bool make_stream(VurDexter* vx) {
  int id = -1;
  vxmkstrm(&id);
  if (id < 0) return false;
  vx->stream_id = id;
  vx->stream = vxP_stream(id);
  vx->stream->widget = vx;
  tkwSetWidgetHooks(&driver_hooks);
  vxD_open_tkw(vx->stream);
  return true;
}

static bool owns_stream(const VurDexter* vx) {
  VxStream* s = vxP_stream(vx->stream_id);
  return s && s == vx->stream && s->widget == vx;
}

VxStream* vxP_frame_stream(VurDexter* vx) {
  if (owns_stream(vx)) {
    vxsstrm(vx->stream_id);
    return vx->stream;
  }
  if (!vx->tk_window || !make_stream(vx)) return nullptr;
  first_plot(vx);
  // The first page's script may have ended the new stream or destroyed
  // the window; the caller must not go on drawing in either case.
  if (!owns_stream(vx) || !vx->tk_window) return nullptr;
  vxsstrm(vx->stream_id);
  return vx->stream;
}

tkwDevice* vxP_frame_device(VurDexter* vx) {
  return owns_stream(vx) ? tkwDeviceOf(vx->stream) : nullptr;
}

// ---- Pointer feedback: crosshairs and rubber band ----

static void xor_lines(VurDexter* vx, XPoint* points, int n) {
  if (!vx->tk_window || !vx->xor_gc) return;
  XDrawLines(vx->x_display, Tk_WindowId(vx->tk_window), vx->xor_gc, points, n, CoordModeOrigin);
}

static void draw_crosshairs(VurDexter* vx) {
  xor_lines(vx, vx->crosshair_h, 2);
  xor_lines(vx, vx->crosshair_v, 2);
}

static void move_crosshairs(VurDexter* vx, int x, int y) {
  if (vx->crosshairs_shown) draw_crosshairs(vx);
  short w = static_cast<short>(Tk_Width(vx->tk_window) - 1);
  short h = static_cast<short>(Tk_Height(vx->tk_window) - 1);
  vx->crosshair_h[0] = XPoint{0, static_cast<short>(y)};
  vx->crosshair_h[1] = XPoint{w, static_cast<short>(y)};
  vx->crosshair_v[0] = XPoint{static_cast<short>(x), 0};
  vx->crosshair_v[1] = XPoint{static_cast<short>(x), h};
  draw_crosshairs(vx);
}

// The pointer in window coordinates; false when it is outside the window.
static bool pointer_inside(VurDexter* vx, int* x, int* y) {
  Window root, child;
  int rx, ry;
  unsigned int mask;
  *x = *y = 0;
  if (!XQueryPointer(vx->x_display, Tk_WindowId(vx->tk_window), &root, &child, &rx, &ry, x, y,
                     &mask))
    return false;
  return *x >= 0 && *x < Tk_Width(vx->tk_window) && *y >= 0 && *y < Tk_Height(vx->tk_window);
}

static void show_crosshairs(VurDexter* vx) {
  int x, y;
  if (!pointer_inside(vx, &x, &y)) return;
  vx->crosshairs_shown = 0;
  move_crosshairs(vx, x, y);
  vx->crosshairs_shown = 1;
}

static void hide_crosshairs(VurDexter* vx) {
  if (vx->crosshairs_shown) draw_crosshairs(vx);
  vx->crosshairs_shown = 0;
}

static void move_band(VurDexter* vx, int x, int y) {
  if (vx->band_shown) xor_lines(vx, vx->band_points, 2);
  vx->band_points[1] = XPoint{static_cast<short>(x), static_cast<short>(y)};
  xor_lines(vx, vx->band_points, 2);
}

static void start_band(VurDexter* vx) {
  int x, y;
  bool inside = pointer_inside(vx, &x, &y);
  vx->band_points[0] = inside ? XPoint{static_cast<short>(x), static_cast<short>(y)} : XPoint{0, 0};
  move_band(vx, x, y);
  vx->band_shown = 1;
}

static void hide_band(VurDexter* vx) {
  if (vx->band_shown) xor_lines(vx, vx->band_points, 2);
  vx->band_shown = 0;
}

// A press of button 1 alone starts a new band. The state of a ButtonPress
// event holds the buttons down before the press, so a plain press has no
// button bit; a press while button 1 is held (state Button1Mask) counts too.
static bool starts_band(const XButtonEvent& ev) {
  unsigned int held = ev.state & ~static_cast<unsigned int>(Button1Mask);
  return held == 0 && (ev.button == Button1 || ev.state == Button1Mask);
}

static void button_press(VurDexter* vx, XEvent* event) {
  if (!starts_band(event->xbutton)) return;
  hide_band(vx);
  if (vx->rubberband) start_band(vx);
}

static void motion(VurDexter* vx, XEvent* event) {
  if (vx->crosshairs_shown) move_crosshairs(vx, event->xmotion.x, event->xmotion.y);
  if (vx->band_shown) move_band(vx, event->xmotion.x, event->xmotion.y);
}

static void enter(VurDexter* vx, XEvent* event) {
  if (vx->xhairs) {
    vx->crosshairs_shown = 0;
    move_crosshairs(vx, event->xcrossing.x, event->xcrossing.y);
    vx->crosshairs_shown = 1;
  }
  if (vx->rubberband) {
    hide_band(vx);
    move_band(vx, event->xcrossing.x, event->xcrossing.y);
    vx->band_shown = 1;
  }
}

static void leave(VurDexter* vx, XEvent*) {
  hide_crosshairs(vx);
  hide_band(vx);
}

struct PointerHandler {
  int type;
  unsigned long mask;
  void (*proc)(VurDexter* vx, XEvent* event);
};

static const PointerHandler pointer_handlers[] = {
    {ButtonPress, ButtonPressMask, button_press},
    {MotionNotify, PointerMotionMask, motion},
    {EnterNotify, EnterWindowMask, enter},
    {LeaveNotify, LeaveWindowMask, leave},
};

static void pointer_eh(ClientData data, XEvent* event) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  if (!vx->tk_window) return;
  for (const PointerHandler& h : pointer_handlers)
    if (event->type == h.type) VxGuardBackground(vx->interp, [&] { h.proc(vx, event); });
}

static void set_pointer_handlers(VurDexter* vx, bool on) {
  if (on == (vx->handlers_installed != 0)) return;
  unsigned long mask = 0;
  for (const PointerHandler& h : pointer_handlers) mask |= h.mask;
  if (on)
    Tk_CreateEventHandler(vx->tk_window, mask, pointer_eh, vx);
  else
    Tk_DeleteEventHandler(vx->tk_window, mask, pointer_eh, vx);
  Tk_DefineCursor(vx->tk_window, on ? vx->crosshair_cursor : vx->cursor);
  vx->handlers_installed = on;
}

// ---- Scheduling ----

static void schedule_refresh(VurDexter* vx, int extra_flags) {
  Tcl_DoWhenIdle(VXFrameRefresh, vx);
  vx->refresh_flags |= NEED_DISPLAY | extra_flags;
}

int VXFrameRequestReplay(VurDexter* vx) {
  vx->refresh_flags |= NEED_REPLAY;
  if (vx->tk_window && Tk_WindowId(vx->tk_window) != None && !(vx->refresh_flags & NEED_DISPLAY))
    schedule_refresh(vx, 0);
  return TCL_OK;
}

void VXFrameApplyView(VurDexter* vx) {
  if (!vxP_frame_stream(vx)) return;
  vxsdiplt(vx->view_xmin, vx->view_ymin, vx->view_xmax, vx->view_ymax);
  vx->refresh_flags |= VSCROLL_STALE | HSCROLL_STALE;
  VXFrameRequestReplay(vx);
}

// ---- Applying options ----

int VXFrameApplyOptions(Tcl_Interp* interp, VurDexter* vx, Tcl_Size objc, Tcl_Obj* const objv[]) {
  // Tk sets the options one after another; a bad value puts back every
  // option it had set before, so the record is as it was.
  Tk_SavedOptions saved;
  if (Tk_SetOptions(interp, reinterpret_cast<char*>(vx), vx->option_table, objc, objv,
                    vx->tk_window, &saved, nullptr) != TCL_OK)
    return TCL_ERROR;
  Tk_FreeSavedOptions(&saved);

  bool redisplay = false;
  VxStream* pls = vxP_frame_stream(vx);
  // A fresh stream's first page script may have destroyed the window: the
  // options are stored and nothing is left to show them on.
  if (!vx->tk_window) return TCL_OK;
  if (pls && pls->cmap0 && vx->background &&
      tkwColourFromX(&pls->cmap0[0], Tk_3DBorderColor(vx->background))) {
    redisplay = true;
    vx->refresh_flags |= NEED_REPLAY;
  }

  tkwDevice* dev = vxP_frame_device(vx);
  if (pls && dev && dev->shared) {
    tkwStoreBackground(pls);
    unsigned long pixel = dev->shared->cmap0_colours[0].pixel;
    Tk_SetWindowBackground(vx->tk_window, pixel);
    Tk_SetWindowBorder(vx->tk_window, pixel);
  }

  XGCValues values;
  values.function = GXxor;
  values.foreground = 0xFF;
  values.background = dev && dev->shared ? dev->shared->cmap0_colours[0].pixel : 0;
  GC gc = Tk_GetGC(vx->tk_window, GCFunction | GCForeground | GCBackground, &values);
  if (vx->xor_gc) Tk_FreeGC(vx->x_display, vx->xor_gc);
  vx->xor_gc = gc;

  Tk_SetInternalBorder(vx->tk_window, vx->borderWidth);

  if (vx->width > 0 || vx->height > 0) {
    Tk_GeometryRequest(vx->tk_window, vx->width, vx->height);
    if (vx->width != vx->last_width || vx->height != vx->last_height) redisplay = true;
  }

  if (Tk_IsMapped(vx->tk_window)) {
    if (vx->xhairs && !vx->crosshairs_shown) show_crosshairs(vx);
    if (!vx->xhairs && vx->crosshairs_shown) hide_crosshairs(vx);
    if (vx->rubberband && !vx->band_shown) start_band(vx);
    if (!vx->rubberband && vx->band_shown) hide_band(vx);
  }

  set_pointer_handlers(vx, vx->activeplot != 0);

  if (pls && pls->no_pixmap) {
    vx->doublebuffer = 0;
  } else if (pls && vx->doublebuffer != pls->double_buffer) {
    pls->double_buffer = vx->doublebuffer;
    if (dev) dev->draw_window = !vx->doublebuffer;
  }

  // The page is drawn again in the other mode.
  if (dev && dev->antialias != vx->antialias) {
    dev->antialias = vx->antialias;
    redisplay = true;
    vx->refresh_flags |= NEED_REPLAY;
  }

  if (redisplay && Tk_IsMapped(vx->tk_window) && !(vx->refresh_flags & NEED_DISPLAY))
    schedule_refresh(vx, VSCROLL_STALE | HSCROLL_STALE);
  return TCL_OK;
}

// ---- Creation ----

// The widget command was deleted (rename to the empty name, or the
// destruction below): its token is dead from now on, and the widget goes
// with its command, as Tk's own widgets do.
static void command_deleted(ClientData data) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  vx->widget_cmd = nullptr;
  if (vx->tk_window) Tk_DestroyWindow(vx->tk_window);
}

static int new_frame(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc < 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]),
                     " pathName ?options?\"", nullptr);
    return TCL_ERROR;
  }
  Tk_Window main_window = Tk_MainWindow(interp);
  if (!main_window) return TCL_ERROR;
  Tk_Window tkwin =
      Tk_CreateWindowFromPath(interp, main_window, Tcl_GetString(objv[1]), nullptr);
  if (!tkwin) return TCL_ERROR;
  Tk_SetClass(tkwin, "Vxframe");

  VurDexter* vx = reinterpret_cast<VurDexter*>(ckalloc(sizeof(VurDexter)));
  memset(vx, 0, sizeof *vx);
  vx->tk_window = tkwin;
  vx->x_display = Tk_Display(tkwin);
  vx->interp = interp;
  vx->thread = Tcl_GetCurrentThread();
  vx->widget_cmd =
      Tcl_CreateObjCommand(interp, Tk_PathName(tkwin), VXFrameDispatch, vx, command_deleted);
  vx->cursor = None;
  vx->width = Tk_Width(tkwin);
  vx->height = Tk_Height(tkwin);
  vx->activeplot = 1;
  vx->view_xmax = 1;
  vx->view_ymax = 1;

  int previous = vxP_current_stream_number();
  if (!make_stream(vx)) {
    vxsstrm(previous);
    // No handler holds the record yet; deleting the command destroys the window.
    Tcl_DeleteCommandFromToken(interp, vx->widget_cmd);
    ckfree(reinterpret_cast<char*>(vx));
    Tcl_SetResult(interp, const_cast<char*>("Error -- cannot create stream"), TCL_STATIC);
    return TCL_ERROR;
  }
  vx->crosshair_cursor = Tk_GetCursor(interp, tkwin, "crosshair");

  int n = VX_FRAME_DEVICE_SLOTS;
  vxgFileDevs(vx->device_descriptions, vx->device_keywords, &n);

  Tk_CreateEventHandler(tkwin, StructureNotifyMask, VXFrameConfigureEH, vx);
  Tk_CreateEventHandler(tkwin, ExposureMask, VXFrameExposeEH, vx);
  set_pointer_handlers(vx, true);

  // The defaults and the option database first, then the words.
  vx->option_table = vxP_frame_option_table(interp);
  if (Tk_InitOptions(interp, reinterpret_cast<char*>(vx), vx->option_table, tkwin) != TCL_OK ||
      VXFrameApplyOptions(interp, vx, objc - 2, objv + 2) != TCL_OK) {
    Tk_DestroyWindow(tkwin);
    return TCL_ERROR;
  }
  // The default size request, unless the script asked for a size.
  bool sized = size_given(objc - 2, objv + 2);

  // The first page runs the -bopcmd script, which may destroy the window.
  // A fatal library error (no plot buffer can be made, say) fails the
  // command and takes the widget with it: destroying the window deletes
  // the command and ends the stream.
  Tcl_Preserve(vx);
  Tcl_Obj* path = Tcl_NewStringObj(Tk_PathName(tkwin), -1);
  Tcl_IncrRefCount(path);
  Tk_MakeWindowExist(tkwin);
  int status = VxGuardCommand(interp, [&] {
    first_plot(vx);
    return TCL_OK;
  });
  if (status != TCL_OK && vx->tk_window) {
    // Destroy bindings may run; the command's message is kept.
    Tcl_InterpState failure = Tcl_SaveInterpState(interp, status);
    Tk_DestroyWindow(tkwin);
    status = Tcl_RestoreInterpState(interp, failure);
  }
  if (!sized && vx->tk_window) Tk_GeometryRequest(tkwin, 200, 200);
  Tcl_Release(vx);

  if (status == TCL_OK) Tcl_SetObjResult(interp, path);
  Tcl_DecrRefCount(path);
  return status;
}

int VXFrameNew(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return VxGuardCommand(interp, [&] { return new_frame(interp, objc, objv); });
}

// ---- Events ----

static void structure_event(VurDexter* vx, XEvent* event) {
  switch (event->type) {
    case ConfigureNotify:
      if (!vx->tk_window) break;
      vx->refresh_flags |= SIZE_CHANGED;
      vx->width = Tk_Width(vx->tk_window);
      vx->height = Tk_Height(vx->tk_window);
      if (!(vx->refresh_flags & NEED_DISPLAY)) schedule_refresh(vx, VSCROLL_STALE | HSCROLL_STALE);
      break;
    case MapNotify:
      if (!vx->tk_window) break;
      Tcl_CancelIdleCall(VXFrameRefresh, vx);
      Tcl_CancelIdleCall(VXFrameMapped, vx);
      Tcl_DoWhenIdle(VXFrameMapped, vx);
      break;
    case DestroyNotify: {
      // Tk may report the destruction twice; the first one does the work.
      if (!vx->tk_window) break;
      // Tk frees the cursor and border of the options on the window's
      // display while the window is still there.
      Tk_FreeConfigOptions(reinterpret_cast<char*>(vx), vx->option_table, vx->tk_window);
      vx->tk_window = nullptr;
      // A command already deleted has left no token to delete.
      if (vx->widget_cmd) Tcl_DeleteCommandFromToken(vx->interp, vx->widget_cmd);
      Tcl_CancelIdleCall(VXFrameRefresh, vx);
      Tcl_CancelIdleCall(VXFrameMapped, vx);
      vx->refresh_flags &= ~NEED_DISPLAY;
      // The window is gone: drawing stops now, and an end-of-page wait of
      // a command still running on the widget returns.
      if (tkwDevice* dev = vxP_frame_device(vx)) dev->wait_flags |= TKW_STOP | TKW_NEXT_PAGE;
      Tcl_EventuallyFree(vx, VXFrameRelease);
      break;
    }
    default:
      break;
  }
}

void VXFrameConfigureEH(ClientData data, XEvent* event) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  VxGuardBackground(vx->interp, [&] { structure_event(vx, event); });
}

static void expose_event(VurDexter* vx, XEvent* event) {
  const XExposeEvent& ev = event->xexpose;
  if (!vx->crosshairs_shown && !vx->band_shown) {
    long x0 = vx->damage.x, y0 = vx->damage.y;
    long x1 = x0 + static_cast<int>(vx->damage.width), y1 = y0 + static_cast<int>(vx->damage.height);
    long nx = ev.x < x0 ? ev.x : x0;
    long ny = ev.y < y0 ? ev.y : y0;
    long rx = ev.x + ev.width > x1 ? ev.x + ev.width : x1;
    long by = ev.y + ev.height > y1 ? ev.y + ev.height : y1;
    vx->damage = VxArea{static_cast<int>(nx), static_cast<int>(ny),
                        static_cast<unsigned>(rx - nx), static_cast<unsigned>(by - ny)};
  }
  if (ev.count == 0 && vx->tk_window && Tk_WindowId(vx->tk_window) != None &&
      !(vx->refresh_flags & NEED_DISPLAY)) {
    vx->width = Tk_Width(vx->tk_window);
    vx->height = Tk_Height(vx->tk_window);
    schedule_refresh(vx, 0);
  }
}

void VXFrameExposeEH(ClientData data, XEvent* event) {
  // Tk hands the NoExpose events of area copies to exposure handlers too;
  // the driver's copies to the window make one each, which must not bring
  // another refresh.
  if (event->type != Expose) return;
  VurDexter* vx = static_cast<VurDexter*>(data);
  VxGuardBackground(vx->interp, [&] { expose_event(vx, event); });
}

static void refresh(VurDexter* vx);

void VXFrameMapped(ClientData data) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  vx->refresh_flags |= NEED_DISPLAY | VSCROLL_STALE | HSCROLL_STALE;
  Tcl_Preserve(vx);
  VxGuardBackground(vx->interp, [&] {
    refresh(vx);
    if (vx->tk_window) {
      if (vx->xhairs) show_crosshairs(vx);
      if (vx->rubberband) start_band(vx);
    }
  });
  Tcl_Release(vx);
}

// ---- Refresh ----

// Tells a scroll bar the visible fractions. The script may do anything,
// even destroy the widget; the caller holds the record.
static void notify_scroll(VurDexter* vx, const char* command, double first, double last) {
  if (!command) return;
  std::string script = command;
  char fractions[64];
  snprintf(fractions, sizeof fractions, " %f %f", first, last);
  Tcl_Interp* interp = vx->interp;
  Tcl_Preserve(interp);
  if (Tcl_VarEval(interp, script.c_str(), fractions, nullptr) != TCL_OK)
    Tcl_BackgroundException(interp, TCL_ERROR);
  Tcl_Release(interp);
}

// Sends a refresh escape. A replay that aborts (its page lost records) has
// no command to fail: its message becomes a background error.
static void refresh_escape(VurDexter* vx, int op, VxArea* area) {
  vx->copies.copy_error = 0;
  vx->copies.copy_message[0] = '\0';
  vxP_set_abort_buffers(&vx->copies.copy_error, vx->copies.copy_message);
  static_cast<void>(vxP_send_escape(op, area));
  if (!vx->copies.copy_error) return;
  std::string message = vx->copies.copy_message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  VxBackgroundError(vx->interp, message.c_str());
}

// Window coordinates in which the next union of exposures starts empty.
static void reset_damage(VurDexter* vx) {
  Tk_Window w = vx->tk_window;
  vx->damage = VxArea{Tk_X(w) + Tk_Width(w), Tk_Y(w) + Tk_Height(w),
                      static_cast<unsigned>(-Tk_Width(w)), static_cast<unsigned>(-Tk_Height(w))};
}

// The caller holds the record. A script run on the way (a scroll command, a
// fresh stream's first page, the page script of a replay) may destroy the
// window, so it is read again after each.
static void refresh(VurDexter* vx) {
  if (vx->refresh_flags & VSCROLL_STALE)
    notify_scroll(vx, vx->yScrollCommand, 1 - vx->view_ymax, 1 - vx->view_ymin);
  if (vx->refresh_flags & HSCROLL_STALE)
    notify_scroll(vx, vx->xScrollCommand, vx->view_xmin, vx->view_xmax);
  vx->refresh_flags &= ~(VSCROLL_STALE | HSCROLL_STALE);

  if (!vx->tk_window || !Tk_IsMapped(vx->tk_window)) {
    vx->refresh_flags &= ~NEED_DISPLAY;
    return;
  }
  if (!(vx->refresh_flags & NEED_DISPLAY)) return;
  vx->refresh_flags &= ~NEED_DISPLAY;
  if (vx->refresh_flags & SIZE_CHANGED) {
    // The new size is drawn on the next idle pass.
    vx->refresh_flags &= ~SIZE_CHANGED;
    schedule_refresh(vx, 0);
    return;
  }
  if (!vxP_frame_stream(vx)) return;
  Tk_Window tkwin = vx->tk_window;
  int w = Tk_Width(tkwin), h = Tk_Height(tkwin);
  bool resized = w != vx->last_width || h != vx->last_height;
  // A resize replays the page too; a replay at the old size would draw at
  // the old scale.
  if ((vx->refresh_flags & NEED_REPLAY) && !resized) {
    vx->refresh_flags &= ~NEED_REPLAY;
    refresh_escape(vx, ESC_REDRAW, nullptr);
  } else if (!resized) {
    // XOR feedback on the screen is not in the pixmap: the whole window is
    // cleared and shown again, and the feedback drawn anew below.
    if (vx->crosshairs_shown || vx->band_shown) {
      XClearWindow(vx->x_display, Tk_WindowId(tkwin));
      refresh_escape(vx, ESC_EXPOSE, nullptr);
    } else {
      refresh_escape(vx, ESC_EXPOSE, &vx->damage);
    }
    if (!vx->tk_window) return;
    reset_damage(vx);
  } else {
    vx->refresh_flags &= ~NEED_REPLAY;
    vx->damage.width = static_cast<unsigned>(w);
    vx->damage.height = static_cast<unsigned>(h);
    refresh_escape(vx, ESC_RESIZE, &vx->damage);
    vx->last_width = w;
    vx->last_height = h;
  }
  if (!vx->tk_window) return;
  // The border goes over the page, which a copy or replay has just drawn
  // over the whole window.
  if (vx->background && vx->relief != TK_RELIEF_FLAT)
    Tk_Draw3DRectangle(tkwin, Tk_WindowId(tkwin), vx->background, 0, 0, w, h, vx->borderWidth,
                       vx->relief);
  if (vx->crosshairs_shown) draw_crosshairs(vx);
  if (vx->band_shown) xor_lines(vx, vx->band_points, 2);
}

void VXFrameRefresh(ClientData data) {
  VurDexter* vx = static_cast<VurDexter*>(data);
  Tcl_Preserve(vx);
  VxGuardBackground(vx->interp, [&] { refresh(vx); });
  Tcl_Release(vx);
}

// ---- Page scripts ----

// Runs a page script on a copy of its text (the script may reconfigure the
// widget), keeping the interpreter result of the command that drew and the
// current stream.
static void run_page_script(VurDexter* vx, const char* command) {
  if (!command) return;
  std::string script = command;
  Tcl_Interp* interp = vx->interp;
  int strm = vxP_current_stream_number();
  VxStream* current = vxP_current_stream();
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK)
    fprintf(stderr, "Command \"%s\" failed:\n\t %s\n", script.c_str(), Tcl_GetStringResult(interp));
  Tcl_RestoreInterpState(interp, saved);
  Tcl_Release(interp);
  if (vxP_stream(strm) == current) vxsstrm(strm);
}

void VXFrameBopHook(VurDexter* vx) { run_page_script(vx, vx->bopcmd); }
void VXFrameEopHook(VurDexter* vx) { run_page_script(vx, vx->eopcmd); }

// ---- Release ----

// Ends the widget's streams: the save file first, then its own.
static void end_streams(VurDexter* vx) {
  int previous = vxP_current_stream_number();
  VxStream* previous_stream = vxP_current_stream();
  // An open save file is finished, not left without its trailer.
  if (VxSaveStream(&vx->copies)) {
    vxsstrm(vx->copies.save_stream_id);
    vxend1();
  }
  if (owns_stream(vx)) {
    vxsstrm(vx->stream_id);
    vx->stream->widget = nullptr;
    vxend1();
  }
  if (vxP_stream(previous) == previous_stream) vxsstrm(previous);
}

void VXFrameRelease(VxFreeBlock data) {
  VurDexter* vx = static_cast<VurDexter*>(static_cast<void*>(data));
  if (tkwDevice* dev = vxP_frame_device(vx)) dev->wait_flags |= TKW_STOP | TKW_NEXT_PAGE;

  free(vx->print_program);
  if (vx->crosshair_cursor) Tk_FreeCursor(vx->x_display, vx->crosshair_cursor);
  if (vx->xor_gc) Tk_FreeGC(vx->x_display, vx->xor_gc);

  VxGuardBackground(vx->interp, [&] { end_streams(vx); });
  ckfree(data);
}
