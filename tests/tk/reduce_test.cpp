// The Tk window device reduces thin lines in pixels before they become X
// requests. These tests draw random polylines through the real widget under
// Xvfb and read the window back with XGetImage: the picture must be the one
// that the unreduced points give when drawn as the driver interface hands
// them over (256-point chunks, one XDrawLines each) into a pixmap. They also
// count the X requests, to show that a long line is reduced as one across
// the driver's 256-point calls.
// In the anti-aliased mode the lines are reduced in window pixels too, and
// the window must show what cairo makes of every point of the line.
// GoogleTest before Xlib, whose macros (None, Bool) would spoil it.
#include <gtest/gtest.h>
#include <cairo.h>

#include "support/inkcompare.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>
// clang-format on

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 300, H = 200;  // the widget's window, in pixels

Tcl_Interp* interp = nullptr;

std::string eval(const std::string& script) {
  int code = Tcl_Eval(interp, script.c_str());
  std::string result = Tcl_GetStringResult(interp);
  EXPECT_EQ(code, TCL_OK) << script << ": " << result;
  return result;
}

Display* display() { return Tk_Display(Tk_MainWindow(interp)); }
Window widget_window() {
  Tk_Window w = Tk_NameToWindow(interp, ".p", Tk_MainWindow(interp));
  return w ? Tk_WindowId(w) : DefaultRootWindow(display());
}

struct Line {
  std::vector<int> x, y;  // device coordinates
  int colour = 1;         // index in colour map 0
  int width = 0;          // pen width in pixels (0 and 1: X's thin lines)
};

// Colour map 0 of the tests and the pixels of its entries on a TrueColor
// display.
const char* const cmap0 = ".p cmd vxscmap0 4 #000000 #ffffff #ff0000 #00ff00";
const unsigned long colour_pixel[] = {0, 0xffffff, 0xff0000, 0x00ff00};

constexpr double XSCALE = static_cast<double>(W) / 32767, YSCALE = static_cast<double>(H) / 24575;
inline short pixel_x(int x) { return static_cast<short>(static_cast<int>(x * XSCALE)); }
inline short pixel_y(int y) { return static_cast<short>(static_cast<int>((24575 - y) * YSCALE)); }

// The world window is a little larger than asked for, so a world value can
// land a unit beside the device value it names. Points are kept a few units
// away from the pixel boundaries, so that they land on the pixel meant.
int settle_x(int x) {
  while (pixel_x(x - 3) != pixel_x(x + 3)) x += x > 16000 ? -3 : 3;
  return x;
}
int settle_y(int y) {
  while (pixel_y(y - 3) != pixel_y(y + 3)) y += y > 12000 ? -3 : 3;
  return y;
}

// Kinds of points a dense plot makes: repeated points, vertical runs inside
// a pixel column, long flat runs, small wiggles and jumps.
Line random_line(std::mt19937& rng, int n) {
  Line l;
  int x = static_cast<int>(rng() % 32768), y = static_cast<int>(rng() % 24576);
  for (int i = 0; i < n; i++) {
    switch (rng() % 8) {
      case 0: break;
      case 1: case 2: y += static_cast<int>(rng() % 4001) - 2000; break;
      case 3: case 4: x += static_cast<int>(rng() % 60); break;
      case 5: x += static_cast<int>(rng() % 601) - 300; y += static_cast<int>(rng() % 601) - 300; break;
      case 6: x = static_cast<int>(rng() % 32768); y = static_cast<int>(rng() % 24576); break;
      default: x += static_cast<int>(rng() % 21) - 10; y += static_cast<int>(rng() % 201) - 100; break;
    }
    x = x < 0 ? 0 : x > 32767 ? 32767 : x;
    y = y < 0 ? 0 : y > 24575 ? 24575 : y;
    l.x.push_back(settle_x(x));
    l.y.push_back(settle_y(y));
  }
  return l;
}

// The matrices lx and ly, holding the line.
void set_matrices(const Line& l) {
  std::string xs, ys;
  for (size_t i = 0; i < l.x.size(); i++) {
    xs += std::to_string(l.x[i]) + ' ';
    ys += std::to_string(l.y[i]) + ' ';
  }
  eval("catch {lx delete}; catch {ly delete}");
  size_t n = l.x.size();
  eval("matrix lx f " + std::to_string(n) + " = {" + xs + "}");
  eval("matrix ly f " + std::to_string(n) + " = {" + ys + "}");
}

// A fresh page whose world is the device range, white on black.
void new_page() {
  eval(".p cmd vxadv 0; .p cmd vxvpor 0 1 0 1; .p cmd vxwind 0 32767 0 24575; .p cmd vxcol0 1");
}

std::vector<unsigned long> read_image(Drawable d) {
  XImage* img = XGetImage(display(), d, 0, 0, W, H, AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) pixels.push_back(XGetPixel(img, x, y) & 0xffffff);
  XDestroyImage(img);
  return pixels;
}

// The lines drawn as the driver drew them before it reduced: device points
// to pixels (products truncated, y from the top), every 256-point chunk of
// each line in one request.
std::vector<unsigned long> unreduced(const std::vector<Line>& lines) {
  Display* d = display();
  Pixmap pm = XCreatePixmap(d, widget_window(), W, H, DefaultDepth(d, DefaultScreen(d)));
  GC gc = XCreateGC(d, pm, 0, nullptr);
  XSetForeground(d, gc, 0);
  XFillRectangle(d, pm, gc, 0, 0, W, H);
  for (const Line& l : lines) {
    XSetForeground(d, gc, colour_pixel[l.colour]);
    // Wide pens as the device sets them: square ends and corners.
    XSetLineAttributes(d, gc, static_cast<unsigned>(l.width > 1 ? l.width : 0), LineSolid,
                       CapButt, JoinBevel);
    int n = static_cast<int>(l.x.size());
    for (int start = 0; start < n; start += 255) {
      int m = n - start < 256 ? n - start : 256;
      if (m < 2) break;
      std::vector<XPoint> pts(static_cast<size_t>(m));
      for (int i = 0; i < m; i++) {
        pts[static_cast<size_t>(i)].x = pixel_x(l.x[start + i]);
        pts[static_cast<size_t>(i)].y = pixel_y(l.y[start + i]);
      }
      XDrawLines(d, pm, gc, pts.data(), m, CoordModeOrigin);
    }
  }
  std::vector<unsigned long> out = read_image(pm);
  XFreeGC(d, gc);
  XFreePixmap(d, pm);
  return out;
}

int differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
  return n;
}

int lit(const std::vector<unsigned long>& a) {
  int n = 0;
  for (unsigned long p : a) n += p != 0;
  return n;
}

class TkReduce : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NE(interp, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, (std::string("vxframe .p -width 300 -height 200 ") + GetParam() +
                                "; pack .p; update; " + cmap0)
                                   .c_str()),
              TCL_OK)
        << Tcl_GetStringResult(interp);
    new_page();
  }
  // What the window shows: with double buffering only the end of the page
  // copies the pixmap to it.
  std::vector<unsigned long> shown() {
    if (*GetParam()) eval(".p cmd vxeop");
    eval("update");
    return read_image(widget_window());
  }
  void TearDown() override { eval("destroy .p; update"); }
};

// Random lines, each drawn by its own command in a colour of its own, on
// pages of a few lines; the replay draws them without a command between.
TEST_P(TkReduce, RandomLinesGiveTheUnreducedPixels) {
  std::mt19937 rng(20240617);
  for (int page = 0; page < 12; page++) {
    new_page();
    std::vector<Line> lines;
    for (int k = 0; k < 3; k++) {
      int n = 1 + static_cast<int>(rng() % (k == 0 ? 3000 : 600));
      lines.push_back(random_line(rng, n));
      lines.back().colour = 1 + k;
      set_matrices(lines.back());
      eval(".p cmd vxcol0 " + std::to_string(1 + k) + "; .p cmd vxline " + std::to_string(n) +
           " lx ly");
    }
    std::vector<unsigned long> want = unreduced(lines);
    std::vector<unsigned long> got = shown();
    EXPECT_GT(lit(want), 0);
    EXPECT_EQ(differing(got, want), 0) << "page " << page;
    // The replay of the recorded page gives the same picture.
    eval(".p redraw; update");
    EXPECT_EQ(differing(shown(), want), 0) << "replay of page " << page;
  }
}

// Lines whose last driver call is a two-point line (the clipper hands those
// over as lines, not polylines) continue the reduced polyline.
TEST_P(TkReduce, ALastChunkOfTwoPointsContinuesTheLine) {
  std::mt19937 rng(7);
  std::vector<Line> lines;
  for (int n : {257, 512, 767}) {
    lines.push_back(random_line(rng, n));
    set_matrices(lines.back());
    eval(".p cmd vxline " + std::to_string(n) + " lx ly");
  }
  EXPECT_EQ(differing(shown(), unreduced(lines)), 0);
}

// The pen width that draws n pixels: the window shows the page's 720 points
// across its 300 pixels, and a width unit is 0.6 point, a quarter pixel.
std::string pen_of(int pixels) { return std::to_string(4 * pixels); }

// A wide pen covers other pixels when its line is cut differently: its lines
// are drawn as they come, each driver call a request of its own.
TEST_P(TkReduce, WideLinesAreDrawnAsTheyCome) {
  std::mt19937 rng(99);
  std::vector<Line> lines;
  for (int width : {4, 1, 7}) {
    int n = 300 + static_cast<int>(rng() % 400);
    lines.push_back(random_line(rng, n));
    lines.back().width = width;
    set_matrices(lines.back());
    eval(".p cmd vxwid " + pen_of(width) + "; .p cmd vxline " + std::to_string(n) + " lx ly");
  }
  // A corner on the point two driver calls share, on a page of its own:
  // two requests end there with square ends, one joined line would cut the
  // corner.
  new_page();
  lines.clear();
  Line corner;
  for (int i = 0; i < 256; i++) {
    corner.x.push_back(settle_x(4000 + 20 * i));
    corner.y.push_back(settle_y(18000));
  }
  for (int i = 1; i < 100; i++) {
    corner.x.push_back(corner.x[255]);
    corner.y.push_back(settle_y(18000 - 120 * i));
  }
  corner.width = 7;
  lines.push_back(corner);
  set_matrices(corner);
  eval(".p cmd vxwid " + pen_of(7) + "; .p cmd vxline 355 lx ly");
  EXPECT_EQ(differing(shown(), unreduced(lines)), 0);
}

INSTANTIATE_TEST_SUITE_P(Buffers, TkReduce, testing::Values("", "-doublebuffer 1"),
                         [](const testing::TestParamInfo<const char*>& p) {
                           return std::string(*p.param ? "DoubleBuffer" : "WindowAndPixmap");
                         });

// X requests a command sends, counted by the connection's sequence number.
unsigned long requests(const std::string& script) {
  eval("update");
  XSync(display(), False);
  unsigned long before = NextRequest(display());
  eval(script);
  XFlush(display());
  return NextRequest(display()) - before;
}

TEST(TkReduceRequests, ALongLineIsReducedAcrossTheDriverCalls) {
  eval("vxframe .p -width 300 -height 200; pack .p; update");
  new_page();
  // Two points in one pixel column, then 600 points in the same column:
  // three driver calls, one reduced line.
  set_matrices(Line{{16000, 16000}, {1000, 2000}});
  unsigned long two = requests(".p cmd vxline 2 lx ly");
  Line column;
  for (int i = 0; i < 600; i++) {
    column.x.push_back(16000 + i % 50);
    column.y.push_back(1000 + (i * 7919) % 20000);
  }
  set_matrices(column);
  EXPECT_EQ(requests(".p cmd vxline 600 lx ly"), two);

  // 200000 points over the 300 columns: a few points per column, in a
  // handful of requests where the unreduced line takes 785 per drawable.
  eval("catch {lx delete}; catch {ly delete}; matrix lx f 200000; matrix ly f 200000");
  eval("for {set i 0} {$i < 200000} {incr i} {"
       " lx $i = [expr {$i * 0.163835}]; ly $i = [expr {12000 + 8000 * sin($i * 0.01)}] }");
  unsigned long many = requests(".p cmd vxline 200000 lx ly");
  EXPECT_LE(many, two + 2 * (4 * 300 / 255 + 2));
  eval("destroy .p; update");
}

// ---- The anti-aliased mode ----

// Every point of a line stroked whole by cairo as the widget's anti-aliased
// mode strokes (cairo's rasteriser on an alpha image): pixel centres, the
// pen's width, square ends and mitred corners for one pixel, cut ones for
// wider pens. The coverage is the ink.
InkImage every_point_aa(const Line& l) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
  cairo_t* cr = cairo_create(s);
  int w = l.width > 1 ? l.width : 1;
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
  for (size_t i = 0; i < l.x.size(); i++) {
    double u = l.x[i] * XSCALE + 0.5, v = (24575 - l.y[i]) * YSCALE + 0.5;
    if (i == 0)
      cairo_move_to(cr, u, v);
    else
      cairo_line_to(cr, u, v);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  InkImage img;
  img.w = W;
  img.h = H;
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) img.ink.push_back(data[static_cast<size_t>(y) * stride + x]);
  cairo_surface_destroy(s);
  return img;
}

// The green of the window's pixels: the ink of a white line on black.
InkImage green_ink(const std::vector<unsigned long>& pixels) {
  InkImage img;
  img.w = W;
  img.h = H;
  for (unsigned long p : pixels) img.ink.push_back(static_cast<int>((p >> 8) & 255));
  return img;
}

// Smooth lines and random walks come out as every point gives them, within
// the rounding of anti-aliasing. A dense noisy band is the same inside; at
// its edges the window keeps only a few points of each strip, so a tip may
// move within the strip: it has ink where every point has, and its shades
// differ a little on average. The same after a replay.
TEST(TkReduceAntialias, LinesGiveWhatEveryPointGives) {
  eval("vxframe .p -width 300 -height 200 -antialias 1; pack .p; update; " + std::string(cmap0));
  std::mt19937 rng(42);
  auto uniform = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
  struct Case {
    const char* name;
    bool dense;
    Line line;
  };
  std::vector<Case> cases;
  for (int width : {1, 3}) {
    Line sine, walk, noise;
    for (int i = 0; i < 12000; i++) {
      sine.x.push_back(1000 + i * 2.5);
      sine.y.push_back(static_cast<int>(12000 + 9000 * std::sin(i * 0.0008)));
    }
    double y = 12000;
    for (int i = 0; i < 6000; i++) {
      y += (uniform() - 0.5) * 600;
      if (y < 3000 || y > 21000) y = 24000 - y;  // kept inside the window
      walk.x.push_back(31000 - i * 4);
      walk.y.push_back(static_cast<int>(y));
    }
    for (int i = 0; i < 20000; i++) {
      noise.x.push_back(8000 + i * 0.4);
      noise.y.push_back(static_cast<int>(5000 + 15000 * uniform()));
    }
    for (Line* l : {&sine, &walk, &noise}) l->width = width;
    cases.push_back({"sine", false, sine});
    cases.push_back({"walk", false, walk});
    cases.push_back({"noise", true, noise});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " width " + std::to_string(k.line.width));
    // A world that the window's margin of 1e-5 of its range on either side
    // widens to the device range itself: a world point lands on the device
    // point of the same number, as the comparison's points assume.
    eval(".p cmd vxadv 0; .p cmd vxvpor 0 1 0 1; .p cmd vxcol0 1; "
         ".p cmd vxwind 0.32766 32766.6723 0.245745 24574.7543");
    set_matrices(k.line);
    eval(".p cmd vxwid " + pen_of(k.line.width) + "; .p cmd vxline " +
         std::to_string(k.line.x.size()) + " lx ly");
    InkImage every = every_point_aa(k.line);
    for (const char* step : {"update", ".p redraw; update"}) {
      SCOPED_TRACE(step);
      eval(step);
      InkComparison c = compare_ink(green_ink(read_image(widget_window())), every,
                                    k.line.width > 1 ? k.line.width : 1);
      EXPECT_EQ(c.lost, 0.0);
      EXPECT_LE(c.worst_inside, 2);
      if (k.dense) {
        EXPECT_GT(c.inside, 1000) << "the band is solid inside";
        EXPECT_LE(c.ink, 0.02);
        EXPECT_LE(c.mean, 4.0);
      } else {
        EXPECT_LE(c.worst, 3);
      }
    }
  }
  eval("destroy .p; update");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "reduce_test: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tcl_SetVar(interp, "auto_path", VX_PACKAGE_PARENT,
             TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
  if (Tcl_Eval(interp, "package require Vurdexter; wm geometry . +0+0; update") != TCL_OK) {
    fprintf(stderr, "reduce_test: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  return RUN_ALL_TESTS();
}
