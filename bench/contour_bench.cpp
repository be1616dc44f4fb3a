// A 1000 x 1000 grid of a smooth function contoured at 10 levels and shaded
// in 10 bands (vxshades), each written as a whole PostScript file with axes,
// and the shades as a pdf and a png file (100 dpi, the page 11 x 8.5 in):
// the same work bench/contour/run.sh times matplotlib for.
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
#include "draw/axes.h"
#include "draw/contour.h"
#include "draw/fill.h"
#include "draw/shade.h"

namespace {

constexpr int kSize = 1000;
constexpr int kBands = 10;

// f(x, y) = sin(3x) cos(2y) + 0.5 exp(-((x - 0.6)^2 + (y - 0.4)^2) / 0.05)
// over the unit square; bench/contour/matplotlib.py computes the same.
struct Field {
  std::vector<float> values;
  std::vector<float*> rows;
  float lo = 0, hi = 0;
  Field() {
    values.resize(static_cast<size_t>(kSize) * kSize);
    for (int i = 0; i < kSize; i++) {
      double x = static_cast<double>(i) / (kSize - 1);
      for (int j = 0; j < kSize; j++) {
        double y = static_cast<double>(j) / (kSize - 1);
        double r2 = (x - 0.6) * (x - 0.6) + (y - 0.4) * (y - 0.4);
        values[static_cast<size_t>(i) * kSize + j] =
            static_cast<float>(std::sin(3 * x) * std::cos(2 * y) + 0.5 * std::exp(-r2 / 0.05));
      }
      rows.push_back(&values[static_cast<size_t>(i) * kSize]);
    }
    lo = hi = values[0];
    for (float v : values) lo = v < lo ? v : lo, hi = v > hi ? v : hi;
  }
  // Ten contour levels in the middles of ten equal steps from lo to hi.
  std::vector<float> contour_levels() const {
    std::vector<float> l;
    for (int k = 0; k < kBands; k++) l.push_back(lo + (hi - lo) * (k + 0.5f) / kBands);
    return l;
  }
  // Eleven band limits from lo to hi: ten bands that cover every value.
  std::vector<float> band_limits() const {
    std::vector<float> l;
    for (int k = 0; k <= kBands; k++) l.push_back(lo + (hi - lo) * k / kBands);
    return l;
  }
};

const Field& field() {
  static Field* f = new Field();
  return *f;
}

// One whole file: a stream on the device, a framed unit square, the plot,
// the end.
template <typename Plot>
void plot_file(const char* device, const std::string& name, Plot plot) {
  vxsdev(device);
  vxsfnam(name.c_str());
  vx_bench_quiet_init();
  vxenv(0, 1, 0, 1, 0, 0);
  plot();
  vxend();
}

template <typename Plot>
void run(benchmark::State& state, Plot plot, const char* device = "psc") {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  field();
  vx_bench_whole_files(state, vx_bench_file("contour"),
                       [&](const std::string& name) { plot_file(device, name, plot); });
}

// The grid coordinate i maps to x = i / 999 (vxtr1 over the axis).
struct Axis {
  std::vector<float> t;
  VxCoordGrid1 grid;
  Axis() : t(kSize) {
    for (int k = 0; k < kSize; k++) t[k] = static_cast<float>(k) / (kSize - 1);
    grid = {t.data(), t.data(), nullptr, kSize, kSize};
  }
};

void BM_Contour10Levels(benchmark::State& state) {
  Axis axis;
  std::vector<float> levels = field().contour_levels();
  float** f = const_cast<float**>(field().rows.data());
  run(state, [&] {
    vxcont(f, kSize, kSize, 1, kSize, 1, kSize, levels.data(), kBands, vxtr1, &axis.grid);
  });
}
BENCHMARK(BM_Contour10Levels)->Unit(benchmark::kMillisecond);

void BM_Shades10Bands(benchmark::State& state) {
  std::vector<float> limits = field().band_limits();
  float** f = const_cast<float**>(field().rows.data());
  run(state, [&] {
    vxshades(f, kSize, kSize, nullptr, 0, 1, 0, 1, limits.data(), kBands + 1, 1, 0, 0, vxfill, 1,
             nullptr, nullptr);
  });
}
BENCHMARK(BM_Shades10Bands)->Unit(benchmark::kMillisecond);

// The cells of each band reach the cairo devices merged.
void BM_Shades10BandsOn(benchmark::State& state, const char* device) {
  std::vector<float> limits = field().band_limits();
  float** f = const_cast<float**>(field().rows.data());
  run(
      state,
      [&] {
        vxshades(f, kSize, kSize, nullptr, 0, 1, 0, 1, limits.data(), kBands + 1, 1, 0, 0,
                 vxfill, 1, nullptr, nullptr);
      },
      device);
}
BENCHMARK_CAPTURE(BM_Shades10BandsOn, pdf, "pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Shades10BandsOn, png, "png")->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
