/*
 * Puts a copy of the driver's dispatch table in its place, with an escape entry that stores each
 * text record before passing the call on.
 */
#include "text_capture.h"

#include <cstdlib>

#include "core/vxstream.h"

static std::vector<DrawnText>* captured;
static VxDispatchTable wrapped;
static void (*inner_escape)(VxStream*, int, void*);

static void capture_escape(VxStream* pls, int op, void* arg) {
  if (op == ESC_DRAW_TEXT && captured) {
    const VxTextRecord* t = static_cast<const VxTextRecord*>(arg);
    DrawnText d{t->string, t->just, {t->xform[0], t->xform[1], t->xform[2], t->xform[3]},
                t->x, t->y, t->refx, t->refy};
    captured->push_back(d);
  }
  inner_escape(pls, op, arg);
}

void capture_text(std::vector<DrawnText>* out) {
  captured = out;
  // A table already wrapped is left alone: wrapping it again would make inner_escape point to
  // capture_escape, which would then call itself without end.
  if (out && vxsc->dispatch && vxsc->dispatch != &wrapped) {
    wrapped = *vxsc->dispatch;
    inner_escape = wrapped.escape;
    wrapped.escape = capture_escape;
    vxsc->dispatch = &wrapped;
  }
}

void start_square_page(Recorder* rec, std::vector<DrawnText>* texts, int driver_text) {
  reset_streams();
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 1);
  rec->config.xmax = 20000;
  rec->config.ymax = 20000;
  rec->config.xpmm = 10;
  rec->config.ypmm = 10;
  rec->config.text = driver_text;
  use_recorder(rec);
  // Needs the dispatch table that use_recorder has chosen.
  capture_text(texts);
  vxinit();
}
