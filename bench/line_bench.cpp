// Points per second through vxline into the null device: a polyline wholly
// inside the viewport, one mostly clipped away, and a dashed one; and error
// bars through vxerry. The
// "allocs" counter reports heap allocations per run (the stroke path makes
// none); malloc is wrapped at link time to count them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "bench_main.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/line.h"

static size_t allocations = 0;
extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size) {
  allocations++;
  return __real_malloc(size);
}

namespace {

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  vxsdev("null");
  vxinit();
  vxadv(0);
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  vxwind(0, 1, 0, 1);
}

// Runs draw once per iteration; n items a run, and the allocations a run.
template <typename Draw>
void measure(benchmark::State& state, size_t n, Draw draw) {
  setup();
  size_t before = allocations;
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before) / state.iterations());
}

void run(benchmark::State& state, const std::vector<float>& x, const std::vector<float>& y,
         int style) {
  setup();
  vxlsty(style);
  measure(state, x.size(), [&] { vxline(static_cast<int>(x.size()), x.data(), y.data()); });
  vxlsty(1);
}

constexpr int N = 100000;

void BM_LineInside(benchmark::State& state) {
  std::vector<float> x(N), y(N);
  for (int i = 0; i < N; i++) {
    x[i] = static_cast<float>(i) / N;
    y[i] = 0.5f + 0.4f * std::sin(i * 0.01f);
  }
  run(state, x, y, 1);
}

void BM_LineMostlyClipped(benchmark::State& state) {
  std::vector<float> x(N), y(N);
  for (int i = 0; i < N; i++) {
    x[i] = static_cast<float>(i) / N;
    y[i] = 0.5f + 5.0f * std::sin(i * 0.01f);  // inside only near the crossings
  }
  run(state, x, y, 1);
}

void BM_LineDashed(benchmark::State& state) {
  std::vector<float> x(N), y(N);
  for (int i = 0; i < N; i++) {
    x[i] = static_cast<float>(i) / N;
    y[i] = 0.5f + 0.4f * std::sin(i * 0.01f);
  }
  run(state, x, y, 2);
}

// Error bars with their end ticks: three strokes of two points each per bar.
void BM_ErrorBars(benchmark::State& state) {
  std::vector<float> x(N), lo(N), hi(N);
  for (int i = 0; i < N; i++) {
    x[i] = static_cast<float>(i) / N;
    lo[i] = 0.4f + 0.1f * std::sin(i * 0.01f);
    hi[i] = lo[i] + 0.2f;
  }
  measure(state, N, [&] { vxerry(N, x.data(), lo.data(), hi.data()); });
}

}  // namespace

BENCHMARK(BM_LineInside);
BENCHMARK(BM_LineMostlyClipped);
BENCHMARK(BM_LineDashed);
BENCHMARK(BM_ErrorBars);
VX_BENCHMARK_MAIN();
