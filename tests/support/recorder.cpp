/*
 * Stands in for a real output device and logs what the library sends it. use_recorder ties a
 * Recorder to the current stream and installs the dispatch table; the callbacks then look the
 * recorder up by stream and append a RecordedCall. Settings go the other way, from the recorder's
 * config into the stream at initialization. The table keeps plain pointers, so a recorder must
 * outlive its use by the stream or be dropped first through reset_streams.
 */
#include "support/recorder.h"

#include <cstdio>
#include <map>

#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"

// Streams and their recorders; a stream's driver finds its recorder here.
static std::map<const VxStream*, Recorder*>& recorders() {
  static std::map<const VxStream*, Recorder*> table;
  return table;
}

static Recorder* recorder_of(VxStream* pls) {
  auto it = recorders().find(pls);
  return it == recorders().end() ? nullptr : it->second;
}

// Calls on a stream without a recorder are dropped silently, which lets a stream be ended after
// its recorder is gone.
static void add(VxStream* pls, RecordedCall call) {
  if (Recorder* r = recorder_of(pls)) r->calls.push_back(std::move(call));
}

// Needs a recorder already bound to the stream, as r is used unchecked. The config is read here,
// so later changes to it have no effect until the next initialization.
static void rec_init(VxStream* pls) {
  Recorder* r = recorder_of(pls);
  const RecorderConfig& c = r->config;
  vxP_set_pmm(c.xpmm, c.ypmm);
  vxP_setphy(c.xmin, c.xmax, c.ymin, c.ymax);
  pls->drv_solid_fill = c.solid_fill;
  pls->drv_pattern_fill = c.pattern_fill;
  pls->drv_dash = c.dash;
  pls->buffer_recording = c.recording;
  pls->drv_text = c.text;
  pls->drv_outline_text = c.outline_text;
  pls->drv_xor = c.xor_mode;
  pls->drv_transform = c.transform;
  pls->drv_window_info = c.window_info;
  add(pls, {RecordedCall::Init});
}

static void rec_line(VxStream* pls, short x1, short y1, short x2, short y2) {
  RecordedCall call{RecordedCall::Line};
  call.x = {x1, x2};
  call.y = {y1, y2};
  add(pls, call);
}

// Copies the points, widened to int, so the record doesn't depend on the caller's arrays.
static void rec_polyline(VxStream* pls, short* x, short* y, int n) {
  RecordedCall call{RecordedCall::Polyline};
  call.x.assign(x, x + n);
  call.y.assign(y, y + n);
  add(pls, call);
}

static void rec_eop(VxStream* pls) { add(pls, {RecordedCall::Eop}); }
static void rec_bop(VxStream* pls) { add(pls, {RecordedCall::Bop}); }
static void rec_tidy(VxStream* pls) { add(pls, {RecordedCall::Tidy}); }

// Colour and pattern are copied now, as later state changes overwrite them in the stream.
static void rec_state(VxStream* pls, int op) {
  RecordedCall call{RecordedCall::State, op};
  call.colour = pls->current_colour;
  call.patt = pls->patt;
  add(pls, call);
}

static void rec_escape(VxStream* pls, int op, void* arg) {
  RecordedCall call{RecordedCall::Escape, op};
  if (op == ESC_DRAW_TEXT && arg) {
    const auto* t = static_cast<const VxTextRecord*>(arg);
    // A null string is recorded as an empty one.
    call.text = t->string ? t->string : "";
    call.just = t->just;
    call.tx = t->x;
    call.ty = t->y;
    call.chr_ht = pls->chr_ht;
    call.family = pls->font_family;
  }
  // Fill and dash points come from the stream's own esc_x and esc_y, not from arg.
  if (op == ESC_FILL || op == ESC_DASH) {
    call.x.assign(pls->esc_x, pls->esc_x + pls->esc_npts);
    call.y.assign(pls->esc_y, pls->esc_y + pls->esc_npts);
    call.patt = pls->patt;
  }
  add(pls, call);
}

static VxDispatchTable recorder_table = {
    "Recording test driver", "recorder", DEVICE_NONE, 99,
    rec_init,      // init
    rec_line,      // line
    rec_polyline,  // polyline
    rec_eop,       // eop
    rec_bop,       // bop
    rec_tidy,      // tidy
    rec_state,     // state
    rec_escape,    // escape
};

void use_recorder(Recorder* recorder) {
  recorders()[vxsc] = recorder;
  vxsc->device_ready = 1;
  vxsc->dispatch = &recorder_table;
}

// Recorders of finished tests are gone: forget them before the streams are
// ended, so that the final calls are not recorded.
void set_device(Recorder* recorder, int xmax, int ymax, float pmm) {
  recorder->config.xmax = xmax;
  recorder->config.ymax = ymax;
  recorder->config.xpmm = pmm;
  recorder->config.ypmm = pmm;
}

// Set the config before this call, since vxinit reads it. The recorder is bound first so that
// vxinit reaches it, and cleared last so that a test sees its own calls alone.
void start_world(Recorder* recorder, float vxmin, float vxmax, float vymin, float vymax,
                 float wxmin, float wxmax, float wymin, float wymax) {
  use_recorder(recorder);
  vxinit();
  vxadv(0);
  vxvpor(vxmin, vxmax, vymin, vymax);
  vxwind(wxmin, wxmax, wymin, wymax);
  recorder->clear();
}

void reset_streams() {
  // Once the table is empty, recorder_of gives null, so vxend can't write through a pointer to a
  // destroyed Recorder.
  recorders().clear();
  vxend();
}

std::vector<RecordedCall> Recorder::of(RecordedCall::Op op) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

// x {1, 2} with y {3, 4} gives "1,3 2,4"; y must be at least as long as x.
std::string points(const std::vector<int>& x, const std::vector<int>& y) {
  std::string s;
  for (size_t i = 0; i < x.size(); i++) {
    if (i) s += ' ';
    s += std::to_string(x[i]) + "," + std::to_string(y[i]);
  }
  return s;
}

std::vector<std::string> Recorder::strokes() const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.op == RecordedCall::Line || c.op == RecordedCall::Polyline)
      out.push_back(points(c.x, c.y));
  return out;
}
