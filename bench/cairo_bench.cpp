// A page with one line of one million points (a slow sine, x from 0 to n),
// written as a whole file to pdf, svg and png, and to psc for comparison:
// stream start, graph set-up, the line, the end of the file; once on the
// devices' own pages and once on a figure of one journal column (89 x 60 mm,
// png at 300 dpi). The counter "bytes" is the size of the file written. The
// figure with a title and axis labels, in the stroke fonts and in an outline
// font family, shows what outline text costs.
//
// bench/cairo_vs_matplotlib.sh runs this and matplotlib side by side;
// bench/outline_fonts.sh compares the labelled pages with the plain one.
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
#include "core/options.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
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

// One whole file: the "Opened ..." line is kept off the report. With a
// family, the page also has a title and axis labels in it; without the
// line, the page is the graph and its text alone.
void write_file(const char* device, const std::string& name, bool figure,
                const char* family = nullptr, bool with_line = true, bool noisy = false) {
  const Line& l = line(noisy);
  vxsdev(device);
  vxsfnam(name.c_str());
  if (figure) {
    vxSetOpt("size", "89x60mm");
    vxSetOpt("dpi", "300");
  }
  vx_bench_quiet_init();
  if (family) vxsfontfam(family);
  vxcol0(1);
  vxenv(0.0f, static_cast<float>(kPoints), -1.2f, 1.2f, 0, 0);
  if (family) vxlab("Sample #gn#d1#u", "Amplitude #gm#fiV#fn", "A slow sine, 10#u6#d points");
  vxcol0(9);
  if (with_line) vxline(kPoints, l.x.data(), l.y.data());
  vxend();
}

void million_points(benchmark::State& state, const char* device, bool figure,
                    bool noisy = false) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
  std::string name = bench_file(device);
  line(noisy);
  for (auto _ : state) write_file(device, name, figure, nullptr, true, noisy);
  struct stat st;
  state.counters["bytes"] = stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  remove(name.c_str());
}

void BM_MillionPointFile(benchmark::State& state, const char* device) {
  million_points(state, device, false);
}

void BM_MillionPointFigure(benchmark::State& state, const char* device) {
  million_points(state, device, true);
}

// The same on png with a million points of uniform noise: the densest line
// a raster can be handed.
void BM_MillionNoisyPoints(benchmark::State& state, const char* device) {
  million_points(state, device, false, true);
}

BENCHMARK_CAPTURE(BM_MillionPointFile, pdf, "pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFile, psc, "psc")->Unit(benchmark::kMillisecond);
// The library alone: the same calls on a device that draws nothing.
BENCHMARK_CAPTURE(BM_MillionPointFile, null, "null")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionNoisyPoints, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFigure, pdf, "pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFigure, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFigure, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionPointFigure, psc, "psc")->Unit(benchmark::kMillisecond);

// The figure with labels, the tick labels too in the family's fonts (the
// first file of the process also finds the faces).
void labelled(benchmark::State& state, const char* device, const char* family, bool with_line) {
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);
  std::string name = bench_file(device);
  line();
  for (auto _ : state) write_file(device, name, true, family, with_line);
  struct stat st;
  state.counters["bytes"] = stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
  remove(name.c_str());
}

void BM_LabelledFile(benchmark::State& state, const char* device, const char* family) {
  labelled(state, device, family, true);
}
// The same figure without its line: what its text costs, apart from the
// line's much larger and noisier time.
void BM_LabelsOnly(benchmark::State& state, const char* device, const char* family) {
  labelled(state, device, family, false);
}

BENCHMARK_CAPTURE(BM_LabelledFile, pdf_stroke, "pdf", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelledFile, pdf_sans, "pdf", "sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelledFile, svg_stroke, "svg", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelledFile, svg_sans, "svg", "sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelledFile, png_stroke, "png", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelledFile, png_sans, "png", "sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, pdf_stroke, "pdf", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, pdf_sans, "pdf", "sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, svg_stroke, "svg", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, svg_sans, "svg", "sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, png_stroke, "png", "stroke")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelsOnly, png_sans, "png", "sans")->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_MAIN();
