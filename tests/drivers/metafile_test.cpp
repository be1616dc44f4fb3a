// The vxmeta device: metafiles written to real files and read back byte by
// byte, with page indexes, standard output, families and failed writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "data/metafile.h"
#include "core/plotbuf.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "support/child.h"
#include "support/recorder.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using Bytes = std::vector<unsigned char>;

// The shift binds tighter than the or, so bytes 0x2c 0x01 give 0x2c | 0x100 = 300. The result runs
// from 0 to 65535 and is not sign-extended; at() throws when the file is too short, which fails
// the test instead of reading past the end.
int le16(const Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
// The bytes are widened to uint32_t before shifting, because a top byte of 0x80 or more moved up
// by 24 would not fit a signed int.
long le32(const Bytes& b, size_t at) {
  return static_cast<long>(static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
                           static_cast<uint32_t>(b.at(at + 2)) << 16 |
                           static_cast<uint32_t>(b.at(at + 3)) << 24);
}
// The range must lie inside b: iterators are not checked the way at() is, so tests assert the file
// size first where the length is in doubt.
Bytes slice(const Bytes& b, size_t at, size_t n) {
  return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

// Builds expected records.
struct Expect {
  // Each method appends to b and returns the object, so one record reads as a chain. Integers go
  // in low byte first, spelled out here by shifting so that the expectation does not depend on the
  // host's byte order.
  Bytes b;
  Expect& byte(int v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Expect& i16(int v) { return byte(v & 0xff).byte(v >> 8 & 0xff); }
  // The low half goes first: 0x43000000 becomes 00 00 00 43.
  Expect& i32(long v) { return i16(static_cast<int>(v & 0xffff)).i16(static_cast<int>(v >> 16 & 0xffff)); }
  // Strings end in a newline and carry no terminating zero, so text("") adds just the newline that
  // closes the file header.
  Expect& text(const char* s) {
    b.insert(b.end(), s, s + strlen(s));
    return byte('\n');
  }
  // Coordinates are not interleaved: the x values come first, then the y values. The count in
  // front of them is left to the caller.
  Expect& points(const std::vector<int>& x, const std::vector<int>& y) {
    for (int v : x) i16(v);
    for (int v : y) i16(v);
    return *this;
  }
};

// The 68-byte header, written out by hand; 128.0 is the float 0x43000000.
Bytes expected_header(int pages) {
  // The sizes add up as 7 + 6 + 6 for the three strings, 2 for the page count, 4 * 7 for the
  // limits, 2 * 9 for the pixel densities and 1 for the last newline, 68 in total. The page count
  // therefore sits at offset 19, where the tests below read it.
  Expect e;
  e.text("VURDEX").text("1993c").text("pages").i16(pages);
  e.text("xmin").i16(0).text("xmax").i16(32767).text("ymin").i16(0).text("ymax").i16(24575);
  e.text("pxlx").i32(0x43000000).text("pxly").i32(0x43000000).text("");
  return e.b;
}

// Where the drawing of the first page begins: its header (11 bytes), the
// colour it starts with, then vxinit's graphics-mode escape and pen colour 1.
constexpr size_t FIRST_PAGE = 508;
// 508 is 68 for the header, 51 and 388 for the colour maps and 1 for CMD_INIT, which puts the
// first drawing record at 527. Both offsets hold only while the maps have 16 and 128 entries; a
// test that resizes a map can't use them.
constexpr size_t FIRST_DRAWING = FIRST_PAGE + 11 + 3 + 2 + 3;

// Streams are reset before and after each test because settings live in the shared stream vxsc. A
// test that needs a family, a larger colour map or another page number sets it after SetUp and
// before start(), so that vxinit sees it.
class Metafile : public testing::Test {
 protected:
  ScratchDir dir;
  std::string path = dir.file("plot.vxm");
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }

  // A stream on the metafile whose world coordinates are device units.
  void start(const std::string& name) {
    // Device and file name have to be set before vxinit, which opens the output.
    vxsdev("vxmeta");
    vxsfnam(name.c_str());
    CaptureStderr();  // "Opened ..."
    vxinit();
    GetCapturedStderr();
    world_is_device();
  }
  void start() { start(path); }
  // Maps the whole page to 0..32767 by 0..24575, the limits in the file header, so that a world
  // coordinate of 100 given to vxfill is recorded as 100. Tests call it again after vxadv(0), and
  // the page counts they expect rely on its own vxadv(0) adding no further page when the current
  // one is still empty.
  static void world_is_device() {
    vxadv(0);
    vxvpor(0, 1, 0, 1);
    vxwind(0, 32767, 0, 24575);
  }
  // vxend has to come first, since it writes the closing records and finishes the file. The file
  // read is always path, so this does not serve tests that open another name or a family.
  Bytes finish() {
    vxend();
    return read_bytes(path);
  }
  // The records from the first page's drawing up to its end of page.
  static Bytes first_page_drawing(const Bytes& file) {
    // The 2 bytes left off are CMD_EOP and CMD_CLOSE. This fits a file with one page and at least
    // FIRST_DRAWING + 2 bytes; in a shorter one the unsigned subtraction would wrap.
    return slice(file, FIRST_DRAWING, file.size() - 2 - FIRST_DRAWING);
  }
  // Goes straight to device coordinates. The move leaves no record of its own: a segment that does
  // not continue the last one becomes a single 9-byte CMD_LINE with both ends.
  static void segment(int x1, int y1, int x2, int y2) {
    vxP_moveto_phys(x1, y1);
    vxP_lineto_phys(x2, y2);
  }
  static void fill(std::vector<float> x, std::vector<float> y) {
    vxfill(static_cast<int>(x.size()), x.data(), y.data());
  }
};

// ---- Layout ----

TEST_F(Metafile, HeaderColourMapsAndFirstPageLieWhereTheFormatSays) {
  start();
  // The expected maps are taken from the live stream after vxinit, so the test checks the layout
  // and not particular default colours. The count is one byte for map 0 and two for map 1: 3 + 16
  // * 3 = 51 bytes and 4 + 128 * 3 = 388.
  Expect maps;
  maps.byte(CMD_STATE).byte(STATE_CMAP0).byte(16);
  for (int i = 0; i < 16; i++) maps.byte(vxsc->cmap0[i].r).byte(vxsc->cmap0[i].g).byte(vxsc->cmap0[i].b);
  maps.byte(CMD_STATE).byte(STATE_CMAP1).i16(128);
  for (int i = 0; i < 128; i++) maps.byte(vxsc->cmap1[i].r).byte(vxsc->cmap1[i].g).byte(vxsc->cmap1[i].b);
  segment(100, 200, 300, 400);
  Bytes file = finish();

  // 527 + 9 for the one segment + 2 for end of page and close = 538 bytes.
  ASSERT_EQ(file.size(), FIRST_DRAWING + 9 + 2);
  EXPECT_EQ(slice(file, 0, 68), expected_header(1));
  EXPECT_EQ(std::string(file.begin() + VXMETA_INDEX_OFFSET, file.begin() + 19), "pages\n");
  ASSERT_EQ(maps.b.size(), 51u + 388u);
  EXPECT_EQ(slice(file, 68, 51 + 388), maps.b);
  EXPECT_EQ(file[507], CMD_INIT);
  Expect page;
  page.byte(CMD_BOP_FIRST).i16(1).i32(0).i32(0);                    // page header
  page.byte(CMD_STATE).byte(STATE_COLOR0).byte(0);                  // colour at page start
  page.byte(CMD_ESCAPE).byte(ESC_GRAPHICS_MODE);                    // vxinit
  page.byte(CMD_STATE).byte(STATE_COLOR0).byte(1);                  // vxinit's vxcol0(1)
  page.byte(CMD_LINE).i16(100).i16(200).i16(300).i16(400);
  page.byte(CMD_EOP).byte(CMD_CLOSE);
  EXPECT_EQ(slice(file, FIRST_PAGE, file.size() - FIRST_PAGE), page.b);
}

TEST_F(Metafile, FileWithoutPagesHoldsHeaderMapsInitAndClose) {
  // vxinit always begins a page; the driver is started and closed directly.
  vxsdev("vxmeta");
  // The order matters from here on: the table must exist before it is searched, and dispatch must
  // point at the device before the driver calls go through it.
  vxsfnam(path.c_str());
  vxP_build_device_table();
  for (int i = 0; i < vxP_device_count(); i++)
    if (strcmp(vxP_device(i)->device_name, "vxmeta") == 0) vxsc->dispatch = vxP_device(i);
  ASSERT_NE(vxsc->dispatch, nullptr);
  vxsc->device_ready = 1;
  vxP_colour_maps_ready();
  CaptureStderr();
  vxP_driver_init();
  vxP_driver_tidy();
  GetCapturedStderr();
  Bytes file = read_bytes(path);
  // CMD_CLOSE follows CMD_INIT directly at offset 508, with no CMD_EOP, because no page was begun.
  ASSERT_EQ(file.size(), 68u + 51 + 388 + 1 + 1);
  EXPECT_EQ(slice(file, 0, 68), expected_header(0));
  EXPECT_EQ(file[68 + 51 + 388], CMD_INIT);
  EXPECT_EQ(file.back(), CMD_CLOSE);
}

TEST_F(Metafile, TwoPagesAreLinkedBothWaysAndCounted) {
  start();
  segment(1, 2, 3, 4);
  vxadv(0);
  world_is_device();
  segment(5, 6, 7, 8);
  Bytes file = finish();

  EXPECT_EQ(le16(file, 19), 2);  // "pages"
  ASSERT_EQ(file[FIRST_PAGE], CMD_BOP_FIRST);
  EXPECT_EQ(le16(file, FIRST_PAGE + 1), 1);
  EXPECT_EQ(le32(file, FIRST_PAGE + 3), 0);
  // A page header is the command, a 2-byte page number, the 4-byte offset of the previous page and
  // the 4-byte offset of the next, hence the reads at +1, +3 and +7. The next offset is known only
  // once the following page begins, so the driver has to go back and fill it in. Here it is 527 +
  // 9 + 1 = 537.
  long second = le32(file, FIRST_PAGE + 7);
  // The first page: its drawing and its end, then the second page header.
  ASSERT_EQ(second, static_cast<long>(FIRST_DRAWING + 9 + 1));
  EXPECT_EQ(file[static_cast<size_t>(second) - 1], CMD_EOP);
  EXPECT_EQ(file[static_cast<size_t>(second)], CMD_BOP);
  EXPECT_EQ(le16(file, static_cast<size_t>(second) + 1), 2);
  EXPECT_EQ(le32(file, static_cast<size_t>(second) + 3), static_cast<long>(FIRST_PAGE));
  EXPECT_EQ(le32(file, static_cast<size_t>(second) + 7), 0);
  EXPECT_EQ(file.back(), CMD_CLOSE);
  EXPECT_EQ(file[file.size() - 2], CMD_EOP);
}

TEST_F(Metafile, StandardOutputGetsNoPageIndex) {
  // A child process is used so that its standard output can be collected as the file. It calls
  // vxinit itself instead of start(), which would swallow the error output that must be shown to
  // be empty.
  ChildResult r = run_in_child([] {
    vxsdev("vxmeta");
    vxsfnam("-");
    vxinit();
    world_is_device();
    segment(1, 2, 3, 4);
    vxadv(0);
    world_is_device();
    segment(5, 6, 7, 8);
    vxend();
  });
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no "Opened" line for standard output
  Bytes file(r.out.begin(), r.out.end());
  ASSERT_GT(file.size(), FIRST_DRAWING);
  // The page count and both page links stay 0, since they can't be filled in afterwards, and the
  // reader must still accept the file.
  EXPECT_EQ(slice(file, 0, 68), expected_header(0));
  EXPECT_EQ(slice(file, FIRST_PAGE, 11), Expect().byte(CMD_BOP_FIRST).i16(1).i32(0).i32(0).b);
  size_t second = FIRST_DRAWING + 9 + 1;
  EXPECT_EQ(slice(file, second, 11), Expect().byte(CMD_BOP).i16(2).i32(0).i32(0).b);
  std::string error;
  EXPECT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error)) << error;
}

TEST_F(Metafile, OutputThatCanNotSeekIsWrittenLikeStandardOutput) {
  // A pipe opened by name: the file position can't be taken, so the driver
  // writes zeros for the index instead of giving up.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Opening the /proc name gives the driver its own descriptor for the pipe. Nothing reads until
  // vxend returns, so the plot must stay small enough for the pipe's buffer; this one is 538
  // bytes.
  start("/proc/self/fd/" + std::to_string(fds[1]));
  segment(1, 2, 3, 4);
  vxend();
  // The test's own write end must be closed too, or the read loop would wait for more data instead
  // of seeing the end.
  close(fds[1]);
  Bytes file;
  unsigned char block[4096];
  ssize_t n;
  while ((n = read(fds[0], block, sizeof block)) > 0) file.insert(file.end(), block, block + n);
  close(fds[0]);
  ASSERT_GT(file.size(), 68u);
  EXPECT_EQ(le16(file, 19), 0);
  std::string error;
  EXPECT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error)) << error;
}

// ---- Drawing records ----

TEST_F(Metafile, SegmentsContinueWithLineToUntilAFill) {
  start();
  segment(100, 200, 300, 400);
  vxP_lineto_phys(500, 600);
  vxP_lineto_phys(700, 800);
  // Three corners go in and four points are recorded, the first repeated to close the outline. The
  // fill also ends the run of line-to records, which is why the next segment is a full CMD_LINE
  // although it starts at 700, 800.
  fill({10, 20, 20}, {10, 10, 20});
  segment(700, 800, 900, 1000);  // starts where the last segment ended
  vxP_lineto_phys(1100, 1200);
  Bytes file = finish();
  Expect e;
  e.byte(CMD_LINE).i16(100).i16(200).i16(300).i16(400);
  e.byte(CMD_LINETO).i16(500).i16(600);
  e.byte(CMD_LINETO).i16(700).i16(800);
  e.byte(CMD_ESCAPE).byte(ESC_FILL).i16(4).points({10, 20, 20, 10}, {10, 10, 20, 10});
  e.byte(CMD_LINE).i16(700).i16(800).i16(900).i16(1000);
  e.byte(CMD_LINETO).i16(1100).i16(1200);
  EXPECT_EQ(first_page_drawing(file), e.b);
}

TEST_F(Metafile, PolylinesAreWrittenWholeAndLineToFollowsThem) {
  start();
  int x[3] = {10, 20, 30}, y[3] = {40, 50, 60};
  vxP_polyline_phys(x, y, 3);
  vxP_lineto_phys(70, 80);
  Bytes file = finish();
  Expect e;
  e.byte(CMD_POLYLINE).i16(3).points({10, 20, 30}, {40, 50, 60});
  e.byte(CMD_LINETO).i16(70).i16(80);
  EXPECT_EQ(first_page_drawing(file), e.b);
}

TEST_F(Metafile, FillsAreEscapeNineWhateverThePattern) {
  start();
  const int patterns[] = {0, 1, 3, 8};
  Expect e;
  // Were the driver to hatch patterns 1, 3 and 8 itself, line records would turn up between the
  // fills and the comparison of the whole page would fail.
  for (int p : patterns) {
    vxpsty(p);
    fill({100, 200, 200, 100}, {100, 100, 200, 200});
    // The stream starts on pattern 0; every other pattern is announced.
    if (p != 0) e.byte(CMD_STATE).byte(STATE_FILL_PATTERN).byte(p);
    e.byte(CMD_ESCAPE).byte(ESC_FILL).i16(5).points({100, 200, 200, 100, 100},
                                                    {100, 100, 200, 200, 100});
  }
  Bytes file = finish();
  EXPECT_EQ(first_page_drawing(file), e.b);  // no hatch lines
}

TEST_F(Metafile, StateRecordsCarryTheirValues) {
  start();
  vxwid(300);
  vxrgb1(12, 34, 56);
  vxcol1(0.5f);
  vxscol0(2, 1, 2, 3);  // a map change sends the whole map
  segment(1, 2, 3, 4);
  Bytes file = finish();
  Expect e;
  e.byte(CMD_STATE).byte(STATE_PEN_WIDTH).i16(300);
  // A colour set directly uses the same record as a map index, but with 128 in the index byte and
  // three colour bytes after it.
  e.byte(CMD_STATE).byte(STATE_COLOR0).byte(128).byte(12).byte(34).byte(56);
  // 0.5 of a 128-entry map is recorded as entry 64.
  e.byte(CMD_STATE).byte(STATE_COLOR1).i16(64);
  Bytes head = first_page_drawing(file);
  // After the three state records come the whole of map 0, 3 + 16 * 3 bytes, and the 9-byte
  // segment. Entry 2 starts 2 * 3 bytes into the colours.
  ASSERT_EQ(head.size(), e.b.size() + 3 + 48 + 9);
  EXPECT_EQ(slice(head, 0, e.b.size()), e.b);
  Bytes map = slice(head, e.b.size(), 3 + 48);
  EXPECT_EQ(slice(map, 0, 3), Expect().byte(CMD_STATE).byte(STATE_CMAP0).byte(16).b);
  EXPECT_EQ(slice(map, 3 + 6, 3), Expect().byte(1).byte(2).byte(3).b);  // entry 2
}

TEST_F(Metafile, ColourMapBeyondAByteIsCutToWhatTheRecordCounts) {
  // Must precede start(), because the maps are written when the file is opened.
  vxscmap0n(300);
  start();
  Bytes file = finish();
  // 255 colours follow the count, and the file still reads.
  EXPECT_EQ(slice(file, 68, 3), Expect().byte(CMD_STATE).byte(STATE_CMAP0).byte(255).b);
  // Map 1 must begin right after the 255 colours, at 68 + 3 + 765 = 836. Had all 300 been written
  // behind a count of 255, a colour byte would be found here and the reader would lose its place.
  EXPECT_EQ(file[68 + 3 + 255 * 3], CMD_STATE);
  std::string error;
  EXPECT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error)) << error;
}

// ---- Families ----

TEST_F(Metafile, FamilyMembersAreCompleteFilesAndPagesCountOn) {
  vxsfam(1, 1, 1000000);
  start();
  segment(1, 2, 3, 4);
  // Asks for a new member; the page begun by the next vxadv then becomes the first page of the
  // second file.
  vxfamadv();
  vxadv(0);
  world_is_device();
  segment(5, 6, 7, 8);
  CaptureStderr();
  vxend();
  GetCapturedStderr();
  Bytes first = read_bytes(path + ".1"), second = read_bytes(path + ".2");
  std::string error;
  VxMetaSummary s;
  ASSERT_TRUE(vxmeta_check(first.data(), first.size(), &s, &error)) << error;
  EXPECT_EQ(s.pages, 1);
  ASSERT_TRUE(vxmeta_check(second.data(), second.size(), &s, &error)) << error;
  EXPECT_EQ(s.pages, 1);
  // The summary counts the pages found in this file, 1, while the header field carries the
  // stream's running count, 2.
  EXPECT_EQ(le16(second, 19), 2);  // pages begun in the stream
  EXPECT_EQ(slice(second, FIRST_PAGE, 3), Expect().byte(CMD_BOP_FIRST).i16(2).b);
  // Its previous-page field is the first member's page header.
  EXPECT_EQ(le32(second, FIRST_PAGE + 3), static_cast<long>(FIRST_PAGE));
}

TEST_F(Metafile, FamilyMovesOnWhenAMemberIsFull) {
  // One page is enough to pass 600 bytes: the drawing starts at 527 and adds 90, reaching 617.
  // Each member checked below therefore holds one page, and its page number equals its member
  // number.
  vxsfam(1, 1, 600);
  start();
  for (int page = 0; page < 3; page++) {
    for (int i = 0; i < 10; i++) segment(i, i, i + 100, i + 100);  // 90 bytes
    vxadv(0);
    world_is_device();
  }
  CaptureStderr();
  vxend();
  GetCapturedStderr();
  for (int member = 1; member <= 3; member++) {
    Bytes file = read_bytes(path + "." + std::to_string(member));
    std::string error;
    EXPECT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error))
        << "member " << member << ": " << error;
    EXPECT_EQ(le16(file, FIRST_PAGE + 1), member);
  }
}

// The writer stops at the last page the format numbers: the file holds the
// pages up to 65535 and its end, and the reader takes it.
TEST_F(Metafile, PagesStopAtTheFormatsLastPage) {
  int aborted = 0;
  char message[VX_ABORT_MESSAGE_SIZE] = "";
  // Set before start() so that vxinit counts on from 65532. The loop then asks for pages 65534 to
  // 65537, of which the first two fit.
  vxsc->page_number = VXMETA_MAX_PAGES - 3;  // the first page is 65533
  start();
  vxP_set_abort_buffers(&aborted, message);
  segment(1, 2, 3, 4);
  for (int page = 0; page < 4; page++) {
    vxadv(0);
    segment(10, 20, 30, 40 + page);
  }
  EXPECT_EQ(aborted, 1);
  EXPECT_STREQ(message,
               "vxmeta: A metafile holds pages 1 to 65535; page 65536 and later are not written, "
               "aborting operation\n");
  Bytes file = finish();
  std::string listing, error;
  ASSERT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error)) << error;
  // The stream's buffer and size are valid only after fclose, and the buffer then belongs to the
  // test, which frees it.
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ASSERT_TRUE(vxmeta_print(file.data(), file.size(), out, &error)) << error;
  fclose(out);
  listing.assign(text, size);
  free(text);
  EXPECT_NE(listing.find("pages 65535,"), std::string::npos);
  EXPECT_NE(listing.find("page 65533,"), std::string::npos);
  EXPECT_NE(listing.find("page 65535,"), std::string::npos);
  EXPECT_EQ(listing.find("page 65536"), std::string::npos);
  // 65536 cut to 16 bits would be 0, so a page 0 in the listing would mean that the number had
  // wrapped.
  EXPECT_EQ(listing.find("page 0,"), std::string::npos);
}

// ---- Failed writes ----

TEST_F(Metafile, FullDiskIsReportedOnceAndTheStreamStaysUsable) {
  int aborted = 0;
  vxP_set_abort_buffers(&aborted, nullptr);
  vxsdev("vxmeta");
  // Writes to /dev/full fail with "No space left on device". No message buffer is given this time,
  // and the text is looked for in the error output.
  vxsfnam("/dev/full");
  CaptureStderr();
  vxinit();
  world_is_device();
  for (int i = 0; i < 2000; i++) segment(i, 0, i, 100);
  vxadv(0);
  vxend();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(aborted, 1);
  const std::string message = "Unable to write to MetaFile: No space left on device, aborting operation\n";
  size_t at = err.find(message);
  EXPECT_NE(at, std::string::npos) << err;
  // If the message was missing, at + 1 wraps to 0 and this search covers the whole text again, so
  // only the check above fails.
  EXPECT_EQ(err.find(message, at + 1), std::string::npos) << "reported more than once";

  // The next plot on the same stream is written in full.
  start();
  segment(1, 2, 3, 4);
  Bytes file = finish();
  std::string error;
  EXPECT_TRUE(vxmeta_check(file.data(), file.size(), nullptr, &error)) << error;
}

TEST_F(Metafile, FileCutShortByASizeLimitLeavesTheFileItWasToReplace) {
  // The file the metafile is to replace, and a size limit that cuts the
  // new one short.
  FILE* old = fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  fputs("the plot of yesterday\n", old);
  fclose(old);
  std::string name = path;
  // The limit applies to the whole process and a lowered hard limit can't normally be raised
  // again, so it is set in a child.
  ChildResult r = run_in_child([name] {
    // Going over the limit raises SIGXFSZ, which kills the process by default. With the signal
    // ignored the write fails with "File too large" instead, and the driver gets to handle it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    vxsdev("vxmeta");
    vxsfnam(name.c_str());
    vxinit();
    world_is_device();
    // 1000 records of 9 bytes are 9000 bytes, far beyond the limit of 2000. Each segment starts
    // away from the end of the last, so none shrinks to a line-to record.
    for (int i = 0; i < 1000; i++) segment(i, 0, i, 100);
    vxend();
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.err.find("Unable to write to MetaFile: File too large, aborting operation"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_text(path), "the plot of yesterday\n");
  // The unfinished file is gone.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.vxm"});
}

}  // namespace
