// The cost of the plot buffer: points per second drawn through vxline with
// and without recording, into a device that draws nothing, and a replay of
// a recorded page of one million points into the same device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "bench_main.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"

namespace {

// A null device that asks for a plot buffer when recording is set.
int recording = 0;

void bench_init(VxStream* pls) {
  vxP_set_pmm(128.0f, 128.0f);
  vxP_setphy(0, 32767, 0, 24575);
  pls->buffer_recording = recording;
}
void bench_line(VxStream*, short, short, short, short) {}
void bench_polyline(VxStream*, short*, short*, int) {}
void bench_page(VxStream*) {}
void bench_state(VxStream*, int) {}
void bench_escape(VxStream*, int, void*) {}

VxDispatchTable bench_table = {
    "Benchmark device", "bench", DEVICE_NONE, 99,
    bench_init,      // init
    bench_line,      // line
    bench_polyline,  // polyline
    bench_page,      // eop
    bench_page,      // bop
    bench_page,      // tidy
    bench_state,     // state
    bench_escape,    // escape
};

void start(int record) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  vxend();
  recording = record;
  vxsc->device_ready = 1;
  vxsc->dispatch = &bench_table;
  vxinit();
  vxadv(0);
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  vxwind(0, 1, 0, 1);
}

// A wavy line inside the viewport.
void curve(int n, std::vector<float>* x, std::vector<float>* y) {
  x->resize(n);
  y->resize(n);
  for (int i = 0; i < n; i++) {
    (*x)[i] = static_cast<float>(i) / n;
    (*y)[i] = 0.5f + 0.4f * std::sin(i * 0.01f);
  }
}

// Each run draws a page of its own: the line, the end of the page and the
// start of the next, which for a recording stream closes the page's buffer
// file and opens the next one.
void BM_Draw(benchmark::State& state) {
  const int N = static_cast<int>(state.range(1));
  std::vector<float> x, y;
  curve(N, &x, &y);
  start(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    vxline(N, x.data(), y.data());
    vxadv(0);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(N));
  vxend();
}

void BM_ReplayMillionPoints(benchmark::State& state) {
  constexpr int N = 1000000;
  std::vector<float> x, y;
  curve(N, &x, &y);
  start(1);
  vxline(N, x.data(), y.data());
  for (auto _ : state) vxreplot();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(N));
  vxend();
}

}  // namespace

// Pages of 100 000 points, and of 1 000 000, more than the buffer's memory
// holds.
BENCHMARK(BM_Draw)
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->ArgNames({"recording", "points"})
    ->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplayMillionPoints)->Unit(benchmark::kMillisecond);
VX_BENCHMARK_MAIN();
