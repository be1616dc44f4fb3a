// Portable data streams over real Tcl channels: binary and text modes, the
// push-back, created files and the library-file search through channels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/libsearch.h"
#include "data/pdf.h"
#include "support/textfile.h"
#include "tcl/pdf_channel.h"

// This declaration must stay outside the unnamed namespace: inside it, it would name a different
// function with internal linkage and no definition.
bool vx_test_init_tcl_stubs(Tcl_Interp* interp);

namespace {

// One interpreter for the whole program, as in the package.
class TclChannels : public testing::Test {
 protected:
  // Tcl_FindExecutable comes first because it sets up the Tcl library that Tcl_CreateInterp relies
  // on. The stub table must be bound before any unit built with stubs calls into Tcl.
  static void SetUpTestSuite() {
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
    ASSERT_TRUE(vx_test_init_tcl_stubs(interp_));
  }
  void SetUp() override {
    ASSERT_NE(interp_, nullptr);
    vxP_install_pdf_channels();
    // Each test works in a directory named after itself, so tests do not see each other's files.
    // Removing it first clears what an interrupted run left behind, and the quotes keep a path
    // with spaces as one argument.
    dir_ = std::string(VX_TEST_BINARY_DIR) + "/pdfchan_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override {
    // The channel operations are process-wide, so they are taken out again after each test.
    pdf_set_channel_ops(nullptr);
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static Tcl_Interp* interp_;
  std::string dir_;
};

Tcl_Interp* TclChannels::interp_ = nullptr;

}  // namespace

TEST_F(TclChannels, BinaryModeKeepsEveryByte) {
  std::string path = dir_ + "/data.bin";
  PdfStream* s = pdf_open_channel(path.c_str(), "wb+");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->channel, nullptr);
  EXPECT_EQ(s->file, nullptr);
  // Line ends, end-of-file marks and high bytes pass unchanged.
  ASSERT_EQ(pdf_wr_short(s, 0x0d0a), PDF_OK);
  // Numbers are stored low byte first: this one becomes 0a ff 00 1a, and the short before it 0a
  // 0d.
  ASSERT_EQ(pdf_wr_long(s, 0x1a00ff0aU), PDF_OK);
  // -2.5 is 0xc0200000 in IEEE single precision, so its bytes are 00 00 20 c0.
  ASSERT_EQ(pdf_wr_ieeef(s, -2.5f), PDF_OK);
  ASSERT_EQ(pdf_wr_line(s, "line\r"), PDF_OK);
  EXPECT_EQ(pdf_putc(0xff, s), 0xff);
  // The five writes take 2, 4, 4, 6 and 1 bytes. The line counts 6 because pdf_wr_line adds a
  // newline to its five characters.
  EXPECT_EQ(s->position, 2 + 4 + 4 + 6 + 1);
  EXPECT_EQ(pdf_close_stream(s), 0);
  // The explicit length of 17 is needed because the data holds zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(read_file(path), std::string("\x0a\x0d\x0a\xff\x00\x1a\x00\x00\x20\xc0line\r\n\xff", 17));

  // A created file can be read and written by its owner.
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0600, 0600);

  s = pdf_open_channel(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  uint16_t sh;
  uint32_t l;
  float f;
  char line[80];
  ASSERT_EQ(pdf_rd_short(s, &sh), PDF_OK);
  EXPECT_EQ(sh, 0x0d0a);
  ASSERT_EQ(pdf_rd_long(s, &l), PDF_OK);
  EXPECT_EQ(l, 0x1a00ff0aU);
  ASSERT_EQ(pdf_rd_ieeef(s, &f), PDF_OK);
  EXPECT_EQ(f, -2.5f);
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_STREQ(line, "line\r");
  // A 0xff byte must come back as 255, distinct from the -1 that marks the end of the data on the
  // next call.
  EXPECT_EQ(pdf_getc(s), 0xff);
  EXPECT_EQ(pdf_getc(s), -1);
  uint16_t more;
  EXPECT_EQ(pdf_rd_short(s, &more), PDF_READ_ERROR);
  pdf_close_stream(s);
}

TEST_F(TclChannels, PushedBackByteIsReadNext) {
  std::string path = dir_ + "/abc";
  ASSERT_TRUE(write_file(path, "abc"));
  PdfStream* s = pdf_open_channel(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pdf_getc(s), 'a');
  EXPECT_EQ(s->position, 1);
  // Pushing back a byte other than the 'a' just read shows that the next read takes it from the
  // push-back and not from the file again.
  EXPECT_EQ(pdf_ungetc('Z', s), 'Z');
  EXPECT_EQ(s->position, 0);
  unsigned char out[4] = {0};
  // Four bytes are asked for but three remain: the pushed-back one and two from the file. The
  // return value is the short count.
  EXPECT_EQ(pdf_rdx(out, 4, s), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "Zbc");
  pdf_close_stream(s);
}

TEST_F(TclChannels, TextModeTranslatesLineEnds) {
  std::string path = dir_ + "/text";
  ASSERT_TRUE(write_file(path, "ab\r\ncd\n"));
  // The same file is read in both modes. Text mode turns CR LF into a plain newline, which
  // pdf_rd_line strips, while binary mode leaves the CR at the end of the line.
  PdfStream* text = pdf_open_channel(path.c_str(), "r");
  PdfStream* binary = pdf_open_channel(path.c_str(), "rb");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(binary, nullptr);
  char line[80];
  ASSERT_EQ(pdf_rd_line(text, line), PDF_OK);
  EXPECT_STREQ(line, "ab");
  ASSERT_EQ(pdf_rd_line(text, line), PDF_OK);
  EXPECT_STREQ(line, "cd");
  ASSERT_EQ(pdf_rd_line(binary, line), PDF_OK);
  EXPECT_STREQ(line, "ab\r");
  pdf_close_stream(text);
  pdf_close_stream(binary);
}

TEST_F(TclChannels, LibraryFilesOpenAsChannels) {
  ASSERT_TRUE(write_file(dir_ + "/probe.fnt", "font data\n"));
  setenv("VURDEX_LIB", dir_.c_str(), 1);
  PdfStream* s = vxP_open_library_file("probe.fnt");
  // The variable is removed before the ASSERT, so a failure cannot leave it set for later tests.
  unsetenv("VURDEX_LIB");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->channel, nullptr);
  char line[80];
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_STREQ(line, "font data");
  pdf_close_stream(s);
  EXPECT_EQ(pdf_open_channel((dir_ + "/missing").c_str(), "rb"), nullptr);
}
