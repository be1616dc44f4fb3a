// A million points of a scatter plot (bench/scatter_data.h) with its axes,
// written as a whole file to png, pdf and psc, for three symbols: the plus,
// the circle and the filled circle, four points across (vxssym 0 0.45). The
// counter "bytes" is the size of the file written.
//
// bench/scatter_vs_matplotlib.sh runs this and matplotlib's scatter side by
// side.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/colour.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "scatter_data.h"

namespace {

constexpr int kPoints = 1000000;

struct Scatter {
  std::vector<float> x, y;
  Scatter() : x(kPoints), y(kPoints) {
    for (int i = 0; i < kPoints; i++) vx_bench_scatter_point(i, &x[i], &y[i]);
  }
};

const Scatter& scatter() {
  static const Scatter* s = new Scatter();
  return *s;
}

void BM_ScatterFile(benchmark::State& state, const char* device, int code) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  const Scatter& s = scatter();
  std::string name = vx_bench_file((std::string("scatter_") + device).c_str());
  for (auto _ : state) {
    vxsdev(device);
    vxsfnam(name.c_str());
    vx_bench_quiet_init();
    vxcol0(1);
    vxenv(0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    vxcol0(3);
    vxssym(0.0f, 0.45f);
    vxpoin(kPoints, s.x.data(), s.y.data(), code);
    vxend();
  }
  struct stat st;
  state.counters["bytes"] = stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  remove(name.c_str());
}

#define VX_SCATTER(device, symbol, code)                                      \
  BENCHMARK_CAPTURE(BM_ScatterFile, device##_##symbol, #device, code) \
      ->Unit(benchmark::kMillisecond)

VX_SCATTER(png, plus, 1);
VX_SCATTER(png, circle, 3);
VX_SCATTER(png, filled_circle, 9);
VX_SCATTER(pdf, plus, 1);
VX_SCATTER(pdf, circle, 3);
VX_SCATTER(pdf, filled_circle, 9);
VX_SCATTER(psc, plus, 1);
VX_SCATTER(psc, circle, 3);
VX_SCATTER(psc, filled_circle, 9);

}  // namespace

VX_BENCHMARK_MAIN();
