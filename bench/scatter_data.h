// The points of the scatter benchmarks: two clusters of normal points and a
// uniform ground, all in 0..1, in an order of no pattern. Each point comes
// from its number alone (a hash of it), so that the peers' scripts make the
// same points (bench/scatter_vs_matplotlib.py).
#ifndef VX_BENCH_SCATTER_DATA_H
#define VX_BENCH_SCATTER_DATA_H

#include <algorithm>
#include <cmath>
#include <cstdint>

// A uniform number in 0..1 for each (i, k): splitmix64 of i and k.
inline double vx_bench_uniform(long i, int k) {
  uint64_t z = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull +
               static_cast<uint64_t>(k) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

// Point i: 30 % uniform, the rest normal about one of two centres.
inline void vx_bench_scatter_point(long i, float* x, float* y) {
  double a = vx_bench_uniform(i, 0), b = vx_bench_uniform(i, 1), c = vx_bench_uniform(i, 2),
         d = vx_bench_uniform(i, 3);
  if (a < 0.3) {
    *x = static_cast<float>(b);
    *y = static_cast<float>(c);
    return;
  }
  double r = std::sqrt(-2 * std::log(std::max(b, 1e-12))), t = 2 * M_PI * c;
  bool first = d < 0.6;
  double cx = first ? 0.35 : 0.65, cy = first ? 0.6 : 0.35, s = first ? 0.08 : 0.05;
  *x = static_cast<float>(std::min(1.0, std::max(0.0, cx + s * r * std::cos(t))));
  *y = static_cast<float>(std::min(1.0, std::max(0.0, cy + s * r * std::sin(t))));
}

#endif  // VX_BENCH_SCATTER_DATA_H
