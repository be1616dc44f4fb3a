// Library-file and command search: path building, the order of candidates
// and the messages printed for variables that did not help.
#include "core/libsearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/pdf.h"

namespace {

// Captures what is written to standard error between start and stop.
class StderrCapture {
 public:
  // Points descriptor 2 at a file, so that whatever writes to standard error is caught. Each start
  // needs its stop before the next one, since saved_ holds a single descriptor.
  void start() {
    // Text still buffered from before belongs to the real standard error and must leave first.
    fflush(stderr);
    path_ = std::string(VX_TEST_BINARY_DIR) + "/libsearch_stderr.txt";
    saved_ = dup(2);
    FILE* f = fopen(path_.c_str(), "w");
    dup2(fileno(f), 2);
    // Closes only the file's own descriptor; descriptor 2 is a duplicate and keeps the file open.
    fclose(f);
  }
  std::string stop() {
    // The buffered text has to reach the file before descriptor 2 is switched back, or it would be
    // missing from the result.
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    if (FILE* f = fopen(path_.c_str(), "r")) {
      int c;
      while ((c = getc(f)) != EOF) text += static_cast<char>(c);
      fclose(f);
    }
    remove(path_.c_str());
    return text;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// A scratch directory tree and a clean environment for each test.
class LibrarySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::string(VX_TEST_BINARY_DIR) + "/libsearch_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "/empty' '" + root_ +
            "/home/lib' '" + root_ + "/home/bin' '" + root_ + "/pkg' '" + root_ + "/bin'")
               .c_str());
    // Whether a variable was set is saved apart from its value, because a variable set to nothing
    // and an unset one both give "" here.
    for (const char* var : {"VURDEX_LIB", "VURDEX_HOME", "VURDEX_BIN"}) {
      const char* value = getenv(var);
      saved_env_.push_back(value ? value : "");
      saved_set_.push_back(value != nullptr);
      unsetenv(var);
    }
    vxP_set_library_dir(nullptr);
  }
  // The variables are given back: later tests find the fonts through them.
  void TearDown() override {
    // The index walks the saved values in the order SetUp pushed them, so both loops must list the
    // same names in the same order.
    int i = 0;
    for (const char* var : {"VURDEX_LIB", "VURDEX_HOME", "VURDEX_BIN"}) {
      if (saved_set_[i])
        setenv(var, saved_env_[i].c_str(), 1);
      else
        unsetenv(var);
      i++;
    }
    vxP_set_library_dir(nullptr);
    system(("rm -rf '" + root_ + "'").c_str());
  }
  std::vector<std::string> saved_env_;
  std::vector<bool> saved_set_;

  // The mode is set with chmod because the one fopen gives depends on the umask, and the command
  // search turns on the execute bits.
  void write_file(const std::string& rel, const char* text, int mode = 0644) {
    std::string path = root_ + "/" + rel;
    FILE* f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
    chmod(path.c_str(), mode);
  }
  // The first line of a library file the search opens, or "(none)".
  static std::string first_line(PdfStream* s) {
    // A null stream means that no candidate could be opened. Otherwise the stream is closed here,
    // so callers only compare text.
    if (!s) return "(none)";
    char line[80];
    std::string text = pdf_rd_line(s, line) == PDF_OK ? line : "(unreadable)";
    pdf_close_stream(s);
    return text;
  }
  std::string root_;
  StderrCapture err_;
};

}  // namespace

TEST(MakePath, JoinsWithSingleSlashes) {
  // An empty or null part drops out together with its slash, and a slash already at the end of a
  // part is not doubled.
  struct Case {
    const char *dir, *subdir, *file, *want;
  } cases[] = {
      {"/usr/local/vurdex", "lib", "font.fnt", "/usr/local/vurdex/lib/font.fnt"},
      {"/usr/local/vurdex/", "lib", "font.fnt", "/usr/local/vurdex/lib/font.fnt"},
      {"dir", "", "f", "dir/f"},
      {"dir/", nullptr, "f", "dir/f"},
      {"dir", "sub/", "f", "dir/sub/f"},
      {"dir", "sub", "", "dir/sub"},
      {"", "lib", "f", "lib/f"},
      {"/", "", "f", "/f"},
      {"a\\", "", "f", "a\\/f"},  // only the forward slash counts
  };
  char* path = static_cast<char*>(malloc(4));  // released by the first call
  for (const Case& c : cases) {
    // The same pointer goes through every call, and each call releases the path the one before
    // left in it. It must hold null or heap memory, and only the last path is freed by the test.
    vxP_make_path(c.dir, c.subdir, c.file, &path);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, c.want);
  }
  free(path);
}

TEST_F(LibrarySearch, LibVariableThatMissesIsEchoedAndTheNameIsTriedNext) {
  write_file("font.dat", "direct\n");
  // The directory exists but lacks the file, so the variable is echoed as no help and the name
  // itself, a full path, is opened next.
  setenv("VURDEX_LIB", (root_ + "/empty").c_str(), 1);
  err_.start();
  std::string line = first_line(vxP_open_library_file((root_ + "/font.dat").c_str()));
  std::string err = err_.stop();
  EXPECT_EQ(line, "direct");
  EXPECT_EQ(err, "VURDEX_LIB=\"" + root_ + "/empty\"\n");
}

TEST_F(LibrarySearch, CandidatesAreTriedInOrder) {
  // The same name in the lib directory, the home's lib and the package's
  // directory: each wins once those before it are gone.
  const char* name = "vx_libsearch_probe.dat";
  // Each file's text tells which place it was found in. The one in bin says "lib" because
  // VURDEX_LIB is pointed there.
  write_file("home/lib/vx_libsearch_probe.dat", "home\n");
  write_file("pkg/vx_libsearch_probe.dat", "package\n");
  write_file("bin/vx_libsearch_probe.dat", "lib\n");
  setenv("VURDEX_LIB", (root_ + "/bin").c_str(), 1);
  setenv("VURDEX_HOME", (root_ + "/home").c_str(), 1);
  vxP_set_library_dir((root_ + "/pkg").c_str());
  EXPECT_EQ(vxP_library_dir(), root_ + "/pkg");

  err_.start();
  EXPECT_EQ(first_line(vxP_open_library_file(name)), "lib");
  // A variable that leads to the file is not echoed.
  EXPECT_EQ(err_.stop(), "");

  // The message repeats the value as it was set, with its trailing slash.
  setenv("VURDEX_LIB", (root_ + "/empty/").c_str(), 1);
  err_.start();
  EXPECT_EQ(first_line(vxP_open_library_file(name)), "home");
  EXPECT_EQ(err_.stop(), "VURDEX_LIB=\"" + root_ + "/empty/\"\n");

  // An unset variable is passed over without a message, so only VURDEX_HOME is echoed below.
  unsetenv("VURDEX_LIB");
  setenv("VURDEX_HOME", (root_ + "/empty").c_str(), 1);
  err_.start();
  EXPECT_EQ(first_line(vxP_open_library_file(name)), "package");
  EXPECT_EQ(err_.stop(), "VURDEX_HOME=\"" + root_ + "/empty\"\n");

  vxP_set_library_dir(nullptr);
  EXPECT_EQ(vxP_library_dir(), "");
  err_.start();
  // With the package directory unset as well, no candidate is left and the search gives null.
  EXPECT_EQ(first_line(vxP_open_library_file(name)), "(none)");
  EXPECT_EQ(err_.stop(), "VURDEX_HOME=\"" + root_ + "/empty\"\n");
}

TEST_F(LibrarySearch, CommandMustBeAnExecutableFile) {
  write_file("bin/vxpr", "#!/bin/sh\n", 0755);
  write_file("home/bin/vxpr", "#!/bin/sh\n", 0644);  // not executable
  // A directory with mode 0755 has its execute bits set, so a test of those bits alone would take
  // it for a command.
  mkdir((root_ + "/empty/vxpr").c_str(), 0755);      // a directory

  setenv("VURDEX_BIN", (root_ + "/bin").c_str(), 1);
  err_.start();
  // The path is allocated for the caller, who has to free it.
  char* path = vxFindCommand("vxpr");
  EXPECT_EQ(err_.stop(), "");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), root_ + "/bin/vxpr");
  free(path);

  setenv("VURDEX_BIN", (root_ + "/empty").c_str(), 1);
  setenv("VURDEX_HOME", (root_ + "/home").c_str(), 1);
  err_.start();
  path = vxFindCommand("vxpr");
  EXPECT_EQ(path, nullptr);
  // Both variables that did not help are echoed in the order they were tried, followed by the
  // message that the command was not found.
  EXPECT_EQ(err_.stop(), "VURDEX_BIN=\"" + root_ + "/empty\"\nVURDEX_HOME=\"" + root_ +
                             "/home\"\nvxFindCommand: cannot locate command: vxpr\n");

  // The home's bin once the file there can be run.
  chmod((root_ + "/home/bin/vxpr").c_str(), 0755);
  unsetenv("VURDEX_BIN");
  path = vxFindCommand("vxpr");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), root_ + "/home/bin/vxpr");
  free(path);
}
