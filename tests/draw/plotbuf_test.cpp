// The plot buffer: what is recorded and what a replay sends again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "core/plotbuf.h"
#include "draw/annotate.h"
#include "draw/fill.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class PlotBufferTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override {
    reset_streams();
    set_device(&rec, 1000, 1000, 10);
    rec.config.recording = 1;
    rec.config.solid_fill = 1;
  }
  void TearDown() override { reset_streams(); }
  void start() { start_world(&rec, 0, 1, 0, 1, 0, 1000, 0, 1000); }
  // Calls that a replay repeats, as text, for comparison.
  std::vector<std::string> replayed() {
    rec.clear();
    vxreplot();
    std::vector<std::string> out;
    for (const auto& c : rec.calls) {
      std::string s = std::to_string(c.op) + ":" + std::to_string(c.code) + ":" + points(c.x, c.y);
      if (c.op == RecordedCall::State)
        s += ":" + std::to_string(c.colour.r) + "," + std::to_string(c.colour.g) + "," +
             std::to_string(c.colour.b);
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(PlotBufferTest, ReplayTwiceGivesTheSameCalls) {
  start();
  float x[3] = {100, 200, 300}, y[3] = {100, 300, 100};
  vxline(3, x, y);
  vxcol0(3);
  vxjoin(0, 0, 500, 500);
  vxfill(3, x, y);
  auto first = replayed();
  auto second = replayed();
  EXPECT_EQ(first, second);
  // The page start records the pen colour and width of that moment (the
  // background colour: vxinit selects entry 1 after the first page begins).
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first[0], "6:2::0,0,0");
  EXPECT_EQ(first[1], "6:1::0,0,0");
  EXPECT_NE(std::find(first.begin(), first.end(), "2:0:100,100 200,300 300,100"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "1:0:0,0 500,500"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "7:9:100,100 200,300 300,100 100,100"),
            first.end());
}

// A hatched fill is recorded as its fill with the pattern's lines, not as
// the hatch lines: a replay draws the same hatch once, also after vxpat
// changed the lines, and a zoomed replay hatches in device units.
TEST_F(PlotBufferTest, HatchedFillsReplayAsTheirFillOnce) {
  start();
  float x[4] = {100, 900, 900, 100}, y[4] = {100, 100, 900, 900};
  vxpsty(1);
  int inc = 450, del = 5000;
  vxpat(1, &inc, &del);
  rec.clear();
  vxfill(4, x, y);
  auto drawn = rec.of(RecordedCall::Line);
  ASSERT_GT(drawn.size(), 5u);
  vxpsty(2);  // later pattern changes do not reach the recorded fill
  auto calls = replayed();
  auto lines = rec.of(RecordedCall::Line);
  ASSERT_EQ(lines.size(), drawn.size());
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i].x, drawn[i].x) << i;

  // Zoomed twice: the lines keep their spacing on the device and fill the
  // zoomed polygon, which covers the whole device.
  vxsdiplz(0.25f, 0.25f, 0.75f, 0.75f);
  replayed();
  auto zoomed = rec.of(RecordedCall::Line);
  EXPECT_GT(zoomed.size(), drawn.size());
  vxsdiplt(0, 0, 1, 1);
}

TEST_F(PlotBufferTest, ReplayShowsOnlyTheCurrentPage) {
  start();
  vxjoin(0, 0, 100, 100);
  vxadv(0);  // ends the drawn page and begins a new one
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1000, 0, 1000);
  vxjoin(200, 200, 300, 300);
  auto calls = replayed();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "1:0:200,200 300,300"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "1:0:0,0 100,100"), 0);
}

// A new page writes over the last one in the same file: a page shorter
// than the one before replays its own records only, also after the old
// ones reached the file, and records drawn after a replay follow on.
TEST_F(PlotBufferTest, AShortPageAfterALongOneReplaysOnlyItself) {
  start();
  std::vector<float> x(200000), y(200000);
  for (size_t i = 0; i < x.size(); i++) {
    x[i] = static_cast<float>(i % 1000);
    y[i] = static_cast<float>((i * 7) % 1000);
  }
  vxline(static_cast<int>(x.size()), x.data(), y.data());
  size_t long_page = replayed().size();
  ASSERT_GT(long_page, 700u);  // several MiB of records, past the stdio buffer
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1000, 0, 1000);
  vxjoin(200, 200, 300, 300);
  auto first = replayed();
  EXPECT_EQ(std::count(first.begin(), first.end(), "1:0:200,200 300,300"), 1);
  EXPECT_LT(first.size(), 10u);
  vxjoin(400, 400, 500, 500);
  auto second = replayed();
  ASSERT_EQ(second.size(), first.size() + 1);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
  EXPECT_EQ(second.back(), "1:0:400,400 500,500");
}

// Indices and widths are recorded whole: entry 20 of a 32-colour map and a
// width of 300 come back as they were drawn (a byte held 20 and 44).
TEST_F(PlotBufferTest, ColoursAndWidthsReplayWhole) {
  start();
  vxrgb1(12, 34, 56);
  vxjoin(0, 0, 1, 1);
  vxscmap0n(32);
  vxscol0(20, 9, 9, 9);
  vxcol0(20);
  vxwid(300);
  vxjoin(0, 0, 1, 1);
  CaptureStderr();
  auto calls = replayed();
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "6:2::12,34,56"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "6:2::9,9,9"), calls.end());
  EXPECT_EQ(vxsc->icol0, 20);
  EXPECT_EQ(vxsc->width, 300);
}

// An entry the map no longer has (it shrank since) is replayed as entry 1.
TEST_F(PlotBufferTest, AnEntryPastTheMapReplaysAsEntryOne) {
  start();
  vxscmap0n(20);
  vxcol0(17);
  vxjoin(0, 0, 1, 1);
  vxscmap0n(4);
  CaptureStderr();
  auto calls = replayed();
  EXPECT_EQ(GetCapturedStderr(), "\n*** VURDEX WARNING ***\nrdbuf_state: Color map 0 entry hosed\n");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "6:2::255,0,0"), calls.end());
  EXPECT_EQ(vxsc->icol0, 1);
}

TEST_F(PlotBufferTest, MapChangesAndOtherEscapesAreNotReplayed) {
  start();
  vxscol0(2, 1, 1, 1);          // STATE_CMAP0
  vxP_driver_esc(ESC_FLUSH, nullptr);
  auto calls = replayed();
  for (const auto& c : calls) {
    EXPECT_EQ(c.find("6:5"), std::string::npos) << c;
    EXPECT_EQ(c.find("7:11"), std::string::npos) << c;
  }
}

TEST_F(PlotBufferTest, ReplayRestoresTheWindowRing) {
  start();
  vxvpor(0.5f, 1, 0.5f, 1);
  vxwind(10, 20, 10, 20);
  vxsc->window_count = 0;
  replayed();
  EXPECT_EQ(vxsc->window_count, 2);
  EXPECT_FLOAT_EQ(vxsc->windows[1].dxmin, 0.5f);
}

TEST_F(PlotBufferTest, ReplotWithoutBufferWarns) {
  rec.config.recording = 0;
  start();
  CaptureStderr();
  vxreplot();
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX WARNING ***\nvxreplot: plot buffer not available\n");
}

TEST_F(PlotBufferTest, ReplayIntoAnotherStreamThroughTheDeviceMap) {
  start();
  vxjoin(100, 100, 900, 900);
  int dst;
  vxmkstrm(&dst);
  Recorder out;
  out.config.xmax = 500;
  out.config.ymax = 500;
  out.config.xpmm = 5;
  out.config.ypmm = 5;
  use_recorder(&out);
  vxcpstrm(0, 0);
  out.clear();
  vxreplot();
  EXPECT_EQ(out.strokes(), (std::vector<std::string>{"50,50 450,450"}));
  EXPECT_EQ(rec.strokes().size(), 1u);  // the source saw only its own drawing
}

// XOR drawing is not recorded, and ending it brings back the stream's own
// recording, whatever another stream did with XOR meanwhile.
TEST_F(PlotBufferTest, XorModeRestoresEachStreamsOwnRecording) {
  rec.config.xor_mode = 1;
  start();
  int st = 0;
  vxxormod(1, &st);
  ASSERT_EQ(st, 1);
  vxjoin(100, 100, 200, 200);
  int other;
  vxmkstrm(&other);
  Recorder unrecorded;
  unrecorded.config.xor_mode = 1;
  use_recorder(&unrecorded);
  vxinit();
  ASSERT_EQ(vxsc->buffer_recording, 0);
  vxxormod(1, &st);
  vxsstrm(0);
  vxxormod(0, &st);
  vxjoin(300, 300, 400, 400);
  EXPECT_EQ(vxsc->buffer_recording, 1);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"300,300 400,400"}));
}

TEST_F(PlotBufferTest, ZoomSetAfterRecordingReachesTheDriverAndLeavesTheBuffer) {
  start();
  vxjoin(300, 400, 500, 600);
  vxjoin(100, 100, 500, 500);
  // The middle half of the device fills the device: x' = 2x - 500.
  vxsdiplz(0.25f, 0.25f, 0.75f, 0.75f);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,300 500,700", "0,0 500,500"}));
  vxsdiplt(0, 0, 1, 1);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"300,400 500,600", "100,100 500,500"}));
}

TEST_F(PlotBufferTest, QuarterTurnSetAfterRecordingTurnsTheReplay) {
  start();
  vxjoin(100, 500, 900, 500);
  vxsdiori(1);
  rec.clear();
  vxreplot();
  auto lines = rec.of(RecordedCall::Line);
  ASSERT_EQ(lines.size(), 1u);
  // A horizontal segment comes out vertical, as long as it was.
  EXPECT_LE(std::abs(lines[0].x[0] - lines[0].x[1]), 1);
  EXPECT_NEAR(std::abs(lines[0].y[1] - lines[0].y[0]), 800, 2);
  vxsdiori(0);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,500 900,500"}));
}

TEST_F(PlotBufferTest, HatchedFillReplaysItsLinesOnce) {
  rec.config.solid_fill = 1;
  start();
  vxpsty(1);
  float x[4] = {100, 600, 600, 100}, y[4] = {100, 100, 600, 600};
  vxfill(4, x, y);
  std::vector<std::string> drawn = rec.strokes();
  ASSERT_GT(drawn.size(), 5u);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), drawn);
  EXPECT_EQ(rec.count(RecordedCall::Escape), 0u);
}

TEST_F(PlotBufferTest, WindowEscapeWithoutARecordDoesNotEatTheNextRecords) {
  start();
  vxP_driver_esc(ESC_SET_WINDOW, nullptr);
  vxjoin(10, 20, 30, 40);
  vxjoin(50, 60, 70, 80);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"10,20 30,40", "50,60 70,80"}));
}

TEST_F(PlotBufferTest, TemporaryFileHasNoNameAndOnlyItsOwnerCanOpenIt) {
  start();
  ASSERT_NE(vxsc->buffer_file, nullptr);
  struct stat st;
  ASSERT_EQ(fstat(fileno(vxsc->buffer_file), &st), 0);
  EXPECT_EQ(st.st_nlink, 0u);  // no name in any directory for another process to find
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The bound on a record's point count sits exactly at a full record: a
// polyline of 256 points replays, one of 257 stops the replay even though
// its points are all there to read.
TEST_F(PlotBufferTest, PointCountBoundIsAFullRecord) {
  for (int count : {VX_MAX_POINTS, VX_MAX_POINTS + 1}) {
    SCOPED_TRACE(count);
    reset_streams();
    set_device(&rec, 1000, 1000, 10);
    rec.config.recording = 1;
    rec.config.solid_fill = 1;
    start();
    vxjoin(10, 20, 30, 40);
    std::vector<short> x(count), y(count);
    for (int i = 0; i < count; i++) {
      x[i] = static_cast<short>(i);
      y[i] = static_cast<short>(500 + i % 2);
    }
    const unsigned char code = CMD_POLYLINE;
    fwrite(&code, 1, 1, vxsc->buffer_file);
    fwrite(&count, sizeof count, 1, vxsc->buffer_file);
    fwrite(x.data(), sizeof(short), x.size(), vxsc->buffer_file);
    fwrite(y.data(), sizeof(short), y.size(), vxsc->buffer_file);
    vxjoin(50, 60, 70, 80);
    rec.clear();
    vxreplot();
    std::vector<std::string> strokes = rec.strokes();
    if (count == VX_MAX_POINTS) {
      ASSERT_EQ(strokes.size(), 3u);
      EXPECT_EQ(strokes[1].substr(0, 12), "0,500 1,501 ");
      EXPECT_EQ(std::count(strokes[1].begin(), strokes[1].end(), ' '), VX_MAX_POINTS - 1);
      EXPECT_EQ(strokes[2], "50,60 70,80");
    } else {
      EXPECT_EQ(strokes, (std::vector<std::string>{"10,20 30,40"}));
    }
  }
}

TEST_F(PlotBufferTest, DamagedPointCountStopsTheReplay) {
  start();
  vxjoin(10, 20, 30, 40);
  // A polyline record claiming more points than any record holds.
  const unsigned char code = CMD_POLYLINE;
  const int count = 100000;
  fwrite(&code, 1, 1, vxsc->buffer_file);
  fwrite(&count, sizeof count, 1, vxsc->buffer_file);
  vxjoin(50, 60, 70, 80);
  rec.clear();
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"10,20 30,40"}));
  // Recording goes on after the replay.
  vxjoin(1, 2, 3, 4);
  EXPECT_EQ(rec.strokes().back(), "1,2 3,4");
}

// ---- Texts of a stream with a font family ----

// A widget-like stream (recording, drawing outline text itself) and copies
// of it on devices that draw text or don't.
class PlotBufferTextTest : public testing::Test {
 protected:
  Recorder source, copy, direct;
  void SetUp() override {
    reset_streams();
    for (Recorder* r : {&source, &copy, &direct}) set_device(r, 32767, 24575, 128);
    source.config.recording = 1;
    source.config.outline_text = 1;
  }
  void TearDown() override { reset_streams(); }

  void draw_texts() {
    vxptex(0.2f, 0.3f, 1, 0, 0.0f, "H#d2#uO at #ga");
    vxptex(0.5f, 0.6f, 1, 1, 0.5f, "centred, slanted");
    vxmtex("l", 4, 0.5f, 0.5f, "y label");
  }
  // Starts the source with a family and draws the texts on it.
  void record(const char* family) {
    start_world(&source, 0.1f, 0.9f, 0.1f, 0.9f, 0, 1, 0, 1);
    vxsfontfam(family);
    draw_texts();
  }
  // The source's page replayed on a new stream drawn by r, as the widget's
  // save does it.
  void replay_on(Recorder* r) {
    int source_stream;
    vxgstrm(&source_stream);
    int s;
    vxmkstrm(&s);
    use_recorder(r);
    vxcpstrm(source_stream, 0);
    r->clear();
    vxreplot();
  }
  static std::vector<RecordedCall> texts(const Recorder& r) {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : r.of(RecordedCall::Escape))
      if (c.code == ESC_DRAW_TEXT) out.push_back(c);
    return out;
  }
};

TEST_F(PlotBufferTextTest, OutlineTextReachesTheDriverAndItsStrokesOnlyTheBuffer) {
  record("sans");
  auto drawn = texts(source);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].text, "H#d2#uO at #ga");
  EXPECT_EQ(drawn[1].just, 0.5f);
  EXPECT_EQ(drawn[2].family, "sans");
  EXPECT_TRUE(source.strokes().empty());
  // The stream's own replay (a redraw, a zoom) draws the texts again.
  source.clear();
  vxreplot();
  auto again = texts(source);
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(again[i].text, drawn[i].text);
    EXPECT_EQ(again[i].tx, drawn[i].tx);
    EXPECT_EQ(again[i].ty, drawn[i].ty);
  }
  EXPECT_TRUE(source.strokes().empty());
}

// A copy on a device without outline text gets the strokes the texts would
// have had on it, justified by the stroke fonts' lengths.
TEST_F(PlotBufferTextTest, CopyWithoutOutlineTextDrawsTheStrokes) {
  record("sans");
  replay_on(&copy);
  EXPECT_TRUE(texts(copy).empty());
  auto from_buffer = copy.strokes();

  reset_streams();
  start_world(&direct, 0.1f, 0.9f, 0.1f, 0.9f, 0, 1, 0, 1);
  vxsfontfam("sans");
  draw_texts();
  auto stroked = direct.strokes();
  ASSERT_EQ(from_buffer.size(), stroked.size());
  ASSERT_FALSE(stroked.empty());
  // The strokes are the same to a device unit (justification is computed
  // from the text point here, from millimetres there).
  for (size_t i = 0; i < stroked.size(); i++) {
    int x1, y1, x2, y2;
    ASSERT_EQ(sscanf(from_buffer[i].c_str(), "%d,%d", &x1, &y1), 2);
    ASSERT_EQ(sscanf(stroked[i].c_str(), "%d,%d", &x2, &y2), 2);
    EXPECT_LE(std::abs(x1 - x2), 1) << i;
    EXPECT_LE(std::abs(y1 - y2), 1) << i;
  }
}

// A copy whose driver draws text itself (PostScript's text option) gets
// the texts with the settings they were drawn with, and no strokes.
TEST_F(PlotBufferTextTest, CopyWithDriverTextGetsTheTexts) {
  record("serif");
  vxschr(0, 2.0f);
  vxptex(0.5f, 0.5f, 1, 0, 0, "big");
  copy.config.text = 1;
  replay_on(&copy);
  auto got = texts(copy);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].text, "big");
  EXPECT_FLOAT_EQ(got[3].chr_ht, 2.0f * got[0].chr_ht);
  EXPECT_TRUE(copy.strokes().empty());
}

// Without a family nothing changes: strokes go to the driver and the buffer
// as they always did, and a replay draws strokes even where the driver
// could draw outline text.
TEST_F(PlotBufferTextTest, StrokeTextIsRecordedAsStrokes) {
  record("stroke");
  auto first = source.strokes();
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(texts(source).empty());
  source.clear();
  vxreplot();
  EXPECT_EQ(source.strokes(), first);
  EXPECT_TRUE(texts(source).empty());
}

TEST_F(PlotBufferTextTest, DamagedTextRecordStopsTheReplay) {
  record("sans");
  vxjoin(0.1f, 0.1f, 0.2f, 0.2f);
  // A text record whose string would be a gigabyte long.
  const unsigned char head[2] = {CMD_ESCAPE, ESC_DRAW_TEXT};
  int fields[64] = {};
  for (int& f : fields) f = 1 << 30;
  fwrite(head, 1, 2, vxsc->buffer_file);
  fwrite(fields, sizeof fields, 1, vxsc->buffer_file);
  vxjoin(0.3f, 0.3f, 0.4f, 0.4f);
  source.clear();
  vxreplot();
  EXPECT_EQ(texts(source).size(), 3u);
  EXPECT_EQ(source.strokes().size(), 1u);
}

}  // namespace
