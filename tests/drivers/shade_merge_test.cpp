// Shade plots on the cairo devices, whose fills reach the driver merged:
// the merged drawing against the cell-by-cell drawing of an unbatched
// stream pixel for pixel at 300 dpi, the paths of a merged pdf counted by
// poppler, and a flat band without seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/drvopt.h"
#include "core/files.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "draw/fill.h"
#include "draw/shade.h"
#include "support/raster.h"
#include "support/recorder.h"
#include "support/scratch.h"
#include "support/textfile.h"

namespace {

// A field of nx x ny values as shade plots take it: nx row pointers.
struct Field {
  int nx, ny;
  std::vector<float> values;
  std::vector<float*> rows;
  Field(int x, int y) : nx(x), ny(y), values(static_cast<size_t>(x) * y), rows(x) {
    for (int i = 0; i < nx; i++) rows[i] = &values[static_cast<size_t>(i) * ny];
  }
  float& at(int i, int j) { return rows[i][j]; }
};

enum Kind { kRandom, kSmooth, kHoles };

Field make_field(Kind kind, int nx, int ny) {
  Field f(nx, ny);
  uint32_t state = 7;
  auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < nx; i++)
    for (int j = 0; j < ny; j++) {
      double u = static_cast<double>(i) / (nx - 1), v = static_cast<double>(j) / (ny - 1);
      double smooth = 0.5 + 0.45 * std::sin(3.1 * u + 0.4) * std::cos(2.3 * v - 0.2) +
                      0.05 * std::sin(11 * u * v);
      switch (kind) {
        case kRandom: f.at(i, j) = uniform(); break;
        case kSmooth: f.at(i, j) = static_cast<float>(smooth); break;
        case kHoles:
          // A smooth field with missing values: a hole and a ragged edge.
          f.at(i, j) = (std::hypot(u - 0.6, v - 0.4) < 0.15 || (i + 2 * j) % 37 == 0)
                           ? NAN
                           : static_cast<float>(smooth);
          break;
      }
    }
  return f;
}

// A grid bent into an annulus sector: cells that are not rectangles.
void bent(float x, float y, float* tx, float* ty, void* data) {
  const Field* f = static_cast<const Field*>(data);
  double r = 0.4 + 0.6 * x / (f->nx - 1), a = 0.3 + 1.0 * y / (f->ny - 1);
  *tx = static_cast<float>(r * std::cos(a));
  *ty = static_cast<float>(r * std::sin(a));
}

struct Plot {
  Kind kind;
  int nx, ny;
  int bands;
  bool bent;    // through a transform, cell by cell
  bool zoomed = false;  // a part of the page, through the driver-interface transforms
};

using Colours = std::vector<std::array<unsigned char, 3>>;

// Draws the shade plot on a device of its own, its bands in colours of map
// 1, the stream unbatched or not; the bands' colours into colours.
void draw(const Plot& p, const char* device, const std::string& file, bool unbatched,
          const char* options, Colours* colours = nullptr) {
  reset_streams();
  vxP_clear_driver_options();
  vxP_set_driver_options(options);
  vxscolbg(255, 255, 255);
  vxsdev(device);
  vxsfnam(file.c_str());
  vxinit();
  vxsc->unbatched = unbatched;
  if (p.zoomed) vxsdiplt(0.2f, 0.3f, 0.6f, 0.7f);
  if (colours) {
    colours->clear();
    for (int k = 0; k < p.bands; k++) {
      vxcol1(p.bands > 1 ? static_cast<float>(k) / (p.bands - 1) : 0.0f);
      colours->push_back({vxsc->current_colour.r, vxsc->current_colour.g, vxsc->current_colour.b});
    }
  }
  vxadv(0);
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  Field f = make_field(p.kind, p.nx, p.ny);
  if (p.bent)
    vxwind(-0.1f, 1.0f, 0.0f, 1.0f);
  else
    vxwind(0.0f, 1.0f, 0.0f, 1.0f);
  std::vector<float> levels(p.bands + 1);
  for (int k = 0; k <= p.bands; k++) levels[k] = static_cast<float>(k) / p.bands;
  vxshades(f.rows.data(), f.nx, f.ny, nullptr, 0, 1, 0, 1, levels.data(), p.bands + 1, 1, 0, 0,
           vxfill, p.bent ? 0 : 1, p.bent ? bent : nullptr, p.bent ? &f : nullptr);
  reset_streams();
  vxP_clear_driver_options();
}

class ShadeMergeTest : public testing::Test {
 protected:
  void TearDown() override { reset_streams(); }
  ScratchDir dir_;
};

TEST_F(ShadeMergeTest, MergedCellsGiveThePixelsOfEveryCell) {
  // Unsmoothed, a pixel takes a band's colour when its centre lies in the
  // band: the merged drawing is the cell-by-cell one pixel for pixel, so
  // the merged area is the cells' to the pixel. Zoomed, the transforms
  // round the corners of the cells one by one and those of the outlines
  // they make: a few pixels in a hundred thousand differ. Smoothed, the
  // pixels well inside a band have its colour (but where a sliver of
  // another band passes between pixel centres), and where two bands meet
  // the pixels lie between their colours: no ground shows between them.
  const Plot plots[] = {
      {kRandom, 60, 45, 10, false},  // many pieces in every cell, saddles
      {kSmooth, 120, 90, 10, false},
      {kHoles, 90, 70, 7, false},    // cells cut by missing values
      {kSmooth, 50, 40, 10, true},   // cells that are not rectangles
      {kRandom, 40, 30, 4, true},
      {kRandom, 50, 40, 10, false, true},  // cut by the zoom's clip
  };
  int n = 0;
  for (const Plot& p : plots) {
    SCOPED_TRACE(n);
    Image img[2][2];  // [smoothed][cell by cell]
    Colours colours;
    testing::internal::CaptureStderr();
    for (int smooth = 0; smooth < 2; smooth++)
      for (int every = 0; every < 2; every++) {
        std::string file = dir_.file("plot" + std::to_string(smooth) + std::to_string(every) + ".png");
        draw(p, "png", file, every != 0, smooth ? "dpi=300" : "dpi=300,smooth=0",
             every ? nullptr : &colours);
        ASSERT_TRUE(load_png(file, &img[smooth][every]));
      }
    testing::internal::GetCapturedStderr();
    const Image& plain = img[0][1];
    ASSERT_EQ(plain.w, 3300);
    auto band_of = [&](const unsigned char* px) {
      for (size_t k = 0; k < colours.size(); k++)
        if (px[0] == colours[k][0] && px[1] == colours[k][1] && px[2] == colours[k][2])
          return static_cast<int>(k);
      return -1;
    };
    long whole = 0, differ = 0, inside = 0, inside_differ = 0, meet = 0, between = 0;
    for (int y = 2; y + 2 < plain.h; y++)
      for (int x = 2; x + 2 < plain.w; x++) {
        const unsigned char *pa = img[0][0].at(x, y), *pb = plain.at(x, y);
        differ += std::memcmp(pa, pb, 3) != 0;
        int k = band_of(pb);
        whole += k >= 0;
        // The bands of the 5 x 5 pixels around, unsmoothed cell by cell,
        // and of the 3 x 3.
        int lo = 1000, hi = -1, near_lo = 1000, near_hi = -1;
        bool ground = false;
        for (int dy = -2; dy <= 2; dy++)
          for (int dx = -2; dx <= 2; dx++) {
            int j = band_of(plain.at(x + dx, y + dy));
            ground = ground || j < 0;
            lo = std::min(lo, j);
            hi = std::max(hi, j);
            if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
              near_lo = std::min(near_lo, j);
              near_hi = std::max(near_hi, j);
            }
          }
        if (ground) continue;
        if (lo == hi) {
          inside++;
          inside_differ += std::memcmp(img[1][0].at(x, y), pb, 3) != 0;
          continue;
        }
        if (near_lo == near_hi || hi - lo != near_hi - near_lo) continue;
        meet++;
        auto within = [&](const unsigned char* px) {
          for (int c = 0; c < 3; c++) {
            int a = colours[lo][c], b = colours[hi][c];
            if (px[c] < std::min(a, b) - 2 || px[c] > std::max(a, b) + 2) return false;
          }
          return true;
        };
        between += within(img[1][0].at(x, y));
      }
    std::printf("plot %d: %ld pixels in a band's colour, %ld differ unsmoothed; smoothed, %ld of "
                "%ld inside a band differ, %ld of %ld where bands meet lie between their colours\n",
                n, whole, differ, inside_differ, inside, between, meet);
    EXPECT_GT(whole, static_cast<long>(plain.w) * plain.h / 8);
    if (p.zoomed)
      EXPECT_LT(differ, static_cast<long>(plain.w) * plain.h / 20000);
    else
      EXPECT_EQ(differ, 0);
    EXPECT_GT(inside, whole / 3);
    EXPECT_LE(inside_differ, inside / 1000) << "smoothed pixels inside a band not of its colour";
    EXPECT_GT(meet, 1000);
    EXPECT_GE(between, meet - meet / 1000) << "merged, the ground shows where bands meet";
    n++;
  }
}

// The subpaths of a pdf's pages as poppler reads them: the moves of its
// paths in the svg pdftocairo writes.
long pdf_subpaths(const std::string& pdf, const std::string& svg) {
  Command c = run("pdftocairo -svg '" + pdf + "' '" + svg + "'");
  EXPECT_EQ(c.status, 0) << c.out;
  std::string text = read_file(svg);
  long moves = 0;
  for (size_t at = text.find(" d=\""); at != std::string::npos; at = text.find(" d=\"", at + 1)) {
    size_t end = text.find('"', at + 4);
    for (size_t i = at + 4; i < end; i++) moves += text[i] == 'M';
  }
  return moves;
}

TEST_F(ShadeMergeTest, AMergedPdfHoldsAFewPathsForManyCells) {
  if (!have("pdftocairo")) GTEST_SKIP() << "poppler's pdftocairo is not installed";
  const Plot p = {kSmooth, 200, 200, 10, false};
  std::string merged = dir_.file("merged.pdf"), every = dir_.file("every.pdf");
  testing::internal::CaptureStderr();
  draw(p, "pdf", merged, false, "");
  draw(p, "pdf", every, true, "");
  testing::internal::GetCapturedStderr();
  long cells = (p.nx - 1L) * (p.ny - 1L);
  long paths = pdf_subpaths(merged, dir_.file("merged.svg"));
  long unmerged = pdf_subpaths(every, dir_.file("every.svg"));
  std::printf("%ld cells: %ld polygons merged, %ld cell by cell\n", cells, paths, unmerged);
  EXPECT_GT(paths, 10);  // the frame and the bands are there
  EXPECT_LT(paths * 10, cells);
  EXPECT_GT(unmerged, cells / 10) << "the unbatched stream draws cell by cell";
  Command gs = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + merged + "'");
  EXPECT_EQ(gs.status, 0) << gs.out;
}

TEST_F(ShadeMergeTest, AFlatBandHasNoPixelLighterThanItsColourInside) {
  // A band that holds every value of a large grid, on a plain grid and
  // bent into a sector, smoothed png at 300 dpi: inside the band, away
  // from its edge, every pixel is the band's colour.
  for (int bend = 0; bend < 2; bend++) {
    SCOPED_TRACE(bend ? "bent" : "plain");
    Field f(300, 200);
    for (float& v : f.values) v = 0.5f;
    std::string file = dir_.file("flat.png");
    reset_streams();
    vxP_clear_driver_options();
    vxP_set_driver_options("dpi=300");
    vxscolbg(255, 255, 255);
    vxsdev("png");
    vxsfnam(file.c_str());
    testing::internal::CaptureStderr();
    vxinit();
    testing::internal::GetCapturedStderr();
    vxadv(0);
    vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
    vxwind(bend ? -0.1f : 0.0f, 1.0f, 0.0f, 1.0f);
    vxcol1(0.0f);
    unsigned char colour[3] = {vxsc->current_colour.r, vxsc->current_colour.g,
                               vxsc->current_colour.b};
    vxshade(f.rows.data(), f.nx, f.ny, nullptr, 0, 1, 0, 1, 0.0f, 1.0f, 1, 0.0f, 1, 0, 0, 0, 0,
            vxfill, bend ? 0 : 1, bend ? bent : nullptr, bend ? &f : nullptr);
    reset_streams();
    vxP_clear_driver_options();
    Image img;
    ASSERT_TRUE(load_png(file, &img));
    // The pixels of the frame's middle: inside the plain band, and for the
    // sector those whose four neighbours are inked as well.
    long inside = 0, other = 0;
    for (int y = img.h / 5; y < img.h * 4 / 5; y++)
      for (int x = img.w / 5; x < img.w * 4 / 5; x++) {
        const unsigned char* px = img.at(x, y);
        bool same = px[0] == colour[0] && px[1] == colour[1] && px[2] == colour[2];
        if (bend) {
          bool all = true;
          for (int d = -2; d <= 2; d++) {
            const unsigned char* a = img.at(x + d, y);
            const unsigned char* b = img.at(x, y + d);
            all = all && a[0] + a[1] + a[2] < 700 && b[0] + b[1] + b[2] < 700;
          }
          if (!all) continue;
        }
        inside++;
        other += !same;
      }
    EXPECT_GT(inside, img.w * img.h / 10);
    EXPECT_EQ(other, 0) << "pixels inside the band not of its colour";
  }
}

}  // namespace
