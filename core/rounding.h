// Rounding to whole device units, one helper per rule.
#ifndef VX_CORE_ROUNDING_H
#define VX_CORE_ROUNDING_H

#include <cmath>

// Halves away from zero, for a value known to fit an int. Written without a
// branch so that loops over points vectorize.
inline int vxP_round_half_away(double v) { return static_cast<int>(v + std::copysign(0.5, v)); }
// The same rule in single precision, for values computed as floats.
inline int vxP_round_half_away(float v) { return static_cast<int>(v + std::copysign(0.5f, v)); }

// Halves toward positive infinity.
inline int vxP_round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

#endif  // VX_CORE_ROUNDING_H
