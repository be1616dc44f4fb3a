// The PostScript devices: files read back byte by byte, every file run
// through Ghostscript, pages, families, options, text records and write
// failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "core/driver.h"
#include "core/drvopt.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "support/child.h"
#include "support/recorder.h"
#include "support/scratch.h"
#include "support/textfile.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

// Ghostscript's complaints about a file: empty when it renders cleanly.
std::string ghostscript_errors(const std::string& path, const std::string& device = "nullpage",
                               const std::string& extra = "") {
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " " + extra + " '" +
                    path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "cannot run gs";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (status != 0) out += "\n(gs exit status " + std::to_string(status) + ")";
  return out;
}

// The prolog as it must stand in every file, after the date line.
const char* const kProlog[] = {
    "%%Pages: (atend)",
    "%%EndComments",
    "",
    "/PSSave save def",
    "/PSDict 200 dict def",
    "PSDict begin",
    "/@restore /restore load def",
    "/restore",
    "   {vmstatus pop",
    "    dup @VMused lt {pop @VMused} if",
    "    exch pop exch @restore /@VMused exch def",
    "   } def",
    "/@pri",
    "   {",
    "    ( ) print",
    "    (                                       ) cvs print",
    "   } def",
    "/@copies",
    "   {",
    "    /#copies exch def",
    "   } def",
    "/@start",
    "   {",
    "    vmstatus pop /@VMused exch def pop",
    "   } def",
    "/@end",
    "   {flush",
    "    end",
    "    PSSave restore",
    "   } def",
    "/bop",
    "   {",
    "    /SaveImage save def",
    "   } def",
    "/eop",
    "   {",
    "    showpage",
    "    SaveImage restore",
    "   } def",
    "/@line",
    "   {0 setlinecap",
    "    0 setlinejoin",
    "    1 setmiterlimit",
    "   } def",
    "/@hsize   {/hs exch def} def",
    "/@vsize   {/vs exch def} def",
    "/@hoffset {/ho exch def} def",
    "/@voffset {/vo exch def} def",
    "/lw 3 def",
    "/@SetPlot",
    "   {",
    "    ho vo translate",
    "    XScale YScale scale",
    "    lw setlinewidth",
    "   } def",
    "/XScale",
    "   {hs 3600 div} def",
    "/YScale",
    "   {vs 2700 div} def",
    "/M {moveto} def",
    "/D {lineto} def",
    "/A {0.5 0 360 arc} def",
    "/S {stroke} def",
    "/Z {stroke newpath} def",
    "/F {fill} def",
    "/C {setrgbcolor} def",
    "/G {setgray} def",
    "/W {setlinewidth} def",
    "/SF {selectfont} def",
    "/R {rotate} def",
    "/SW {stringwidth 2 index mul exch 2 index mul exch rmoveto pop} bind def",
    "/B {Z -160 -160 M -160 3759 D 2859 3759 D 2859 -160 D -160 -160 closepath} def",
    "end",
    "",
    "PSDict begin",
    "@start",
    "1 @copies",
    "@line",
    "720 @hsize",
    "540 @vsize",
    "32 @hoffset",
    "32 @voffset",
    "@SetPlot",
    "",
};
constexpr size_t kPrologLines = sizeof kProlog / sizeof kProlog[0];
static_assert(kPrologLines == 90 - 6, "lines 7 to 90 of the header");

// Each test gets fresh streams and a scratch directory; every PostScript
// file it names is checked by Ghostscript once the streams are ended.
class PsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    reset_streams();
    vxP_clear_driver_options();
    dir_ = std::string(VX_TEST_BINARY_DIR) + "/ps_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override {
    finish();
    vxP_clear_driver_options();
    for (const std::string& path : checked_) {
      SCOPED_TRACE(path);
      EXPECT_EQ(ghostscript_errors(path), "");
    }
    if (!HasFailure()) {
      ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
  }

  // A file of the scratch directory that Ghostscript will check.
  std::string path(const std::string& name) {
    std::string p = dir_ + "/" + name;
    checked_.push_back(p);
    return p;
  }

  // Starts the current stream on a PostScript device writing to file.
  void start(const char* device, const std::string& file) {
    vxsdev(device);
    vxsfnam(file.c_str());
    CaptureStderr();
    vxinit();
    opened_ = GetCapturedStderr();
    vxadv(0);  // the first subpage; later calls begin new pages
  }
  // Ends every stream: pages are ended and files closed.
  void finish() { reset_streams(); }

  // Device-coordinate drawing straight through the driver interface.
  static void seg(int x1, int y1, int x2, int y2) {
    short x[2] = {static_cast<short>(x1), static_cast<short>(x2)};
    short y[2] = {static_cast<short>(y1), static_cast<short>(y2)};
    vxP_driver_line(x, y);
  }
  static void poly(const std::vector<short>& x, const std::vector<short>& y) {
    std::vector<short> xs = x, ys = y;
    vxP_driver_polyline(xs.data(), ys.data(), static_cast<int>(xs.size()));
  }
  static void fill(const std::vector<short>& x, const std::vector<short>& y) {
    std::vector<short> xs = x, ys = y;
    vxP_driver_fill(xs.data(), ys.data(), static_cast<int>(xs.size()));
  }

  // The page body: everything after the prolog up to the trailer.
  static std::string body(const std::string& text) {
    size_t from = text.find("%%Page: ");
    size_t to = text.find("\n%%Trailer");
    return from == std::string::npos ? "" : text.substr(from, to - from);
  }
  // The paths of a page: the text after each " Z\n", up to the next one.
  static std::vector<std::string> paths(const std::string& text) {
    std::vector<std::string> out;
    std::string b = body(text);
    for (size_t at = b.find(" Z\n"); at != std::string::npos;) {
      size_t next = b.find(" Z\n", at + 3);
      out.push_back(b.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3));
      at = next;
    }
    return out;
  }

  std::string dir_;
  std::string opened_;
  std::vector<std::string> checked_;
};

}  // namespace

// ---- Header, prolog and the first path ----

TEST_F(PsTest, HeaderAndPrologStandAsListed) {
  std::string file = path("header.ps");
  start("ps", file);
  EXPECT_EQ(opened_, "Opened " + file + "\n");
  EXPECT_EQ(vxsc->phy_xmin, 0);
  EXPECT_EQ(vxsc->phy_xmax, 3599);
  EXPECT_EQ(vxsc->phy_ymax, 2699);
  EXPECT_EQ(vxsc->drv_solid_fill, 1);
  EXPECT_EQ(vxsc->colour_output, 0);
  seg(100, 100, 200, 200);
  finish();

  std::vector<std::string> lines = lines_of(read_file(file));
  ASSERT_GT(lines.size(), 90u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-2.0");
  EXPECT_EQ(lines[3], "%%Title: Vurdex Graph");
  EXPECT_EQ(lines[4], "%%Creator: Vurdex Version 5.1.0");
  EXPECT_EQ(lines[5], "%%CreationDate: Tue Nov 14 22:13:20 2023");
  for (size_t i = 0; i < kPrologLines; i++) EXPECT_EQ(lines[6 + i], kProlog[i]) << "line " << 7 + i;
  EXPECT_EQ(lines[90], "%%Page: 1 1");
  EXPECT_EQ(lines[91], "bop");
}

TEST_F(PsTest, FirstPathOfOneSegmentAndTheRewrittenBox) {
  std::string file = path("first.ps");
  start("ps", file);
  seg(0, 0, 3599, 0);
  finish();
  std::string text = read_file(file);
  std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-2.0");
  // The path's box widened by half the default pen (0.6 point), rounded up
  // to a point, on every side: the box holds the ink.
  EXPECT_EQ(lines[1], "%%BoundingBox: 570 31 573 753");
  // The box line ran 6 bytes into the line of 27 percent signs.
  EXPECT_EQ(lines[2], std::string(21, '%'));
  EXPECT_EQ(lines[3], "%%Title: Vurdex Graph");
  EXPECT_NE(text.find(" Z\n2699 0 M 2699 3599 D"), std::string::npos);
  EXPECT_EQ(paths(text).size(), 1u);
  // The end of the file, after the only page.
  EXPECT_EQ(text.substr(text.size() - 37), "9 D S\neop\n\n%%Trailer\n%%Pages: 1\n@end\n");
}

TEST_F(PsTest, PlaceholderBoxWhenNothingIsRewritten) {
  // Before the trailer, the header holds the 23-character placeholder.
  std::string file = path("open.ps");
  start("ps", file);
  // The document is written to a new file, which takes its name when it
  // is complete: read it through the stream's file.
  fflush(vxsc->output_file);
  std::string text(4096, '\0');
  ssize_t n = pread(fileno(vxsc->output_file), &text[0], text.size(), 0);
  ASSERT_GT(n, 0);
  text.resize(static_cast<size_t>(n));
  std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[1], "%%BoundingBox:         ");
  EXPECT_EQ(lines[2], std::string(27, '%'));
}

// ---- Paths and segments ----

TEST_F(PsTest, HundredConnectedSegmentsBecomePathsOf40And40And20) {
  std::vector<short> x(101), y(101);
  for (int i = 0; i <= 100; i++) {
    x[i] = static_cast<short>(30 * i);
    y[i] = static_cast<short>(i % 2 ? 1000 : 1100);
  }
  // As one polyline and as 100 separate calls of one segment each.
  for (int variant = 0; variant < 2; variant++) {
    SCOPED_TRACE(variant ? "segments" : "polyline");
    reset_streams();
    std::string file = path(variant ? "segments.ps" : "polyline.ps");
    start("ps", file);
    if (variant)
      for (int i = 0; i < 100; i++) seg(x[i], y[i], x[i + 1], y[i + 1]);
    else
      poly(x, y);
    finish();
    std::string text = read_file(file);
    std::vector<std::string> p = paths(text);
    ASSERT_EQ(p.size(), 3u);
    int want[3] = {40, 40, 20};
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(count(p[k], " D"), want[k]) << "path " << k;
      EXPECT_EQ(count(p[k], " M"), 1);
    }
    // Each path starts with a move to where the last one ended: device
    // (x, y) is written as (2699 - y, x).
    EXPECT_EQ(p[0].substr(0, 18), "1599 0 M 1699 30 D");
    EXPECT_EQ(p[1].substr(0, 12), "1599 1200 M ");  // point 40: (1200, 1100)
    EXPECT_EQ(p[2].substr(0, 12), "1599 2400 M ");  // point 80
    // Output lines stay within 78 columns.
    for (const std::string& line : lines_of(body(text))) EXPECT_LE(line.size(), 78u) << line;
    EXPECT_EQ(vxsc->level, 0);
  }
}

TEST_F(PsTest, DotsBytesAndTheBoundingBox) {
  std::string file = path("dot.ps");
  start("ps", file);
  int before = vxsc->bytes_written;
  // The count grows as the open line is written out, at the latest when the
  // caller flushes.
  seg(500, 600, 500, 600);  // a dot
  vxflush();
  EXPECT_EQ(vxsc->bytes_written - before, static_cast<int>(strlen("2099 500 A")) + 1);
  seg(500, 600, 510, 620);  // continues from the dot
  vxflush();
  EXPECT_EQ(vxsc->bytes_written - before, 11 + static_cast<int>(strlen("2079 510 D")) + 1);
  finish();
  std::string text = read_file(file);
  EXPECT_NE(text.find(" Z\n2099 500 A 2079 510 D"), std::string::npos);
  // Page units 2079..2099 across, 500..510 up, and a point of ink round.
  EXPECT_EQ(lines_of(text)[1], "%%BoundingBox: 446 131 453 136");
}

// ---- Widths and colours ----

// Ghostscript's own box of what the page draws lies inside the written
// one, for thin and wide pens: the box encloses the ink.
TEST_F(PsTest, BoundingBoxEnclosesTheInk) {
  if (system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
  for (int width : {1, 3, 30}) {
    SCOPED_TRACE(width);
    std::string file = path("ink.ps");
    start("ps", file);
    vxwid(width);
    seg(100, 100, 3000, 100);
    seg(1000, 300, 1000, 2000);
    finish();
    std::vector<std::string> lines = lines_of(read_file(file));
    int x0, y0, x1, y1;
    ASSERT_EQ(sscanf(lines[1].c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + file + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[256] = "";
    int g0 = 0, h0 = 0, g1 = 0, h1 = 0;
    int found = 0;
    while (fgets(out, sizeof out, p))
      if (strncmp(out, "%%BoundingBox:", 14) == 0)
        found = sscanf(out + 14, "%d %d %d %d", &g0, &h0, &g1, &h1);
    pclose(p);
    ASSERT_EQ(found, 4);
    EXPECT_LE(x0, g0);
    EXPECT_LE(y0, h0);
    EXPECT_GE(x1, g1);
    EXPECT_GE(y1, h1);
  }
}

TEST_F(PsTest, PenWidthIsClamped) {
  // Width n is n times 0.6 point (3 units of 0.2 point), width 0 the same as
  // width 1, at most width 30.
  struct Case {
    int width, written;
  } cases[] = {{0, 3}, {1, 3}, {2, 6}, {29, 87}, {30, 90}, {50, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    reset_streams();
    std::string file = path("width" + std::to_string(c.width) + ".ps");
    vxwid(c.width);
    start("ps", file);
    seg(0, 0, 100, 100);
    vxwid(c.width + 1);  // the state change writes the next width
    vxwid(c.width);
    seg(100, 100, 200, 100);
    finish();
    std::string text = read_file(file);
    EXPECT_NE(text.find("/lw " + std::to_string(c.written) + " def\n"), std::string::npos);
    EXPECT_NE(text.find(" S\n" + std::to_string(c.written) + " W"), std::string::npos);
    int next = 3 * (c.width + 1 > 30 ? 30 : c.width + 1);
    EXPECT_NE(text.find(" S\n" + std::to_string(next) + " W S\n" + std::to_string(c.written) +
                        " W Z\n"),
              std::string::npos);
  }
}

TEST_F(PsTest, MonochromeGreyValues) {
  std::string file = path("grey.ps");
  start("ps", file);
  seg(0, 0, 10, 10);
  vxcol0(0);  // the background: white
  vxcol0(5);  // any other: black
  vxcol1(0.5f);
  VxColour pen = vxsc->current_colour;
  finish();
  std::string text = read_file(file);
  EXPECT_EQ(count(text, " C"), 0);  // no colour in monochrome
  EXPECT_EQ(count(text, "B 0."), 0);
  // The last point is defined, so each change moves back to it.
  EXPECT_NE(text.find(" S\n1.0000 G 2689 10 M \n S\n0.0000 G 2689 10 M \n"), std::string::npos);
  char want[64];
  snprintf(want, sizeof want, " S\n%.4f G 2689 10 M \n", 1.0f - pen.r / 255.0f);
  EXPECT_NE(text.find(want), std::string::npos) << want;
}

TEST_F(PsTest, ColourBackgroundFillsEveryPage) {
  std::string file = path("colour.ps");
  start("psc", file);
  EXPECT_EQ(vxsc->colour_output, 1);
  seg(0, 0, 10, 10);
  vxadv(0);
  seg(0, 0, 10, 10);
  vxrgb(1.0f, 0.5f, 0.0f);
  int green = vxsc->current_colour.g;
  finish();
  std::string text = read_file(file);
  EXPECT_EQ(count(text, "bop\nB 0.0000 0.0000 0.0000 C F\n"), 2);
  char want[64];
  snprintf(want, sizeof want, " S\n1.0000 %.4f 0.0000 C 2689 10 M \n", green / 255.0f);
  EXPECT_NE(text.find(want), std::string::npos);

  // A white background needs no fill; a grey one is written as it is.
  for (int grey : {255, 128}) {
    reset_streams();
    std::string f = path("bg" + std::to_string(grey) + ".ps");
    vxscolbg(grey, grey, grey);
    start("psc", f);
    seg(0, 0, 10, 10);
    finish();
    std::string t = read_file(f);
    snprintf(want, sizeof want, "B %.4f %.4f %.4f C F\n", grey / 255.0f, grey / 255.0f,
             grey / 255.0f);
    EXPECT_EQ(count(t, want), grey == 255 ? 0 : 1);
    EXPECT_EQ(count(t, "C F\n"), grey == 255 ? 0 : 1);
  }
}

TEST_F(PsTest, SolidFillGoesToTheDriver) {
  std::string file = path("fill.ps");
  start("psc", file);
  seg(0, 0, 100, 0);
  std::vector<short> x = {100, 2000, 2000, 100}, y = {100, 100, 1500, 1500};
  fill(x, y);
  seg(100, 0, 200, 0);  // starts a new path after the fill
  finish();
  std::string text = read_file(file);
  EXPECT_NE(text.find(" Z\n2599 100 M 2599 2000 D 1199 2000 D\n1199 100 D F  Z\n2699 100 M"),
            std::string::npos);
  EXPECT_EQ(vxsc->patt, 0);  // no switch to a software hatch
}

// ---- Pages and families ----

TEST_F(PsTest, PageCountsWithoutFamily) {
  std::string file = path("pages.ps");
  start("ps", file);
  seg(0, 0, 10, 10);
  vxadv(0);
  vxadv(0);  // an untouched page is not begun twice
  seg(0, 0, 10, 10);
  finish();
  std::string text = read_file(file);
  EXPECT_EQ(count(text, "%%Page: "), 2);
  EXPECT_NE(text.find("%%Page: 1 1\nbop\n"), std::string::npos);
  EXPECT_NE(text.find("%%Page: 2 2\nbop\n"), std::string::npos);
  EXPECT_EQ(count(text, "eop\n"), 2 + 1);  // two pages and the prolog's definition
  EXPECT_NE(text.find("%%Trailer\n%%Pages: 2\n@end\n"), std::string::npos);
}

TEST_F(PsTest, FamilyMembersByAdvanceAndBySize) {
  // A short directory, so that the member name fits vxgfnam's 79 characters
  // wherever the build tree lives.
  ScratchDir scratch;
  std::string base = scratch.file("out.ps");
  vxsfam(1, 1, -1);
  vxsc->family_digits = 2;
  start("ps", base);
  EXPECT_EQ(opened_, "Opened " + base + ".01\n");
  seg(0, 0, 10, 10);
  vxfamadv();
  CaptureStderr();
  vxadv(0);
  EXPECT_EQ(GetCapturedStderr(), "Opened " + base + ".02\n");
  char name[VX_FILE_NAME_BUFFER];
  vxgfnam(name);
  EXPECT_EQ(std::string(name), base + ".02");
  seg(0, 0, 10, 10);
  vxadv(0);  // no advance asked for and far below the size limit
  seg(0, 0, 20, 20);
  finish();
  for (const char* m : {".01", ".02"}) EXPECT_EQ(ghostscript_errors(base + m), "") << m;

  std::string one = read_file(base + ".01"), two = read_file(base + ".02");
  EXPECT_EQ(count(one, "%%Page: "), 1);
  EXPECT_NE(one.find("%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(one.find("%%Pages: 1\n"), std::string::npos);
  EXPECT_NE(two.find("%%Page: 2 1\n"), std::string::npos);
  EXPECT_NE(two.find("%%Page: 3 1\n"), std::string::npos);
  EXPECT_NE(two.find("%%Pages: 1\n"), std::string::npos);
  // Page units 2679..2699 across and 0..20 up, and a point of ink round:
  // the box of this member only.
  EXPECT_EQ(lines_of(two)[1], "%%BoundingBox: 566 31 573 38");
  EXPECT_NE(access((base + ".03").c_str(), F_OK), 0);

  // A small byte limit starts a new member at each page boundary.
  reset_streams();
  std::string small = dir_ + "/small.ps";
  vxsfam(1, 7, 100);
  vxsc->family_digits = 3;
  start("ps", small);
  for (int page = 0; page < 3; page++) {
    if (page) {
      CaptureStderr();
      vxadv(0);
      GetCapturedStderr();
    }
    std::vector<short> x(50), y(50);
    for (int i = 0; i < 50; i++) x[i] = y[i] = static_cast<short>(i * 40);
    poly(x, y);
  }
  finish();
  for (const char* m : {".007", ".008", ".009"}) {
    SCOPED_TRACE(m);
    checked_.push_back(small + m);
    std::string t = read_file(small + m);
    EXPECT_EQ(count(t, "%%Page: "), 1);
    EXPECT_EQ(count(t, "\nbop\n"), 1);
  }
}

TEST_F(PsTest, AdvanceAskedForBeforeInitLeavesAnEmptyFirstMember) {
  std::string base = dir_ + "/early.ps";
  vxsfam(1, 1, -1);
  vxfamadv();
  start("ps", base);
  EXPECT_EQ(opened_, "Opened " + base + ".1\nOpened " + base + ".2\n");
  // The resolution is the device's: the aspect factor was not yet known.
  EXPECT_FLOAT_EQ(vxsc->xpmm, 14.0625f);
  EXPECT_FLOAT_EQ(vxsc->ypmm, 14.0625f);
  seg(0, 0, 10, 10);
  finish();
  for (const char* m : {".1", ".2"}) checked_.push_back(base + m);
  EXPECT_EQ(count(read_file(base + ".1"), "%%Page: "), 0);
  EXPECT_EQ(count(read_file(base + ".2"), "%%Page: 1 1\n"), 1);
}

// ---- Driver options ----

TEST_F(PsTest, ColourAndTextOptions) {
  struct Case {
    const char* device;
    const char* options;
    int colour, text;
  } cases[] = {
      {"ps", "color=1", 1, 0},
      {"psc", "color=0", 0, 0},
      {"ps", "text=0", 0, 0},
      {"psc", "text=1", 1, 1},
      {"ps", "text=2,color=1", 1, 1},
      {"psc", "text=0", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.options);
    reset_streams();
    vxP_clear_driver_options();
    vxP_set_driver_options(c.options);
    start(c.device, path(std::string(c.device) + "_" + c.options + ".ps"));
    EXPECT_EQ(vxsc->colour_output, c.colour);
    EXPECT_EQ(vxsc->drv_text, c.text);
    seg(0, 0, 100, 100);
    finish();
  }
}

TEST_F(PsTest, UnknownDriverOptionEndsTheProcess) {
  std::string file = path("unknown.ps");
  ChildResult r = run_in_child([&] {
    vxP_set_driver_options("colour=1");
    vxsdev("ps");
    vxsfnam(file.c_str());
    vxinit();
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("Option 'colour' not recognized.\n\nRecognized options for this driver "
                       "are:\n\ntext:\tUse Postscript text (text=0|1|2)\ncolor:\tUse color "
                       "(color=0|1)\n"),
            std::string::npos)
      << r.err;
  checked_.clear();  // the file is left unfinished  // no file was begun
}

// ---- Text records ----

namespace {

const float kHorizontal[4] = {1, 0, 0, 1};
const float kVertical[4] = {0, -1, 1, 0};

void send_text(const float* xform, int x, int y, float just, const char* s) {
  VxTextRecord rec = {0, just, xform, x, y, x, y, s};
  vxP_driver_esc(ESC_DRAW_TEXT, &rec);
}

}  // namespace

TEST_F(PsTest, TextOptionOneWritesRotatedFonts) {
  vxP_set_driver_options("text=1");
  std::string file = path("text1.ps");
  start("ps", file);
  vxsc->chr_ht = 25.4f / 72.0f * 10;  // 10 points
  vxsc->font = 2;
  CaptureStderr();
  send_text(kHorizontal, 1000, 1000, 0.5f, "a#u2#d (x) #fiB#gp##\\ #(123)z#+q");
  std::string warnings = GetCapturedStderr();
  finish();
  std::string text = read_file(file);
  // Along device x the text runs up the page (a turn of 90 degrees); the
  // anchor moves half a font height (5 ft / 2 = 25 units) down in device y
  // before the turn onto the page: (1000, 975) is written as (1724, 1000).
  // The width copy has no escapes, and no Greek letter either.
  EXPECT_NE(text.find(" 1724 1000 M\ngsave 90.000 R\n/Times-Roman 70.0 SF\n"
                      "-0.500 (a2 \\(x\\) B#\\\\ zq) SW\n"),
            std::string::npos)
      << body(text);
  const char* segments =
      "/Times-Roman 70.0 SF\n(a) show\n"
      "/Times-Roman 70.0 SF\n0 35.000 rmoveto gsave\n(2) show\ngrestore (2) stringwidth rmoveto\n"
      "/Times-Roman 70.0 SF\n0 -35.000 rmoveto gsave\n( \\(x\\) ) show\n"
      "grestore ( \\(x\\) ) stringwidth rmoveto\n"
      "/Times-Italic 70.0 SF\n(B) show\n"
      "/Symbol 70.0 SF\n(p) show\n"
      "/Times-Roman 70.0 SF\n(#\\\\ ) show\n"
      "/Times-Roman 70.0 SF\n(z) show\n"
      "/Times-Roman 70.0 SF\n(q) show\n"
      "grestore\n";
  EXPECT_NE(text.find(segments), std::string::npos) << body(text);
  EXPECT_EQ(warnings,
            "\n*** VURDEX WARNING ***\n'g(...)' text escape sequence not processed.\n"
            "\n*** VURDEX WARNING ***\n'+', '-', and 'b' text escape sequences not processed.\n");
}

TEST_F(PsTest, TextOptionTwoWritesFontMatrices) {
  vxP_set_driver_options("text=2");
  std::string file = path("text2.ps");
  start("psc", file);
  vxsc->chr_ht = 25.4f / 72.0f * 10;
  send_text(kHorizontal, 1000, 1000, 0.0f, "H#uk");
  send_text(kVertical, 2000, 500, 1.0f, "V");
  finish();
  std::string text = read_file(file);
  // The font matrix turns the text a quarter turn onto the page: glyph x
  // runs up the page, glyph y to the left; the raised segment is shifted
  // along glyph y by 5 s ft / 2 = 35 units.
  EXPECT_NE(text.find(" 1724 1000 M\ngsave\n/Helvetica [0.000 70.000 -70.000 0.000 0 0] SF\n"
                      "-0.000 (Hk) SW\n"
                      "/Helvetica [0.000 70.000 -70.000 0.000 -0.000 0.000] SF\n(H) show\n"
                      "/Helvetica [0.000 70.000 -70.000 0.000 -35.000 0.000] SF\n(k) show\n"
                      "grestore\n"),
            std::string::npos)
      << body(text);
  // Vertical text runs to the left of the page, glyph tops down; its anchor
  // moves half a height along device x.
  EXPECT_NE(text.find(" 2199 2024 M\ngsave\n/Helvetica [-70.000 0.000 -0.000 -70.000 0 0] SF\n"
                      "-1.000 (V) SW\n"),
            std::string::npos);
  EXPECT_EQ(count(text, ") show\n"), 3);
}

TEST_F(PsTest, TextBeyondAsciiShowsTheSameCharacters) {
  // Greek as the Greek escape shows it, signs by their glyph names, ASCII
  // look-alikes as ASCII; measured with ASCII characters of their width.
  for (int option : {1, 2}) {
    SCOPED_TRACE("text=" + std::to_string(option));
    reset_streams();
    vxP_clear_driver_options();
    vxP_set_driver_options(option == 1 ? "text=1" : "text=2");
    std::string file = path("utf8_" + std::to_string(option) + ".ps");
    start("ps", file);
    vxsc->chr_ht = 25.4f / 72.0f * 10;
    send_text(kHorizontal, 1000, 1000, 0.0f,
              "T (\u00b0C) \u03b1\u00b5 \u00c5\u2013\u2213\u00e9\u0142\u00bd");
    finish();
    std::string text = read_file(file);
    EXPECT_NE(text.find("(T \\(oC\\) au A-+el2) SW\n"), std::string::npos) << body(text);
    const char* font = option == 1 ? "/Helvetica 70.0 SF\n" : "/Helvetica [";
    const char* symbol = option == 1 ? "/Symbol 70.0 SF\n" : "/Symbol [";
    for (std::string shown : {std::string(symbol), std::string("/degree glyphshow\n")}) {
      EXPECT_NE(text.find(shown), std::string::npos) << shown << body(text);
    }
    EXPECT_NE(text.find("SF\n/degree glyphshow\n"), std::string::npos);
    EXPECT_NE(text.find("SF\n(a) show\n"), std::string::npos) << "alpha in the Symbol font";
    EXPECT_NE(text.find("SF\n(m) show\n"), std::string::npos) << "micro is mu";
    for (const char* name : {"Aring", "eacute", "lslash", "onehalf"})
      EXPECT_NE(text.find(std::string("SF\n/") + name + " glyphshow\n"), std::string::npos) << name;
    EXPECT_NE(text.find("SF\n(-) show\n"), std::string::npos) << "en dash";
    EXPECT_NE(text.find("SF\n(+) show\n"), std::string::npos) << "no PostScript glyph";
    EXPECT_EQ(count(text, "/Symbol "), 3);
    EXPECT_NE(text.find(font), std::string::npos);
    // No byte beyond ASCII reaches the file.
    for (char c : text) ASSERT_GE(static_cast<signed char>(c), 0);
  }
}

TEST_F(PsTest, TextFollowsEveryOrientationInBothTextModes) {
  // Horizontal text runs along the plot's x axis, which the orientation
  // turns clockwise by quarter turns before the device is turned onto the
  // page: up the page, right, down, left. A lowered segment after a raised
  // one is back on the baseline.
  struct Case {
    int ori;
    const char *rotate, *matrix, *shifted;
  } cases[] = {
      {0, "gsave 90.000 R\n", "[0.000 70.000 -70.000 0.000 0 0]", "-35.000 0.000] SF\n(2)"},
      {1, "gsave 0.000 R\n", "[70.000 0.000 0.000 70.000 0 0]", "0.000 35.000] SF\n(2)"},
      {2, "gsave -90.000 R\n", "[0.000 -70.000 70.000 0.000 0 0]", "35.000 0.000] SF\n(2)"},
      {3, "gsave -180.000 R\n", "[-70.000 0.000 0.000 -70.000 0 0]", "0.000 -35.000] SF\n(2)"},
  };
  auto plain = [](std::string t) {  // "-0.000" and "0.000" alike
    for (size_t at; (at = t.find("-0.000")) != std::string::npos;) t.erase(at, 1);
    return t;
  };
  for (const Case& c : cases) {
    for (int option : {1, 2}) {
      SCOPED_TRACE("orientation " + std::to_string(c.ori) + " text=" + std::to_string(option));
      reset_streams();
      vxP_clear_driver_options();
      vxP_set_driver_options(option == 1 ? "text=1" : "text=2");
      vxsdiori(static_cast<float>(c.ori));
      std::string file =
          path("ori" + std::to_string(c.ori) + "_" + std::to_string(option) + ".ps");
      start("ps", file);
      vxsc->chr_ht = 25.4f / 72.0f * 10;
      send_text(kHorizontal, 1800, 1350, 0.0f, "x#u2#dy");
      finish();
      std::string text = plain(read_file(file));
      if (option == 1) {
        EXPECT_NE(text.find(c.rotate), std::string::npos) << body(text);
      } else {
        EXPECT_NE(text.find(std::string("/Helvetica ") + c.matrix + " SF\n0.000 (x2y) SW"),
                  std::string::npos)
            << body(text);
        EXPECT_NE(text.find(c.shifted), std::string::npos) << body(text);
        EXPECT_EQ(count(text, " 0.000 0.000] SF\n"), 2);  // x and y on the baseline
      }
    }
  }
}

TEST_F(PsTest, TextOfAnyLengthIsEscapedWhole) {
  vxP_set_driver_options("text=1");
  std::string file = path("longtext.ps");
  start("ps", file);
  vxsc->chr_ht = 3.0f;
  // Far beyond any fixed buffer, with characters that would end a
  // PostScript string or start an escape in it.
  std::string s;
  for (int i = 0; i < 2000; i++) s += "ab()\\"[i % 5];
  s += ") erasepage (\\";
  send_text(kHorizontal, 500, 500, 0.0f, s.c_str());
  finish();
  std::string text = read_file(file);
  std::string escaped;
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  EXPECT_NE(text.find("(" + escaped + ") show\n"), std::string::npos);
  EXPECT_NE(text.find("(" + escaped + ") SW\n"), std::string::npos);
  EXPECT_EQ(text.find(") erasepage ("), std::string::npos);
}

TEST_F(PsTest, TextOutsideTheClipBoxIsNotWritten) {
  vxP_set_driver_options("text=1");
  std::string file = path("clipped.ps");
  start("ps", file);
  vxsc->chr_ht = 3.0f;
  seg(0, 0, 10, 10);
  send_text(kHorizontal, 5000, 100, 0.0f, "gone");
  send_text(kHorizontal, 100, 100, 0.0f, "kept");
  seg(10, 10, 20, 20);  // text leaves no path to continue
  finish();
  std::string text = read_file(file);
  EXPECT_EQ(text.find("gone"), std::string::npos);
  EXPECT_NE(text.find("(kept) show"), std::string::npos);
  EXPECT_NE(text.find("grestore\n Z\n2689 10 M 2679 20 D"), std::string::npos);
}

TEST_F(PsTest, TextRecordsAreIgnoredWithTextOff) {
  vxP_set_driver_options("text=0");
  std::string file = path("notext.ps");
  start("ps", file);
  EXPECT_EQ(vxsc->drv_text, 0);
  send_text(kHorizontal, 100, 100, 0.0f, "none");
  seg(0, 0, 10, 10);
  finish();
  EXPECT_EQ(read_file(file).find("none"), std::string::npos);
}

// ---- Output that is not an ordinary file ----

TEST_F(PsTest, StandardOutputStaysOpenAndKeepsWhatCameBefore) {
  ChildResult r = run_in_child([] {
    fputs("before\n", stdout);
    vxsdev("ps");
    vxsfnam("-");
    vxinit();
    short x[2] = {0, 3599}, y[2] = {0, 0};
    vxP_driver_line(x, y);
    vxend();
    fputs("after\n", stdout);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.substr(0, 64),
            "before\n%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 570 31 573 753\n%%%");
  EXPECT_EQ(r.out.substr(r.out.size() - 22), "%%Pages: 1\n@end\nafter\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PsTest, PipedStandardOutputKeepsThePlaceholder) {
  // Standard output is a pipe to another process, which can't seek back.
  std::string file = path("piped.ps");
  ChildResult r = run_in_child([&] {
    FILE* pipe = popen(("cat > '" + file + "'").c_str(), "w");
    fflush(stdout);
    dup2(fileno(pipe), 1);
    vxsdev("ps");
    vxsfnam("-");
    vxinit();
    short x[2] = {0, 3599}, y[2] = {0, 0};
    vxP_driver_line(x, y);
    vxend();
    fputs("%%EOF\n", stdout);  // still open after the document
    fflush(stdout);
    close(1);
    fprintf(stderr, "%d", pclose(pipe));
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "0");
  std::string text = read_file(file);
  std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-2.0");
  EXPECT_EQ(lines[1], "%%BoundingBox:         ");
  EXPECT_EQ(lines[2], std::string(27, '%'));
  EXPECT_NE(text.find(" Z\n2699 0 M 2699 3599 D"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 22), "%%Pages: 1\n@end\n%%EOF\n");
}

TEST_F(PsTest, FullDiskIsReportedOnceAndTheStreamEndsCleanly) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  char message[VX_ABORT_MESSAGE_SIZE] = "";
  int flag = 0;
  vxP_set_abort_buffers(&flag, message);
  start("ps", "/dev/full");
  std::vector<short> x(200), y(200);
  for (int i = 0; i < 200; i++) {
    x[i] = static_cast<short>(i * 15);
    y[i] = static_cast<short>((i * 37) % 2700);
  }
  for (int k = 0; k < 40 && !flag; k++) poly(x, y);
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(message,
               "ps: Cannot write to /dev/full: No space left on device, aborting operation\n");
  message[0] = '\0';
  flag = 0;
  for (int k = 0; k < 5; k++) poly(x, y);
  vxadv(0);
  finish();  // trailer and close: no second report, no crash
  EXPECT_EQ(flag, 0);
  EXPECT_STREQ(message, "");
  EXPECT_EQ(vxsc->level, 0);
  EXPECT_EQ(vxsc->output_file, nullptr);
}

TEST_F(PsTest, FullDiskAtTheLastFlushIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  start("ps", "/dev/full");
  seg(0, 0, 10, 10);
  CaptureStderr();
  finish();  // everything fits in the stdio buffer until the trailer
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err, "\n*** VURDEX ERROR ***\nps: Cannot write to /dev/full: No space left on "
                 "device, aborting operation\n");
}

// ---- Reproducible files and a picture ----

TEST_F(PsTest, SourceDateEpochMakesFilesIdentical) {
  std::string a = path("a.ps"), b = path("b.ps");
  for (const std::string& f : {a, b}) {
    reset_streams();
    start("psc", f);
    vxcol0(3);
    seg(10, 20, 3000, 2000);
    finish();
  }
  EXPECT_EQ(read_file(a), read_file(b));

  // Without it the date is the local time, still in the ctime form.
  unsetenv("SOURCE_DATE_EPOCH");
  reset_streams();
  std::string c = path("c.ps");
  start("ps", c);
  finish();
  std::string date = lines_of(read_file(c))[5];
  char day[4] = "", month[4] = "";
  int mday = 0, h = -1, m = -1, sec = -1, year = 0, used = 0;
  ASSERT_EQ(sscanf(date.c_str(), "%%%%CreationDate: %3s %3s %d %d:%d:%d %d%n", day, month, &mday,
                   &h, &m, &sec, &year, &used),
            7)
      << date;
  EXPECT_EQ(used, static_cast<int>(date.size()));
  EXPECT_EQ(date.size(), strlen("%%CreationDate: Tue Nov 14 22:13:20 2023"));
  EXPECT_GE(year, 2024);
}

TEST_F(PsTest, RenderedPageHasItsColoursWhereTheyWereDrawn) {
  std::string file = path("picture.ps");
  vxscolbg(255, 255, 255);
  start("psc", file);
  vxcol0(3);  // green
  fill({400, 1600, 1600, 400}, {400, 400, 1600, 1600});
  vxcol0(9);  // blue
  vxwid(20);
  for (int i = 0; i < 8; i++) seg(2000, 300 + 300 * i, 3400, 300 + 300 * i);
  finish();

  std::string ppm = dir_ + "/picture.ppm";
  ASSERT_EQ(ghostscript_errors(file, "ppmraw", "-r72 -g612x792 -sOutputFile='" + ppm + "'"), "");
  std::string img = read_file(ppm);
  // The header, without Ghostscript's comment line.
  size_t data = 0;
  std::string header;
  for (int fields = 0; fields < 4 && data < img.size();) {
    size_t nl = img.find('\n', data);
    std::string line = img.substr(data, nl - data);
    data = nl + 1;
    if (line[0] == '#') continue;
    header += line + "\n";
    fields += line.find(' ') != std::string::npos ? 2 : 1;
  }
  ASSERT_EQ(header, "P6\n612 792\n255\n");
  ASSERT_EQ(img.size(), data + 612 * 792 * 3);
  auto pixel = [&](double px, double py) {  // page points, origin lower left
    size_t col = static_cast<size_t>(px), row = static_cast<size_t>(792 - py);
    size_t at = data + 3 * (row * 612 + col);
    return std::to_string(static_cast<unsigned char>(img[at])) + "," +
           std::to_string(static_cast<unsigned char>(img[at + 1])) + "," +
           std::to_string(static_cast<unsigned char>(img[at + 2]));
  };
  // Device (x, y) lands at points (32 + (2699 - y) / 5, 32 + x / 5).
  auto at_device = [&](int x, int y) { return pixel(32 + (2699 - y) / 5.0, 32 + x / 5.0); };
  EXPECT_EQ(at_device(1000, 1000), "0,255,0");
  EXPECT_EQ(at_device(2700, 900), "0,0,255");     // on a thick line
  EXPECT_EQ(at_device(2700, 1050), "255,255,255");  // between two lines
  EXPECT_EQ(at_device(300, 300), "255,255,255");
  EXPECT_EQ(pixel(5, 5), "255,255,255");
}

// ---- Dense lines ----

namespace {

// The line a page's paths draw, as device points: the paths of one
// polyline follow each other, each starting where the last one ended.
std::vector<std::pair<int, int>> drawn_line(const std::string& text) {
  std::vector<std::pair<int, int>> points;
  std::vector<int> nums;
  std::string b = text.substr(text.find("%%Page: "));
  b = b.substr(b.find('\n'));
  size_t at = 0;
  while (at < b.size()) {
    size_t end = b.find_first_of(" \n", at);
    if (end == std::string::npos) end = b.size();
    std::string word = b.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (word == "M" || word == "D" || word == "A") {
      // Page (x', y') is device (y', 2699 - x').
      std::pair<int, int> p(nums[nums.size() - 1], 2699 - nums[nums.size() - 2]);
      if (points.empty() || points.back() != p || word == "D") points.push_back(p);
    }
    if (isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')
      nums.push_back(atoi(word.c_str()));
    else
      nums.clear();
  }
  return points;
}

// What a thin line through the points covers, column by column: the
// segments that join two columns in order, and the lowest and highest
// point of each column.
struct ColumnCover {
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> between;
  std::map<int, std::pair<int, int>> extent;
};

ColumnCover cover_of(const std::vector<std::pair<int, int>>& points) {
  ColumnCover c;
  for (size_t i = 0; i < points.size(); i++) {
    const auto& p = points[i];
    auto e = c.extent.find(p.first);
    if (e == c.extent.end())
      c.extent[p.first] = {p.second, p.second};
    else
      e->second = {std::min(e->second.first, p.second), std::max(e->second.second, p.second)};
    if (i > 0 && points[i - 1].first != p.first) c.between.push_back({points[i - 1], p});
  }
  return c;
}

}  // namespace

// A line of many points per device column is written as each column's
// first, lowest, highest and last point: what a thin line covers stays the
// same, column by column, and the file is a small part of the unreduced
// one. The unbatched stream is the reference: every point as it came.
TEST_F(PsTest, DenseLinesBecomeTheirColumnsExtremes) {
  std::mt19937 rng(30);
  std::vector<short> x, y;
  int px = 100, py = 1300;
  for (int i = 0; i < 200000; i++) {
    switch (rng() % 6) {
      case 0: break;  // a repeat
      case 1: px += static_cast<int>(rng() % 3); break;
      case 2: py += static_cast<int>(rng() % 401) - 200; break;
      default: py += static_cast<int>(rng() % 21) - 10; break;
    }
    px = std::min(px, 3500);
    py = std::max(0, std::min(py, 2699));
    x.push_back(static_cast<short>(px));
    y.push_back(static_cast<short>(py));
  }
  std::string texts[2];
  long sizes[2];
  for (int unbatched = 0; unbatched < 2; unbatched++) {
    std::string file = path(unbatched ? "every.ps" : "reduced.ps");
    start("ps", file);
    vxsc->unbatched = unbatched;
    // In calls of 256 points that share their ends, as the pen draws.
    for (size_t at = 0; at + 1 < x.size(); at += 255) {
      size_t n = std::min<size_t>(256, x.size() - at);
      vxP_driver_polyline(&x[at], &y[at], static_cast<int>(n));
    }
    finish();
    texts[unbatched] = read_file(file);
    sizes[unbatched] = static_cast<long>(texts[unbatched].size());
  }
  std::vector<std::pair<int, int>> reduced = drawn_line(texts[0]), every = drawn_line(texts[1]);
  ASSERT_GT(every.size(), 150000u);
  EXPECT_LT(reduced.size(), every.size() / 10);
  ColumnCover a = cover_of(reduced), b = cover_of(every);
  EXPECT_EQ(a.extent, b.extent);
  EXPECT_EQ(a.between, b.between);
  EXPECT_LT(sizes[0] * 10, sizes[1]);
  // The same bounding box.
  EXPECT_EQ(lines_of(texts[0])[1], lines_of(texts[1])[1]);
}

// A page of sparse data (axes, text, a curve, symbols, fills) is written
// byte for byte as the unbatched stream writes it.
TEST_F(PsTest, SparseDataKeepsItsBytes) {
  std::string texts[2];
  for (int unbatched = 0; unbatched < 2; unbatched++) {
    std::string file = path(unbatched ? "every.ps" : "batched.ps");
    start("psc", file);
    vxsc->unbatched = unbatched;
    vxenv(0, 10, -1.5f, 1.5f, 0, 0);
    vxlab("time (s)", "amplitude (mV)", "#gs#u2#d of a wave");
    std::vector<float> cx(300), cy(300);
    for (int i = 0; i < 300; i++) {
      cx[i] = 10.0f * i / 299;
      cy[i] = std::sin(cx[i] * 1.7f);
    }
    vxcol0(3);
    vxline(300, cx.data(), cy.data());
    vxcol0(2);
    for (int code : {1, 3, 9, 17}) vxpoin(40, cx.data() + 7 * code, cy.data() + 7 * code, code);
    const float fx[] = {1, 3, 3, 1}, fy[] = {-1.2f, -1.2f, -0.8f, -0.8f};
    vxfill(4, fx, fy);
    finish();
    texts[unbatched] = read_file(file);
  }
  EXPECT_GT(texts[0].size(), 20000u);
  EXPECT_TRUE(texts[0] == texts[1]);
}
