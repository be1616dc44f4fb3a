// A copy of a stream (vxcpstrm) replays the source's plot buffer, which the
// source owns: the copy borrows it, and once the source has ended and closed
// the file, the copy no longer reaches it.
#include <gtest/gtest.h>

#include <string>

#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class StreamCopyTest : public testing::Test {
 protected:
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }

  // A recording stream with one line on its page; its number.
  int source_with_a_line() {
    int strm = -1;
    vxmkstrm(&strm);
    set_device(&source_, 1000, 1000, 10);
    source_.config.recording = 1;
    start_world(&source_, 0, 1, 0, 1, 0, 1000, 0, 1000);
    float x[3] = {100, 500, 900}, y[3] = {100, 900, 100};
    vxline(3, x, y);
    return strm;
  }
  // A stream on the copy's recorder, copied from source; its number.
  int copy_of(int source) {
    int strm = -1;
    vxmkstrm(&strm);
    set_device(&copy_, 1000, 1000, 10);
    use_recorder(&copy_);
    vxcpstrm(source, 1);
    copy_.clear();
    return strm;
  }

  Recorder source_, copy_;
};

TEST_F(StreamCopyTest, TheCopyReplaysTheSourcesPage) {
  int source = source_with_a_line();
  int copy = copy_of(source);
  ASSERT_NE(vxsc->buffer_file, nullptr);
  EXPECT_FALSE(vxsc->buffer_file.owned());
  vxreplot();
  EXPECT_EQ(copy_.strokes(), std::vector<std::string>{"100,100 500,900 900,100"});
  // The copy ends first: the source's file stays open, and its page too.
  vxend1();
  vxsstrm(source);
  EXPECT_TRUE(vxsc->buffer_file.owned());
  source_.clear();
  vxreplot();
  EXPECT_EQ(source_.strokes(), std::vector<std::string>{"100,100 500,900 900,100"});
  static_cast<void>(copy);
}

TEST_F(StreamCopyTest, ACopyThatOutlivesItsSourceNoLongerReachesItsClosedFile) {
  int source = source_with_a_line();
  int copy = copy_of(source);
  // The source ends and closes its plot buffer; the copy goes on.
  vxsstrm(source);
  vxend1();
  vxsstrm(copy);
  EXPECT_EQ(vxsc->buffer_file, nullptr);
  CaptureStderr();
  vxreplot();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err, "\n*** VURDEX WARNING ***\nvxreplot: plot buffer not available\n");
  EXPECT_TRUE(copy_.strokes().empty());
  // It draws and ends as any stream does.
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1000, 0, 1000);
  float x[2] = {0, 1000}, y[2] = {0, 1000};
  vxline(2, x, y);
  EXPECT_EQ(copy_.strokes().size(), 1u);
  vxend1();
}

// A new source in the slot the old one left is not the copy's source.
TEST_F(StreamCopyTest, ACopyDoesNotReachTheFileOfALaterStream) {
  int source = source_with_a_line();
  int copy = copy_of(source);
  vxsstrm(source);
  vxend1();
  int again = source_with_a_line();
  EXPECT_EQ(again, source);
  vxsstrm(copy);
  EXPECT_EQ(vxsc->buffer_file, nullptr);
}

}  // namespace
