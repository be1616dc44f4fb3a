// Test helpers for text: a square test page and the capture of the text
// records a driver that draws text receives.
#ifndef VX_TESTS_DRAW_TEXT_CAPTURE_H
#define VX_TESTS_DRAW_TEXT_CAPTURE_H

#include <string>
#include <vector>

#include "support/recorder.h"

struct DrawnText {
  std::string text;
  float just;
  float xform[4];
  int x, y;        // the text point
  int refx, refy;  // where the justified string starts
};

// Wraps the current stream's driver (chosen, not yet initialised) so that
// every ESC_DRAW_TEXT it gets is appended to out; the driver still sees it.
// Null stops the capture.
void capture_text(std::vector<DrawnText>* out);

// Fresh streams, then vxinit on rec as a 2 m square page (20000 x 20000
// units, 10 per millimetre) with the fonts of the source tree; texts, when
// given, collects the text the driver gets (driver_text sets drv_text).
void start_square_page(Recorder* rec, std::vector<DrawnText>* texts, int driver_text);

#endif  // VX_TESTS_DRAW_TEXT_CAPTURE_H
