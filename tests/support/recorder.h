// A test driver that records every call it receives, so that tests can
// assert the exact calls and device coordinates that reach a driver.
#ifndef VX_TESTS_RECORDER_H
#define VX_TESTS_RECORDER_H

#include <string>
#include <vector>

#include "core/vxstream.h"

struct RecordedCall {
  enum Op { Init, Line, Polyline, Eop, Bop, Tidy, State, Escape } op;
  int code = 0;          // state or escape code
  std::vector<int> x;    // points of lines, polylines and fill/dash escapes
  std::vector<int> y;
  VxColour colour = {};  // pen colour at a state call
  int patt = 0;          // fill pattern at a state or fill call
  std::string text;      // string of a text escape, with its settings:
  float just = 0;        // justification, text point, character height
  int tx = 0, ty = 0;
  float chr_ht = 0;
  std::string family;    // and the stream's font family then
};

// What the recording device looks like to the library.
struct RecorderConfig {
  int xmin = 0, xmax = 32767, ymin = 0, ymax = 24575;
  float xpmm = 128.0f, ypmm = 128.0f;
  int solid_fill = 0;
  int pattern_fill = 0;
  int dash = 0;
  int recording = 0;   // ask for a plot buffer
  int text = 0;
  int outline_text = 0;
  int xor_mode = 0;
  int transform = 0;
  int window_info = 0;
};

struct Recorder {
  RecorderConfig config;
  std::vector<RecordedCall> calls;

  // Calls of one kind, in order.
  std::vector<RecordedCall> of(RecordedCall::Op op) const;
  // Every line and polyline as a list of points "x,y x,y ...", one per call.
  std::vector<std::string> strokes() const;
  size_t count(RecordedCall::Op op) const { return of(op).size(); }
  void clear() { calls.clear(); }
};

// Makes the recorder the device of the current stream for its next vxinit.
void use_recorder(Recorder* recorder);

// Sets the recorder up as a device of 0..xmax by 0..ymax units at pmm units
// per millimetre in both directions.
void set_device(Recorder* recorder, int xmax, int ymax, float pmm);

// Starts the recorder on the current stream and goes to a first subpage
// with a viewport (relative to the subpage) and a world window; the calls
// of the set-up are then forgotten.
void start_world(Recorder* recorder, float vxmin, float vxmax, float vymin, float vymax,
                 float wxmin, float wxmax, float wymin, float wymax);

// Ends every stream so that each test starts from fresh defaults.
void reset_streams();

// Formats points like Recorder::strokes.
std::string points(const std::vector<int>& x, const std::vector<int>& y);

#endif  // VX_TESTS_RECORDER_H
