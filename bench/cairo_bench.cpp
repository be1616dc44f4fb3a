// A page with one line of one million points (a slow sine, x from 0 to n),
// written as a whole file to pdf, svg and png, and to psc for comparison:
// stream start, graph set-up, the line, the end of the file. The counter
// "bytes" is the size of the file written.
//
// bench/cairo_vs_matplotlib.sh runs this and matplotlib side by side.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/colour.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/line.h"

namespace {

constexpr int kPoints = 1000000;

struct Line {
  std::vector<float> x, y;
  explicit Line(bool noisy) : x(kPoints), y(kPoints) {
    uint32_t state = 12345;  // a fixed sequence of uniform values in -1..1
    for (int i = 0; i < kPoints; i++) {
      x[i] = static_cast<float>(i);
      state = state * 1664525u + 1013904223u;
      y[i] = noisy ? static_cast<float>(state >> 8) / (1 << 23) - 1.0f
                   : static_cast<float>(std::sin(2 * M_PI * 4.0 * i / kPoints));
    }
  }
};

// The slow sine, or uniform noise over the same range.
const Line& line(bool noisy = false) {
  static const Line* smooth = new Line(false);
  static const Line* noise = new Line(true);
  return noisy ? *noise : *smooth;
}

std::string bench_file(const char* device) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/vx_cairo_bench_" + std::to_string(getpid()) + "." +
         device;
}

// One whole file: the "Opened ..." line is kept off the report.
void write_file(const char* device, const std::string& name, bool noisy = false) {
  const Line& l = line(noisy);
  vxsdev(device);
  vxsfnam(name.c_str());
  vx_bench_quiet_init();
  vxcol0(1);
  vxenv(0.0f, static_cast<float>(kPoints), -1.2f, 1.2f, 0, 0);
  vxcol0(9);
  vxline(kPoints, l.x.data(), l.y.data());
  vxend();
}

void BM_MillionPointFile(benchmark::State& state, const char* device) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  std::string name = bench_file(device);
  line();
  for (auto _ : state) write_file(device, name);
  struct stat st;
  state.counters["bytes"] = stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  remove(name.c_str());
}

// The same on png with a million points of uniform noise: the densest line
// a raster can be handed.
void BM_MillionNoisyPoints(benchmark::State& state, const char* device) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);
  std::string name = bench_file(device);
  line(true);
  for (auto _ : state) write_file(device, name, true);
  struct stat st;
  state.counters["bytes"] = stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  remove(name.c_str());
}

BENCHMARK_CAPTURE(BM_MillionPointFile, pdf, "pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, psc, "psc")->Unit(benchmark::kMillisecond);
// The library alone: the same calls on a device that draws nothing.
BENCHMARK_CAPTURE(BM_MillionPointFile, null, "null")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionNoisyPoints, png, "png")->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
