#include "tcl/words.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

int VxWordInt(const char* word) {
  if (!word) return 0;
  // Long holds more than an int; only its own overflow is clamped by strtol.
  long v = strtol(word, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float VxWordReal(const char* word) {
  if (!word) return 0.0f;
  double v = strtod(word, nullptr);
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}
