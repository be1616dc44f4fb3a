// Captures the text records a driver that draws text receives.
#ifndef VX_TESTS_DRAW_TEXT_CAPTURE_H
#define VX_TESTS_DRAW_TEXT_CAPTURE_H

#include <string>
#include <vector>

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

#endif  // VX_TESTS_DRAW_TEXT_CAPTURE_H
