// The metafile reader: listings, replays into a recording driver, and
// refusal of truncated and corrupt files with a message naming the fault.
#include "data/metafile.h"
#include "drivers/metafile_replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/coords.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "core/plotbuf.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "support/recorder.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using Bytes = std::vector<unsigned char>;

void world_is_device() {
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 32767, 0, 24575);
}

// Two pages with every kind of record: segments and line-tos, a polyline,
// solid and hatched fills, widths, indexed, direct and map 1 colours and a
// colour-map change.
void draw_pages() {
  world_is_device();
  vxP_moveto_phys(100, 200);
  vxP_lineto_phys(300, 400);
  vxP_lineto_phys(500, 400);
  vxwid(3);
  int px[3] = {1000, 2000, 3000}, py[3] = {1000, 3000, 1000};
  vxP_polyline_phys(px, py, 3);
  vxcol0(3);
  float fx[4] = {4000, 9000, 9000, 4000}, fy[4] = {4000, 4000, 9000, 9000};
  vxfill(4, fx, fy);
  vxadv(0);
  world_is_device();
  vxrgb1(10, 20, 30);
  vxP_moveto_phys(7, 8);
  vxP_lineto_phys(9000, 800);
  vxpsty(3);
  vxfill(4, fx, fy);
  vxscol0(5, 1, 2, 3);
  vxcol1(0.25f);
  vxP_moveto_phys(9000, 800);
  vxP_lineto_phys(100, 100);
}

class MetafileReader : public testing::Test {
 protected:
  ScratchDir dir;
  std::string path = dir.file("pages.vxm");
  Bytes file;

  void SetUp() override {
    reset_streams();
    vxsdev("vxmeta");
    vxsfnam(path.c_str());
    CaptureStderr();
    vxinit();
    draw_pages();
    vxend();
    GetCapturedStderr();
    file = read_bytes(path);
    ASSERT_GT(file.size(), 600u);
  }
  void TearDown() override { reset_streams(); }

  // Offsets of the records of the intact file, by command code.
  std::multimap<int, long> offsets() {
    std::multimap<int, long> out;
    VxMetaVisitor v = {nullptr,
                       [](const VxMetaRecord& r, void* data) {
                         static_cast<std::multimap<int, long>*>(data)->insert({r.code, r.offset});
                       },
                       &out};
    std::string error;
    EXPECT_TRUE(vxmeta_parse(file.data(), file.size(), &v, &error)) << error;
    return out;
  }
  long first(int code) {
    auto all = offsets();
    auto it = all.find(code);
    return it == all.end() ? -1 : it->second;
  }
};

// The drawing records of a recorder, each with the pen colour and width in
// effect, so that streams that set the same state more often still compare.
std::vector<std::string> drawing(const Recorder& rec) {
  std::vector<std::string> out;
  VxColour pen = {};
  for (const RecordedCall& c : rec.calls) {
    if (c.op == RecordedCall::State) pen = c.colour;
    if (c.op == RecordedCall::Line || c.op == RecordedCall::Polyline ||
        (c.op == RecordedCall::Escape && c.code == ESC_FILL))
      out.push_back(std::to_string(c.op) + " " + points(c.x, c.y) + " pen " +
                    std::to_string(pen.r) + "," + std::to_string(pen.g) + "," +
                    std::to_string(pen.b));
    if (c.op == RecordedCall::Eop || c.op == RecordedCall::Bop)
      out.push_back(std::to_string(c.op));
  }
  return out;
}

RecorderConfig metafile_geometry() {
  RecorderConfig c;  // the recorder's defaults are the metafile's extent
  c.solid_fill = 1;
  return c;
}

// ---- Reading sound files ----

TEST_F(MetafileReader, CheckCountsPagesAndRecords) {
  VxMetaSummary s;
  std::string error;
  ASSERT_TRUE(vxmeta_check(file.data(), file.size(), &s, &error)) << error;
  EXPECT_EQ(s.pages, 2);
  EXPECT_EQ(s.header.pages, 2);
  EXPECT_EQ(s.header.xmax, 32767);
  EXPECT_EQ(s.header.ymax, 24575);
  EXPECT_FLOAT_EQ(s.header.pxlx, 128.0f);
  EXPECT_EQ(s.size, static_cast<long>(file.size()));
  EXPECT_EQ(s.records, static_cast<int>(offsets().size()));
}

TEST_F(MetafileReader, ListingShowsEveryRecord) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  std::string error;
  ASSERT_TRUE(vxmeta_print(file.data(), file.size(), out, &error)) << error;
  fclose(out);
  std::string listing(text, size);
  free(text);
  long second = first(CMD_BOP);
  // The first page and the start of the second, as written by draw_pages.
  std::string expected =
      "     507 init\n"
      "     508 bop-first page 1, previous 0, next " + std::to_string(second) + "\n"
      "     519 state colour0 0\n"
      "     522 escape graphics-mode\n"
      "     524 state colour0 1\n"
      "     527 line 100,200 300,400\n"
      "     536 lineto 500,400\n"
      "     541 state width 3\n"
      "     545 polyline 3: 1000,1000 2000,3000 3000,1000\n"
      "     560 state colour0 3\n"
      "     563 escape fill 5: 4000,4000 9000,4000 9000,9000 4000,9000 4000,4000\n"
      "     587 eop\n"
      "     588 bop page 2, previous 508, next 0\n"
      "     599 state colour0 3\n"
      "     602 state colour0 128 #0a141e\n";
  EXPECT_NE(listing.find(expected), std::string::npos) << listing;
  EXPECT_EQ(listing.rfind("VURDEX 1993c: pages 2, x 0..32767, y 0..24575, 128 x 128 units per mm\n"
                          "      68 state cmap0 16\n",
                          0),
            0u)
      << listing;
  ASSERT_GT(listing.size(), 7u);
  EXPECT_EQ(listing.substr(listing.size() - 7), " close\n");
}

TEST_F(MetafileReader, ReplayGivesTheDriverWhatItGaveTheMetafile) {
  // The page drawn straight onto a recorder with the metafile's geometry...
  Recorder direct;
  direct.config = metafile_geometry();
  use_recorder(&direct);
  vxinit();
  draw_pages();
  vxend1();
  // ... and the metafile of the same page replayed onto another.
  Recorder replayed;
  replayed.config = metafile_geometry();
  use_recorder(&replayed);
  std::string error;
  ASSERT_TRUE(vxmeta_replay(file.data(), file.size(), &error)) << error;
  vxend1();
  std::vector<std::string> a = drawing(direct), b = drawing(replayed);
  EXPECT_EQ(a, b);
  EXPECT_GT(a.size(), 10u);  // hatch lines included
}

TEST_F(MetafileReader, ReplayMapsTheFileOntoASmallerDevice) {
  Recorder rec;
  rec.config.xmax = 3276;  // a tenth of the metafile's extent
  rec.config.ymax = 2457;
  rec.config.xpmm = rec.config.ypmm = 12.8f;
  rec.config.solid_fill = 1;
  use_recorder(&rec);
  std::string error;
  ASSERT_TRUE(vxmeta_replay(file.data(), file.size(), &error)) << error;
  vxend1();
  std::vector<std::string> s = rec.strokes();
  ASSERT_GE(s.size(), 2u);
  // 100 * 3276 / 32767 = 9.998 and 200 * 2457 / 24575 = 19.996, truncated.
  EXPECT_EQ(s[0], "9,19 29,39");
  EXPECT_EQ(s[1], "29,39 49,39");
}

TEST_F(MetafileReader, ReplayIntoAStartedStreamIsRefused) {
  Recorder rec;
  use_recorder(&rec);
  vxinit();
  rec.clear();
  std::string error;
  EXPECT_FALSE(vxmeta_replay(file.data(), file.size(), &error));
  EXPECT_EQ(error, "the stream to replay into is already initialised");
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MetafileReader, LoadingAMissingFileSaysWhy) {
  Bytes data;
  std::string error;
  EXPECT_FALSE(vxmeta_load(dir.file("none.vxm").c_str(), &data, &error));
  EXPECT_EQ(error, "cannot open " + dir.file("none.vxm") + ": No such file or directory");
  ASSERT_TRUE(vxmeta_load(path.c_str(), &data, &error)) << error;
  EXPECT_EQ(data, file);
}

// ---- Refusing bad files ----

TEST_F(MetafileReader, EveryTruncationIsRefusedAndDrawsNothing) {
  for (size_t len = 0; len < file.size(); len++) {
    // A copy of exactly len bytes, so that a read past it is caught.
    Bytes cut(file.begin(), file.begin() + static_cast<long>(len));
    std::string error;
    ASSERT_FALSE(vxmeta_check(cut.data(), cut.size(), nullptr, &error)) << len;
    EXPECT_NE(error.find("truncated"), std::string::npos) << len << ": " << error;
    Recorder rec;
    use_recorder(&rec);
    EXPECT_FALSE(vxmeta_replay(cut.data(), cut.size(), &error)) << len;
    EXPECT_TRUE(rec.calls.empty()) << len;
    EXPECT_EQ(vxsc->level, 0);
    reset_streams();
  }
}

TEST_F(MetafileReader, TargetedDamageIsNamed) {
  long second = first(CMD_BOP), polyline = first(CMD_POLYLINE), line = first(CMD_LINE);
  ASSERT_GT(second, 0);
  ASSERT_GT(polyline, 0);
  struct Case {
    const char* what;
    long at;
    int value;
    const char* message;
  } cases[] = {
      {"magic", 0, 'X', "not a metafile: it does not begin with \"VURDEX\""},
      {"version", 11, 'd', "unsupported metafile version \"1993d\""},
      {"tag", 14, 'A', "header: expected the tag \"pages\" at offset 13"},
      {"pages", 19, 5, "the header counts 5 pages, the last page is page 2"},
      {"extent", 34, 0x80, "header: the device extent 0..-32513 by 0..24575 is empty"},
      {"resolution", 57, 0xc3, "header: the resolution -128 by 128 units per mm is not positive"},
      {"init", 507, CMD_LINE, "line record at offset 507 before CMD_INIT"},
      {"next page", 508 + 7, 0x99, "the page header at offset 508 gives"},
      {"previous page", second + 3, 0x77, "as the previous page, not 508"},
      {"page number", second + 1, 7, "page 7 at offset"},
      {"first page code", 508, CMD_BOP, "the first page header at offset 508 has code 6, not 16"},
      {"second first page", second, CMD_BOP_FIRST, "second first-page header"},
      {"point count", polyline + 2, 1, "holds 259 points, more than 256"},
      {"line-to", line, CMD_LINETO, "has no previous point"},
      {"close", static_cast<long>(file.size()) - 1, 99, "unknown command code 99"},
  };
  for (const Case& c : cases) {
    Bytes bad = file;
    bad.at(static_cast<size_t>(c.at)) = static_cast<unsigned char>(c.value);
    std::string error;
    EXPECT_FALSE(vxmeta_check(bad.data(), bad.size(), nullptr, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  Bytes longer = file;
  longer.push_back(CMD_CLOSE);
  std::string error;
  EXPECT_FALSE(vxmeta_check(longer.data(), longer.size(), nullptr, &error));
  EXPECT_NE(error.find("1 bytes follow CMD_CLOSE"), std::string::npos) << error;
}

// A page starts without a current point, even when the page before ended
// on a segment: a line-to record right after a page header is refused, not
// drawn from the end of the previous page.
TEST_F(MetafileReader, LineToRightAfterAPageHeaderIsRefused) {
  reset_streams();
  std::string two = dir.file("two.vxm");
  vxsdev("vxmeta");
  vxsfnam(two.c_str());
  CaptureStderr();
  vxinit();
  world_is_device();
  vxP_moveto_phys(100, 200);
  vxP_lineto_phys(300, 400);
  world_is_device();  // the second page
  vxP_moveto_phys(500, 600);
  vxP_lineto_phys(700, 800);
  vxend();
  GetCapturedStderr();
  reset_streams();
  Bytes sound = read_bytes(two);
  // The record that follows the second page header.
  std::vector<long> records;
  long second = -1;
  VxMetaVisitor v = {nullptr,
                     [](const VxMetaRecord& r, void* data) {
                       static_cast<std::vector<long>*>(data)->push_back(r.offset);
                     },
                     &records};
  std::string error;
  ASSERT_TRUE(vxmeta_parse(sound.data(), sound.size(), &v, &error)) << error;
  for (size_t i = 0; i + 1 < records.size(); i++)
    if (sound.at(static_cast<size_t>(records[i])) == CMD_BOP) second = records[i + 1];
  ASSERT_GT(second, 0);
  // Page one ends on a segment, so a reader that kept its last point would
  // take the line-to.
  Bytes bad = sound;
  const unsigned char lineto[] = {CMD_LINETO, 0x20, 0x03, 0x84, 0x03};
  bad.insert(bad.begin() + second, std::begin(lineto), std::end(lineto));
  EXPECT_FALSE(vxmeta_check(bad.data(), bad.size(), nullptr, &error));
  EXPECT_EQ(error.find("lineto record at offset " + std::to_string(second) +
                       " has no previous point"),
            0u)
      << error;
  Recorder rec;
  use_recorder(&rec);
  EXPECT_FALSE(vxmeta_replay(bad.data(), bad.size(), &error));
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MetafileReader, SeededRandomDamageNeverReadsPastTheFile) {
  std::mt19937 random(20240601);
  int refused = 0, accepted = 0;
  for (int trial = 0; trial < 3000; trial++) {
    Bytes bad = file;
    int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; i++)
      bad[random() % bad.size()] = static_cast<unsigned char>(random() % 256);
    if (random() % 4 == 0) bad.resize(random() % bad.size());  // and cut
    std::string error;
    if (!vxmeta_check(bad.data(), bad.size(), nullptr, &error)) {
      EXPECT_FALSE(error.empty());
      refused++;
      continue;
    }
    // What passes the check is replayed and listed in full.
    accepted++;
    Recorder rec;
    rec.config = metafile_geometry();
    use_recorder(&rec);
    CaptureStderr();
    EXPECT_TRUE(vxmeta_replay(bad.data(), bad.size(), &error)) << error;
    GetCapturedStderr();
    reset_streams();
    FILE* sink = fopen("/dev/null", "w");
    EXPECT_TRUE(vxmeta_print(bad.data(), bad.size(), sink, &error)) << error;
    fclose(sink);
  }
  EXPECT_GT(refused, 1000);
  EXPECT_GT(accepted, 100);  // damage to coordinates and colours reads fine
}

}  // namespace
