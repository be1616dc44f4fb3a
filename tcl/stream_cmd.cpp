#include "tcl/stream_cmd.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/driver.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/vxstream.h"
#include "tcl/colourmap_cmds.h"
#include "tcl/copy.h"
#include "tcl/fatal.h"

namespace {

constexpr const char* VXSTREAM_USAGE =
    "vxstream name -device device ?-file file? ?-size size? ?-tight boolean? "
    "?-pixels WxH? ?-dpi dpi? ?-background colour?";

// The resolution a stream's size in pixels is counted at when nothing sets
// one: the png device's own.
constexpr double DEFAULT_PIXELS_PER_INCH = 100.0;

// The window a null stream stands in for when no -pixels are given: the
// null device's own page of 256 x 192 mm at that resolution.
constexpr int NULL_PIXELS_X = 1008, NULL_PIXELS_Y = 756;

// One batch stream and its command.
struct BatchStream {
  Tcl_Interp* interp;
  Tcl_Command token;       // the command; null once it is deleted
  VxStreamRef stream;      // the stream as it was made
  std::string device;      // -device
  std::string file;        // -file; empty for the null device
  std::string size;        // -size as given; empty: the device's own page
  int tight = 0;           // -tight
  int pixels_x = 0, pixels_y = 0;  // -pixels; 0: not given
  double dpi = 0;          // -dpi; 0: not given
  std::string background;  // -background as last set; empty: not given
  VxCopies copies{};       // the open save file, the copies' report
  Tcl_Obj* pending = nullptr;  // the layer's drawing, run before the page is written; owned
  bool ended = false;      // the stream is closed (or a script ended it)
  int error = 0;           // abort flag of the closing work
  char message[VX_ABORT_MESSAGE_SIZE] = {};
  std::string write_failure;  // the first failed write's error; empty: none
};

int error(Tcl_Interp* interp, const char* message) {
  Tcl_AppendResult(interp, message, nullptr);
  return TCL_ERROR;
}

// ---- Devices ----

// The devices a batch stream may use: the file devices and null.
bool is_batch_device(const VxDispatchTable* d) {
  return d->init && (d->kind == DEVICE_FILE || strcmp(d->device_name, "null") == 0);
}

const VxDispatchTable* find_device(const char* name) {
  vxP_build_device_table();
  for (int i = 0; i < vxP_device_count(); i++) {
    const VxDispatchTable* d = vxP_device(i);
    if (is_batch_device(d) && strcmp(d->device_name, name) == 0) return d;
  }
  return nullptr;
}

// "ps, psc, ... or null".
std::string device_list() {
  vxP_build_device_table();
  std::vector<std::string> names;
  for (int i = 0; i < vxP_device_count(); i++)
    if (is_batch_device(vxP_device(i))) names.push_back(vxP_device(i)->device_name);
  std::string out;
  for (size_t i = 0; i < names.size(); i++) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

// ---- The stream ----

// Makes the stream current; false when it no longer exists (vxend or
// vxend1 through cmd ended it).
bool select_stream(BatchStream* bs) {
  if (bs->ended || !vxP_stream_alive(bs->stream)) {
    bs->ended = true;
    return false;
  }
  vxsstrm(bs->stream.number);
  return true;
}

// Named as its command is, or by the word it was called by when a script
// the command ran deleted the command.
int ended_error(BatchStream* bs, Tcl_Interp* interp, Tcl_Obj* word) {
  const char* name = bs->token ? Tcl_GetCommandName(interp, bs->token) : Tcl_GetString(word);
  Tcl_AppendResult(interp, name, ": the stream has ended", nullptr);
  return TCL_ERROR;
}

// Runs the layer's pending drawing once, at the global level.
[[nodiscard]] int run_pending(BatchStream* bs, Tcl_Interp* interp) {
  Tcl_Obj* script = bs->pending;
  if (!script) return TCL_OK;
  bs->pending = nullptr;
  int status = Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(script);
  return status;
}

// Finishes the open save file, if any; false, with the interpreter's
// result set, when it could not be finished.
[[nodiscard]] bool end_save_file(BatchStream* bs, Tcl_Interp* interp) {
  if (!VxSaveStream(&bs->copies)) return true;
  if (!select_stream(bs)) {
    // Its source is gone; the copy is finished all the same.
    vxsstrm(bs->copies.save_stream_id);
    vxend1();
    bs->copies.save_stream_id = 0;
    return true;
  }
  return VxEndSaveFile(&bs->copies, bs->stream.number, interp);
}

// Ends the stream, which finishes and closes its file; false, with the
// reason in bs->message, when writing it failed.
bool end_stream(BatchStream* bs) {
  if (!select_stream(bs)) return true;
  bs->ended = true;
  bs->error = 0;
  bs->message[0] = '\0';
  vxP_set_abort_buffers(&bs->error, bs->message);
  VxFile& file = vxP_current_stream()->output_file;
  errno = 0;
  if (file && fflush(file) != 0 && !bs->error) {
    bs->error = 1;
    snprintf(bs->message, sizeof bs->message, "%s", strerror(errno ? errno : EIO));
  }
  // An incomplete file does not take the place of the one it names.
  if (bs->error || !bs->write_failure.empty()) file.fail();
  vxend1();
  // A write that failed before leaves an incomplete file, whatever the end
  // did: the first cause is the one told.
  if (!bs->write_failure.empty()) {
    bs->error = 1;
    snprintf(bs->message, sizeof bs->message, "%s", bs->write_failure.c_str());
  }
  return bs->error == 0;
}

// The abort text without its ", aborting operation" and newline.
std::string reason(const BatchStream* bs) {
  std::string text = bs->message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const std::string tail = ", aborting operation";
  if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
    text.erase(text.size() - tail.size());
  if (text.empty()) text = "write error";
  return text;
}

// ---- Sub-commands ----
// objv[0] is the stream's name, objv[1] the sub-command.

using SubProc = int (*)(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc,
                        Tcl_Obj* const objv[]);

int wrong_args(Tcl_Interp* interp, Tcl_Obj* name, const char* usage) {
  Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(name), usage, "\"",
                   nullptr);
  return TCL_ERROR;
}

// name cmd ?name arg ...?
int cmd_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc > 2) {
    // What the layer holds is drawn first, so that the command draws over it.
    if (run_pending(bs, interp) != TCL_OK) return TCL_ERROR;
    if (!select_stream(bs)) return ended_error(bs, interp, objv[0]);
  }
  int status = VxStreamCmd(VxNamedColours(), interp, objc - 2, objv + 2);
  // A failed write is the command's error, and close's again later.
  if (status != TCL_OK && bs->write_failure.empty() && select_stream(bs)) {
    FILE* file = vxP_current_stream()->output_file;
    if (file && ferror(file)) bs->write_failure = Tcl_GetStringResult(interp);
  }
  return status;
}

// name cget option
int cget_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return wrong_args(interp, objv[0], " cget option");
  const char* option = Tcl_GetString(objv[2]);
  if (strcmp(option, "-device") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(bs->device.c_str(), -1));
  } else if (strcmp(option, "-file") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(bs->file.c_str(), -1));
  } else if (strcmp(option, "-size") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(bs->size.c_str(), -1));
  } else if (strcmp(option, "-tight") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewIntObj(bs->tight));
  } else if (strcmp(option, "-pixels") == 0) {
    Tcl_SetObjResult(interp, bs->pixels_x > 0
                                 ? Tcl_ObjPrintf("%dx%d", bs->pixels_x, bs->pixels_y)
                                 : Tcl_NewObj());
  } else if (strcmp(option, "-dpi") == 0) {
    Tcl_SetObjResult(interp, bs->dpi > 0 ? Tcl_NewDoubleObj(bs->dpi) : Tcl_NewObj());
  } else if (strcmp(option, "-background") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(bs->background.c_str(), -1));
  } else {
    Tcl_AppendResult(interp, "unknown option \"", option,
                     "\": must be -device, -file, -size, -tight, -pixels, -dpi or -background",
                     nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// Sets colour map 0's entry 0, the page's background, as `cmd vxscol0 0
// colour` does.
[[nodiscard]] int set_background(BatchStream* bs, Tcl_Interp* interp, Tcl_Obj* colour) {
  Tcl_Obj* words[3] = {Tcl_NewStringObj("vxscol0", -1), Tcl_NewIntObj(0), colour};
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  int status = VxStreamCmd(VxNamedColours(), interp, 3, words);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  if (status == TCL_OK) bs->background = Tcl_GetString(colour);
  return status;
}

// name configure ?-background colour?
int configure_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc == 2) {
    static const char* const options[] = {"-device", "-file", "-size", "-tight", "-pixels",
                                          "-dpi", "-background"};
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const char* option : options) {
      Tcl_Obj* words[3] = {objv[0], objv[1], Tcl_NewStringObj(option, -1)};
      Tcl_IncrRefCount(words[2]);
      static_cast<void>(cget_cmd(bs, interp, 3, words));
      Tcl_DecrRefCount(words[2]);
      Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(option, -1));
      Tcl_ListObjAppendElement(nullptr, list, Tcl_GetObjResult(interp));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
  }
  if (objc != 4) return wrong_args(interp, objv[0], " configure ?-background colour?");
  const char* option = Tcl_GetString(objv[2]);
  if (strcmp(option, "-background") != 0) {
    Tcl_AppendResult(interp, "bad option \"", option,
                     "\": must be -background (the others are fixed when the stream is made)",
                     nullptr);
    return TCL_ERROR;
  }
  if (!select_stream(bs)) return ended_error(bs, interp, objv[0]);
  return set_background(bs, interp, objv[3]);
}

// name save ?as device file ?-size size? ?-tight boolean?? | ?close?
int save_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  // What the layer holds is drawn first: it is the page saved.
  if (run_pending(bs, interp) != TCL_OK) return TCL_ERROR;
  if (!select_stream(bs)) return ended_error(bs, interp, objv[0]);
  return VxSaveCommand(&bs->copies, bs->stream.number, interp, objv[0], objc - 2, objv + 2);
}

// name close
int close_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return wrong_args(interp, objv[0], " close");
  int status = run_pending(bs, interp);
  // An open save file is finished first, with the page as it is.
  if (status == TCL_OK && !end_save_file(bs, interp)) status = TCL_ERROR;
  if (status != TCL_OK) Tcl_IncrRefCount(Tcl_GetObjResult(interp));
  Tcl_Obj* drawing_error = status != TCL_OK ? Tcl_GetObjResult(interp) : nullptr;
  if (drawing_error) static_cast<void>(end_save_file(bs, interp));
  bool written = end_stream(bs);
  // The command goes with the stream, whatever happened.
  if (bs->token) Tcl_DeleteCommandFromToken(interp, bs->token);
  if (drawing_error) {
    Tcl_SetObjResult(interp, drawing_error);
    Tcl_DecrRefCount(drawing_error);
    return TCL_ERROR;
  }
  if (!written) {
    std::string why = reason(bs);
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Error -- cannot write ", bs->file.c_str(), ": ", why.c_str(),
                     nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// name size: the page in pixels, at the stream's resolution (vxsetopt dpi)
// or at 100 per inch.
int size_cmd(BatchStream* bs, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return wrong_args(interp, objv[0], " size");
  if (!select_stream(bs)) return ended_error(bs, interp, objv[0]);
  const VxStream* s = vxP_current_stream();
  if (bs->pixels_x > 0 || s->page_xlen > 0) {
    int w = bs->pixels_x > 0 ? bs->pixels_x : s->page_xlen;
    int h = bs->pixels_x > 0 ? bs->pixels_y : s->page_ylen;
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(w));
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(h));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
  }
  double xdpi = s->page_xdpi > 0 ? s->page_xdpi : DEFAULT_PIXELS_PER_INCH;
  double ydpi = s->page_ydpi > 0 ? s->page_ydpi : xdpi;
  // The device's own units per millimetre, without the aspect factor.
  double xpmm = s->xpmm / (s->char_aspect > 0 ? s->char_aspect : 1);
  double ypmm = s->ypmm * (s->char_aspect > 0 ? s->char_aspect : 1);
  long w = xpmm > 0 ? std::lround(s->phy_xlen / xpmm / 25.4 * xdpi) : 0;
  long h = ypmm > 0 ? std::lround(s->phy_ylen / ypmm / 25.4 * ydpi) : 0;
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, list, Tcl_NewWideIntObj(w));
  Tcl_ListObjAppendElement(nullptr, list, Tcl_NewWideIntObj(h));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

struct SubCommand {
  const char* name;
  const char* usage;  // for the manual
  SubProc proc;
};

// Matched by prefix, in this order.
const SubCommand sub_commands[] = {
    {"cmd", "cmd ?name arg ...?", cmd_cmd},
    {"cget", "cget option", cget_cmd},
    {"close", "close", close_cmd},
    {"configure", "configure ?-background colour?", configure_cmd},
    {"save", VX_SAVE_USAGE, save_cmd},
    {"size", "size", size_cmd},
};

const SubCommand* find_sub_command(const char* word) {
  size_t len = strlen(word);
  if (len == 0) return nullptr;
  for (const SubCommand& c : sub_commands)
    if (strncmp(word, c.name, len) == 0) return &c;
  return nullptr;
}

int stream_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  BatchStream* bs = static_cast<BatchStream*>(data);
  if (objc < 2) return wrong_args(interp, objv[0], " option ?arg arg ...?");
  const char* word = Tcl_GetString(objv[1]);
  const SubCommand* c = find_sub_command(word);
  if (!c) {
    Tcl_AppendResult(interp, "bad option \"", word, "\": must be cmd, cget, close, configure, save or size",
                     nullptr);
    return TCL_ERROR;
  }
  Tcl_Preserve(bs);
  int status = VxGuardCommand(interp, [&] { return c->proc(bs, interp, objc, objv); });
  Tcl_Release(bs);
  return status;
}

void free_stream(VxFreeBlock block) {
  BatchStream* bs = reinterpret_cast<BatchStream*>(block);
  if (bs->pending) Tcl_DecrRefCount(bs->pending);
  delete bs;
}

// The command is gone (close, rename to "", the interpreter deleted): the
// file is finished as far as it goes.
// The plotting layer forgets a gone stream's plot and its matrices, as it
// does a destroyed widget's, so that a new stream of the name starts afresh.
void forget_layer_plot(Tcl_Interp* interp, const char* name) {
  if (Tcl_InterpDeleted(interp)) return;
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, "::vurdex::StreamClosed", &info)) return;
  Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_Obj* script = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj("::vurdex::StreamClosed", -1));
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj(name, -1));
  Tcl_IncrRefCount(script);
  if (Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL) != TCL_OK)
    Tcl_BackgroundException(interp, TCL_ERROR);
  Tcl_DecrRefCount(script);
  static_cast<void>(Tcl_RestoreInterpState(interp, state));
}

void delete_stream(ClientData data) {
  BatchStream* bs = static_cast<BatchStream*>(data);
  std::string name = bs->token ? Tcl_GetCommandName(bs->interp, bs->token) : "";
  bs->token = nullptr;
  if (!bs->ended || VxSaveStream(&bs->copies)) {
    // No command is left to report a failure to, and the command that
    // deleted this one keeps its result.
    Tcl_InterpState state = Tcl_SaveInterpState(bs->interp, TCL_OK);
    int status = TCL_OK;
    static_cast<void>(VxGuardedCall(
        [](void* p) -> int {
          BatchStream* b = static_cast<BatchStream*>(p);
          static_cast<void>(end_save_file(b, b->interp));
          static_cast<void>(end_stream(b));
          return TCL_OK;
        },
        bs, &status));
    static_cast<void>(Tcl_RestoreInterpState(bs->interp, state));
  }
  if (!name.empty()) forget_layer_plot(bs->interp, name.c_str());
  Tcl_EventuallyFree(bs, free_stream);
}

// ---- vxstream ----

struct StreamWords {
  const char* device = nullptr;
  const char* file = nullptr;
  const char* size = nullptr;
  int tight = -1;
  int pixels_x = 0, pixels_y = 0;
  double dpi = 0;
  Tcl_Obj* background = nullptr;
};

// "WxH": two whole numbers of pixels, each 1 .. VX_OPT_MAX_PIXELS.
bool read_pixels(const char* text, int* w, int* h) {
  char* end = nullptr;
  errno = 0;
  long a = strtol(text, &end, 10);
  if (end == text || *end != 'x' || !isdigit(static_cast<unsigned char>(*text))) return false;
  const char* second = end + 1;
  if (!isdigit(static_cast<unsigned char>(*second))) return false;
  long b = strtol(second, &end, 10);
  if (*end != '\0' || errno != 0 || a < 1 || b < 1 || a > VX_OPT_MAX_PIXELS ||
      b > VX_OPT_MAX_PIXELS)
    return false;
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
  return true;
}

[[nodiscard]] int read_words(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                             StreamWords* words) {
  static const char* const options[] = {"-device", "-file", "-size",       "-tight",
                                        "-pixels", "-dpi",  "-background", nullptr};
  for (Tcl_Size i = 2; i < objc; i += 2) {
    int index = 0;
    if (Tcl_GetIndexFromObj(interp, objv[i], options, "option", 0, &index) != TCL_OK)
      return TCL_ERROR;
    if (i + 1 >= objc) {
      Tcl_AppendResult(interp, "value for \"", Tcl_GetString(objv[i]), "\" missing", nullptr);
      return TCL_ERROR;
    }
    const char* value = Tcl_GetString(objv[i + 1]);
    switch (index) {
      case 0: words->device = value; break;
      case 1: words->file = value; break;
      case 2: words->size = value; break;
      case 3:
        if (Tcl_GetBoolean(interp, value, &words->tight) != TCL_OK) return TCL_ERROR;
        break;
      case 4:
        if (!read_pixels(value, &words->pixels_x, &words->pixels_y)) {
          Tcl_AppendResult(interp, "bad pixels \"", value,
                           "\": must be a width and a height in pixels: 720x540", nullptr);
          return TCL_ERROR;
        }
        break;
      case 5:
        if (Tcl_GetDoubleFromObj(nullptr, objv[i + 1], &words->dpi) != TCL_OK ||
            !(words->dpi > 0 && words->dpi <= VX_OPT_MAX_DPI)) {
          Tcl_AppendResult(interp, "bad dpi \"", value,
                           "\": must be a resolution in dots per inch above 0: 300", nullptr);
          return TCL_ERROR;
        }
        break;
      default: words->background = objv[i + 1]; break;
    }
  }
  return TCL_OK;
}

// Starts the stream on its device and file, current; false, with the
// interpreter's result set and no stream left, when it could not start.
[[nodiscard]] bool start_stream(Tcl_Interp* interp, BatchStream* bs, const StreamWords& words,
                                VxFile&& file) {
  int strm = -1;
  vxmkstrm(&strm);
  if (strm < 0) {
    error(interp, "Error -- cannot create stream");
    return false;
  }
  bs->stream = vxP_current_ref();
  vxP_set_abort_buffers(&bs->error, bs->message);
  vxsdev(bs->device.c_str());
  // The size was read once already.
  if (words.size) static_cast<void>(vxP_set_figure_size(vxsc, words.size));
  if (words.tight >= 0) vxsc->fig_tight = words.tight;
  // The page in pixels; a null stream always stands in for a window.
  int px = words.pixels_x, py = words.pixels_y;
  if (px <= 0 && strcmp(bs->device.c_str(), "null") == 0) px = NULL_PIXELS_X, py = NULL_PIXELS_Y;
  if (px > 0) vxspage(0, 0, px, py, 0, 0);
  // The resolution, as vxsetopt dpi sets it: png pixels, the size in pixels.
  if (words.dpi > 0) vxspage(static_cast<float>(words.dpi), static_cast<float>(words.dpi), 0, 0, 0, 0);
  // The page is kept, as a widget keeps its page, for copies (save).
  vxsc->buffer_recording = 1;
  if (file) {
    // The name first: naming a stream forgets its open file. The name also
    // numbers the further files of devices that hold one page a file.
    vxsfnam(bs->file.c_str());
    vxP_set_output_file(std::move(file));
  }
  // A fatal error (no room for the plot buffer) ends the start alone.
  int status = TCL_OK;
  bool returned = VxGuardedCall(
      [](void*) -> int {
        vxinit();
        return TCL_OK;
      },
      nullptr, &status);
  if (!returned || bs->error || !vxP_stream_alive(bs->stream) || vxsc->level < 1) {
    std::string why = returned ? reason(bs) : std::string(VxFatalMessage());
    while (!why.empty() && why.back() == '\n') why.pop_back();
    if (vxP_stream_alive(bs->stream)) {
      vxsstrm(bs->stream.number);
      vxsc->output_file.fail();
      vxend1();
    }
    Tcl_AppendResult(interp, "vxstream: cannot start device ", bs->device.c_str(), ": ",
                     why.c_str(), nullptr);
    return false;
  }
  if (words.background && set_background(bs, interp, words.background) != TCL_OK) {
    std::string why = Tcl_GetStringResult(interp);
    Tcl_ResetResult(interp);
    vxsc->output_file.fail();
    vxend1();
    Tcl_AppendResult(interp, "vxstream: ", why.c_str(), nullptr);
    return false;
  }
  return true;
}

// vxstream name -device device ?-file file? ?-size size? ?-tight boolean?
//     ?-pixels WxH? ?-dpi dpi? ?-background colour?
int vxstream_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc % 2 != 0) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", VXSTREAM_USAGE, "\"", nullptr);
    return TCL_ERROR;
  }
  const char* name = Tcl_GetString(objv[1]);
  StreamWords words;
  if (read_words(interp, objc, objv, &words) != TCL_OK) return TCL_ERROR;
  if (!words.device) return error(interp, "vxstream: -device is needed");
  const VxDispatchTable* device = find_device(words.device);
  if (!device) {
    Tcl_AppendResult(interp, "bad device \"", words.device, "\": must be ",
                     device_list().c_str(), nullptr);
    return TCL_ERROR;
  }
  bool needs_file = device->kind == DEVICE_FILE;
  if (needs_file && (!words.file || !*words.file)) {
    Tcl_AppendResult(interp, "vxstream: device ", words.device, " needs -file", nullptr);
    return TCL_ERROR;
  }
  double width = 0, height = 0;
  if (words.size && *words.size && !vxP_parse_figure_size(words.size, &width, &height)) {
    Tcl_AppendResult(interp, "bad size \"", words.size,
                     "\": must be a width and a height, or a width, with a unit: "
                     "89x60mm, 3.5x2.4in, 252x170pt, 8.9cm",
                     nullptr);
    return TCL_ERROR;
  }
  Tcl_CmdInfo existing;
  if (Tcl_GetCommandInfo(interp, name, &existing)) {
    Tcl_AppendResult(interp, "vxstream: a command \"", name, "\" exists already", nullptr);
    return TCL_ERROR;
  }

  return VxGuardCommand(interp, [&] {
    // Written beside the file it names, which it replaces when complete.
    VxFile file;
    if (needs_file) {
      if (!vxP_open_replacing(words.file, &file)) {
        Tcl_AppendResult(interp, "Error -- cannot open file ", words.file, " for writing: ",
                         strerror(errno), nullptr);
        return TCL_ERROR;
      }
    }
    BatchStream* bs = new BatchStream;
    bs->interp = interp;
    bs->device = words.device;
    bs->file = needs_file ? words.file : "";
    bs->size = words.size ? words.size : "";
    bs->tight = words.tight > 0;
    bs->pixels_x = words.pixels_x;
    bs->pixels_y = words.pixels_y;
    bs->dpi = words.dpi;
    if (!start_stream(interp, bs, words, std::move(file))) {
      delete bs;
      return TCL_ERROR;
    }
    bs->token = Tcl_CreateObjCommand(interp, name, stream_command, bs, delete_stream);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(name, -1));
    return TCL_OK;
  });
}

// The batch stream a command name stands for, or null.
BatchStream* stream_named(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, name, &info) || info.objProc != stream_command) return nullptr;
  return static_cast<BatchStream*>(info.objClientData);
}

// vurdex::IsStream name
int is_stream_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "name");
    return TCL_ERROR;
  }
  Tcl_SetObjResult(interp, Tcl_NewBooleanObj(stream_named(interp, Tcl_GetString(objv[1])) != nullptr));
  return TCL_OK;
}

// vurdex::Pending name ?script?: the script the stream runs once before its
// next plotting command, its close or its save; an empty one clears it.
// Without a script, the one waiting.
int pending_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "name ?script?");
    return TCL_ERROR;
  }
  BatchStream* bs = stream_named(interp, Tcl_GetString(objv[1]));
  if (!bs) {
    Tcl_AppendResult(interp, "\"", Tcl_GetString(objv[1]), "\" is not a batch stream", nullptr);
    return TCL_ERROR;
  }
  if (objc == 2) {
    if (bs->pending) Tcl_SetObjResult(interp, bs->pending);
    return TCL_OK;
  }
  if (bs->pending) Tcl_DecrRefCount(bs->pending);
  bs->pending = nullptr;
  Tcl_Size length = 0;
  Tcl_GetStringFromObj(objv[2], &length);
  if (length > 0) {
    bs->pending = objv[2];
    Tcl_IncrRefCount(bs->pending);
  }
  return TCL_OK;
}

}  // namespace

int VxStreamSetup(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "vxstream", vxstream_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::IsStream", is_stream_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::Pending", pending_cmd, nullptr, nullptr);
  return TCL_OK;
}

std::vector<VxUsage> VxStreamUsages() {
  std::vector<VxUsage> out;
  out.push_back({"vxstream", VXSTREAM_USAGE});
  for (const SubCommand& c : sub_commands) {
    // One line a form.
    for (const char* p = c.usage; *p;) {
      size_t len = strcspn(p, "\n");
      out.push_back({c.name, "name " + std::string(p, len)});
      p += len;
      if (*p) p++;
    }
  }
  return out;
}
