// A 200 x 200 grid drawn in 3-D to a PostScript file with the axes of the
// box: as lines with hidden lines removed (plot3d, both directions), and as
// a shaded surface coloured by height with 10 contour lines on its floor
// (vxsurf3d): the work bench/plot3d/run.sh times gnuplot and matplotlib for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/box3.h"
#include "draw/plot3d.h"
#include "draw/surf3d.h"

namespace {

constexpr int kSize = 200;
constexpr int kLevels = 10;

// f(x, y) = sin(3x) cos(2y) + 0.5 exp(-((x - 0.6)^2 + (y - 0.4)^2) / 0.05)
// over the unit square; the peers' scripts compute the same grid.
struct Surface {
  std::vector<float> x, y, values;
  std::vector<float*> rows;
  float lo = 0, hi = 0;
  Surface() : x(kSize), y(kSize), values(static_cast<size_t>(kSize) * kSize) {
    for (int k = 0; k < kSize; k++) x[k] = y[k] = static_cast<float>(k) / (kSize - 1);
    for (int i = 0; i < kSize; i++) {
      for (int j = 0; j < kSize; j++) {
        double r2 = (x[i] - 0.6) * (x[i] - 0.6) + (y[j] - 0.4) * (y[j] - 0.4);
        values[static_cast<size_t>(i) * kSize + j] =
            static_cast<float>(std::sin(3.0 * x[i]) * std::cos(2.0 * y[j]) + 0.5 * std::exp(-r2 / 0.05));
      }
      rows.push_back(&values[static_cast<size_t>(i) * kSize]);
    }
    lo = hi = values[0];
    for (float v : values) lo = v < lo ? v : lo, hi = v > hi ? v : hi;
  }
  // Ten levels in the middles of ten equal steps from lo to hi.
  std::vector<float> levels() const {
    std::vector<float> l;
    for (int k = 0; k < kLevels; k++) l.push_back(lo + (hi - lo) * (k + 0.5f) / kLevels);
    return l;
  }
};

Surface& surface() {
  static Surface* s = new Surface();
  return *s;
}

// One whole file: a psc stream, the box seen from 30 degrees up and turned
// by 30, its axes, the plot, the end.
template <typename Plot>
void plot_file(const std::string& name, Plot plot, const char* device = "psc") {
  vxsdev(device);
  vxsfnam(name.c_str());
  vx_bench_quiet_init();
  vxadv(0);
  vxvpor(0.0f, 1.0f, 0.0f, 0.9f);
  vxwind(-1.5f, 1.5f, -1.2f, 2.0f);
  const Surface& s = surface();
  vxw3d(1.6f, 1.6f, 1.2f, 0, 1, 0, 1, s.lo, s.hi, 30, 30);
  vxbox3("bnstu", "x", 0, 0, "bnstu", "y", 0, 0, "bcdmnstuv", "z", 0, 0);
  plot();
  vxend();
}

template <typename Plot>
void run(benchmark::State& state, Plot plot, const char* device = "psc") {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  surface();
  vx_bench_whole_files(state, vx_bench_file("plot3d"),
                       [&](const std::string& name) { plot_file(name, plot, device); });
}

void BM_Plot3dHiddenLines(benchmark::State& state) {
  Surface& s = surface();
  run(state, [&] { plot3d(s.x.data(), s.y.data(), s.rows.data(), kSize, kSize, 3, 0); });
}
BENCHMARK(BM_Plot3dHiddenLines)->Unit(benchmark::kMillisecond);

void BM_Surf3dColourAndContours(benchmark::State& state) {
  Surface& s = surface();
  std::vector<float> levels = s.levels();
  run(state, [&] {
    vxsurf3d(s.x.data(), s.y.data(), s.rows.data(), kSize, kSize, 4 | 32, levels.data(), kLevels);
  });
}
BENCHMARK(BM_Surf3dColourAndContours)->Unit(benchmark::kMillisecond);

// The same surface lit from the side in the box's coordinates and coloured
// by height (opt 256 | 4), to a PNG of the device's page at 100 dpi:
// bench/plot3d/surface_png.sh times matplotlib's plot_surface beside it.
void BM_Surf3dLitPng(benchmark::State& state) {
  Surface& s = surface();
  run(
      state,
      [&] {
        vxlightsource(1.0f, -1.0f, 1.0f);
        vxsurf3d(s.x.data(), s.y.data(), s.rows.data(), kSize, kSize, 256 | 4, nullptr, 0);
      },
      "png");
}
BENCHMARK(BM_Surf3dLitPng)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
