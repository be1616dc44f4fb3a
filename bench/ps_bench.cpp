// Segments per second written to a PostScript file: connected polylines and
// separate segments, at the driver and through the driver interface; and a
// whole file of a line of ten million points with its axes, whose size
// ("file_bytes") the reduction of dense lines keeps to the device's width.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/line.h"

namespace {

// Files are restarted once they hold this much, outside the timing.
constexpr long kRestartBytes = 64L << 20;

// A psc stream writing to a scratch file.
struct PsFile {
  std::string name = vx_bench_file("ps");
  long written = 0;  // bytes of the files ended so far

  PsFile() { start(); }
  ~PsFile() {
    vxend();
    remove(name.c_str());
  }
  void start() {
    vxsdev("psc");
    setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
    vxsfnam(name.c_str());
    vx_bench_quiet_init();
    vxadv(0);
    vxvpor(0.0f, 1.0f, 0.0f, 1.0f);
    vxwind(0.0f, 1.0f, 0.0f, 1.0f);
  }
  long bytes() const { return written + ftell(vxsc->output_file); }
  void restart_if_large(benchmark::State& state) {
    long now = ftell(vxsc->output_file);
    if (now < kRestartBytes) return;
    state.PauseTiming();
    written += now;
    vxend1();
    start();
    state.ResumeTiming();
  }
};

// A zigzag of n points across the page with coordinates of every width.
void zigzag(std::vector<short>& x, std::vector<short>& y, int n, int phase) {
  x.resize(n);
  y.resize(n);
  for (int i = 0; i < n; i++) {
    x[i] = static_cast<short>((i * 13 + phase * 7) % 3600);
    y[i] = static_cast<short>((i % 2 ? 2600 : 5) + (phase * 31 + i) % 90);
  }
}

// Times draw, which writes `per_pass` segments each time it runs.
template <typename Draw>
void run(benchmark::State& state, long per_pass, Draw draw) {
  PsFile ps;
  long start = ps.bytes(), segments = 0;
  for (auto _ : state) {
    draw();
    segments += per_pass;
    ps.restart_if_large(state);
  }
  state.SetItemsProcessed(segments);
  state.counters["bytes_per_segment"] =
      static_cast<double>(ps.bytes() - start) / static_cast<double>(segments);
}

// Connected polylines of 256 points straight into the driver.
void BM_ConnectedDriver(benchmark::State& state) {
  std::vector<short> x, y;
  zigzag(x, y, VX_MAX_POINTS, 1);
  run(state, VX_MAX_POINTS - 1,
      [&] { vxsc->dispatch->polyline(vxsc, x.data(), y.data(), VX_MAX_POINTS); });
}
BENCHMARK(BM_ConnectedDriver);

// The same through the driver interface (page status, transforms, recording).
void BM_ConnectedInterface(benchmark::State& state) {
  std::vector<short> x, y;
  zigzag(x, y, VX_MAX_POINTS, 2);
  run(state, VX_MAX_POINTS - 1, [&] { vxP_driver_polyline(x.data(), y.data(), VX_MAX_POINTS); });
}
BENCHMARK(BM_ConnectedInterface);

// Connected segments handed over one at a time, as a caller drawing a line
// piece by piece does.
void BM_ConnectedOneByOne(benchmark::State& state) {
  std::vector<short> x, y;
  zigzag(x, y, VX_MAX_POINTS, 3);
  run(state, VX_MAX_POINTS - 1, [&] {
    for (int i = 0; i + 1 < VX_MAX_POINTS; i++) vxP_driver_line(&x[i], &y[i]);
  });
}
BENCHMARK(BM_ConnectedOneByOne);

// Separate segments: each starts a new path.
void BM_SeparateSegments(benchmark::State& state) {
  std::vector<short> x, y;
  zigzag(x, y, VX_MAX_POINTS, 4);
  run(state, VX_MAX_POINTS / 2, [&] {
    for (int i = 0; i + 1 < VX_MAX_POINTS; i += 2) vxP_driver_line(&x[i], &y[i]);
  });
}
BENCHMARK(BM_SeparateSegments);

// World-coordinate polylines through vxline (conversion and clipping too).
void BM_ConnectedVxline(benchmark::State& state) {
  std::vector<float> x(VX_MAX_POINTS), y(VX_MAX_POINTS);
  for (int i = 0; i < VX_MAX_POINTS; i++) {
    x[i] = static_cast<float>(i) / VX_MAX_POINTS;
    y[i] = i % 2 ? 0.9f : 0.1f + 0.001f * (i % 50);
  }
  run(state, VX_MAX_POINTS - 1, [&] { vxline(VX_MAX_POINTS, x.data(), y.data()); });
}
BENCHMARK(BM_ConnectedVxline);

// A whole psc file: axes and a line of ten million points, x from 0 to 1, a
// wave with a deterministic jitter (the widget benchmark's data).
void BM_TenMillionPointFile(benchmark::State& state) {
  const int n = 10000000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; i++) {
    double u = static_cast<double>(i) / (n - 1);
    double r = std::sin(i * 12.9898) * 43758.5453;
    x[i] = static_cast<float>(u);
    y[i] = static_cast<float>(0.5 + 0.4 * std::sin(50.265 * u) + 0.05 * (r - std::floor(r) - 0.5));
  }
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);
  vx_bench_whole_files(state, vx_bench_file("ps_line"), [&](const std::string& name) {
    vxsdev("psc");
    vxsfnam(name.c_str());
    vx_bench_quiet_init();
    vxenv(0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    vxline(n, x.data(), y.data());
    vxend();
  });
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_TenMillionPointFile)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
