// Rounding to whole device units, one helper per rule.
#ifndef VX_CORE_ROUNDING_H
#define VX_CORE_ROUNDING_H

#include <climits>
#include <cmath>

// Halves away from zero, for a value known to fit an int. Written without a
// branch so that loops over points vectorize.
inline int vxP_round_half_away(double v) { return static_cast<int>(v + std::copysign(0.5, v)); }
// The same rule in single precision, for values computed as floats.
inline int vxP_round_half_away(float v) { return static_cast<int>(v + std::copysign(0.5f, v)); }

// Halves toward positive infinity.
inline int vxP_round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Truncates toward zero, limited to -limit..limit; not a number gives 0.
// For values that may lie beyond an int, where a plain conversion is
// undefined.
inline int vxP_trunc_saturate(double v, int limit = INT_MAX) {
  if (!(v == v)) return 0;
  if (v >= limit) return limit;
  if (v <= -limit) return -limit;
  return static_cast<int>(v);
}

#endif  // VX_CORE_ROUNDING_H
