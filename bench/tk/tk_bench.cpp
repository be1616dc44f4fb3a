// Pages of one, ten and a hundred million points in a 1000 x 800 window:
// drawn, redrawn after a zoom and redrawn after a resize, by the vxframe
// widget and by what a Tcl/Tk user would pick instead, a BLT graph element
// (one and ten million points) and a Tk canvas line item (one million), with
// the same points in windows of the same size. The same vxline into the null
// device, through the library linked into this program, gives the cost of
// the library's own work without a window.
//
// The anti-aliased mode draws and zooms the same pages, and the page is
// saved as png and as pdf (one and ten million points).
//
// Each timed step ends with Tk's `update` and an XSync, a round trip to the
// X server, so the times include the server's drawing. The "rss_MB" counter
// is the peak resident size of the process so far. With repetitions
// (--benchmark_repetitions=5) the least time is reported as "_min" beside
// the mean and the median. It also times matrices of a million floats made
// from a list. Needs a display: bench/tk/run.sh starts a private Xvfb for it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tcl.h>
#include <tk.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../scatter_data.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "drivers/library.h"
#include "tcl/matrix.h"

namespace {

Tcl_Interp* interp = nullptr;

void eval(const std::string& script) {
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    fprintf(stderr, "tk_bench: %s\n", info ? info : Tcl_GetStringResult(interp));
    exit(1);
  }
}

void sync_display() { XSync(Tk_Display(Tk_MainWindow(interp)), False); }

const char* const setup_script = R"tcl(
package require Vurdexter
package require BLT
wm withdraw .
blt::vector create xv
blt::vector create yv

# A toplevel of its own at the top left of the screen, for one widget of
# 1000 x 800.
proc window {} {
    destroy .t
    toplevel .t
    wm geometry .t +0+0
    raise .t
}
)tcl";

void setup() {
  if (interp) return;
  Tcl_FindExecutable(nullptr);
  interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "tk_bench: %s\n", Tcl_GetStringResult(interp));
    exit(1);
  }
  Tcl_SetVar(interp, "auto_path", VX_PACKAGE_PARENT,
             TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
  eval(setup_script);
}

// ---- The points ----

// The package's own matrix lookup: the matrices live in the loaded package,
// and the points are written straight into them.
using Lookup = VxMatrix* (*)(Tcl_Interp*, const char*);
Lookup package_lookup() {
  static Lookup lookup = nullptr;
  if (lookup) return lookup;
  std::string path = VX_PACKAGE_LIBRARY;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module) lookup = reinterpret_cast<Lookup>(dlsym(module, "_Z14VxMatrixLookupP10Tcl_InterpPKc"));
  if (!lookup) {
    fprintf(stderr, "tk_bench: the package's matrix lookup is not found in %s\n", path.c_str());
    exit(1);
  }
  return lookup;
}

// The current data set, in the matrices x and y; BLT's vectors xv and yv
// hold the same numbers. A line: x in 0..1, a wave with a deterministic
// jitter in 0..1. A scatter: the points of bench/scatter_data.h. A new size
// or kind replaces the old set.
enum class Data { kNone, kLine, kScatter };
long current_n = 0;
Data current_kind = Data::kNone;
float* data_x = nullptr;
float* data_y = nullptr;

void use_data(long n, Data kind) {
  setup();
  if (n == current_n && kind == current_kind) return;
  eval("unset -nocomplain items text");
  if (current_n) eval("x delete; y delete; xv length 0; yv length 0; unset -nocomplain coords");
  current_n = n;
  current_kind = kind;
  eval("matrix -persist x f " + std::to_string(n) + "; matrix -persist y f " + std::to_string(n));
  data_x = package_lookup()(interp, "x")->floatData;
  data_y = package_lookup()(interp, "y")->floatData;
  for (long i = 0; i < n; i++) {
    if (kind == Data::kScatter) {
      vx_bench_scatter_point(i, &data_x[i], &data_y[i]);
      continue;
    }
    double u = static_cast<double>(i) / static_cast<double>(n - 1);
    double r = std::sin(static_cast<double>(i) * 12.9898) * 43758.5453;
    data_x[i] = static_cast<float>(u);
    data_y[i] =
        static_cast<float>(0.5 + 0.4 * std::sin(50.265 * u) + 0.05 * (r - std::floor(r) - 0.5));
  }
  eval("set ::n " + std::to_string(n));
}

void use_points(long n) { use_data(n, Data::kLine); }

// BLT's vectors read the points as binary floats from a scratch file.
void use_blt_points(long n, Data kind = Data::kLine) {
  use_data(n, kind);
  eval("xv length");
  if (atol(Tcl_GetStringResult(interp)) == n) return;
  char name[] = "/tmp/tk_bench.XXXXXX";
  int fd = mkstemp(name);
  FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    perror("tk_bench: scratch file");
    exit(1);
  }
  fwrite(data_x, sizeof(float), static_cast<size_t>(n), f);
  fwrite(data_y, sizeof(float), static_cast<size_t>(n), f);
  fclose(f);
  eval(std::string("set f [open ") + name + " rb]; xv binread $f $n -format r4; "
       "yv binread $f $n -format r4; close $f");
  unlink(name);
}

// The canvas takes pixels, as a flat list.
void use_canvas_points(long n) {
  use_points(n);
  if (Tcl_GetVar(interp, "coords", TCL_GLOBAL_ONLY)) return;
  Tcl_Obj* coords = Tcl_NewListObj(0, nullptr);
  for (long i = 0; i < n; i++) {
    Tcl_ListObjAppendElement(nullptr, coords, Tcl_NewDoubleObj(data_x[i] * 999.0));
    Tcl_ListObjAppendElement(nullptr, coords, Tcl_NewDoubleObj((1 - data_y[i]) * 799.0));
  }
  Tcl_SetVar2Ex(interp, "coords", nullptr, coords, TCL_GLOBAL_ONLY);
}

void counters(benchmark::State& state, long n) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs `prepare` once, then one step per iteration, timed: the even and the
// odd step take turns, so that each iteration changes something.
void run(benchmark::State& state, long n, const char* prepare, const char* step_even,
         const char* step_odd) {
  eval(prepare);
  eval("update");
  sync_display();
  int i = 0;
  for (auto _ : state) {
    eval((i++ % 2) ? step_odd : step_even);
    sync_display();
  }
  eval("destroy .t; update");
  counters(state, n);
}

// ---- vxframe ----

// The widget in its default mode, or anti-aliased (antialias 1).
std::string vx_prepare_mode(int antialias) {
  return "set ::antialias " + std::to_string(antialias) + "\n" + R"tcl(
window
vxframe .t.p -width 1000 -height 800 -antialias $::antialias
pack .t.p
update
proc vxpage {} {
    .t.p cmd vxadv 0
    .t.p cmd vxvpor 0 1 0 1
    .t.p cmd vxwind 0 1 0 1
    .t.p cmd vxcol0 3
    .t.p cmd vxline $::n x y
}
vxpage
)tcl";
}

const std::string vx_prepare = vx_prepare_mode(0);
const std::string vx_aa_prepare = vx_prepare_mode(1);

void BM_vxframe_draw(benchmark::State& state, long n) {
  use_points(n);
  run(state, n, vx_prepare.c_str(), "vxpage; update", "vxpage; update");
}

// Two boxes of the same size, so that every replay is of a zoomed view.
const char* const zoom_even = ".t.p view select 0.25 0.25 0.75 0.75; update";
const char* const zoom_odd = ".t.p view select 0.26 0.25 0.76 0.75; update";

void BM_vxframe_zoom(benchmark::State& state, long n) {
  use_points(n);
  run(state, n, vx_prepare.c_str(), zoom_even, zoom_odd);
}

void BM_vxframe_resize(benchmark::State& state, long n) {
  use_points(n);
  run(state, n, vx_prepare.c_str(), ".t.p configure -width 1001 -height 801; update",
      ".t.p configure -width 1000 -height 800; update");
}

// The anti-aliased mode: lines drawn by cairo.
void BM_vxframe_aa_draw(benchmark::State& state, long n) {
  use_points(n);
  run(state, n, vx_aa_prepare.c_str(), "vxpage; update", "vxpage; update");
}

void BM_vxframe_aa_zoom(benchmark::State& state, long n) {
  use_points(n);
  run(state, n, vx_aa_prepare.c_str(), zoom_even, zoom_odd);
}

// The widget's page saved to a file: png (the whole picture made in
// memory and encoded) and pdf (the page's points written out).
void BM_vxframe_save(benchmark::State& state, long n, const char* device) {
  use_points(n);
  const char* dir = getenv("TMPDIR");
  std::string file = std::string(dir ? dir : "/tmp") + "/tk_bench_save_" +
                     std::to_string(getpid()) + "." + device;
  std::string save = std::string(".t.p save as ") + device + " " + file + "; .t.p save close";
  run(state, n, vx_prepare.c_str(), save.c_str(), save.c_str());
  unlink(file.c_str());
}
void BM_vxframe_save_png(benchmark::State& state, long n) { BM_vxframe_save(state, n, "png"); }
void BM_vxframe_save_pdf(benchmark::State& state, long n) { BM_vxframe_save(state, n, "pdf"); }

// ---- Scatter plots ----

// The symbols the scatter benchmarks draw: the widget's vxpoin code and
// BLT's symbol, of about the same size (five pixels across), filled or not.
struct Symbol {
  const char* name;
  int code;
  const char* blt;
  const char* fill;
};
const Symbol symbols[] = {
    {"plus", 1, "plus", "green"},
    {"circle", 3, "circle", ""},
    {"filled_circle", 9, "circle", "green"},
};

std::string vx_scatter_prepare(const Symbol& s) {
  return "set ::code " + std::to_string(s.code) + "\n" + R"tcl(
window
vxframe .t.p -width 1000 -height 800
pack .t.p
update
proc vxpage {} {
    .t.p cmd vxadv 0
    .t.p cmd vxvpor 0 1 0 1
    .t.p cmd vxwind 0 1 0 1
    .t.p cmd vxcol0 3
    .t.p cmd vxssym 0 0.45
    .t.p cmd vxpoin $::n x y $::code
}
vxpage
)tcl";
}

void BM_vxframe_scatter_draw(benchmark::State& state, long n, const Symbol& s) {
  use_data(n, Data::kScatter);
  run(state, n, vx_scatter_prepare(s).c_str(), "vxpage; update", "vxpage; update");
}

void BM_vxframe_scatter_zoom(benchmark::State& state, long n, const Symbol& s) {
  use_data(n, Data::kScatter);
  run(state, n, vx_scatter_prepare(s).c_str(), zoom_even, zoom_odd);
}

std::string blt_scatter_prepare(const Symbol& s) {
  return std::string("set ::symbol ") + s.blt + "; set ::fill {" + s.fill + "}\n" + R"tcl(
window
blt::graph .t.g -width 1000 -height 800 -plotborderwidth 0 -borderwidth 0 \
    -plotpadx 0 -plotpady 0 -background black -plotbackground black \
    -leftmargin 1 -rightmargin 1 -topmargin 1 -bottommargin 1 -highlightthickness 0
.t.g legend configure -hide yes
foreach axis {x y} {.t.g axis configure $axis -hide yes -min 0 -max 1}
pack .t.g
update
proc bltpage {} {
    catch {.t.g element delete points}
    .t.g element create points -xdata xv -ydata yv -symbol $::symbol -pixels 5 \
        -linewidth 0 -color green -outline green -fill $::fill
}
bltpage
)tcl";
}

void BM_blt_scatter_draw(benchmark::State& state, long n, const Symbol& s) {
  use_blt_points(n, Data::kScatter);
  run(state, n, blt_scatter_prepare(s).c_str(), "bltpage; update", "bltpage; update");
}

void BM_blt_scatter_zoom(benchmark::State& state, long n, const Symbol& s) {
  use_blt_points(n, Data::kScatter);
  run(state, n, blt_scatter_prepare(s).c_str(),
      ".t.g axis configure x -min 0.25 -max 0.75; .t.g axis configure y -min 0.25 -max 0.75; update",
      ".t.g axis configure x -min 0.26 -max 0.76; update");
}

// ---- The null device ----

void BM_null_line(benchmark::State& state, long n) {
  use_points(n);
  static bool ready = false;
  if (!ready) {
    ready = true;
    setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 0);  // the fonts vxinit loads
    vxsdev("null");
    vxinit();
  }
  for (auto _ : state) {
    vxadv(0);
    vxvpor(0, 1, 0, 1);
    vxwind(0, 1, 0, 1);
    vxline(static_cast<int>(n), data_x, data_y);
  }
  counters(state, n);
}

// ---- BLT graph ----

const char* const blt_prepare = R"tcl(
window
blt::graph .t.g -width 1000 -height 800 -plotborderwidth 0 -borderwidth 0 \
    -plotpadx 0 -plotpady 0 -background black -plotbackground black \
    -leftmargin 1 -rightmargin 1 -topmargin 1 -bottommargin 1 -highlightthickness 0
.t.g legend configure -hide yes
foreach axis {x y} {.t.g axis configure $axis -hide yes -min 0 -max 1}
pack .t.g
update
proc bltpage {} {
    catch {.t.g element delete curve}
    .t.g element create curve -xdata xv -ydata yv -symbol none -color green -linewidth 0
}
bltpage
)tcl";

void BM_blt_draw(benchmark::State& state, long n) {
  use_blt_points(n);
  run(state, n, blt_prepare, "bltpage; update", "bltpage; update");
}

void BM_blt_zoom(benchmark::State& state, long n) {
  use_blt_points(n);
  run(state, n, blt_prepare,
      ".t.g axis configure x -min 0.25 -max 0.75; .t.g axis configure y -min 0.25 -max 0.75; update",
      ".t.g axis configure x -min 0.26 -max 0.76; update");
}

void BM_blt_resize(benchmark::State& state, long n) {
  use_blt_points(n);
  run(state, n, blt_prepare, ".t.g configure -width 1001 -height 801; update",
      ".t.g configure -width 1000 -height 800; update");
}

// ---- Tk canvas ----

const char* const canvas_prepare = R"tcl(
window
canvas .t.c -width 1000 -height 800 -highlightthickness 0 -borderwidth 0 -background black
pack .t.c
update
proc canvaspage {} {
    .t.c delete all
    .t.c create line $::coords -fill green -tags curve
}
canvaspage
)tcl";

void BM_canvas_draw(benchmark::State& state, long n) {
  use_canvas_points(n);
  run(state, n, canvas_prepare, "canvaspage; update", "canvaspage; update");
}

void BM_canvas_zoom(benchmark::State& state, long n) {
  use_canvas_points(n);
  // Zoomed twice about the middle, then moved by a pixel to and fro.
  run(state, n, (std::string(canvas_prepare) + ".t.c scale curve 500 400 2 2\n").c_str(),
      ".t.c move curve 10 0; update", ".t.c move curve -10 0; update");
}

void BM_canvas_resize(benchmark::State& state, long n) {
  use_canvas_points(n);
  run(state, n, canvas_prepare, ".t.c configure -width 1001 -height 801; update",
      ".t.c configure -width 1000 -height 800; update");
}

// ---- Matrices from lists ----

// A matrix of n floats from a list of n numbers, as a script builds it with
// lappend and expr (numbers without a text), and from the same list read
// from its text.
// The list of numbers, made once.
void make_number_list(long n) {
  setup();
  // The text is made apart: joining the list would give its numbers texts.
  eval("if {![info exists items]} {set items {}; set text {}; for {set i 0} {$i < " +
       std::to_string(n) +
       "} {incr i} {lappend items [expr {$i * 0.001}]; append text [expr {$i * 0.001}] { }}}");
}

void BM_matrix_from_numbers(benchmark::State& state, long n) {
  make_number_list(n);
  for (auto _ : state) eval("matrix -persist lm f " + std::to_string(n) + " = $items; lm delete");
  counters(state, n);
}

void BM_matrix_from_text(benchmark::State& state, long n) {
  make_number_list(n);
  for (auto _ : state) {
    // A list made afresh from the text each time, as one read from a file.
    eval("matrix -persist lm f " + std::to_string(n) + " = [string range $text 0 end]; lm delete");
  }
  counters(state, n);
}

using Bench = void (*)(benchmark::State&, long);
using SymbolBench = void (*)(benchmark::State&, long, const Symbol&);

void add(const char* name, Bench bench, long n, int iterations) {
  std::string label = std::string(name) + "/" + std::to_string(n / 1000000) + "M";
  benchmark::RegisterBenchmark(label.c_str(), bench, n)
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
}

void add_scatter(const char* name, SymbolBench bench, long n, const Symbol& symbol) {
  std::string label = std::string(name) + "/" + symbol.name + "/" + std::to_string(n / 1000000) + "M";
  benchmark::RegisterBenchmark(label.c_str(), bench, n, symbol)
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
}

}  // namespace

// Size by size, so that one data set is in memory at a time: for each, the
// widget's draw, zoom and resize, the null device, then BLT and the canvas
// where they take part.
int main(int argc, char** argv) {
  vxLibraryInit();
  const long million = 1000000;
  add("matrix_from_numbers", BM_matrix_from_numbers, million, 10);
  add("matrix_from_text", BM_matrix_from_text, million, 5);
  // A million points of a scatter plot, symbol by symbol.
  for (const Symbol& symbol : symbols) {
    add_scatter("vxframe_scatter_draw", BM_vxframe_scatter_draw, million, symbol);
    add_scatter("vxframe_scatter_zoom", BM_vxframe_scatter_zoom, million, symbol);
    add_scatter("blt_scatter_draw", BM_blt_scatter_draw, million, symbol);
    add_scatter("blt_scatter_zoom", BM_blt_scatter_zoom, million, symbol);
  }
  for (long n : {1 * million, 10 * million, 100 * million}) {
    int iterations = n >= 100 * million ? 3 : n >= 10 * million ? 6 : 10;
    add("vxframe_draw", BM_vxframe_draw, n, iterations);
    add("vxframe_zoom", BM_vxframe_zoom, n, iterations);
    add("vxframe_resize", BM_vxframe_resize, n, iterations);
    if (n <= 10 * million) {
      add("vxframe_aa_draw", BM_vxframe_aa_draw, n, iterations);
      add("vxframe_aa_zoom", BM_vxframe_aa_zoom, n, iterations);
      add("vxframe_save_png", BM_vxframe_save_png, n, iterations);
      add("vxframe_save_pdf", BM_vxframe_save_pdf, n, iterations);
    }
    add("null_line", BM_null_line, n, iterations);
    if (n <= 10 * million) {
      add("blt_draw", BM_blt_draw, n, iterations);
      add("blt_zoom", BM_blt_zoom, n, iterations);
      add("blt_resize", BM_blt_resize, n, iterations);
    }
    if (n <= million) {
      add("canvas_draw", BM_canvas_draw, n, 6);
      add("canvas_zoom", BM_canvas_zoom, n, 6);
      add("canvas_resize", BM_canvas_resize, n, 6);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
