// A framed graph with a title, axis labels, Greek letters, superscripts and
// symbols, written to PostScript with stroked and with PostScript text and
// checked by Ghostscript. The PNGs land beside the PostScript files in the
// build folder for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/colour.h"
#include "core/drvopt.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "draw/line.h"
#include "support/recorder.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs a command; its exit status and everything it printed.
int run(const std::string& command, std::string* output) {
  output->clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  return pclose(p);
}

void draw_graph(const std::string& path, int text_mode) {
  reset_streams();
  setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 1);
  vxP_clear_driver_options();
  vxP_set_driver_options(text_mode ? "text=1" : "text=0");
  vxsdev("psc");
  vxsfnam(path.c_str());
  vxscolbg(255, 255, 255);
  vxinit();
  vxenv(0, 10, -1.2f, 1.2f, 0, 2);
  vxlab("time #gt (s)", "amplitude A#u2#d/A#d0#u#u2#d", "Damped oscillation #gf(#gt) = e#u-#ga#gt#d cos #gw#gt");
  float x[101], y[101];
  for (int i = 0; i <= 100; i++) {
    x[i] = 0.1f * i;
    y[i] = std::exp(-0.3f * x[i]) * std::cos(3.0f * x[i]);
  }
  vxline(101, x, y);
  float px[6], py[6], lo[6], hi[6];
  for (int i = 0; i < 6; i++) {
    px[i] = 1.0f + 1.6f * i;
    py[i] = std::exp(-0.3f * px[i]) * std::cos(3.0f * px[i]);
    lo[i] = py[i] - 0.1f;
    hi[i] = py[i] + 0.1f;
  }
  vxpoin(6, px, py, 3);
  vxerry(6, px, lo, hi);
  vxptex(4.5f, 0.8f, 1, 0, 0, "#ga = 0.3 s#u-1#d, #gw = 3 s#u-1#d");
  vxptex(2, -0.8f, 1, 1, 0.5f, "slanted #gl#d2#u");
  vxmtex("rv", 1.0f, 0.5f, 0.0f, "x#u2#u3#d#d");
  vxend();
  vxP_clear_driver_options();
}

TEST(Picture, FramedGraphToPostScript) {
  std::string out;
  if (run("gs --version", &out) != 0) GTEST_SKIP() << "Ghostscript is not installed";
  std::string dir = VX_TEST_BINARY_DIR;
  std::string stroked = dir + "/picture_stroked.ps", driver = dir + "/picture_pstext.ps";
  // The PostScript "text" option keeps the last value parsed, for every
  // later stream of the process: the stroked graph is drawn last, so that
  // the tests after this one start from text=0.
  draw_graph(driver, 1);
  draw_graph(stroked, 0);
  for (const std::string& path : {stroked, driver}) {
    EXPECT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'", &out), 0)
        << path;
    EXPECT_EQ(out, "") << path;
    std::string png = path.substr(0, path.size() - 3) + ".png";
    EXPECT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile='" + png +
                      "' '" + path + "'",
                  &out),
              0)
        << out;
  }
  // Stroked text reaches the file as lines only; with text=1 the strings
  // go to the driver, escapes and all, as PostScript text.
  std::string s = slurp(stroked), t = slurp(driver);
  EXPECT_EQ(s.find(") show"), std::string::npos);
  EXPECT_NE(t.find("(time ) show"), std::string::npos);
  EXPECT_NE(t.find("(Damped oscillation ) show"), std::string::npos);
  EXPECT_NE(t.find("/Symbol"), std::string::npos);
  EXPECT_GT(s.size(), t.size() + 10000) << "the glyph strokes";
}

}  // namespace
