// Portable data streams: byte encodings read back from real files, the float
// encoding against the host's own bit patterns, memory streams, lines, the
// channel hook and the float grids.
#include "data/pdf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/textfile.h"

namespace {

// Adds the running test's name so two tests using the same short name get separate files. Call it
// only inside a test body: googletest has no current test elsewhere, and current_test_info() is
// then null.
std::string temp_path(const char* name) {
  return std::string(VX_TEST_BINARY_DIR) + "/pdf_" + name + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Goes through unsigned char so that 0xAB compares as 171. With a signed plain char it would be
// negative and never match the expected list.
std::vector<unsigned char> file_bytes(const std::string& path) {
  std::string bytes = read_file(path);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Copies the bytes because reading a float through an integer pointer breaks the aliasing rules.
// Comparing the bits also tells -0.0 from 0.0, which == does not.
uint32_t host_bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

float host_float(uint32_t u) {
  float f;
  memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

// ---- Encodings in a real file ----

TEST(PdfEncoding, TypedWritesGiveLittleEndianBytesInFile) {
  std::string path = temp_path("enc");
  PdfStream* s = pdf_open_channel(path.c_str(), "wb+");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->file, nullptr);  // no channel operations: a stdio file
  EXPECT_EQ(pdf_wr_byte(s, 0xAB), PDF_OK);
  EXPECT_EQ(pdf_wr_short(s, 0x1234), PDF_OK);
  EXPECT_EQ(pdf_wr_long(s, 0x01020304u), PDF_OK);
  EXPECT_EQ(pdf_wr_ieeef(s, 1.0f), PDF_OK);
  EXPECT_EQ(pdf_wr_ieeef(s, -2.5f), PDF_OK);
  EXPECT_EQ(pdf_wr_ieeef(s, 0.0f), PDF_OK);
  EXPECT_EQ(pdf_wr_ieeef(s, std::numeric_limits<float>::denorm_min()), PDF_OK);
  EXPECT_EQ(pdf_wr_line(s, "abc"), PDF_OK);
  // The sum is 27 bytes: the byte, the short, the long, four floats of four bytes, and "abc" with
  // its newline. It guards against a write that stores bytes without counting them.
  EXPECT_EQ(s->position, 1 + 2 + 4 + 4 * 4 + 4);
  pdf_close_stream(s);

  std::vector<unsigned char> expected = {
      0xAB,                    // byte
      0x34, 0x12,              // short 0x1234
      0x04, 0x03, 0x02, 0x01,  // long 0x01020304
      0x00, 0x00, 0x80, 0x3F,  // 1.0   = 0x3F800000
      0x00, 0x00, 0x20, 0xC0,  // -2.5  = 0xC0200000
      0x00, 0x00, 0x00, 0x00,  // 0.0
      0x01, 0x00, 0x00, 0x00,  // 2^-149 = 1
      'a', 'b', 'c', '\n'};
  EXPECT_EQ(file_bytes(path), expected);

  // And back.
  s = pdf_open_channel(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  unsigned char b;
  uint16_t sh;
  uint32_t l;
  float f;
  // pdf_rd_line is given no length, so the caller must provide room for 79 characters and the
  // terminator.
  char line[80];
  ASSERT_EQ(pdf_rd_byte(s, &b), PDF_OK);
  EXPECT_EQ(b, 0xAB);
  ASSERT_EQ(pdf_rd_short(s, &sh), PDF_OK);
  EXPECT_EQ(sh, 0x1234);
  ASSERT_EQ(pdf_rd_long(s, &l), PDF_OK);
  EXPECT_EQ(l, 0x01020304u);
  for (float want : {1.0f, -2.5f, 0.0f, std::numeric_limits<float>::denorm_min()}) {
    ASSERT_EQ(pdf_rd_ieeef(s, &f), PDF_OK);
    EXPECT_EQ(host_bits(f), host_bits(want));
  }
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_STREQ(line, "abc");
  // All 27 bytes are consumed by now, so the raw read gives -1 while the typed read reports an
  // error code.
  EXPECT_EQ(pdf_getc(s), -1);
  EXPECT_EQ(pdf_rd_byte(s, &b), PDF_READ_ERROR);
  pdf_close_stream(s);
  remove(path.c_str());
}

TEST(PdfEncoding, PartialValueAtEndIsAReadError) {
  // One byte where a short, and three where a long, are asked for.
  unsigned char* one = static_cast<unsigned char*>(malloc(1));
  // The block comes from malloc because the stream takes it over; the test never frees it itself.
  one[0] = 7;
  PdfStream* s = pdf_open_buffer(one, 1);
  // A recognisable filler: if it is still there after the failed read, half a value was not stored
  // in the caller's variable.
  uint16_t sh = 0xEEEE;
  EXPECT_EQ(pdf_rd_short(s, &sh), PDF_READ_ERROR);
  EXPECT_EQ(sh, 0xEEEE);
  pdf_close_stream(s);

  unsigned char* three = static_cast<unsigned char*>(malloc(3));
  memset(three, 1, 3);
  s = pdf_open_buffer(three, 3);
  uint32_t l = 5;
  EXPECT_EQ(pdf_rd_long(s, &l), PDF_READ_ERROR);
  EXPECT_EQ(l, 5u);
  pdf_close_stream(s);
}

TEST(PdfEncoding, ShortArraysRoundTripAcrossBlocks) {
  PdfStream* s = pdf_open_buffer(nullptr, 0);
  std::vector<uint16_t> values(1000);
  // The largest value is 999 * 65 + 3 = 64938, which still fits in 16 bits, so no two entries are
  // equal and a lost or shifted block shows up. That last value is 0xFDAA, stored as AA then FD.
  for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<uint16_t>(i * 65 + 3);
  ASSERT_EQ(pdf_wr_shorts(s, values.data(), 1000), PDF_OK);
  ASSERT_EQ(s->position, 2000);
  EXPECT_EQ(s->buffer[2 * 999], (999 * 65 + 3) & 0xff);
  EXPECT_EQ(s->buffer[2 * 999 + 1], ((999 * 65 + 3) >> 8) & 0xff);

  // Reopen the bytes for reading: the stream takes the copy.
  unsigned char* copy = static_cast<unsigned char*>(malloc(2001));
  // Copied before the close, while the stream's buffer still exists.
  memcpy(copy, s->buffer, 2000);
  copy[2000] = 9;  // half a short at the end
  pdf_close_stream(s);
  s = pdf_open_buffer(copy, 2001);
  std::vector<uint16_t> back(1001, 0);
  // Asks for 1001 values where 1000 and a half are present. The call fails as a whole but must
  // still deliver the 1000 complete ones; the last slot is dropped before comparing because its
  // content is not specified here.
  EXPECT_EQ(pdf_rd_shorts(s, back.data(), 1001), PDF_READ_ERROR);
  back.pop_back();
  EXPECT_EQ(back, values);
  pdf_close_stream(s);
}

// ---- Floats ----

TEST(PdfFloat, EdgeValuesMatchTheHostBitPattern) {
  const float edges[] = {1.0f,
                         -1.0f,
                         0.5f,
                         0.1f,
                         -2.5f,
                         3.14159265f,
                         1.0f + FLT_EPSILON,
                         1.0f - FLT_EPSILON / 2,
                         FLT_MIN,
                         -FLT_MIN,
                         FLT_MAX,
                         -FLT_MAX,
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         host_float(0x007fffffu),  // largest subnormal
                         host_float(0x00400000u),
                         host_float(0x00000003u),
                         16777216.0f,
                         16777215.0f,
                         1e-30f,
                         -1e30f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float v : edges) {
    SCOPED_TRACE(v);
    // The two directions are checked separately against the host, so matching errors in encoder
    // and decoder cannot cancel out.
    EXPECT_EQ(pdf_float_to_bits(v), host_bits(v));
    EXPECT_EQ(host_bits(pdf_bits_to_float(host_bits(v))), host_bits(v));
  }
  // Zero of either sign is written as 0.
  EXPECT_EQ(pdf_float_to_bits(-0.0f), 0u);
  // NaN stays NaN both ways.
  EXPECT_TRUE(std::isnan(pdf_bits_to_float(pdf_float_to_bits(std::nanf("")))));
  // A NaN with the sign and an extra low bit set. Only being NaN is required; the exact bits may
  // change on the way.
  EXPECT_TRUE(std::isnan(pdf_bits_to_float(0xffc00001u)));
}

TEST(PdfFloat, SeededRandomPatternsRoundTripThroughAStream) {
  // The fixed seed makes a failing pattern reproducible, since the standard defines the output of
  // mt19937.
  std::mt19937 rng(20240611);
  PdfStream* s = pdf_open_buffer(nullptr, 0);
  std::vector<uint32_t> patterns;
  while (patterns.size() < 20000) {
    uint32_t u = rng();
    if ((u & 0x7f800000u) == 0x7f800000u) continue;  // inf and NaN: tested above
    // The mask ignores the sign, so 0x80000000 is skipped too. Negative zero is written as 0 and
    // would fail the exact comparison below.
    if ((u & 0x7fffffffu) == 0) continue;             // zero: tested above
    patterns.push_back(u);
    ASSERT_EQ(pdf_wr_ieeef(s, host_float(u)), PDF_OK);
  }
  for (size_t i = 0; i < patterns.size(); i++) {
    uint32_t u = patterns[i];
    const unsigned char* p = s->buffer + 4 * i;
    // Only the top byte needs the cast: p[3] promotes to int, and shifting a value of 0x80 or more
    // left by 24 would not fit in a signed int.
    uint32_t written = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    ASSERT_EQ(written, u) << "value " << host_float(u);
  }
  // Reads on a memory stream are bounded by capacity, which growth leaves beyond the last written
  // byte. Set it to the 80000 written bytes before position is reset, or the limit would become 0.
  s->capacity = s->position;  // read what was written
  s->position = 0;
  for (uint32_t u : patterns) {
    float f;
    ASSERT_EQ(pdf_rd_ieeef(s, &f), PDF_OK);
    ASSERT_EQ(host_bits(f), u);
  }
  pdf_close_stream(s);
}

// ---- Memory streams ----

TEST(PdfBuffer, GrowsBy512AndKeepsItsBytes) {
  PdfStream* s = pdf_open_buffer(nullptr, 0);
  ASSERT_NE(s, nullptr);
  // A null buffer with size 0 selects the default capacity of 2048.
  EXPECT_EQ(s->capacity, 2048);
  for (int i = 0; i < 2048; i++) ASSERT_EQ(pdf_putc(i & 0xff, s), i & 0xff);
  EXPECT_EQ(s->capacity, 2048);
  ASSERT_EQ(pdf_putc(0x5A, s), 0x5A);
  // The write that finds the buffer full adds one step: 2048 + 512 = 2560.
  EXPECT_EQ(s->capacity, 2560);
  EXPECT_EQ(s->position, 2049);
  // A block that crosses several steps at once.
  std::vector<unsigned char> block(1500, 0xC3);
  // The block ends at 2049 + 1500 = 3549. One step from 2560 gives 3072, which is too small, so a
  // second is needed: 3584.
  EXPECT_EQ(pdf_wrx(block.data(), 1500, s), 1500);
  EXPECT_EQ(s->capacity, 3584);
  // Indexes s->buffer afresh rather than through a saved pointer, because growing may move the
  // block.
  for (int i = 0; i < 2048; i++) ASSERT_EQ(s->buffer[i], i & 0xff);
  EXPECT_EQ(s->buffer[2048], 0x5A);
  EXPECT_EQ(s->buffer[2049 + 1499], 0xC3);
  pdf_close_stream(s);

  s = pdf_open_buffer(nullptr, 100);
  // An explicit size is used as given, not rounded up to a step of 512.
  EXPECT_EQ(s->capacity, 100);
  pdf_close_stream(s);
}

TEST(PdfBuffer, ReadingStopsAtTheLastValidByte) {
  unsigned char* data = static_cast<unsigned char*>(malloc(4));
  memcpy(data, "wxyz", 4);
  PdfStream* s = pdf_open_buffer(data, 4);
  // Nothing before the first byte to push back.
  EXPECT_EQ(pdf_ungetc('q', s), -1);
  EXPECT_EQ(s->position, 0);
  EXPECT_EQ(data[0], 'w');
  EXPECT_EQ(pdf_getc(s), 'w');
  // The character pushed back need not be the one that was read; the next read must return the new
  // one.
  EXPECT_EQ(pdf_ungetc('W', s), 'W');
  EXPECT_EQ(pdf_getc(s), 'W');
  unsigned char out[8] = {0};
  // Eight bytes are asked for and three remain, so the result is a short count rather than an
  // error.
  EXPECT_EQ(pdf_rdx(out, 8, s), 3);
  EXPECT_EQ(memcmp(out, "xyz", 3), 0);
  EXPECT_EQ(pdf_getc(s), -1);
  // The failed read at the end must not move the position past the data.
  EXPECT_EQ(s->position, 4);
  EXPECT_EQ(pdf_rdx(out, 8, s), 0);
  pdf_close_stream(s);
}

// ---- Lines ----

TEST(PdfLine, LongLinesAreCutAt79Characters) {
  std::string hundred(100, 'x');
  // Varying letters expose a cut at the wrong place, which a run of equal characters would hide.
  // The character at index 79 is 'B', so the remainder must start there.
  for (int i = 0; i < 100; i++) hundred[i] = static_cast<char>('A' + i % 26);

  PdfStream* w = pdf_open_buffer(nullptr, 0);
  ASSERT_EQ(pdf_wr_line(w, hundred.c_str()), PDF_OK);
  // 79 characters plus the newline. The other 21 are dropped and the call still succeeds, unlike
  // reading, where they stay for the next call.
  ASSERT_EQ(w->position, 80);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w->buffer), 79), hundred.substr(0, 79));
  EXPECT_EQ(w->buffer[79], '\n');
  pdf_close_stream(w);

  std::string text = hundred + "\nabc\n\nlast";
  unsigned char* data = static_cast<unsigned char*>(malloc(text.size()));
  memcpy(data, text.data(), text.size());
  PdfStream* s = pdf_open_buffer(data, static_cast<int>(text.size()));
  char line[80];
  // Filler that would show up in the comparison if the terminator were not written.
  memset(line, '#', sizeof line);
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_EQ(std::string(line), hundred.substr(0, 79));
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);  // the rest of the long line
  EXPECT_EQ(std::string(line), hundred.substr(79));
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_STREQ(line, "abc");
  ASSERT_EQ(pdf_rd_line(s, line), PDF_OK);
  EXPECT_STREQ(line, "");
  // A last line without a newline ends in a read error but is terminated.
  EXPECT_EQ(pdf_rd_line(s, line), PDF_READ_ERROR);
  EXPECT_STREQ(line, "last");
  pdf_close_stream(s);
}

// ---- Failures at the boundary ----

TEST(PdfFailure, WritesToAFullDeviceReportWriteErrors) {
  FILE* full = fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Without this, stdio would accept the bytes into its buffer and the failure would appear only
  // at a flush. It must come before any other operation on the file.
  setvbuf(full, nullptr, _IONBF, 0);
  PdfStream* s = pdf_attach_file(full);
  EXPECT_EQ(pdf_putc('a', s), -1);
  EXPECT_EQ(pdf_wr_byte(s, 1), PDF_WRITE_ERROR);
  EXPECT_EQ(pdf_wr_short(s, 1), PDF_WRITE_ERROR);
  EXPECT_EQ(pdf_wr_long(s, 1), PDF_WRITE_ERROR);
  EXPECT_EQ(pdf_wr_ieeef(s, 1.5f), PDF_WRITE_ERROR);
  EXPECT_EQ(pdf_wr_line(s, "text"), PDF_WRITE_ERROR);
  uint16_t v[3] = {1, 2, 3};
  EXPECT_EQ(pdf_wr_shorts(s, v, 3), PDF_WRITE_ERROR);
  // Nothing was transferred, so nothing is counted.
  EXPECT_EQ(s->position, 0);
  pdf_close_stream(s);
}

TEST(PdfFailure, UnopenableFilesGiveNull) {
  EXPECT_EQ(pdf_open_channel("/nonexistent-dir/x/y", "rb"), nullptr);
  EXPECT_EQ(pdf_open_channel("/nonexistent-dir/x/y", "wb+"), nullptr);
  // Closing null is accepted and returns 0, so a failed open needs no special case in cleanup.
  EXPECT_EQ(pdf_close_stream(nullptr), 0);
}

TEST(PdfFailureDeathTest, ByteOperationsWithoutBackEndEndTheProgram) {
  // All members are zero, so there is no file, buffer or channel. EXPECT_EXIT runs each call in a
  // child process, which keeps the exit from ending the test run.
  PdfStream none = {};
  EXPECT_EXIT(pdf_putc('a', &none), ::testing::ExitedWithCode(1), "pdf_putc: Illegal operation");
  EXPECT_EXIT(pdf_getc(&none), ::testing::ExitedWithCode(1), "pdf_getc: Illegal operation");
  EXPECT_EXIT(pdf_ungetc('a', &none), ::testing::ExitedWithCode(1),
              "pdf_ungetc: Illegal operation");
  unsigned char b[2];
  // The block operations differ from the single-byte ones: they return a count of 0 and the
  // program goes on, so they can run directly here.
  EXPECT_EQ(pdf_wrx(b, 2, &none), 0);
  EXPECT_EQ(pdf_rdx(b, 2, &none), 0);
}

TEST(PdfFailure, StandardOutputIsFlushedNotClosed) {
  PdfStream* s = pdf_attach_file(stdout);
  pdf_close_stream(s);
  // Works only if stdout is still open; closing it would also cut off the output of the tests that
  // follow.
  EXPECT_NE(fputs("", stdout), EOF);
  EXPECT_EQ(fflush(stdout), 0);
}

// ---- Channel hook ----

namespace {

// A channel over a std::string that logs the calls it receives.
struct FakeChannel {
  // Reads advance through this string from pos, while writes append at its end whatever pos is.
  std::string data;
  size_t pos = 0;
  std::string pushed;
};
std::string g_log;

// The entries are matched to the struct's members by position, so their order must follow its
// declaration. The lambdas capture nothing, which lets them convert to plain function pointers;
// shared state therefore lives in g_log and the channel object.
const PdfChannelOps fake_ops = {
    [](const char* name, const char* mode) -> void* {
      g_log += std::string("open ") + name + " " + mode + ";";
      if (strcmp(name, "missing") == 0) return nullptr;
      auto* ch = new FakeChannel;
      ch->data = "xy";
      return ch;
    },
    [](void* c, char* bytes, int n) {
      auto* ch = static_cast<FakeChannel*>(c);
      int done = 0;
      // Pushed-back bytes are served before the data, and one read may take from both.
      while (done < n && !ch->pushed.empty()) {
        bytes[done++] = ch->pushed[0];
        ch->pushed.erase(0, 1);
      }
      while (done < n && ch->pos < ch->data.size()) bytes[done++] = ch->data[ch->pos++];
      return done;
    },
    [](void* c, const char* bytes, int n) {
      static_cast<FakeChannel*>(c)->data.append(bytes, n);
      return n;
    },
    [](void* c, const char* bytes, int n) {
      auto* ch = static_cast<FakeChannel*>(c);
      // Inserting at the front makes the latest push-back the first to be read again.
      ch->pushed.insert(0, bytes, n);
      return static_cast<int>(ch->pushed.size());
    },
    [](void* c) {
      g_log += "close;";
      delete static_cast<FakeChannel*>(c);
      return 0;
    },
    [](void*, const char* name, const char* value) {
      g_log += std::string("option ") + name + " " + value + ";";
      return 0;
    },
};

}  // namespace

TEST(PdfChannel, InstalledOperationsCarryEveryTransfer) {
  // The hook is global. It has to be reset to null at the end, or later opens would reach the fake
  // channel instead of files.
  pdf_set_channel_ops(&fake_ops);
  g_log.clear();
  PdfStream* s = pdf_open_channel("somefile", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->file, nullptr);
  // The "b" is not passed to the open call; it turns into a separate binary translation option on
  // the opened channel.
  EXPECT_EQ(g_log, "open somefile r;option -translation binary;");
  EXPECT_EQ(pdf_getc(s), 'x');
  EXPECT_EQ(pdf_ungetc('Q', s), 'Q');
  EXPECT_EQ(s->position, 0);
  EXPECT_EQ(pdf_getc(s), 'Q');
  EXPECT_EQ(pdf_getc(s), 'y');
  EXPECT_EQ(pdf_getc(s), -1);
  EXPECT_EQ(s->position, 2);
  EXPECT_EQ(pdf_wr_short(s, 0x4241), PDF_OK);  // "AB"
  // Looks inside the channel before the stream is closed, because the close operation deletes it.
  EXPECT_EQ(static_cast<FakeChannel*>(s->channel)->data, "xyAB");
  // Reads and writes share one count: two bytes read, with the push-back undone, plus two written.
  EXPECT_EQ(s->position, 4);
  pdf_close_stream(s);
  EXPECT_EQ(g_log, "open somefile r;option -translation binary;close;");

  // A text mode sets no option; a failed open gives null.
  g_log.clear();
  s = pdf_open_channel("other", "r");
  pdf_close_stream(s);
  EXPECT_EQ(g_log, "open other r;close;");
  EXPECT_EQ(pdf_open_channel("missing", "rb"), nullptr);
  pdf_set_channel_ops(nullptr);
}

// ---- Grids ----

TEST(PdfGrid, AllocatesZeroedRowsAndFindsTheRange) {
  float** g = nullptr;
  vxAlloc2dGrid(&g, 3, 4);
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(g[i][j], 0.0f);
  // Starting at -1, a value the zeroed grid does not hold, proves that both results are really
  // stored.
  float mx = -1, mn = -1;
  vxMinMax2dGrid(g, 3, 4, &mx, &mn);
  EXPECT_EQ(mx, 0.0f);
  EXPECT_EQ(mn, 0.0f);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) g[i][j] = static_cast<float>((i * 7 + j * 3) % 5) - 2.0f;
  // The pattern above stays between -2 and 2, so these two cells are the unique extremes.
  g[2][3] = 9.5f;
  g[1][0] = -4.25f;
  vxMinMax2dGrid(g, 3, 4, &mx, &mn);
  EXPECT_EQ(mx, 9.5f);
  EXPECT_EQ(mn, -4.25f);
  // A NaN is "not greater than or equal to" the minimum and replaces it
  // (scanned last here, so nothing replaces it again).
  g[2][3] = std::nanf("");
  // The NaN has overwritten the old maximum, so 9.5 is planted again in the cell before it. The
  // NaN must not displace it as maximum.
  g[2][2] = 9.5f;
  vxMinMax2dGrid(g, 3, 4, &mx, &mn);
  EXPECT_EQ(mx, 9.5f);
  EXPECT_TRUE(std::isnan(mn));
  vxFree2dGrid(g, 3, 4);

  // An empty grid is not read.
  vxAlloc2dGrid(&g, 0, 5);
  // The variables still hold 9.5 and NaN from the last scan, so the zeros show that both are set
  // even with no rows.
  vxMinMax2dGrid(g, 0, 5, &mx, &mn);
  EXPECT_EQ(mx, 0.0f);
  EXPECT_EQ(mn, 0.0f);
  vxFree2dGrid(g, 0, 5);
}
