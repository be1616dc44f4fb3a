// The cairo devices pdf, svg and png: every file checked by the tools other
// programs read them with (Ghostscript and pdfinfo, an XML parser and
// rsvg-convert, libpng through cairo), one graph rendered on all of them and
// on psc and compared pixel by pixel, pages and families, resolutions, the
// point reduction against the unreduced line, and failed opens and writes.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/driver.h"
#include "core/drvopt.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "support/child.h"
#include "support/inkcompare.h"
#include "support/raster.h"
#include "support/recorder.h"
#include "support/scratch.h"
#include "support/textfile.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A portrait raster turned a quarter turn clockwise: the left edge goes up.
Image turn_clockwise(const Image& in) {
  Image out;
  out.w = in.h;
  out.h = in.w;
  out.rgb.resize(in.rgb.size());
  for (int y = 0; y < out.h; y++)
    for (int x = 0; x < out.w; x++) memcpy(&out.rgb[3 * (static_cast<size_t>(y) * out.w + x)], in.at(y, in.h - 1 - x), 3);
  return out;
}

// The share of inked pixels of either raster that have no ink of the other
// within one pixel.
double ink_difference(const Image& a, const Image& b, long* inked) {
  if (a.w != b.w || a.h != b.h) return 1.0;
  std::vector<bool> ma = ink(a), mb = ink(b);
  auto near = [&](const std::vector<bool>& m, int x, int y) {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < a.w && v < a.h && m[static_cast<size_t>(v) * a.w + u]) return true;
      }
    return false;
  };
  long total = 0, missing = 0;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      size_t i = static_cast<size_t>(y) * a.w + x;
      if (ma[i]) {
        total++;
        missing += !near(mb, x, y);
      }
      if (mb[i]) {
        total++;
        missing += !near(ma, x, y);
      }
    }
  *inked = total / 2;
  return total ? static_cast<double>(missing) / total : 1.0;
}

// The number of distinct colours: a few on an aliased raster, many more
// along the smoothed edges of an anti-aliased one.
size_t colours(const Image& img) {
  std::vector<bool> seen(1 << 24);
  size_t n = 0;
  for (size_t i = 0; i < img.rgb.size(); i += 3) {
    size_t c = (static_cast<size_t>(img.rgb[i]) << 16) | (img.rgb[i + 1] << 8) | img.rgb[i + 2];
    if (seen[c]) continue;
    seen[c] = true;
    n++;
  }
  return n;
}

// The value of "key:" in the output of pdfinfo.
std::string info_field(const std::string& out, const std::string& key) {
  size_t at = 0;
  if (out.compare(0, key.size() + 1, key + ":") != 0) {
    at = out.find("\n" + key + ":");
    if (at == std::string::npos) return "";
    at++;
  }
  at += key.size() + 1;
  size_t end = out.find('\n', at);
  std::string v = out.substr(at, end - at);
  return v.substr(v.find_first_not_of(' '));
}

class CairoTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    reset_streams();
    vxP_clear_driver_options();
    dir_ = std::string(VX_TEST_BINARY_DIR) + "/cairo_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override {
    reset_streams();
    vxP_clear_driver_options();
    if (!HasFailure()) {
      ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Starts the current stream on device writing to file, on a white ground,
  // at the first page.
  void start(const char* device, const std::string& file) {
    vxscolbg(255, 255, 255);
    vxsdev(device);
    vxsfnam(file.c_str());
    CaptureStderr();
    vxinit();
    opened_ = GetCapturedStderr();
    vxadv(0);
  }
  static void finish() { reset_streams(); }

  static void poly(std::vector<short> x, std::vector<short> y) {
    vxP_driver_polyline(x.data(), y.data(), static_cast<int>(x.size()));
  }

  std::string dir_;
  std::string opened_;
};

// A framed graph with what a paper's figure holds: axes and tick labels,
// labels with Greek letters, sub- and superscripts, a thick coloured line,
// a solid and a hatched fill, text at an angle.
void framed_graph() {
  vxcol0(1);
  vxenv(0.0f, 10.0f, -1.5f, 1.5f, 0, 1);
  vxcol0(9);
  vxlab("Time #gt (s)", "Amplitude #ga#u2#d", "Damped wave: e#u-#gt/10#d sin #gw#dn#u#gt");
  std::vector<float> x(300), y(300);
  for (int i = 0; i < 300; i++) {
    x[i] = i / 29.9f;
    y[i] = std::exp(-x[i] / 10) * std::sin(2.5f * x[i]);
  }
  vxcol0(3);
  vxwid(8);
  vxline(300, x.data(), y.data());
  vxwid(3);
  float bx[4] = {6.5f, 9.5f, 9.5f, 6.5f}, by[4] = {0.7f, 0.7f, 1.3f, 1.3f};
  vxcol0(14);
  vxpsty(0);
  vxfill(4, bx, by);
  float tx[3] = {0.5f, 3.0f, 0.5f}, ty[3] = {-1.3f, -1.3f, -0.4f};
  vxcol0(10);
  vxpsty(3);
  vxfill(3, tx, ty);
  vxpsty(0);
  vxcol0(8);
  vxptex(5.0f, -1.0f, 1.0f, 0.4f, 0.5f, "#gl = 2#gp/k#d0");
}

// ---- One graph on four devices ----

TEST_F(CairoTest, OneGraphGivesTheSamePictureOnPscPdfSvgAndPng) {
  if (!have("gs") || !have("pdfinfo") || !have("rsvg-convert") || !have("xmllint"))
    GTEST_SKIP() << "needs gs, pdfinfo, rsvg-convert and xmllint";
  const char* devices[] = {"psc", "pdf", "svg", "png"};
  for (const char* dev : devices) {
    SCOPED_TRACE(dev);
    reset_streams();
    start(dev, path(std::string("graph.") + dev));
    EXPECT_EQ(opened_, "Opened " + path(std::string("graph.") + dev) + "\n");
    framed_graph();
    finish();
  }

  // Each file is sound for the tools that read its kind.
  Command gs = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path("graph.pdf") + "'");
  EXPECT_EQ(gs.status, 0) << gs.out;
  EXPECT_EQ(gs.out, "");
  Command info = run("pdfinfo '" + path("graph.pdf") + "'");
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_EQ(info_field(info.out, "Pages"), "1");
  EXPECT_EQ(info_field(info.out, "Page size"), "792 x 612 pts (letter)");
  EXPECT_EQ(info_field(info.out, "Title"), "Vurdex Graph");
  EXPECT_EQ(info_field(info.out, "Creator"), "Vurdex Version 5.1.0");
  Command xml = run("xmllint --noout '" + path("graph.svg") + "'");
  EXPECT_EQ(xml.status, 0) << xml.out;
  EXPECT_EQ(xml.out, "");
  std::string svg = read_file(path("graph.svg"));
  EXPECT_NE(svg.find("width=\"792pt\" height=\"612pt\""), std::string::npos);

  // Rasters at 100 dpi: psc is a portrait letter page with the graph turned
  // onto it; the others are the same page in landscape.
  Command r1 = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sPAPERSIZE=letter "
               "-dFIXEDMEDIA -sOutputFile='" + path("psc.png") + "' '" + path("graph.psc") + "'");
  ASSERT_EQ(r1.status, 0) << r1.out;
  Command r2 = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile='" +
               path("pdf.png") + "' '" + path("graph.pdf") + "'");
  ASSERT_EQ(r2.status, 0) << r2.out;
  Command r3 = run("rsvg-convert -d 100 -p 100 -b white -o '" + path("svg.png") + "' '" +
               path("graph.svg") + "'");
  ASSERT_EQ(r3.status, 0) << r3.out;

  Image ps, pdf, svgi, png;
  ASSERT_TRUE(load_png(path("psc.png"), &ps));
  ASSERT_TRUE(load_png(path("pdf.png"), &pdf));
  ASSERT_TRUE(load_png(path("svg.png"), &svgi));
  ASSERT_TRUE(load_png(path("graph.png"), &png));
  ASSERT_EQ(ps.w, 850);
  ASSERT_EQ(ps.h, 1100);
  ps = turn_clockwise(ps);
  for (const Image* img : {&pdf, &svgi, &png}) {
    EXPECT_EQ(img->w, 1100);
    EXPECT_EQ(img->h, 850);
  }

  struct Pair {
    const char* name;
    const Image* a;
    const Image* b;
  } pairs[] = {{"psc-pdf", &ps, &pdf}, {"psc-svg", &ps, &svgi}, {"psc-png", &ps, &png},
               {"pdf-svg", &pdf, &svgi}, {"pdf-png", &pdf, &png}, {"svg-png", &svgi, &png}};
  for (const Pair& p : pairs) {
    long inked = 0;
    double diff = ink_difference(*p.a, *p.b, &inked);
    EXPECT_LT(diff, 0.02) << p.name << ": " << inked << " inked pixels";
    printf("%s: %.3f %% of %ld inked pixels differ\n", p.name, 100 * diff, inked);
    EXPECT_GT(inked, 20000) << p.name;  // the graph is there at all
  }
  // The comparison sees a picture moved by three pixels.
  Image moved = png;
  for (int y = 0; y < moved.h; y++)
    memmove(&moved.rgb[3 * (static_cast<size_t>(y) * moved.w + 3)], png.at(0, y), 3 * (moved.w - 3));
  long inked = 0;
  EXPECT_GT(ink_difference(ps, moved, &inked), 0.1);

  // Only the cairo raster of the png device is smoothed.
  EXPECT_LT(colours(ps), 20u);
  EXPECT_GT(colours(png), 200u);
  // The solid fill is salmon (250, 128, 114) on every raster, the same area.
  auto salmon = [](const Image& img) {
    long n = 0;
    for (size_t i = 0; i < img.rgb.size(); i += 3)
      n += std::abs(img.rgb[i] - 250) < 4 && std::abs(img.rgb[i + 1] - 128) < 4 &&
           std::abs(img.rgb[i + 2] - 114) < 4;
    return n;
  };
  long area = salmon(ps);
  EXPECT_GT(area, 5000);
  for (const Image* img : {&pdf, &svgi, &png}) EXPECT_NEAR(salmon(*img), area, area / 20);
}

// ---- Pages and families ----

bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

// Three pages, each with a line of its own.
void three_pages() {
  for (int page = 0; page < 3; page++) {
    if (page > 0) vxadv(0);
    short x[2] = {1000, 30000}, y[2] = {static_cast<short>(2000 + 5000 * page), 20000};
    vxP_driver_line(x, y);
  }
}

TEST_F(CairoTest, ThreePagesGiveAThreePageDocumentOrThreeFamilyMembers) {
  if (!have("pdfinfo") || !have("xmllint")) GTEST_SKIP() << "needs pdfinfo and xmllint";
  start("pdf", path("pages.pdf"));
  three_pages();
  finish();
  Command info = run("pdfinfo '" + path("pages.pdf") + "'");
  EXPECT_EQ(info_field(info.out, "Pages"), "3") << info.out;

  // One page per file: the name given, then the members numbered 2 and 3;
  // with families on from the start every page is a numbered member.
  struct Case {
    const char* device;
    int family;
    const char* names[3];
  } cases[] = {
      {"svg", 0, {"p.svg", "p.svg.2", "p.svg.3"}},
      {"png", 0, {"p.png", "p.png.2", "p.png.3"}},
      {"svg", 1, {"f.svg.1", "f.svg.2", "f.svg.3"}},
      {"png", 1, {"f.png.1", "f.png.2", "f.png.3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.family ? " family" : ""));
    reset_streams();
    if (c.family) vxsfam(1, 1, 0);
    std::string base = path(std::string(c.family ? "f." : "p.") + c.device);
    start(c.device, base);
    three_pages();
    finish();
    std::vector<Image> pages(3);
    for (int i = 0; i < 3; i++) {
      std::string file = path(c.names[i]);
      ASSERT_TRUE(exists(file)) << file;
      if (strcmp(c.device, "svg") == 0) {
        Command xml = run("xmllint --noout '" + file + "'");
        EXPECT_EQ(xml.status, 0) << xml.out;
      } else {
        ASSERT_TRUE(load_png(file, &pages[i])) << file;
        EXPECT_EQ(pages[i].w, 1100);
        EXPECT_EQ(pages[i].h, 850);
      }
    }
    EXPECT_FALSE(exists(base + ".4"));
    EXPECT_EQ(exists(base), !c.family);
    // Each member holds its own page.
    if (strcmp(c.device, "png") == 0) {
      EXPECT_NE(pages[0].rgb, pages[1].rgb);
    }
  }
}

TEST_F(CairoTest, PagesOnStandardOutputFollowEachOther) {
  ChildResult r = run_in_child([this] {
    start("png", "-");
    three_pages();
    finish();
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string signature = "\x89PNG\r\n\x1a\n";
  int found = 0;
  for (size_t at = r.out.find(signature); at != std::string::npos;
       at = r.out.find(signature, at + 1))
    found++;
  EXPECT_EQ(found, 3);
  EXPECT_EQ(r.out.compare(0, signature.size(), signature), 0);
}

TEST_F(CairoTest, PortraitTurnsThePageAsPscDoes) {
  if (!have("pdfinfo") || !have("gs")) GTEST_SKIP() << "needs pdfinfo and gs";
  for (const char* dev : {"psc", "pdf"}) {
    reset_streams();
    vxsc->portrait = 1;
    start(dev, path(std::string("portrait.") + dev));
    framed_graph();
    finish();
  }
  Command info = run("pdfinfo '" + path("portrait.pdf") + "'");
  EXPECT_EQ(info_field(info.out, "Page size"), "612 x 792 pts (letter)") << info.out;
  Command r1 = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sPAPERSIZE=letter "
                   "-dFIXEDMEDIA -sOutputFile='" + path("psc.png") + "' '" + path("portrait.psc") + "'");
  Command r2 = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile='" +
                   path("pdf.png") + "' '" + path("portrait.pdf") + "'");
  ASSERT_EQ(r1.status + r2.status, 0) << r1.out << r2.out;
  Image ps, pdf;
  ASSERT_TRUE(load_png(path("psc.png"), &ps));
  ASSERT_TRUE(load_png(path("pdf.png"), &pdf));
  long inked = 0;
  EXPECT_LT(ink_difference(ps, pdf, &inked), 0.02);
  EXPECT_GT(inked, 20000);
}

TEST_F(CairoTest, APageBegunAndNeverDrawnOnLeavesNoFile) {
  start("png", path("t.png"));
  short x[2] = {100, 3000}, y[2] = {100, 3000};
  vxP_driver_line(x, y);
  vxadv(0);  // ends page 1 and begins page 2, which stays empty
  finish();
  EXPECT_TRUE(exists(path("t.png")));
  EXPECT_FALSE(exists(path("t.png.2")));

  // A stream that draws nothing still leaves a picture: a blank page.
  reset_streams();
  start("png", path("blank.png"));
  finish();
  Image img;
  ASSERT_TRUE(load_png(path("blank.png"), &img));
  EXPECT_EQ(colours(img), 1u);
}

TEST_F(CairoTest, PngResolutionFromTheStreamTheDriverOptionAndItsLimits) {
  struct Case {
    float stream_dpi;
    const char* drvopt;
    int portrait;
    int w, h;
    const char* message;
  } cases[] = {
      {0, nullptr, 0, 1100, 850, ""},
      {200, nullptr, 0, 2200, 1700, ""},
      {0, "dpi=50", 0, 550, 425, ""},
      {300, "dpi=72", 0, 792, 612, ""},  // the driver option wins
      {0, nullptr, 1, 850, 1100, ""},
      {0, "dpi=100000", 0, 1100, 850,
       "png: A resolution of 100000 x 100000 dpi is out of range, aborting operation\n"},
      {0, "dpi=-5", 0, 1100, 850,
       "png: A resolution of -5 x -5 dpi is out of range, aborting operation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    reset_streams();
    char message[VX_ABORT_MESSAGE_SIZE] = "";
    int flag = 0;
    vxP_set_abort_buffers(&flag, message);
    if (c.stream_dpi > 0) vxspage(c.stream_dpi, c.stream_dpi, 0, 0, 0, 0);
    vxsc->portrait = c.portrait;
    vxP_clear_driver_options();
    if (c.drvopt) vxP_set_driver_options(c.drvopt);
    start("png", path("r.png"));
    EXPECT_STREQ(message, c.message);
    short x[2] = {0, 32767}, y[2] = {0, 24575};
    vxP_driver_line(x, y);
    finish();
    Image img;
    ASSERT_TRUE(load_png(path("r.png"), &img));
    EXPECT_EQ(img.w, c.w);
    EXPECT_EQ(img.h, c.h);
  }
}

// ---- Failures ----

TEST_F(CairoTest, AnUnopenableFileIsAnErrorAndTheStreamGoesOn) {
  for (const char* dev : {"pdf", "svg", "png"}) {
    SCOPED_TRACE(dev);
    reset_streams();
    char message[VX_ABORT_MESSAGE_SIZE] = "";
    int flag = 0;
    vxP_set_abort_buffers(&flag, message);
    // A short directory of its own, so that the whole message fits the
    // abort buffer wherever the build tree lives.
    ScratchDir scratch;
    std::string file = scratch.file(std::string("no/x.") + dev);
    start(dev, file);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(std::string(message),
              std::string(dev) + ": Cannot open " + file + ": No such file or directory, aborting operation\n");
    flag = 0;
    message[0] = '\0';
    three_pages();  // nothing to write to, and no second report
    finish();
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(vxsc->output_file, nullptr);
  }
}

TEST_F(CairoTest, AFullDiskIsReportedOnceAndTheFileIsClosed) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const char* dev : {"pdf", "svg", "png"}) {
    SCOPED_TRACE(dev);
    reset_streams();
    char message[VX_ABORT_MESSAGE_SIZE] = "";
    int flag = 0;
    vxP_set_abort_buffers(&flag, message);
    start(dev, "/dev/full");
    EXPECT_EQ(flag, 0);
    framed_graph();
    vxadv(0);  // the page is finished and written
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(std::string(message),
              std::string(dev) + ": Cannot write to /dev/full: No space left on device, aborting operation\n");
    flag = 0;
    message[0] = '\0';
    // pdf goes on in the same file; svg and png would start the next member
    // of /dev/full at the next drawing.
    if (strcmp(dev, "pdf") == 0) framed_graph();
    finish();
    EXPECT_EQ(flag, 0) << message;
    EXPECT_EQ(vxsc->output_file, nullptr);
    EXPECT_EQ(vxsc->level, 0);
  }
}

// ---- Point reduction ----

// The device's page geometry at 100 dpi: where device points land.
void to_pixels(int x, int y, double* u, double* v) {
  const double s = 720.0 / 32768, k = 100.0 / 72;
  *u = (32 + s * x) * k;
  *v = (32 + s * (24575 - y)) * k;
}

struct Points {
  std::vector<short> x, y;
  void add(double px, double py) {
    x.push_back(static_cast<short>(std::lround(px)));
    y.push_back(static_cast<short>(std::lround(py)));
  }
};

// Every point of a line stroked by cairo with the png device's pen (map 0
// entry 1, red; core/figure.h's widths) on a white page of 1100 x 850.
Image every_point(const Points& p, int width, const std::string& file) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1100, 850);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_set_line_width(cr, vxP_pen_points(width) * 100 / 72);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 1.0);
  for (size_t i = 0; i < p.x.size(); i++) {
    double u, v;
    to_pixels(p.x[i], p.y[i], &u, &v);
    if (i == 0)
      cairo_move_to(cr, u, v);
    else
      cairo_line_to(cr, u, v);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  Image img;
  load_png(file, &img);
  return img;
}

// The ink of a red line on white: 255 minus the green of each pixel.
InkImage red_ink(const Image& img) {
  InkImage out;
  out.w = img.w;
  out.h = img.h;
  out.ink.resize(static_cast<size_t>(img.w) * img.h);
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) out.ink[static_cast<size_t>(y) * img.w + x] = 255 - img.at(x, y)[1];
  return out;
}

// The png device draws a line as its every point would, reduced in the
// image's own pixels: a line that does not turn back and forth many times
// in a strip of half the pen comes out the same within the rounding of
// anti-aliasing; dense noise is the same inside, and at its edges it has
// ink wherever the full line has and nowhere else. Each line is handed over
// in pieces of 256 points that start where the last one ended, as vxline
// sends it.
TEST_F(CairoTest, ReducedLineDrawsWhatEveryPointDraws) {
  uint32_t state = 2024;
  auto uniform = [&state] {  // a fixed sequence in 0..1
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  // A line drawn as it is, a dense band solid inside, dense thin bundles.
  enum Kind { kLine, kBand, kBundles };
  struct Case {
    const char* name;
    int width;  // pen, 0.2 point units
    Kind kind;
    Points points;
  };
  std::vector<Case> cases;
  {
    Points p;  // a sine, 8 points a pixel
    for (int i = 0; i < 8000; i++) p.add(1000 + i * 3.7, 12000 + 8000 * std::sin(i * 0.004));
    cases.push_back({"sine", 3, kLine, p});
  }
  {
    Points p;  // a circle drawn backwards and round again: x turns back
    for (int i = 0; i < 6000; i++)
      p.add(16000 + 9000 * std::cos(-i * 0.002), 12000 + 9000 * std::sin(-i * 0.002));
    cases.push_back({"circle", 5, kLine, p});
  }
  {
    Points p;  // a random walk from right to left, with repeated points
    double y = 12000;
    for (int i = 0; i < 8000; i++) {
      y += (uniform() - 0.5) * 300;
      p.add(30000 - i * 3.3, y);
      if (i % 40 == 0) p.add(30000 - i * 3.3, y);
    }
    cases.push_back({"walk", 3, kLine, p});
  }
  {
    Points p;  // a sawtooth with a thick pen
    for (int i = 0; i < 3000; i++) p.add(2000 + i * 9.0, 8000 + (i % 100) * 80);
    cases.push_back({"thick", 30, kLine, p});
  }
  {
    Points p;  // uniform noise, 200 points a pixel
    for (int i = 0; i < 24000; i++) p.add(4000 + i * 0.15, 6000 + 12000 * uniform());
    cases.push_back({"noise", 3, kBand, p});
  }
  {
    Points p;  // noise over a slow wave with a wide pen
    for (int i = 0; i < 24000; i++)
      p.add(20000 + i * 0.2, 12000 + 5000 * std::sin(i * 0.0004) + 3000 * uniform());
    cases.push_back({"wave", 12, kBand, p});
  }
  {
    // Dense runs in each device column, a jump back, and a column revisited
    // later.
    Points p;
    for (int i = 0; i < 6000; i++) {
      p.add(2000 + i / 9, 12000 + static_cast<int>(6000 * std::sin(i * 0.002)) + (i * 7919 % 13) * 150);
      if (i % 50 == 0) p.add(p.x.back(), p.y.back());
    }
    for (int i = 0; i < 400; i++) p.add(2300 + (i % 3), 3000 + 40 * i);
    cases.push_back({"bundles", 5, kBundles, p});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string name = std::string("reduced-") + k.name + ".png";
    start("png", path(name));
    vxwid(k.width);
    const Points& p = k.points;
    for (size_t at = 0; at + 1 < p.x.size(); at += 255) {
      size_t n = std::min<size_t>(256, p.x.size() - at);
      poly(std::vector<short>(p.x.begin() + at, p.x.begin() + at + n),
           std::vector<short>(p.y.begin() + at, p.y.begin() + at + n));
    }
    finish();
    Image reduced;
    ASSERT_TRUE(load_png(path(name), &reduced));
    Image every = every_point(p, k.width, path(std::string("every-") + k.name + ".png"));
    ASSERT_EQ(reduced.rgb.size(), every.rgb.size());
    InkComparison c = compare_ink(red_ink(reduced), red_ink(every), vxP_pen_points(k.width) * 100 / 72);
    EXPECT_EQ(c.lost, 0.0);
    EXPECT_LE(c.worst_inside, 2);
    if (k.kind == kLine) {
      EXPECT_LE(c.worst, 3);
    } else {
      EXPECT_LE(c.ink, 0.05);
      if (k.kind == kBand) {
        EXPECT_GT(c.inside, 1000) << "the band is solid inside";
      }
    }
  }
}

TEST_F(CairoTest, FillsThatMeetLeaveNoSeam) {
  // Twenty blue rectangles side by side, their common edges at device x
  // values that fall anywhere within a pixel: along a row through them
  // every pixel is the fill's colour, none lighter where two meet.
  start("png", path("seams.png"));
  vxcol0(9);
  for (int k = 0; k < 20; k++) {
    short x0 = static_cast<short>(8000 + 773 * k), x1 = static_cast<short>(x0 + 773);
    short x[4] = {x0, x1, x1, x0}, y[4] = {10000, 10000, 14000, 14000};
    vxP_driver_fill(x, y, 4);
  }
  finish();
  Image img;
  ASSERT_TRUE(load_png(path("seams.png"), &img));
  double u0, v, u1;
  to_pixels(8000, 12000, &u0, &v);
  to_pixels(8000 + 20 * 773, 12000, &u1, &v);
  int row = static_cast<int>(v), lighter = 0;
  for (int x = static_cast<int>(u0) + 2; x < static_cast<int>(u1) - 2; x++) {
    const unsigned char* p = img.at(x, row);
    lighter += p[0] > 8 || p[1] > 8 || p[2] < 247;
  }
  EXPECT_EQ(lighter, 0) << "pixels of the row lighter than the fill";
}

TEST_F(CairoTest, ADenseLineKeepsItsSvgFileSmall) {
  // 50 000 points in 100 device columns: at most four of each column's run
  // reach the file.
  std::vector<short> x(50000), y(50000);
  for (int i = 0; i < 50000; i++) {
    x[i] = static_cast<short>(10000 + i / 500);
    y[i] = static_cast<short>(5000 + (i * 37) % 10000);
  }
  start("svg", path("dense.svg"));
  for (size_t at = 0; at + 1 < x.size(); at += 255) {
    int n = static_cast<int>(std::min<size_t>(256, x.size() - at));
    poly(std::vector<short>(x.begin() + at, x.begin() + at + n),
         std::vector<short>(y.begin() + at, y.begin() + at + n));
  }
  finish();
  std::string svg = read_file(path("dense.svg"));
  size_t points = 0;
  for (char c : svg) points += c == 'L' || c == 'M';
  EXPECT_LE(points, 4u * 100 + 10);
  EXPECT_GE(points, 2u * 100);
  EXPECT_LT(svg.size(), 20000u);
}

}  // namespace
