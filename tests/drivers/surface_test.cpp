// Surfaces on the cairo devices: the tiles of vxsurf3d drawn a run at a
// time against the same tiles one by one (the stream's unbatched flag):
// png pixel for pixel, the tiles hidden behind nearer ones included; pdf
// as Ghostscript paints it without smoothing; svg holds far fewer paths
// than tiles; tiles of one run that overlap turned opposite ways do not
// cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/box3.h"
#include "draw/plot3d.h"
#include "draw/surf3d.h"
#include "support/raster.h"
#include "support/recorder.h"
#include "support/textfile.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A 60 x 50 grid over 0..1 x 0..1: a ridge, a peak and ripples, with a
// fold seen from low down that hides much of the far side.
struct Grid {
  static constexpr int kNx = 60, kNy = 50;
  std::vector<float> x, y, values;
  std::vector<float*> rows;
  float lo = 0, hi = 0;
  Grid() : x(kNx), y(kNy), values(static_cast<size_t>(kNx) * kNy) {
    for (int i = 0; i < kNx; i++) x[i] = static_cast<float>(i) / (kNx - 1);
    for (int j = 0; j < kNy; j++) y[j] = static_cast<float>(j) / (kNy - 1);
    for (int i = 0; i < kNx; i++) {
      for (int j = 0; j < kNy; j++) {
        double u = x[i], v = y[j];
        values[static_cast<size_t>(i) * kNy + j] = static_cast<float>(
            std::exp(-std::pow(v - 0.5 - 0.3 * (u - 0.5), 2) / 0.02) +
            0.8 * std::exp(-(std::pow(u - 0.7, 2) + std::pow(v - 0.3, 2)) / 0.01) +
            0.1 * std::sin(17 * u) * std::cos(13 * v));
      }
      rows.push_back(&values[static_cast<size_t>(i) * kNy]);
    }
    lo = hi = values[0];
    for (float v : values) lo = std::min(lo, v), hi = std::max(hi, v);
  }
};

const Grid& grid() {
  static const Grid* g = new Grid();
  return *g;
}

struct View {
  const char* name;
  int opt;         // vxsurf3d's options
  float alt, az;   // the view
};

const View kViews[] = {
    {"lit", VX_SURF_BOX_LIGHT | VX_SURF_MAG_COLOR, 30, 30},
    {"height", VX_SURF_MAG_COLOR, 40, 120},
    {"light_term", 0, 35, 300},
    {"mesh_sides", VX_SURF_BOX_LIGHT | VX_SURF_MESH | VX_SURF_SIDES, 25, 210},
    {"contours", VX_SURF_MAG_COLOR | VX_SURF_TOP_CONT | VX_SURF_BASE_CONT, 50, 60},
    {"hidden", VX_SURF_BOX_LIGHT | VX_SURF_MAG_COLOR, 8, 75},  // low: the ridge hides most
};

class SurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_streams();
    dir_ = std::string(VX_TEST_BINARY_DIR) + "/surface_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override {
    reset_streams();
    if (!HasFailure()) {
      ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // One page with the surface of a view in its box, on a white ground.
  static void surface_file(const char* device, const std::string& file, const View& v,
                           bool unbatched) {
    reset_streams();
    vxscolbg(255, 255, 255);
    vxsdev(device);
    vxsfnam(file.c_str());
    CaptureStderr();
    vxinit();
    GetCapturedStderr();
    vxsc->unbatched = unbatched;
    vxadv(0);
    vxvpor(0.0f, 1.0f, 0.0f, 0.9f);
    vxwind(-1.5f, 1.5f, -1.2f, 2.0f);
    const Grid& g = grid();
    vxw3d(1.6f, 1.6f, 1.2f, 0, 1, 0, 1, g.lo, g.hi, v.alt, v.az);
    vxcol0(1);
    vxbox3("bnstu", "x", 0, 0, "bnstu", "y", 0, 0, "bcdmnstuv", "z", 0, 0);
    vxlightsource(1.0f, -1.0f, 1.0f);
    std::vector<float> levels;
    for (int k = 0; k < 6; k++) levels.push_back(g.lo + (g.hi - g.lo) * (k + 0.5f) / 6);
    vxsurf3d(g.x.data(), g.y.data(), const_cast<float**>(g.rows.data()), Grid::kNx, Grid::kNy,
             v.opt, levels.data(), static_cast<int>(levels.size()));
    reset_streams();
  }

  std::string dir_;
};

// The pixels that are neither the white ground nor grey (the box and its
// labels are in map 0's colour 1, red; the surface takes map 1).
long surface_pixels(const Image& img) {
  long n = 0;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      const unsigned char* p = img.at(x, y);
      n += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
    }
  return n;
}

TEST_F(SurfaceTest, PngOfTheBatchedSurfaceIsThePixelsOfEveryTileOneByOne) {
  for (const View& v : kViews) {
    SCOPED_TRACE(v.name);
    std::string batched = path(std::string(v.name) + ".png");
    std::string every = path(std::string(v.name) + "-every.png");
    surface_file("png", batched, v, false);
    surface_file("png", every, v, true);
    Image a, b;
    ASSERT_TRUE(load_png(batched, &a));
    ASSERT_TRUE(load_png(every, &b));
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    long differ = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
      differ += memcmp(&a.rgb[i], &b.rgb[i], 3) != 0;
    EXPECT_EQ(differ, 0) << "pixels that differ";
    // The page holds a surface: a good part of it is inked.
    EXPECT_GT(surface_pixels(a), a.w * a.h / 20);
  }
}

TEST_F(SurfaceTest, PdfOfTheBatchedSurfacePaintsWhatEveryTilePaints) {
  if (!have("gs")) GTEST_SKIP() << "needs gs";
  for (const View& v : {kViews[0], kViews[3], kViews[5]}) {
    SCOPED_TRACE(v.name);
    std::string pictures[2];
    long sizes[2];
    for (int unbatched = 0; unbatched < 2; unbatched++) {
      std::string pdf = path(std::string(v.name) + (unbatched ? "-every.pdf" : ".pdf"));
      surface_file("pdf", pdf, v, unbatched != 0);
      sizes[unbatched] = static_cast<long>(read_file(pdf).size());
      // Painted without smoothing: a pixel is ink when any shape touches it.
      Command r = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r150 "
                      "-dGraphicsAlphaBits=1 -dTextAlphaBits=1 -sOutputFile='" + pdf + ".ppm' '" +
                      pdf + "'");
      ASSERT_EQ(r.status, 0) << r.out;
      pictures[unbatched] = read_file(pdf + ".ppm");
    }
    EXPECT_GT(pictures[0].size(), 100000u);
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the pdf pages differ";
    // One path a run of a colour rather than one a tile.
    EXPECT_LT(sizes[0], sizes[1]);
  }
}

TEST_F(SurfaceTest, SvgHoldsAPathForARunRatherThanForATile) {
  const View& v = kViews[2];
  std::string files[2] = {path("batched.svg"), path("every.svg")};
  size_t paths[2];
  for (int unbatched = 0; unbatched < 2; unbatched++) {
    surface_file("svg", files[unbatched], v, unbatched != 0);
    std::string text = read_file(files[unbatched]);
    paths[unbatched] = 0;
    for (size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1))
      paths[unbatched]++;
  }
  if (have("xmllint")) {
    Command r = run("xmllint --noout '" + files[0] + "'");
    EXPECT_EQ(r.status, 0) << r.out;
  }
  // Unbatched: a path a tile, 4 x 59 x 49 of them; batched, a path a run
  // of one colour.
  EXPECT_GE(paths[1], 4u * 59 * 49);
  EXPECT_LT(paths[0], paths[1]);
}

TEST_F(SurfaceTest, TilesOfOneRunTurnedOppositeWaysDoNotCancel) {
  // Two tiles of one colour over the same square, one turned each way, and
  // a third beside them: the square and the third are filled on every
  // device's page.
  for (const char* device : {"png", "pdf"}) {
    SCOPED_TRACE(device);
    std::string file = path(std::string("turned.") + device);
    reset_streams();
    vxscolbg(255, 255, 255);
    vxsdev(device);
    vxsfnam(file.c_str());
    CaptureStderr();
    vxinit();
    GetCapturedStderr();
    vxadv(0);
    vxcol0(9);
    vxsc->fill_tiles = 1;
    short ax[4] = {8000, 16000, 16000, 8000}, ay[4] = {8000, 8000, 16000, 16000};
    short bx[4] = {8000, 8000, 16000, 16000}, by[4] = {8000, 16000, 16000, 8000};
    short cx[3] = {20000, 26000, 20000}, cy[3] = {8000, 8000, 14000};
    vxP_driver_fill(ax, ay, 4);
    vxP_driver_fill(bx, by, 4);
    vxP_driver_fill(cx, cy, 3);
    vxsc->fill_tiles = 0;
    reset_streams();
    std::string png = file;
    if (std::string(device) == "pdf") {
      if (!have("gs")) continue;
      png = file + ".png";
      Command r = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile='" + png +
                      "' '" + file + "'");
      ASSERT_EQ(r.status, 0) << r.out;
    }
    Image img;
    ASSERT_TRUE(load_png(png, &img));
    // Where device points land on the page at 100 dpi.
    auto pixel = [&](int x, int y) {
      const double s = 720.0 / 32768, k = 100.0 / 72;
      return img.at(static_cast<int>((32 + s * x) * k), static_cast<int>((32 + s * (24575 - y)) * k));
    };
    for (auto [x, y] : {std::pair<int, int>{12000, 12000}, {9000, 15000}, {21000, 9000}}) {
      const unsigned char* p = pixel(x, y);
      EXPECT_TRUE(p[0] < 40 && p[1] < 40 && p[2] > 200)
          << "at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
  }
}

}  // namespace
