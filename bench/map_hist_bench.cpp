// Histograms and maps: vxhist of 10 million values into 100 bins against a
// plain pass over the same memory, and the world maps drawn to PostScript.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/libsearch.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "data/pdf.h"
#include "draw/hist.h"
#include "draw/map.h"

namespace {

constexpr int kValues = 10'000'000;

const std::vector<float>& normal_values() {
  static std::vector<float> data = [] {
    std::vector<float> d(kValues);
    std::mt19937 rng(42);
    std::normal_distribution<float> normal(0, 1);
    for (float& v : d) v = normal(rng);
    return d;
  }();
  return data;
}

// Starts the current stream on a device with its output file, keeping the
// "Opened ..." line off the report, and sets up a world window.
void start_stream(const char* device, const std::string& file, float xmin, float xmax,
                  float ymin, float ymax) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // fonts and maps
  vxsdev(device);
  vxsfnam(file.c_str());
  vx_bench_quiet_init();
  vxadv(0);
  vxvpor(0.05f, 0.95f, 0.05f, 0.95f);
  vxwind(xmin, xmax, ymin, ymax);
}

std::string scratch_file(const char* suffix) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/vx_map_hist_bench_" + std::to_string(getpid()) +
         suffix;
}

// ---- Histograms ----

// Memory speed for the data the histogram reads: a copy of it (read and
// write, at the C library's best) and a plain sum (one add after another).
void BM_CopyTenMillion(benchmark::State& state) {
  const std::vector<float>& d = normal_values();
  std::vector<float> out(d.size());
  for (auto _ : state) {
    memcpy(out.data(), d.data(), d.size() * sizeof(float));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * sizeof(float));
}
BENCHMARK(BM_CopyTenMillion)->Unit(benchmark::kMillisecond);

void BM_SumTenMillion(benchmark::State& state) {
  const std::vector<float>& d = normal_values();
  for (auto _ : state) {
    float sum = 0;
    for (float v : d) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * sizeof(float));
}
BENCHMARK(BM_SumTenMillion)->Unit(benchmark::kMillisecond);

// The counting alone.
void BM_CountTenMillion(benchmark::State& state) {
  const std::vector<float>& d = normal_values();
  std::vector<unsigned> counts(101);
  for (auto _ : state) {
    std::fill(counts.begin(), counts.end(), 0u);
    vxP_hist_count(kValues, d.data(), -5, 0.1f, 100, false, counts.data());
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * sizeof(float));
}
BENCHMARK(BM_CountTenMillion)->Unit(benchmark::kMillisecond);

// The whole call: counting, the graph it sets up and its 100 bars, on the
// null device.
void BM_HistTenMillion(benchmark::State& state) {
  const std::vector<float>& d = normal_values();
  start_stream("null", "/dev/null", 0, 1, 0, 1);
  for (auto _ : state) vxhist(kValues, d.data(), -5, 5, 100, 0);
  vxend();
  state.SetBytesProcessed(state.iterations() * kValues * sizeof(float));
}
BENCHMARK(BM_HistTenMillion)->Unit(benchmark::kMillisecond);

// ---- Maps ----

// One map on a colour PostScript page of its own, in longitude and latitude
// or the polar projection; the file is written and closed every time.
void map_page(benchmark::State& state, const char* type, bool polar) {
  std::string file = scratch_file(".ps");
  long bytes = 0;
  for (auto _ : state) {
    if (polar)
      start_stream("psc", file, -180, 180, -180, 180);
    else
      start_stream("psc", file, -180, 180, -90, 90);
    vxmap(polar ? vxP_map_polar : nullptr, type, polar ? 0.0f : -180.0f,
          polar ? 360.0f : 180.0f, -90, 90);
    bytes = ftell(vxsc->output_file);
    vxend();
  }
  remove(file.c_str());
  state.counters["ps_bytes"] = static_cast<double>(bytes);
}

void BM_Globe50ToPostScript(benchmark::State& state) { map_page(state, "globe50", false); }
BENCHMARK(BM_Globe50ToPostScript)->Unit(benchmark::kMillisecond);

void BM_Globe50PolarToPostScript(benchmark::State& state) { map_page(state, "globe50", true); }
BENCHMARK(BM_Globe50PolarToPostScript)->Unit(benchmark::kMillisecond);

void BM_Countries50ToPostScript(benchmark::State& state) {
  map_page(state, "countries50", false);
}
BENCHMARK(BM_Countries50ToPostScript)->Unit(benchmark::kMillisecond);

// An empty page, for the part of the times above that is not the map.
void BM_EmptyPostScriptPage(benchmark::State& state) {
  std::string file = scratch_file(".ps");
  for (auto _ : state) {
    start_stream("psc", file, -180, 180, -90, 90);
    vxend();
  }
  remove(file.c_str());
}
BENCHMARK(BM_EmptyPostScriptPage)->Unit(benchmark::kMillisecond);

// Reading and decoding the 1:50m map file alone.
void BM_ReadGlobe50(benchmark::State& state) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);
  for (auto _ : state) {
    PdfStream* stream = vxP_open_library_file("globe50.map");
    VxMapData map;
    long fault = 0;
    if (!stream || !vxP_map_read(stream, &map, &fault)) state.SkipWithError("globe50.map");
    pdf_close_stream(stream);
    benchmark::DoNotOptimize(map.x.data());
  }
}
BENCHMARK(BM_ReadGlobe50)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
