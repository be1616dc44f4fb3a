// World maps: map files read and drawn (wrapping, ranges, long and damaged
// segments), the grid of meridians and parallels, the polar projection and
// the map files that come with the library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/vxstream.h"
#include "data/pdf.h"
#include "draw/map.h"
#include "support/recorder.h"
#include "support/scratch.h"

namespace {

using Strokes = std::vector<std::string>;

// A segment of a map file, in degrees.
struct Segment {
  std::vector<float> lon, lat;
};

void put16(std::vector<unsigned char>& out, int v) {
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v & 0xff));
}

// The bytes of a map file holding the segments, with or without the final
// count of 0.
std::vector<unsigned char> map_bytes(const std::vector<Segment>& segments, bool end = true) {
  std::vector<unsigned char> out;
  for (const Segment& s : segments) {
    put16(out, static_cast<int>(s.lon.size()));
    for (float v : s.lon) put16(out, static_cast<int>(std::lround(v * 100)) + 18000);
    for (float v : s.lat) put16(out, static_cast<int>(std::lround(v * 100)) + 18000);
  }
  if (end) put16(out, 0);
  return out;
}

// What the map of the recorder shows, in world coordinates to one decimal:
// one entry per driver call.
class MapTest : public testing::Test {
 protected:
  Recorder rec;
  ScratchDir dir;

  // The fonts are found through VURDEX_LIB; the test maps are named by
  // their paths, and the search would print the variable before each.
  std::string lib = getenv("VURDEX_LIB") ? getenv("VURDEX_LIB") : "";

  void SetUp() override { reset_streams(); }
  void TearDown() override {
    reset_streams();
    if (!lib.empty()) setenv("VURDEX_LIB", lib.c_str(), 1);
  }

  // A window in the middle of a 32000 x 16000 device, the clip box opened
  // to the whole device so that lines that leave the window by a little are
  // seen whole.
  void window(float xmin, float xmax, float ymin, float ymax) {
    set_device(&rec, 32000, 16000, 100);
    start_world(&rec, 0.25f, 0.75f, 0.25f, 0.75f, xmin, xmax, ymin, ymax);
    vxsc->clp_xmin = vxsc->clp_ymin = 0;
    vxsc->clp_xmax = 32000;
    vxsc->clp_ymax = 16000;
    unsetenv("VURDEX_LIB");
  }

  static std::string world(int device, float scale, float offset) {
    char text[32];
    snprintf(text, sizeof text, "%g", std::round((device - offset) / scale * 10) / 10);
    return text;
  }
  Strokes strokes() const {
    Strokes out;
    for (const RecordedCall& c : rec.calls) {
      if (c.op != RecordedCall::Line && c.op != RecordedCall::Polyline) continue;
      std::string s;
      for (size_t i = 0; i < c.x.size(); i++)
        s += (i ? " " : "") + world(c.x[i], vxsc->wp_xscl, vxsc->wp_xoff) + "," +
             world(c.y[i], vxsc->wp_yscl, vxsc->wp_yoff);
      out.push_back(s);
    }
    return out;
  }

  // Writes the bytes as a map file; the returned type names it for vxmap.
  std::string write_map(const std::vector<unsigned char>& bytes, const std::string& name = "t") {
    std::string path = dir.file(name + ".map");
    FILE* f = fopen(path.c_str(), "wb");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return dir.file(name);
  }

  // Draws the segments as a map over -180..180 or the given range.
  Strokes draw(const std::vector<Segment>& segments, float minlong = -180, float maxlong = 180) {
    std::string type = write_map(map_bytes(segments));
    rec.clear();
    EXPECT_EQ(stderr_of([&] { vxmap(nullptr, type.c_str(), minlong, maxlong, -90, 90); }), "");
    return strokes();
  }

  template <typename F> static std::string stderr_of(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
};

std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}

// ---- vxmap ----

TEST_F(MapTest, SegmentAcrossTheDateLineIsTwoPiecesMeetingTheEdges) {
  window(-180, 180, -90, 90);
  EXPECT_EQ(draw({{{179.5f, 179.8f, -179.8f, -179.5f}, {0, 0, 0, 0}}}),
            (Strokes{"179.5,0 179.8,0", "179.8,0 180.2,0", "-180.2,0 -179.8,0",
                     "-179.8,0 -179.5,0"}));
  // Without the jump the segment is one polyline.
  EXPECT_EQ(draw({{{179.5f, 179.8f}, {0, 0}}}), (Strokes{"179.5,0 179.8,0"}));
}

TEST_F(MapTest, LongitudesAreBroughtIntoTheRange) {
  window(0, 360, -90, 90);
  // -90 becomes 270; 400 becomes 40 (one turn off the top).
  EXPECT_EQ(draw({{{-90, -89.5f}, {10, 10}}, {{400, 400.5f}, {20, 20}}}, 0, 360),
            (Strokes{"270,10 270.5,10", "40,20 40.5,20"}));
  // A range far from the data is reached in one step, not turn by turn.
  window(3.6e6f, 3.6e6f + 360, -90, 90);
  EXPECT_EQ(draw({{{10, 10.5f}, {0, 0}}}, 3.6e6f, 3.6e6f + 360).size(), 1u);
}

TEST_F(MapTest, ContinuousStepsDependOnTheLatitude) {
  window(-180, 180, -90, 90);
  struct Case {
    float lat, step;
    size_t pieces;  // 1 when drawn as one polyline
  } cases[] = {
      {0, 0.9f, 1}, {0, 1, 2}, {2.9f, 1.5f, 2}, {3, 1.5f, 1},
      {30, 10, 1},  {30, 11, 2}, {-30, 10, 1}, {-30, 11, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(draw({{{0, c.step}, {c.lat, c.lat}}}).size(), c.pieces)
        << "latitude " << c.lat << ", step " << c.step;
}

TEST_F(MapTest, SinglePointsAreSkippedAndLongSegmentsGoInPieces) {
  window(-180, 180, -90, 90);
  Segment lone{{10}, {10}};
  Segment line{{20, 20.5f}, {10, 10}};
  EXPECT_EQ(draw({lone, line, lone}), (Strokes{"20,10 20.5,10"}));

  // 450 points in one file segment: pieces of 200, 200 and 52 points,
  // each starting where the one before ended.
  Segment longer;
  for (int i = 0; i < 450; i++) {
    longer.lon.push_back(-100 + i * 0.4f);
    longer.lat.push_back(i % 2 ? 5 : 6);
  }
  draw({longer});
  std::vector<RecordedCall> lines = rec.of(RecordedCall::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].x.size(), 200u);
  EXPECT_EQ(lines[1].x.size(), 200u);
  EXPECT_EQ(lines[2].x.size(), 52u);
  EXPECT_EQ(lines[0].x.back(), lines[1].x.front());
  EXPECT_EQ(lines[1].x.back(), lines[2].x.front());
}

TEST_F(MapTest, EndOfDataAndFileEnds) {
  window(-180, 180, -90, 90);
  Segment line{{20, 21}, {10, 10.5f}};
  // Without the final 0 the end of the file ends the data; after the 0
  // nothing is read.
  std::vector<unsigned char> bytes = map_bytes({line}, false);
  std::vector<unsigned char> after = map_bytes({line});
  std::vector<unsigned char> tail = map_bytes({{{30, 31}, {0, 0}}});
  after.insert(after.end(), tail.begin(), tail.end());
  for (const auto& b : {bytes, after, std::vector<unsigned char>{}}) {
    std::string type = write_map(b);
    rec.clear();
    EXPECT_EQ(stderr_of([&] { vxmap(nullptr, type.c_str(), -180, 180, -90, 90); }), "");
    EXPECT_EQ(strokes(), b.empty() ? Strokes{} : Strokes{"20,10 21,10.5"});
  }
}

TEST_F(MapTest, DamagedFilesAreRefusedAndNothingIsDrawn) {
  window(-180, 180, -90, 90);
  std::vector<unsigned char> good =
      map_bytes({{{20, 21}, {10, 10}}, {{30, 31, 32}, {0, 1, 2}}}, false);
  // Cut within the second segment's count, its longitudes, its latitudes,
  // and a count that promises more points than follow.
  std::vector<unsigned char> huge = good;
  put16(huge, 65535);
  put16(huge, 18000);
  struct Case {
    std::vector<unsigned char> bytes;
    long offset;
  } cases[] = {
      {{good.begin(), good.begin() + 11}, 10},
      {{good.begin(), good.begin() + 15}, 10},
      {{good.begin(), good.end() - 1}, 10},
      {huge, 24},
  };
  for (const Case& c : cases) {
    std::string type = write_map(c.bytes, "damaged");
    rec.clear();
    char expected[300];
    snprintf(expected, sizeof expected,
             "vxmap: Map file %s.map is damaged: the segment at byte %ld runs past its end",
             type.c_str(), c.offset);
    EXPECT_EQ(stderr_of([&] { vxmap(nullptr, type.c_str(), -180, 180, -90, 90); }),
              abort_text(expected));
    EXPECT_TRUE(rec.calls.empty()) << "cut at " << c.bytes.size();
  }
}

TEST_F(MapTest, MissingFilesAndBadCallsAbort) {
  window(-180, 180, -90, 90);
  std::string missing = dir.file("nowhere");
  EXPECT_EQ(stderr_of([&] { vxmap(nullptr, missing.c_str(), -180, 180, -90, 90); }),
            abort_text("vxmap: Map file " + missing + ".map not found"));
  std::string long_type(96, 'a');
  EXPECT_EQ(stderr_of([&] { vxmap(nullptr, long_type.c_str(), -180, 180, -90, 90); }),
            abort_text("vxmap: Map type longer than 95 characters"));
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  EXPECT_EQ(stderr_of([&] { vxmap(nullptr, "globe", -180, 180, -90, 90); }),
            abort_text("vxmap: Please set up window first"));
  EXPECT_EQ(stderr_of([&] { vxmeridians(nullptr, 30, 30, -180, 180, -90, 90); }),
            abort_text("vxmeridians: Please set up window first"));
  EXPECT_TRUE(rec.calls.empty());
}

TEST(MapRead, DecodesTheFileEncoding) {
  std::vector<unsigned char> bytes = map_bytes({{{-180, 0, 179.99f}, {-90, 0.01f, 90}}});
  unsigned char* copy = static_cast<unsigned char*>(malloc(bytes.size()));
  memcpy(copy, bytes.data(), bytes.size());
  PdfStream* stream = pdf_open_buffer(copy, static_cast<int>(bytes.size()));
  VxMapData map;
  long fault = -1;
  ASSERT_TRUE(vxP_map_read(stream, &map, &fault));
  pdf_close_stream(stream);
  ASSERT_EQ(map.segments(), 1u);
  EXPECT_EQ(map.x, (std::vector<float>{-180, 0, 179.99f}));
  EXPECT_EQ(map.y, (std::vector<float>{-90, 0.01f, 90}));
  EXPECT_EQ(fault, -1);
}

// ---- Projection ----

// A projection that keeps the points it is given as "x,y x,y" per call and
// leaves them unchanged.
std::vector<std::string> projected;
void keep(int n, float* x, float* y) {
  std::string s;
  for (int i = 0; i < n; i++) {
    char text[64];
    snprintf(text, sizeof text, "%s%g,%g", i ? " " : "", x[i], y[i]);
    s += text;
  }
  projected.push_back(s);
}

TEST(MapPolar, PlacesPointsByTheirDistanceFromThePole) {
  struct Case {
    float lon, lat, x, y;
  } cases[] = {
      {0, 0, 90, 0}, {90, 80, 0, 10}, {180, 0, -90, 0}, {-90, 30, 0, -60}, {45, 90, 0, 0},
      {0, -90, 180, 0},
  };
  for (const Case& c : cases) {
    float x = c.lon, y = c.lat;
    vxP_map_polar(1, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-5) << c.lon << "," << c.lat;
    EXPECT_NEAR(y, c.y, 1e-5) << c.lon << "," << c.lat;
  }
}

TEST_F(MapTest, ProjectionAppliesBeforeTheWrapTest) {
  window(-180, 180, -90, 90);
  // In polar coordinates the step across 180 degrees is short: one line.
  std::string type = write_map(map_bytes({{{179, -179}, {80, 80}}}));
  vxmap(vxP_map_polar, type.c_str(), -180, 180, -90, 90);
  EXPECT_EQ(strokes(), (Strokes{"-10,0.2 -10,-0.2"}));
}

// ---- vxmeridians ----

TEST_F(MapTest, MeridiansAndParallels) {
  window(-180, 180, -90, 90);
  vxmeridians(nullptr, 90, 60, -180, 180, -90, 90);
  Strokes grid = strokes();
  EXPECT_EQ(grid, (Strokes{"-180,-60 180,-60", "-180,0 180,0", "-180,60 180,60",
                           "-180,-90 -180,90", "-90,-90 -90,90", "0,-90 0,90", "90,-90 90,90",
                           "180,-90 180,90"}));
  // Ranges in reverse order and negative spacings draw the same grid.
  rec.clear();
  vxmeridians(nullptr, 90, 60, 180, -180, 90, -90);
  EXPECT_EQ(strokes(), grid);
  rec.clear();
  vxmeridians(nullptr, -90, -60, -180, 180, -90, 90);
  EXPECT_EQ(strokes(), grid);
  // A spacing of 0 leaves that direction out.
  rec.clear();
  vxmeridians(nullptr, 0, 60, -180, 180, -90, 90);
  EXPECT_EQ(strokes().size(), 3u);
}

TEST_F(MapTest, ProjectedGridLinesAreMadeOfAHundredPieces) {
  window(-180, 180, -90, 90);
  projected.clear();
  vxmeridians(keep, 90, 60, 180, -180, 90, -90);
  // 3 parallels and 5 meridians, each piece projected and drawn alone.
  ASSERT_EQ(projected.size(), 800u);
  EXPECT_EQ(rec.count(RecordedCall::Line), 800u);
  EXPECT_EQ(projected[0], "-180,-60 -176.4,-60");
  EXPECT_EQ(projected[99], "176.4,-60 180,-60");
  EXPECT_EQ(projected[300], "-180,-90 -180,-88.2");
  EXPECT_EQ(projected[799], "180,88.2 180,90");
}

TEST_F(MapTest, GridSpacingsThatWouldNeverEnd) {
  window(-180, 180, -90, 90);
  // Far too many lines: refused before anything is drawn.
  EXPECT_EQ(stderr_of([&] { vxmeridians(nullptr, 1e-4f, 30, -180, 180, -90, 90); }),
            abort_text("vxmeridians: More than 10000 lines for the spacing"));
  EXPECT_EQ(stderr_of([&] { vxmeridians(nullptr, 30, 30, -180, 180, -INFINITY, 90); }),
            abort_text("vxmeridians: More than 10000 lines for the spacing"));
  EXPECT_TRUE(rec.calls.empty());
  // A spacing too small for the float steps of a large latitude still ends.
  EXPECT_EQ(stderr_of([&] { vxmeridians(nullptr, 0, 1e-5f, 0, 10, 50, 50.01f); }), "");
  EXPECT_GT(strokes().size(), 900u);
  // NaN spacings and ranges draw nothing.
  rec.clear();
  EXPECT_EQ(stderr_of([&] {
              vxmeridians(nullptr, NAN, NAN, -180, 180, -90, 90);
              vxmeridians(nullptr, 30, 30, NAN, 180, NAN, 90);
            }),
            "");
  EXPECT_TRUE(rec.calls.empty());
}

// ---- The library's map files ----

// Every map of the library: sound segments of 2 to 200 points within the
// globe, drawn continuously (no step wraps) in longitude and latitude over
// -180..180 and in the polar projection over 0..360.
TEST(LibraryMaps, SegmentsAreSoundAndNeverWrap) {
  for (const char* name : {"globe", "globe50", "countries", "countries50"}) {
    std::string path = std::string(VX_SOURCE_LIBRARY_DIR) + "/" + name + ".map";
    PdfStream* stream = pdf_open_channel(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr) << path;
    VxMapData map;
    long fault = 0;
    ASSERT_TRUE(vxP_map_read(stream, &map, &fault)) << path << " at " << fault;
    pdf_close_stream(stream);
    EXPECT_GT(map.segments(), 100u) << name;
    size_t wraps = 0, bad = 0;
    for (size_t s = 0; s < map.segments(); s++) {
      size_t first = map.start[s], n = map.start[s + 1] - first;
      if (n < 2 || n > VX_MAP_SEGMENT_POINTS) bad++;
      std::vector<float> x(&map.x[first], &map.x[first] + n), y(&map.y[first], &map.y[first] + n);
      std::vector<float> px(x), py(y);
      for (float& v : px)
        if (v < 0) v += 360;
      vxP_map_polar(static_cast<int>(n), px.data(), py.data());
      for (size_t i = 0; i < n; i++)
        if (!(x[i] >= -180 && x[i] <= 180 && y[i] >= -90 && y[i] <= 90)) bad++;
      for (size_t i = 0; i + 1 < n; i++) {
        wraps += std::fabs(std::trunc(y[i] / 3)) < std::fabs(std::trunc(x[i] - x[i + 1]));
        wraps += std::fabs(std::trunc(py[i] / 3)) < std::fabs(std::trunc(px[i] - px[i + 1]));
      }
    }
    EXPECT_EQ(bad, 0u) << name;
    EXPECT_EQ(wraps, 0u) << name;
  }
}

}  // namespace
