// Streams, device selection, messages and the null device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "support/child.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Drives the stream table and the current stream, vxsc, through the library's calls and checks the
// resulting fields, the driver calls and the text on standard error. The table is shared by the
// whole process, so it is reset before and after each test. Tests that need to see driver calls
// put a Recorder in place of a real device; others start the null device. Cases that end the
// process or answer the device prompt run in a child, and are judged by its exit status and its
// captured output.
class StreamTest : public testing::Test {
 protected:
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }
};

// ---- The stream table ----

TEST_F(StreamTest, IllegalStreamNumbersLeaveTheCurrentStream) {
  // Stream 5 rather than 0 is selected first, so that an unchanged current stream can be told from
  // a fall back to stream 0. The bad numbers 100 and -1 lie just outside the two ends of [0, 99].
  vxsstrm(5);
  for (int bad : {100, -1}) {
    CaptureStderr();
    vxsstrm(bad);
    EXPECT_EQ(GetCapturedStderr(),
              "vxsstrm: Illegal stream number " + std::to_string(bad) + ", must be in [0, 99]\n");
    int cur;
    vxgstrm(&cur);
    EXPECT_EQ(cur, 5);
  }
}

// Selecting an unused number creates that stream. After a reset only 0 is taken, so the first new
// stream is 1; selecting 3 then leaves a gap, and the next new stream is 2, not 4. The loop from 4
// upwards fills the rest of the table.
TEST_F(StreamTest, MakeStreamTakesLowestFreeSlotAndFailsWhenFull) {
  int s;
  vxmkstrm(&s);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(vxsc->ncol0, 16);
  EXPECT_EQ(vxsc->ncol1, 128);
  vxsstrm(3);
  vxsstrm(0);
  vxmkstrm(&s);
  EXPECT_EQ(s, 2);
  for (int i = 4; i < VX_MAX_STREAMS; i++) vxsstrm(i);
  // The failing call must leave this selection alone, although a successful vxmkstrm makes the new
  // stream current.
  vxsstrm(7);
  CaptureStderr();
  vxmkstrm(&s);
  EXPECT_EQ(GetCapturedStderr(), "vxmkstrm: Cannot create new stream\n");
  EXPECT_EQ(s, -1);
  int cur;
  vxgstrm(&cur);
  EXPECT_EQ(cur, 7);
}

TEST_F(StreamTest, EndingStreamThreeFreesItAndEndingStreamZeroResetsIt) {
  vxsstrm(3);
  vxsdev("null");
  vxinit();
  vxend1();
  int cur;
  vxgstrm(&cur);
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(vxP_stream(3), nullptr);

  // The first vxend1 has made stream 0 current, so these calls act on it. Unlike stream 3, it
  // keeps its table entry when ended, and its fields go back to zero or null.
  vxsdev("null");
  vxinit();
  vxschr(0, 3);
  vxend1();
  EXPECT_NE(vxP_stream(0), nullptr);
  EXPECT_EQ(vxsc->level, 0);
  EXPECT_EQ(vxsc->device_name[0], '\0');
  EXPECT_EQ(vxsc->chr_ht, 0.0f);
  EXPECT_EQ(vxsc->cmap0, nullptr);
}

TEST_F(StreamTest, InitOnAnInitialisedStreamEndsTheOldDriverFirst) {
  Recorder rec;
  start_world(&rec, 0, 1, 0, 1, 0, 1, 0, 1);
  vxjoin(0.1f, 0.1f, 0.9f, 0.9f);
  // Drops the calls made during setup, so that indices 0 to 3 below count from the second vxinit.
  rec.clear();
  // The driver stays chosen: a second vxinit ends the page, tidies and
  // starts again on the same device.
  vxinit();
  // An assertion rather than an expectation: with fewer than four calls the indexing below would
  // run past the end of the vector.
  ASSERT_GE(rec.calls.size(), 4u);
  EXPECT_EQ(rec.calls[0].op, RecordedCall::Eop);
  EXPECT_EQ(rec.calls[1].op, RecordedCall::Tidy);
  EXPECT_EQ(rec.calls[2].op, RecordedCall::Init);
  EXPECT_EQ(rec.calls[3].op, RecordedCall::Bop);
}

TEST_F(StreamTest, InitLeavesNoSubpageAndPenOnMapZeroEntryOne) {
  Recorder rec;
  use_recorder(&rec);
  vxinit();
  EXPECT_EQ(vxsc->level, 1);
  EXPECT_EQ(vxsc->cur_subpage, 0);
  EXPECT_EQ(vxsc->icol0, 1);
  EXPECT_EQ(vxsc->current_colour.r, 255);
  EXPECT_EQ(vxsc->current_colour.g, 0);
  EXPECT_EQ(vxsc->xdigmax, 4);
  EXPECT_EQ(vxsc->zdigmax, 3);
  EXPECT_EQ(vxsc->pat_del[0], 2000);
  EXPECT_EQ(vxsc->clp_xmax, 32767);
  EXPECT_FLOAT_EQ(vxsc->device_aspect, 32767.0f / 24575.0f);
  // The pen colour reached the driver.
  auto states = rec.of(RecordedCall::State);
  // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().code, STATE_COLOR0);
}

TEST_F(StreamTest, SetDeviceAfterInitWarnsAndLongNamesAreCut) {
  std::string longname(100, 'x');
  vxsdev(longname.c_str());
  // 79 characters and the terminator make 80 bytes, the size of the buffer that vxgdev fills
  // below.
  EXPECT_EQ(strlen(vxsc->device_name), 79u);
  vxsdev("null");
  vxinit();
  CaptureStderr();
  vxsdev("ps");
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX WARNING ***\nvxsdev: Must be called before vxinit.\n");
  char name[80];
  vxgdev(name);
  EXPECT_STREQ(name, "null");
}

TEST_F(StreamTest, EscapeCharacter) {
  char esc;
  vxgesc(&esc);
  EXPECT_EQ(esc, '#');
  vxsesc('~');
  vxgesc(&esc);
  EXPECT_EQ(esc, '~');
  CaptureStderr();
  // A rejected character only gives a warning; the '~' set before stays in force.
  vxsesc('a');
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX WARNING ***\nvxsesc: Invalid escape character, ignoring.\n");
  vxgesc(&esc);
  EXPECT_EQ(esc, '~');
}

TEST_F(StreamTest, SmallSettersStoreWhatTheyAreGiven) {
  vxspage(0, 72, 640, 0, 0, 5);
  float xp, yp;
  int xl, yl, xo, yo;
  vxgpage(&xp, &yp, &xl, &yl, &xo, &yo);
  EXPECT_EQ(xp, 0);
  EXPECT_EQ(yp, 72);
  EXPECT_EQ(xl, 640);
  EXPECT_EQ(yo, 5);
  EXPECT_EQ(vxsc->page_set, 1);
  char ver[16];
  vxgver(ver);
  EXPECT_STREQ(ver, "5.1.0");
}

TEST_F(StreamTest, PenWidthReachesTheDriverOnlyWhenItChanges) {
  Recorder rec;
  use_recorder(&rec);
  vxinit();
  rec.clear();
  // The first call changes the width and makes one driver call. The repeat changes nothing, and
  // the negative width is dropped, so the stored value stays 3.
  vxwid(3);
  vxwid(3);
  vxwid(-1);
  auto states = rec.of(RecordedCall::State);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].code, STATE_PEN_WIDTH);
  EXPECT_EQ(vxsc->width, 3);
  // With the lock on, a new width is still stored in the stream but not passed on, so the count of
  // state calls stays at 1.
  vxsc->width_locked = 1;
  vxwid(5);
  EXPECT_EQ(rec.of(RecordedCall::State).size(), 1u);
  EXPECT_EQ(vxsc->width, 5);
}

TEST_F(StreamTest, CopyStreamMapsDeviceAndCopiesColours) {
  Recorder src_rec;
  // The source has 1000 by 500 device positions, an aspect of about 2.0, while the destination
  // keeps the recorder's default extent with an aspect of about 1.33. The copy therefore has
  // differing extents to map between, which DI_MAP marks.
  src_rec.config.xmax = 999;
  src_rec.config.ymax = 499;
  src_rec.config.xpmm = 10;
  src_rec.config.ypmm = 10;
  use_recorder(&src_rec);
  vxinit();
  vxscol0(2, 1, 2, 3);
  vxsdiplt(0.25f, 0.25f, 0.75f, 0.75f);

  int dst;
  vxmkstrm(&dst);
  Recorder dst_rec;
  use_recorder(&dst_rec);
  // Copies stream 0 into the current stream, dst. No vxinit is called for dst here, yet its level
  // is 1 afterwards, so the copy also initialises it.
  vxcpstrm(0, 0);
  EXPECT_EQ(vxsc->level, 1);
  EXPECT_TRUE(vxsc->di_flags & DI_MAP);
  EXPECT_TRUE(vxsc->di_flags & DI_PLOT_WINDOW);
  EXPECT_EQ(vxsc->pw_xmin, 0.25f);
  EXPECT_EQ(vxsc->cmap0[2].r, 1);
  EXPECT_EQ(vxsc->cmap0[2].b, 3);
  EXPECT_EQ(vxsc->cmap0[2].name, nullptr);

  CaptureStderr();
  vxcpstrm(42, 0);
  EXPECT_EQ(GetCapturedStderr(), "vxcpstrm: stream 42 not in use\n");
}

// ---- Devices ----

TEST_F(StreamTest, DeviceTableIsSortedBySequence) {
  const char* menus[10];
  const char* names[10];
  // On entry n is the capacity of both arrays, on return the number of devices listed. It has to
  // be set again before each call.
  int n = 10;
  vxgdevlst(menus, names, &n, -1);
  ASSERT_EQ(n, 8);
  const char* expected[] = {"vxmeta", "ps", "psc", "null", "tkwin", "pdf", "svg", "png"};
  for (int i = 0; i < 8; i++) EXPECT_STREQ(names[i], expected[i]);
  EXPECT_EQ(names[8], nullptr);
  EXPECT_STREQ(menus[3], "Null device");
  EXPECT_STREQ(menus[5], "PDF File");

  n = 10;
  vxgFileDevs(menus, names, &n);
  EXPECT_EQ(n, 6);

  // One slot goes to the closing null, so a capacity of 3 yields two names, with names[2] null.
  n = 3;
  CaptureStderr();
  vxgdevlst(menus, names, &n, -1);
  EXPECT_EQ(GetCapturedStderr(), "\n*** VURDEX WARNING ***\nvxgdevlst:  too many devices\n");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(names[2], nullptr);
}

TEST_F(StreamTest, DeviceNameIsMatchedAsPrefix) {
  vxsdev("nu");
  vxinit();
  EXPECT_STREQ(vxsc->dispatch->device_name, "null");
  char name[80];
  vxgdev(name);
  EXPECT_STREQ(name, "nu");  // the stream keeps the text as typed

  // The rows after tkwin leave the earlier prefixes as they were.
  const char* cases[][2] = {{"p", "ps"},   {"ps", "ps"},   {"psc", "psc"}, {"pd", "pdf"},
                            {"s", "svg"},  {"pn", "png"},  {"v", "vxmeta"}};
  // When several names share a prefix, the first in table order wins: "p" begins ps, psc, pdf and
  // png, and gives ps.
  for (const auto& c : cases) {
    reset_streams();
    vxsdev(c[0]);
    vxSelectDev();
    // device_number counts from 1, as the prompt does, while vxP_device takes an index from 0.
    EXPECT_STREQ(vxP_device(vxsc->device_number - 1)->device_name, c[1]) << c[0];
  }
}

// Runs vxinit in a child with answers as its standard input and returns what the child printed.
// The "chosen" line appears only if vxinit returned, so its absence shows that the process ended
// during selection. The error text is handed back only when err is given.
std::string run_prompt(const std::string& answers, int* status, std::string* err = nullptr) {
  ChildResult r = run_in_child(
      [] {
        vxsstrm(0);
        vxsdev("");
        vxinit();
        printf("\nchosen %s\n", vxsc->dispatch->device_name);
      },
      answers);
  *status = r.exit_status;
  if (err) *err = r.err;
  return r.out;
}

TEST_F(StreamTest, PromptListsDevicesAndAcceptsNumbersAndKeywords) {
  int status;
  std::string out = run_prompt("4\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\nPlotting Options:\n < 1> vxmeta     Vurdex Native Meta-File\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" < 4> null       Null device\n"), std::string::npos);
  EXPECT_NE(out.find("\nEnter device number or keyword: "), std::string::npos);
  EXPECT_NE(out.find("chosen null"), std::string::npos);

  // Three passes: 0 is refused with a message, 9 is past the eight devices and is refused without
  // that message, and "nul" matches null as a prefix.
  out = run_prompt("0\n9\nnul\n", &status);
  EXPECT_NE(out.find("\nInvalid device: 0"), std::string::npos) << out;
  EXPECT_EQ(out.find("Invalid device: 9"), std::string::npos);
  EXPECT_NE(out.find("chosen null"), std::string::npos);
}

TEST_F(StreamTest, RequestedDeviceThatDoesNotExistFallsBackToThePrompt) {
  ChildResult r = run_in_child(
      [] {
        vxsdev("plotter9");
        vxinit();
        printf("\nchosen %s\n", vxsc->dispatch->device_name);
      },
      "null\n");
  EXPECT_EQ(r.err, "Requested device plotter9 not available\n");
  EXPECT_NE(r.out.find("chosen null"), std::string::npos);
}

TEST_F(StreamTest, TwelfthPromptPassEndsTheProcess) {
  std::string answers;
  for (int i = 0; i < 11; i++) answers += "0\n";
  answers += "null\n";  // a valid twelfth answer still ends the process
  int status;
  std::string err;
  std::string out = run_prompt(answers, &status, &err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "\n*** VURDEX ERROR ***\nvxSelectDev: Too many tries.\nProgram aborted\n");
  EXPECT_EQ(out.find("chosen"), std::string::npos);
}

TEST_F(StreamTest, PromptNamesTheStreamWhenNotStreamZero) {
  ChildResult r = run_in_child(
      [] {
        vxsstrm(4);
        vxinit();
      },
      "null\n");
  EXPECT_NE(r.out.find("\nEnter device number or keyword (stream 4): "), std::string::npos);
}

TEST_F(StreamTest, NullDeviceAcceptsDrawingAndDrawsNothing) {
  vxsdev("null");
  vxinit();
  EXPECT_EQ(vxsc->phy_xmax, 32767);
  EXPECT_EQ(vxsc->phy_ymax, 24575);
  // At 128 positions per mm, the 32767 positions across come to about 256 mm.
  EXPECT_EQ(vxsc->xpmm, 128.0f);
  // A subpage, a viewport and a window are set up in this order before the line is drawn in world
  // coordinates.
  vxadv(0);
  vxvsta();
  vxwind(0, 10, 0, 10);
  float x[3] = {0, 5, 10}, y[3] = {0, 10, 0};
  vxline(3, x, y);
  vxcol0(3);
  vxeop();
  vxend1();
}

// ---- Messages ----

TEST_F(StreamTest, WarningAndAbortTextsOnStandardError) {
  CaptureStderr();
  vxwarn("vxfoo: something");
  vxwarn("");
  // vxabort returns to its caller, unlike vxexit, so the calls after it still run. An empty text
  // prints the heading alone, without "aborting operation".
  vxabort("vxbar: broken");
  vxabort("");
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX WARNING ***\nvxfoo: something\n"
            "\n*** VURDEX WARNING ***\n"
            "\n*** VURDEX ERROR ***\nvxbar: broken, aborting operation\n"
            "\n*** VURDEX ERROR ***\n");
}

TEST_F(StreamTest, AbortIntoTheInstalledBufferLeavesTheStreamUnchanged) {
  vxsdev("null");
  vxinit();
  int flag = 0;
  char message[VX_ABORT_MESSAGE_SIZE] = "";
  // From here vxabort sets flag and writes to message instead of standard error.
  vxP_set_abort_buffers(&flag, message);
  CaptureStderr();
  // The map has 16 entries by default, so 99 is out of range and the pen stays on entry 1.
  vxcol0(99);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(message, "vxcol0: Invalid color map entry: 99, aborting operation\n");
  EXPECT_EQ(vxsc->icol0, 1);

  // A message with text is stored without the heading, as above; an empty one stores the heading
  // alone.
  vxabort("");
  EXPECT_STREQ(message, "\n*** VURDEX ERROR ***\n");

  // A message longer than the buffer is cut to fit.
  std::string huge(500, 'm');
  vxabort(huge.c_str());
  EXPECT_EQ(strlen(message), VX_ABORT_MESSAGE_SIZE - 1);
}

TEST_F(StreamTest, ExitEndsEveryStreamAndTheProcess) {
  // Two streams are live when vxexit is called: 0 on the recorder and 2, the current one, on the
  // null device.
  ChildResult r = run_in_child([] {
    Recorder rec;
    start_world(&rec, 0, 1, 0, 1, 0, 1, 0, 1);
    vxjoin(0, 0, 1, 1);
    vxsstrm(2);
    vxsdev("null");
    vxinit();
    vxexit("vxtest: fatal");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\n*** VURDEX ERROR ***\nvxtest: fatal\nProgram aborted\n");
}

// Inside a boundary a fatal error is an exception carrying the message,
// and the streams stay as they were; once the last boundary has gone, the
// process ends again.
TEST_F(StreamTest, FatalErrorInsideABoundaryThrowsAndOutsideEndsTheProcess) {
  ChildResult r = run_in_child([] {
    vxsdev("null");
    vxinit();
    {
      VxFatalBoundary outer;
      // Trailing newlines are cut from the message, and an empty message becomes "Program
      // aborted". Each pass opens its own boundary inside the outer one.
      for (const char* msg : {"vxtest: fatal\n\n", "", "vxtest: inner"}) {
        try {
          VxFatalBoundary inner;
          vxexit(msg);
        } catch (const VxFatalError& e) {
          // Unwinding has already destroyed the inner boundary when this runs. Level 1 shows that
          // the stream is still initialised.
          fprintf(stderr, "caught at level %d: %s|", vxsc->level, e.what());
        }
      }
      // The inner boundaries are gone, the outer one still catches.
      try {
        vxexit("vxtest: outer");
      } catch (const VxFatalError& e) {
        fprintf(stderr, "%s|", e.what());
      }
    }
    vxexit("vxtest: fatal");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "caught at level 1: vxtest: fatal|caught at level 1: Program aborted|"
            "caught at level 1: vxtest: inner|vxtest: outer|"
            "\n*** VURDEX ERROR ***\nvxtest: fatal\nProgram aborted\n");
}

TEST_F(StreamTest, DebugMessagesOnlyWithDebugOn) {
  CaptureStderr();
  // The debug flag belongs to the stream and is off after a reset, so value 7 is not printed. The
  // first argument becomes the prefix, and the newline comes from the caller's format.
  vxP_debug("vxtest", "value %d\n", 7);
  vxsc->debug = 1;
  vxP_debug("vxtest", "value %d\n", 8);
  EXPECT_EQ(GetCapturedStderr(), "vxtest: value 8\n");
}

TEST_F(StreamTest, InvertedDeviceExtentIsFatal) {
  // Only x is inverted, 10 to 5, while y runs properly from 0 to 1: one bad axis is enough. The
  // error is fatal, hence the child.
  ChildResult r = run_in_child([] { vxP_setphy(10, 5, 0, 1); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("vxP_setphy: device minima must not exceed maxima\n"), std::string::npos);
}

}  // namespace
