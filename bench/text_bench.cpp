// Text on the null device: decoding, stroking and measuring strings, a
// labelled box, and loading the extended font set.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_main.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/hershey.h"

namespace {

const float IDENTITY[4] = {1, 0, 0, 1};
const char TITLE[] = "Damped oscillation #gf(#gt) = e#u-#ga#gt#d cos #gw#gt, A#d0#u = 10#u-3#d";

// Every benchmark here calls this first and shares the one stream it opens; the flag matters
// because the benchmark library may call a function several times while it settles the iteration
// count.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // The last argument 0 keeps a value already set in the environment.
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);
  vxsdev("null");
  vxinit();
  vxadv(0);
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  vxwind(0, 10, 0, 1);
}

void BM_Decode(benchmark::State& state) {
  setup();
  const short* symbols;
  int n = 0;
  for (auto _ : state) {
    vxP_hershey_decode(TITLE, &symbols, &n);
    benchmark::DoNotOptimize(symbols);
  }
  // Items are decoded symbols: each pass decodes the same TITLE, so the n left by the last one
  // holds for all.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Decode);

void BM_DrawString(benchmark::State& state) {
  setup();
  for (auto _ : state) vxP_hershey_string(0, IDENTITY, 16000, 12000, TITLE);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawString);

void BM_Length(benchmark::State& state) {
  setup();
  for (auto _ : state) benchmark::DoNotOptimize(vxP_hershey_length(TITLE));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Length);

void BM_LabelledBox(benchmark::State& state) {
  setup();
  for (auto _ : state) vxbox("bcnst", 0, 0, "bcnstv", 0, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelledBox);

void BM_LoadExtendedSet(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    // The free is timed along with the load. Afterwards the set from vxfntld(1) stays in place, so
    // benchmarks registered below this one would run with it.
    vxP_hershey_free();
    vxfntld(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadExtendedSet);

}  // namespace

VX_BENCHMARK_MAIN();
