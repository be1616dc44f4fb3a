#include "tcl/words.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

int VxClampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float VxClampReal(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

// Long holds more than an int; only its own overflow is clamped by strtol.
int VxWordInt(const char* word) { return word ? VxClampInt(strtol(word, nullptr, 10)) : 0; }

float VxWordReal(const char* word) { return word ? VxClampReal(strtod(word, nullptr)) : 0.0f; }
