// Output names, family member names and opening the output file, with the
// prompt on standard input fed through a pipe to a child process.
#include "core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/messages.h"
#include "support/child.h"
#include "support/scratch.h"
#include "support/textfile.h"

namespace {

// Runs body in a child process inside dir, with input on standard input.
ChildResult run_child(const std::string& dir, const std::string& input,
                      const std::function<void()>& body) {
  return run_in_child(
      [&] {
        // A status of its own keeps a failed chdir from passing for a result of the body, which
        // would otherwise create its files in the wrong directory.
        if (chdir(dir.c_str()) != 0) _exit(98);
        body();
      },
      input);
}

// The search goes on one character after each match, so overlapping matches would count too: "aa"
// is found twice in "aaa".
int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

// Each test gets a fresh stream record and a scratch directory.
class OutputFiles : public ::testing::Test {
 protected:
  // Puts the fixture's own record in place of the current one, so the calls under test that take
  // no stream work on stream_. The old record has to be saved before the switch.
  void SetUp() override {
    dir_ = std::string(VX_TEST_BINARY_DIR) + "/files_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    saved_ = vxsc;
    stream_ = VxStream{};
    vxP_current_record = &stream_;
  }
  void TearDown() override {
    // The record dies with the fixture, so the global pointer must be set back to the saved record
    // here or it would dangle in later tests.
    stream_.file_name = nullptr;
    stream_.base_name = nullptr;
    vxP_current_record = saved_;
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  std::string dir_;
  VxStream stream_;
  VxStream* saved_ = nullptr;
};

}  // namespace

TEST_F(OutputFiles, NameIsCopiedAndReadBackCutAt79) {
  // The test keeps its own pointer because setting a name makes the record forget the file without
  // closing it. Nothing else could close it afterwards.
  FILE* keep = tmpfile();
  stream_.output_file = keep;
  std::string longname(100, 'n');
  vxsfnam(longname.c_str());
  EXPECT_EQ(stream_.output_file, nullptr);  // forgotten, not closed
  EXPECT_NE(fputs("still open", keep), EOF);
  fclose(keep);
  ASSERT_NE(stream_.base_name, nullptr);
  EXPECT_NE(stream_.base_name, stream_.file_name);
  EXPECT_EQ(std::string(stream_.base_name), longname);

  char buf[VX_FILE_NAME_BUFFER];
  // The filler shows a missing terminator: the 79 characters would then be followed by X.
  memset(buf, 'X', sizeof buf);
  vxgfnam(buf);
  EXPECT_EQ(std::string(buf), longname.substr(0, 79));

  // With no name set the caller still gets a valid, empty string.
  stream_.file_name = nullptr;
  vxgfnam(buf);
  EXPECT_STREQ(buf, "");
}

TEST_F(OutputFiles, NameWithoutBufferAborts) {
  char message[VX_ABORT_MESSAGE_SIZE] = "";
  int flag = 0;
  // With a message buffer and a flag in the record the abort is reported through them and the call
  // returns, so the test can go on to read both.
  stream_.abort_message = message;
  stream_.abort_flag = &flag;
  vxgfnam(nullptr);
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(message, "filename string must be preallocated to >=80 bytes, aborting operation\n");
}

TEST_F(OutputFiles, FamilySettingsAndDefaults) {
  vxsfam(1, 5, 2000);
  int fam, num, bmax;
  vxgfam(&fam, &num, &bmax);
  EXPECT_EQ(fam, 1);
  EXPECT_EQ(num, 5);
  EXPECT_EQ(bmax, 2000);
  // Each negative argument leaves its own setting alone, so a caller can change one without
  // knowing the others.
  vxsfam(-1, -1, -1);  // negative values leave everything
  vxgfam(&fam, &num, &bmax);
  EXPECT_EQ(num, 5);

  // Too late for the driver, but stored anyway.
  stream_.level = 1;
  testing::internal::CaptureStderr();
  // The warning does not stop the call: 0 and 7 are stored, and only the negative size is skipped.
  vxsfam(0, 7, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n*** VURDEX WARNING ***\nvxsfam: Must be called before vxinit.\n");
  EXPECT_EQ(stream_.family_enabled, 0);
  EXPECT_EQ(stream_.family_member, 7);

  // A separate record shows that the function works on its argument and not on the current stream.
  VxStream s{};
  vxP_family_init(&s);  // off: nothing happens
  EXPECT_EQ(s.family_step, 0);
  s.family_enabled = 1;
  // A count other than zero, so that the reset by the second call can be seen.
  s.bytes_written = 99;
  s.family_member = 3;
  vxP_family_init(&s);
  EXPECT_EQ(s.bytes_written, 0);
  // The member number that was set is kept, while the step, digits and size that were still zero
  // get the defaults 1, 1 and 1000000.
  EXPECT_EQ(s.family_member, 3);
  EXPECT_EQ(s.family_step, 1);
  EXPECT_EQ(s.family_digits, 1);
  EXPECT_EQ(s.family_bytemax, 1000000);

  // Only the request is checked here: the call raises a flag in the current record.
  vxfamadv();
  EXPECT_EQ(stream_.family_advance, 1);
}

TEST_F(OutputFiles, FamilyMemberNamesAreZeroPadded) {
  // The digit count is a least width and never cuts the number: member 5 with 3 digits gives
  // ".005", but member 123 with 2 digits gives ".123".
  struct Case {
    const char* base;
    int member, digits;
    const char* want;
  } cases[] = {
      {"plot", 5, 3, "plot.005"},
      {"out.ps", 1, 2, "out.ps.01"},
      {"out.ps", 123, 2, "out.ps.123"},
      {"f", 7, 1, "f.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Starts each case from an empty record, so no name, file or family setting of the case before
    // can affect it.
    stream_ = VxStream{};
    vxsfnam((dir_ + "/" + c.base).c_str());
    stream_.family_enabled = 1;
    stream_.family_member = c.member;
    stream_.family_digits = c.digits;
    testing::internal::CaptureStderr();
    vxP_open_output(&stream_);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(stream_.output_file, nullptr);
    EXPECT_TRUE(stream_.output_file.owned());
    EXPECT_EQ(stream_.output_file.close(), 0);
    std::string want = dir_ + "/" + c.want;
    EXPECT_EQ(std::string(stream_.file_name), want);
    // The member suffix goes into file_name only. base_name stays as the caller gave it, so a
    // suffix is not added on top of another.
    EXPECT_EQ(std::string(stream_.base_name), dir_ + "/" + c.base);
    EXPECT_EQ(err, "Opened " + want + "\n");
    EXPECT_EQ(access(want.c_str(), F_OK), 0);
  }
  stream_ = VxStream{};
}

TEST_F(OutputFiles, OpenedFileIsTruncatedAndReadWrite) {
  // The old text is longer than the four bytes written below, so without truncation its tail would
  // show up in the final read.
  std::string path = dir_ + "/old.ps";
  FILE* f = fopen(path.c_str(), "w");
  fputs("old contents", f);
  fclose(f);
  vxsfnam(path.c_str());
  testing::internal::CaptureStderr();
  vxP_open_output(&stream_);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(stream_.output_file, nullptr);
  EXPECT_EQ(stream_.output_is_stdout, 0);
  // The carriage return and newline must come back byte for byte, which rules out any translation
  // of line ends.
  fputs("ab\r\n", stream_.output_file);
  // C requires a repositioning call between writing and reading on the same stream.
  rewind(stream_.output_file);
  char back[8] = "";
  EXPECT_EQ(fread(back, 1, 4, stream_.output_file), 4u);
  EXPECT_EQ(std::string(back, 4), "ab\r\n");
  EXPECT_EQ(stream_.output_file.close(), 0);
  EXPECT_EQ(read_file(path), "ab\r\n");
}

TEST_F(OutputFiles, PromptReadsNamesFromStandardInput) {
  // The two blank lines are taken as empty answers and each brings a new prompt, so the name is
  // read at the third.
  ChildResult r = run_child(dir_, "\n\nchosen.ps\n", [this] {
    vxP_open_output(&stream_);
    // The child's changes to stream_ are not visible to the parent, so the child prints what the
    // parent has to check.
    printf("|%s|%d", stream_.file_name.get(), stream_.output_file != nullptr);
    stream_.output_file.close();
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Enter graphics output file name: Enter graphics output file name: "
                   "Enter graphics output file name: |chosen.ps|1");
  EXPECT_EQ(r.err, "Opened chosen.ps\n");
  EXPECT_EQ(access((dir_ + "/chosen.ps").c_str(), F_OK), 0);
}

TEST_F(OutputFiles, PromptedDashIsStandardOutput) {
  // The last answer has no newline: every character of it is kept.
  ChildResult r = run_child(dir_, "-", [this] {
    // A dash selects stdout itself, sets output_is_stdout and gives no "Opened" message.
    vxP_open_output(&stream_);
    printf("|%d|%d", stream_.output_file == stdout, stream_.output_is_stdout);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Enter graphics output file name: |1|1");
  EXPECT_EQ(r.err, "");
}

TEST_F(OutputFiles, EndOfInputGivesUpAfterTwelveAttempts) {
  // Without any input each answer is empty. The counts below fix where the loop ends: ten prompts
  // and eleven failures with an empty name, then the error message and exit status 1.
  ChildResult r = run_child(dir_, "", [this] { vxP_open_output(&stream_); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(count(r.out, "Enter graphics output file name: "), 10);
  EXPECT_EQ(count(r.out, "Can't open .\n"), 11);
  EXPECT_EQ(r.err, "\n*** VURDEX ERROR ***\nToo many tries.\nProgram aborted\n");
}

TEST_F(OutputFiles, UnwritableNameIsNeverReportedOpened) {
  // The parent directory does not exist, so the open fails whatever rights the user running the
  // test has.
  std::string bad = dir_ + "/no/such/dir/out.ps";
  vxsfnam(bad.c_str());
  // The line on standard input is bait: if the code fell back to the prompt, it would read this
  // name and create the file that the last check looks for.
  ChildResult r = run_child(dir_, "ignored.ps\n", [this] { vxP_open_output(&stream_); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(count(r.out, "Can't open " + bad + ".\n"), 11);
  EXPECT_EQ(count(r.out, "Enter graphics"), 0);  // the name is kept, no prompt
  EXPECT_EQ(r.err.find("Opened"), std::string::npos);
  EXPECT_NE(r.err.find("Too many tries."), std::string::npos);
  EXPECT_NE(access((dir_ + "/ignored.ps").c_str(), F_OK), 0);
}

// ---- Files written in place of others ----

TEST_F(OutputFiles, ReplacingFileTakesTheNameOnlyWhenClosedComplete) {
  std::string target = dir_ + "/plot.ps";
  ASSERT_TRUE(write_file(target, "yesterday"));
  VxFile file;
  ASSERT_TRUE(vxP_open_replacing(target.c_str(), &file));
  fputs("today", file);
  // Without the flush "today" might still sit in the buffer, and the old contents below would
  // prove nothing.
  fflush(file);
  EXPECT_EQ(read_file(target), "yesterday");
  // While the file is open its data is under a second name in the same directory, beside the
  // untouched target.
  EXPECT_EQ(dir_names(dir_).size(), 2u);
  // Closing puts the finished file in the target's place, which leaves a single name again.
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(read_file(target), "today");
  EXPECT_EQ(dir_names(dir_), std::vector<std::string>{"plot.ps"});
}

TEST_F(OutputFiles, FailedOrAbandonedReplacingFileLeavesTheTarget) {
  std::string target = dir_ + "/plot.ps";
  ASSERT_TRUE(write_file(target, "yesterday"));
  {
    VxFile file;
    ASSERT_TRUE(vxP_open_replacing(target.c_str(), &file));
    fputs("half a plot", file);
    // Marks the file as bad, so close discards it and returns EOF where it would otherwise replace
    // the target.
    file.fail();
    EXPECT_EQ(file.close(), EOF);
  }
  {
    // Let go without a close, as when an error unwinds past its owner.
    VxFile file;
    ASSERT_TRUE(vxP_open_replacing(target.c_str(), &file));
    fputs("half a plot", file);
  }
  EXPECT_EQ(read_file(target), "yesterday");
  EXPECT_EQ(dir_names(dir_), std::vector<std::string>{"plot.ps"});
}

TEST_F(OutputFiles, ANameGivenToAStreamWithAFileOpenLeavesNoUnfinishedFile) {
  // A new name forgets the open file, which then never takes its name.
  std::string target = dir_ + "/plot.ps";
  ASSERT_TRUE(write_file(target, "yesterday"));
  ASSERT_TRUE(vxP_open_replacing(target.c_str(), &stream_.output_file));
  // Kept because the stream lets go of the file when it gets a new name, and the test must close
  // it itself.
  FILE* forgotten = stream_.output_file;
  vxsfnam("other.ps");
  EXPECT_EQ(stream_.output_file, nullptr);
  // The unfinished file's name is gone already, although the file is still open through the
  // forgotten pointer.
  EXPECT_EQ(dir_names(dir_), std::vector<std::string>{"plot.ps"});
  EXPECT_EQ(read_file(target), "yesterday");
  fclose(forgotten);
}

TEST_F(OutputFiles, NamesThatCanNotBeReplacedFailAsOpeningThemWould) {
  struct Case {
    std::string name;
    int err;
  } cases[] = {
      {dir_, EISDIR},
      {dir_ + "/", EISDIR},
      {dir_ + "/no/such/dir/plot.ps", ENOENT},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    VxFile file;
    // Cleared so that an error number left by the case before cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(vxP_open_replacing(c.name.c_str(), &file)) << c.name;
    EXPECT_EQ(errno, c.err) << c.name;
  }
  EXPECT_EQ(dir_names(dir_), std::vector<std::string>{});
  // Permission bits do not stop root, so the last case could not fail as expected. The cases above
  // need no such rights and have already run.
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  std::string target = dir_ + "/read-only.ps";
  ASSERT_TRUE(write_file(target, "yesterday"));
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  VxFile file;
  // The directory is writable, so a rename over the file would succeed. The refusal has to come
  // from checking the target's own permissions.
  EXPECT_FALSE(vxP_open_replacing(target.c_str(), &file));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(read_file(target), "yesterday");
}
