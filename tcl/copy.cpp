#include "tcl/copy.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/driver.h"
#include "core/drvopt.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/page.h"
#include "core/transform.h"
#include "tcl/fatal.h"

namespace {

int error(Tcl_Interp* interp, const char* message) {
  Tcl_AppendResult(interp, message, nullptr);
  return TCL_ERROR;
}

int wrong_args(Tcl_Interp* interp, Tcl_Obj* name, const char* usage) {
  Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(name), usage, "\"",
                   nullptr);
  return TCL_ERROR;
}

// A non-empty word that begins the name.
bool is_prefix(const char* word, const char* name) {
  size_t len = strlen(word);
  return len > 0 && strncmp(word, name, len) == 0;
}

// The device a name selects for a copy (as the device choice of a stream
// does, by prefix), when that is a file device this program has; a name
// that would fall back to the device prompt, or start a window device
// without a widget, is refused.
bool is_file_device(const char* name) {
  if (!name || !*name) return false;
  vxP_build_device_table();
  size_t len = strlen(name);
  for (int i = 0; i < vxP_device_count(); i++) {
    const VxDispatchTable* d = vxP_device(i);
    if (d->init && strncmp(d->device_name, name, len) == 0) return d->kind == DEVICE_FILE;
  }
  return false;
}

// ---- Copy streams and their errors ----
//
// A copy stream reports its aborts into the source's record while the
// source works on it: the file drivers report write errors through vxabort
// (the PostScript driver names the file and the reason). The output file is
// also flushed after each copy, and a fatal error during a copy ends the
// copy alone. Every file device gets this path by reporting its errors
// through vxabort.

// Makes strm current with its aborts reported to c, the report cleared.
void select_copy(VxCopies* c, int strm) {
  vxsstrm(strm);
  c->copy_error = 0;
  c->copy_message[0] = '\0';
  vxP_set_abort_buffers(&c->copy_error, c->copy_message);
}

// Notes a failure of the copy unless one is noted already.
void copy_failed(VxCopies* c, const char* reason) {
  if (c->copy_error) return;
  c->copy_error = 1;
  snprintf(c->copy_message, sizeof c->copy_message, "%s", reason);
}

// The reason noted for the failed copy: the abort message without its
// ", aborting operation" and newline.
std::string copy_reason(const VxCopies* c) {
  std::string reason = c->copy_message;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  const std::string tail = ", aborting operation";
  if (reason.size() >= tail.size() &&
      reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0)
    reason.erase(reason.size() - tail.size());
  if (reason.empty()) reason = "write error";
  return reason;
}

// Runs op on the copy stream strm; false when anything failed during it.
// The source stream is current again afterwards.
template <class F>
[[nodiscard]] bool on_copy(VxCopies* c, int source, Tcl_Interp* interp, int strm, F&& op) {
  select_copy(c, strm);
  if (VxGuardCommand(interp, [&] {
        op();
        return TCL_OK;
      }) != TCL_OK)
    copy_failed(c, Tcl_GetStringResult(interp));
  Tcl_ResetResult(interp);
  vxsstrm(source);
  return !c->copy_error;
}

// The copy shows the source's page in its shape: on a page of another
// shape it is fitted and centred (a device window of the source's aspect),
// unless the source fits or turns its page itself.
void keep_source_shape(const VxStream* source) {
  if (source->di_flags & (DI_DEVICE_WINDOW | DI_ROTATE)) return;
  const VxStream* copy = vxsc;
  float a = source->device_aspect;
  float d = (static_cast<float>(copy->phy_xlen) / copy->xpmm) /
            (static_cast<float>(copy->phy_ylen) / copy->ypmm);
  if (a > 0 && d > 0 && std::fabs(a / d - 1) > 1e-3f)
    vxsdidev(0, a, 0, 0);
  else if (copy->di_flags & DI_DEVICE_WINDOW)
    vxsdidev(0, 0, 0, 0);
}

// Adds the source's page to the copy stream as a new page and pushes it to
// the file, where a full disk shows.
void write_copy(VxCopies* c, int source) {
  int strm = vxP_current_stream_number();
  vxcpstrm(source, 0);
  if (const VxStream* s = vxP_stream(source)) keep_source_shape(s);
  vxadv(0);
  vxreplot();
  vxsstrm(strm);
  vxflush();
  FILE* file = vxP_current_stream()->output_file;
  errno = 0;
  if (file && fflush(file) != 0) copy_failed(c, strerror(errno ? errno : EIO));
}

// The figure of a save: the size and the crop its words ask for, else the
// source stream's own (vxsetopt size, tight).
struct SaveFigure {
  double width = 0, height = 0;  // points; 0: not given
  int tight = -1;                // -1: not given
};

// A new stream, current, for a copy on the named device, writing to file
// (which it owns from now on) under the given name; -1 (and the source
// current) when no stream is left.
int new_copy_stream(int source, const char* device, VxFile&& file, const char* name,
                    const SaveFigure& figure = SaveFigure{}) {
  const VxStream* src = vxP_stream(source);
  int strm = -1;
  vxmkstrm(&strm);
  if (strm < 0) {
    vxsstrm(source);
    return -1;
  }
  vxsdev(device);
  // The source's resolution (vxsetopt dpi) is the copy's: it sizes the
  // pixels of raster files. So are its driver options (vxsetopt drvopt),
  // which the copy's driver reads.
  if (src && src->page_xdpi > 0) vxspage(src->page_xdpi, src->page_ydpi, 0, 0, 0, 0);
  // The figure's size and crop; a width alone takes the source's shape.
  if (src) {
    double width = figure.width > 0 ? figure.width : src->fig_width;
    double height = figure.width > 0 ? figure.height : src->fig_height;
    if (width > 0 && height <= 0 && src->device_aspect > 0)
      height = std::fmin(std::fmax(width / src->device_aspect, VX_FIGURE_MIN), VX_FIGURE_MAX);
    vxsc->fig_width = static_cast<float>(width);
    vxsc->fig_height = static_cast<float>(height);
    vxsc->fig_tight = figure.tight >= 0 ? figure.tight : src->fig_tight;
  }
  vxP_copy_driver_options(src);
  // The name first: naming a stream forgets its open file. The name also
  // numbers the further files of devices that hold one page a file.
  vxsfnam(name);
  vxP_set_output_file(std::move(file));
  return strm;
}

// Ends a copy stream, which closes its file: a complete copy takes the
// place of the file it names, a failed one (complete false) is dropped and
// leaves that file as it was. False when the copy could not be finished.
[[nodiscard]] bool end_copy(VxCopies* c, int source, Tcl_Interp* interp, int strm,
                            bool complete = true) {
  VxStream* s = vxP_stream(strm);
  // A stream that never started has a file no driver took, and nothing in
  // it: it is dropped with this frame.
  VxFile never_started;
  if (s && s->level == 0) never_started = std::move(s->output_file);
  if (s && !complete) s->output_file.fail();
  bool ok = on_copy(c, source, interp, strm, [] { vxend1(); });
  return ok && !c->copy_error;
}

// The command's error for a copy that failed: its file and the reason.
int copy_error(VxCopies* c, Tcl_Interp* interp, const std::string& file) {
  std::string reason = copy_reason(c);
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, "Error -- cannot write ", file.c_str(), ": ", reason.c_str(), nullptr);
  return TCL_ERROR;
}

// Forgets the save file after a failure, ending its stream; the error.
int save_failed(VxCopies* c, int source, Tcl_Interp* interp, const std::string& file) {
  std::string reason = copy_reason(c);
  int strm = c->save_stream_id;
  c->save_stream_id = 0;
  static_cast<void>(end_copy(c, source, interp, strm, false));
  snprintf(c->copy_message, sizeof c->copy_message, "%s", reason.c_str());
  return copy_error(c, interp, file);
}

// The name of the open save file.
std::string save_file_name(VxCopies* c) {
  VxStream* s = VxSaveStream(c);
  return s && s->file_name ? s->file_name : "the save file";
}

// The words after "save as device file": -size size and -tight boolean.
[[nodiscard]] int read_save_options(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                                    SaveFigure* figure) {
  for (Tcl_Size i = 0; i < objc; i += 2) {
    const char* option = Tcl_GetString(objv[i]);
    bool size = is_prefix(option, "-size") && strlen(option) >= 2;
    bool tight = is_prefix(option, "-tight") && strlen(option) >= 2;
    if (!size && !tight) {
      Tcl_AppendResult(interp, "bad option \"", option, "\": must be -size or -tight", nullptr);
      return TCL_ERROR;
    }
    if (i + 1 >= objc) {
      Tcl_AppendResult(interp, "value for \"", option, "\" missing", nullptr);
      return TCL_ERROR;
    }
    const char* value = Tcl_GetString(objv[i + 1]);
    if (size && !vxP_parse_figure_size(value, &figure->width, &figure->height)) {
      Tcl_AppendResult(interp, "bad size \"", value,
                       "\": must be a width and a height, or a width, with a unit: "
                       "89x60mm, 3.5x2.4in, 252x170pt, 8.9cm",
                       nullptr);
      return TCL_ERROR;
    }
    int on = 0;
    if (tight) {
      if (Tcl_GetBoolean(interp, value, &on) != TCL_OK) return TCL_ERROR;
      figure->tight = on;
    }
  }
  return TCL_OK;
}

}  // namespace

VxStream* VxSaveStream(VxCopies* c) {
  if (c->save_stream_id <= 0) return nullptr;
  // A script may have ended it, and the slot may hold another stream by now.
  if (!vxP_stream_alive(c->save_stream)) {
    c->save_stream_id = 0;
    return nullptr;
  }
  return vxP_stream(c->save_stream_id);
}

bool VxEndSaveFile(VxCopies* c, int source, Tcl_Interp* interp) {
  if (!VxSaveStream(c)) return true;
  std::string name = save_file_name(c);
  int strm = c->save_stream_id;
  c->save_stream_id = 0;
  if (end_copy(c, source, interp, strm)) return true;
  copy_error(c, interp, name);
  return false;
}

// name save ?as device file ?-size size? ?-tight boolean?? | ?close?
int VxSaveCommand(VxCopies* c, int source, Tcl_Interp* interp, Tcl_Obj* name, Tcl_Size objc,
                  Tcl_Obj* const objv[]) {
  if (objc == 0) {
    if (!VxSaveStream(c)) return error(interp, "Error -- no current save file");
    std::string file = save_file_name(c);
    if (!on_copy(c, source, interp, c->save_stream_id, [&] { write_copy(c, source); }))
      return save_failed(c, source, interp, file);
    return TCL_OK;
  }
  const char* word = Tcl_GetString(objv[0]);
  if (strncmp(word, "as", strlen(word)) == 0) {
    // name save as device file ?-size size? ?-tight boolean?
    if (objc < 3) return wrong_args(interp, name, " save as device file");
    SaveFigure figure;
    if (read_save_options(interp, objc - 3, objv + 3, &figure) != TCL_OK) return TCL_ERROR;
    // The file being replaced is finished first; its failure is this
    // command's.
    if (!VxEndSaveFile(c, source, interp)) return TCL_ERROR;
    c->save_stream_id = 0;
    const char* device = Tcl_GetString(objv[1]);
    const char* file_name = Tcl_GetString(objv[2]);
    if (!is_file_device(device)) {
      Tcl_AppendResult(interp, "Error -- unknown file device \"", device, "\"", nullptr);
      return TCL_ERROR;
    }
    // Written beside the file it names, which it replaces when complete.
    VxFile file;
    if (!vxP_open_replacing(file_name, &file)) {
      Tcl_AppendResult(interp, "Error -- cannot open file ", file_name, " for writing", nullptr);
      return TCL_ERROR;
    }
    int strm = new_copy_stream(source, device, std::move(file), file_name, figure);
    if (strm < 0) return error(interp, "Error -- cannot create stream");
    c->save_stream_id = strm;
    c->save_stream = vxP_current_ref();
    vxsstrm(source);
    if (!on_copy(c, source, interp, strm, [&] { write_copy(c, source); }))
      return save_failed(c, source, interp, file_name);
    return TCL_OK;
  }
  if (strncmp(word, "close", strlen(word)) == 0) {
    if (!VxSaveStream(c)) return error(interp, "Error -- no current save file");
    return VxEndSaveFile(c, source, interp) ? TCL_OK : TCL_ERROR;
  }
  Tcl_AppendResult(interp, "bad option to \"save\": must be ", "as or close", nullptr);
  return TCL_ERROR;
}

int VxPrintCopy(VxCopies* c, int source, Tcl_Interp* interp) {
  if (!is_file_device("vxmeta")) return error(interp, "Error -- no metafile device");

  // A file of our own, made and opened in one step.
  const char* dir = getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vxprintXXXXXX";
  int fd = mkstemp(&path[0]);
  VxFile file;
  file.adopt(fd >= 0 ? fdopen(fd, "wb+") : nullptr);
  if (!file) {
    if (fd >= 0) {
      close(fd);
      unlink(path.c_str());
    }
    return error(interp, "Error -- cannot open plot file for writing");
  }
  int strm = new_copy_stream(source, "vxmeta", std::move(file), path.c_str());
  if (strm < 0) {
    unlink(path.c_str());
    return error(interp, "Error -- cannot create stream");
  }
  bool written = on_copy(c, source, interp, strm, [&] { write_copy(c, source); });
  std::string reason = copy_reason(c);
  if (!end_copy(c, source, interp, strm, written) || !written) {
    if (!written) snprintf(c->copy_message, sizeof c->copy_message, "%s", reason.c_str());
    unlink(path.c_str());
    return copy_error(c, interp, path);
  }
  Tcl_SetObjResult(interp, Tcl_NewStringObj(path.c_str(), -1));
  return TCL_OK;
}
