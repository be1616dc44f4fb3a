// A page of one million points in a 1000 x 800 window: drawn, redrawn after
// a zoom and redrawn after a resize, by the vxframe widget and by the two
// things a Tcl/Tk user would pick instead, a Tk canvas line item and a BLT
// graph element, with the same points in windows of the same size.
//
// Each iteration ends with Tk's `update`, which waits until the X server
// has done the drawing, so the times include the server's work. Needs a
// display: bench/tk/run.sh starts a private Xvfb for it.
#include <benchmark/benchmark.h>
#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Tcl_Interp* interp = nullptr;

void eval(const char* script) {
  if (Tcl_Eval(interp, script) != TCL_OK) {
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    fprintf(stderr, "tk_bench: %s\n", info ? info : Tcl_GetStringResult(interp));
    exit(1);
  }
}

// The data, once: x in 0..1, a wave with a deterministic jitter in 0..1.
// As matrices for the widget, lists of pixels for the canvas, vectors for
// BLT.
const char* const data_script = R"tcl(
package require Vurdexter
package require BLT
set n 1000000
matrix x f $n
matrix y f $n
set coords [list]
set xs [list]
set ys [list]
for {set i 0} {$i < $n} {incr i} {
    set u [expr {double($i) / ($n - 1)}]
    set r [expr {sin($i * 12.9898) * 43758.5453}]
    set v [expr {0.5 + 0.4 * sin(50.265 * $u) + 0.05 * ($r - floor($r) - 0.5)}]
    x $i = $u
    y $i = $v
    lappend xs $u
    lappend ys $v
    lappend coords [expr {$u * 999}] [expr {(1 - $v) * 799}]
}
blt::vector create xv
blt::vector create yv
xv set $xs
yv set $ys
unset xs ys
wm withdraw .

# A toplevel of its own at the top left of the screen, holding one widget of
# 1000 x 800.
proc window {w} {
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
  eval(data_script);
}

void set_points(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}

// Runs `prepare` once, then one step per iteration, timed: the even and the
// odd step take turns, so that each iteration changes something.
void run(benchmark::State& state, const char* prepare, const char* step_even,
         const char* step_odd) {
  setup();
  eval(prepare);
  eval("update");
  int i = 0;
  for (auto _ : state) eval((i++ % 2) ? step_odd : step_even);
  eval("destroy .t; update");
  set_points(state);
}

// ---- vxframe ----

const char* const vx_prepare = R"tcl(
window .t
vxframe .t.p -width 1000 -height 800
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

void BM_vxframe_draw(benchmark::State& state) {
  run(state, vx_prepare, "vxpage; update", "vxpage; update");
}

void BM_vxframe_zoom(benchmark::State& state) {
  // Two boxes of the same size, so that every replay is of a zoomed view.
  run(state, vx_prepare, ".t.p view select 0.25 0.25 0.75 0.75; update",
      ".t.p view select 0.26 0.25 0.76 0.75; update");
}

void BM_vxframe_resize(benchmark::State& state) {
  run(state, vx_prepare, ".t.p configure -width 1001 -height 801; update",
      ".t.p configure -width 1000 -height 800; update");
}

// ---- Tk canvas ----

const char* const canvas_prepare = R"tcl(
window .t
canvas .t.c -width 1000 -height 800 -highlightthickness 0 -borderwidth 0 -background black
pack .t.c
update
proc canvaspage {} {
    .t.c delete all
    .t.c create line $::coords -fill green -tags curve
}
canvaspage
)tcl";

void BM_canvas_draw(benchmark::State& state) {
  run(state, canvas_prepare, "canvaspage; update", "canvaspage; update");
}

void BM_canvas_zoom(benchmark::State& state) {
  // Zoomed twice about the middle, then moved by a pixel to and fro.
  run(state, std::string(canvas_prepare).append(".t.c scale curve 500 400 2 2\n").c_str(),
      ".t.c move curve 10 0; update", ".t.c move curve -10 0; update");
}

void BM_canvas_resize(benchmark::State& state) {
  run(state, canvas_prepare, ".t.c configure -width 1001 -height 801; update",
      ".t.c configure -width 1000 -height 800; update");
}

// ---- BLT graph ----

const char* const blt_prepare = R"tcl(
window .t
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

void BM_blt_draw(benchmark::State& state) {
  run(state, blt_prepare, "bltpage; update", "bltpage; update");
}

void BM_blt_zoom(benchmark::State& state) {
  run(state, blt_prepare,
      ".t.g axis configure x -min 0.25 -max 0.75; .t.g axis configure y -min 0.25 -max 0.75; update",
      ".t.g axis configure x -min 0.26 -max 0.76; update");
}

void BM_blt_resize(benchmark::State& state) {
  run(state, blt_prepare, ".t.g configure -width 1001 -height 801; update",
      ".t.g configure -width 1000 -height 800; update");
}

}  // namespace

// Side by side: draw, zoom, resize for each of the three.
BENCHMARK(BM_vxframe_draw)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_canvas_draw)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blt_draw)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vxframe_zoom)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_canvas_zoom)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blt_zoom)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vxframe_resize)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_canvas_resize)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blt_resize)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
