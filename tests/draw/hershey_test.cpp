// The Hershey text engine: the font files, decoding the text markup,
// stroking and measuring strings and symbols, and broken font files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "draw/textchar.h"
#include "support/child.h"
#include "support/recorder.h"
#include "text_capture.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const float IDENTITY[4] = {1, 0, 0, 1};
const char* const FONT_FATAL =
    "\n*** VURDEX ERROR ***\nUnable to open or allocate memory for font file\nProgram aborted\n";

// Hershey numbers of the committed files used below.
constexpr int SIMPLEX_A = 501, SIMPLEX_L = 512;
constexpr int COMPLEX_ALPHA = 2027, SIMPLEX_ALPHA = 627, DUPLEX_A = 2501;

std::vector<int> decode(const char* text) {
  const short* symbols;
  int n;
  vxP_hershey_decode(text, &symbols, &n);
  return std::vector<int>(symbols, symbols + n);
}

// A device of 20000 x 20000 units at 10 units per millimetre; the character
// height is 20 mm, so one font unit is one millimetre, ten device units.
class HersheyTest : public testing::Test {
 protected:
  Recorder rec;

  void SetUp() override {
    start_square_page(&rec, nullptr, 0);
    vxadv(0);
    vxschr(20, 1);
    rec.clear();
  }
  void TearDown() override { reset_streams(); }

  std::vector<std::string> draw(const char* text, int x = 1000, int y = 1000) {
    rec.clear();
    vxP_hershey_string(0, IDENTITY, x, y, text);
    return rec.strokes();
  }
};

// ---- The font set ----

TEST_F(HersheyTest, InitLoadsTheExtendedSetWithFourFonts) {
  EXPECT_EQ(vxsc->font, 1);
  EXPECT_EQ(vxP_hershey_font_count(), 4);
  const signed char* g;
  EXPECT_EQ(vxP_hershey_glyph(DUPLEX_A, &g), 1) << "only the extended set has duplex roman";
  // Codes 32..126 are the face's characters, 128.. the Greek alphabet.
  EXPECT_EQ(vxP_hershey_lookup('A'), SIMPLEX_A);
  EXPECT_EQ(vxP_hershey_lookup(128 + 24), SIMPLEX_ALPHA);
  EXPECT_EQ(vxP_hershey_lookup(127), 0);
  EXPECT_EQ(vxP_hershey_lookup(0), 100) << "point marker 0";
  EXPECT_EQ(vxP_hershey_lookup(176), 0) << "past the table";
  EXPECT_EQ(vxP_hershey_lookup(-1), 0);
  vxfont(2);
  EXPECT_EQ(vxP_hershey_lookup('A'), COMPLEX_ALPHA) << "complex roman A is the complex Alpha";
  EXPECT_EQ(vxP_hershey_lookup(128), COMPLEX_ALPHA);
  // Every character of every font, the markers and 229 have glyphs.
  for (int font = 1; font <= 4; font++) {
    vxfont(font);
    for (int code = 0; code < 176; code++) {
      if (code == 127) continue;
      EXPECT_EQ(vxP_hershey_glyph(vxP_hershey_lookup(code), &g), 1)
          << "font " << font << " code " << code;
    }
  }
  EXPECT_EQ(vxP_hershey_glyph(229, &g), 1);
}

TEST_F(HersheyTest, GlyphFetchBoundsAndRecordShape) {
  const signed char* g;
  EXPECT_EQ(vxP_hershey_glyph(0, &g), 0);
  EXPECT_EQ(vxP_hershey_glyph(-5, &g), 0);
  EXPECT_EQ(vxP_hershey_glyph(32000, &g), 0);
  EXPECT_EQ(vxP_hershey_glyph(1, &g), 0) << "an empty index entry";
  ASSERT_EQ(vxP_hershey_glyph(SIMPLEX_L, &g), 1);
  // L: base line -10, bounds -10..7, an upright stroke and the foot.
  const signed char expected[] = {-10, 0, -10, 7, -6, 11, -6, -10, 64, 0, -6, -10, 6, -10, 64, 64};
  EXPECT_EQ(std::vector<signed char>(g, g + sizeof expected),
            std::vector<signed char>(expected, expected + sizeof expected));
  // Every glyph of the set ends within the glyph buffer.
  for (int h = 1; h < 6200; h++) {
    if (!vxP_hershey_glyph(h, &g)) continue;
    int n = 2;
    while (n < HERSHEY_GLYPH_PAIRS && !(g[2 * n] == 64 && g[2 * n + 1] == 64)) n++;
    ASSERT_LT(n, HERSHEY_GLYPH_PAIRS) << "glyph " << h;
  }
}

TEST_F(HersheyTest, VxfontChecksLevelAndRange) {
  CaptureStderr();
  vxfont(0);
  vxfont(5);
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX ERROR ***\nvxfont: Invalid font, aborting operation\n"
            "\n*** VURDEX ERROR ***\nvxfont: Invalid font, aborting operation\n");
  EXPECT_EQ(vxsc->font, 1);
  vxfont(4);
  EXPECT_EQ(vxsc->font, 4);
  reset_streams();
  CaptureStderr();
  vxfont(2);
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX ERROR ***\nvxfont: Please call vxinit first, aborting operation\n");
}

TEST_F(HersheyTest, FontSetChoiceBeforeAndAfterInit) {
  const signed char* g;
  // After vxinit the standard set is loaded at once; the pending choice
  // stays extended, so the next vxinit loads the extended set again.
  vxfontld(0);
  EXPECT_EQ(vxP_hershey_glyph(DUPLEX_A, &g), 0);
  EXPECT_EQ(vxP_hershey_glyph(SIMPLEX_A, &g), 1);
  reset_streams();
  use_recorder(&rec);
  vxinit();
  EXPECT_EQ(vxP_hershey_glyph(DUPLEX_A, &g), 1);
  // Before vxinit the choice waits for it.
  reset_streams();
  vxfontld(0);
  EXPECT_EQ(vxP_hershey_font_count(), 0) << "vxend released the fonts";
  use_recorder(&rec);
  vxinit();
  EXPECT_EQ(vxP_hershey_glyph(DUPLEX_A, &g), 0);
  reset_streams();
  vxfontld(7);  // any non-zero value is the extended set
  use_recorder(&rec);
  vxinit();
  EXPECT_EQ(vxP_hershey_glyph(DUPLEX_A, &g), 1);
}

// ---- Decoding ----

TEST_F(HersheyTest, DecodeEscapes) {
  int hash = vxP_hershey_lookup('#');
  int paren = vxP_hershey_lookup('(');
  struct Case {
    const char* text;
    std::vector<int> symbols;
  } cases[] = {
      {"", {}},
      {"A", {SIMPLEX_A}},
      {"##", {hash}},
      {"A#", {SIMPLEX_A, hash}},
      {"###", {hash, hash}},
      {"#(2017)", {2017}},
      {"#(2017)A", {2017, SIMPLEX_A}},
      {"#(2017A", {2017, SIMPLEX_A}},
      {"#()", {0}},
      {"#(", {0}},
      {"#(99999)", {0}},        // past the 16-bit range: no glyph, not a control code
      {"#(65535)A", {0, SIMPLEX_A}},
      {"#xA", {SIMPLEX_A}},     // an unknown escape takes both bytes
      {"#u#d#b#+#-", {HERSHEY_RAISE, HERSHEY_LOWER, HERSHEY_BACKSPACE, HERSHEY_OVERLINE,
                      HERSHEY_UNDERLINE}},
      {"#U#D#B", {HERSHEY_RAISE, HERSHEY_LOWER, HERSHEY_BACKSPACE}},
      {"#ga", {SIMPLEX_ALPHA}}, // code 152
      {"#gA", {527}},
      {"#g1", {0}},             // no Greek letter: code 127, no glyph
      {"#g", {0}},
      {"#GW", {550}},
      {"#frA#fqA", {COMPLEX_ALPHA, SIMPLEX_A}},
      {"#fRA", {COMPLEX_ALPHA}},
      {"#fs#ga", {2127}},
      {"#f", {}},
      {"\xe9", {HERSHEY_REPLACEMENT}},  // not UTF-8 (the UTF-8 cases have a file of their own)
      {"#(", {0}},
      {"#\xe9(", {paren}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.text), c.symbols) << c.text;
  EXPECT_EQ(vxsc->font, 1) << "a font escape lasts one string";
}

TEST_F(HersheyTest, DecodeUsesTheStreamEscapeAndFont) {
  vxsesc('!');
  EXPECT_EQ(decode("!u#!!"), (std::vector<int>{HERSHEY_RAISE, vxP_hershey_lookup('#'),
                                               vxP_hershey_lookup('!')}));
  vxsesc('#');
  vxfont(3);
  EXPECT_EQ(decode("A#fnA"), (std::vector<int>{vxP_hershey_lookup('A'), SIMPLEX_A}));
}

TEST_F(HersheyTest, DecodeStopsAfter300Symbols) {
  std::string text(400, 'A');
  EXPECT_EQ(decode(text.c_str()).size(), 300u);
  std::string ups;
  for (int i = 0; i < 200; i++) ups += "#uA";
  std::vector<int> s = decode(ups.c_str());
  ASSERT_EQ(s.size(), 300u);
  EXPECT_EQ(s[299], SIMPLEX_A);
}

// ---- Drawing ----

TEST_F(HersheyTest, GlyphSitsOnTheBaseLineFromItsLeftBound) {
  // L: upright from 11 above to 10 below the reference point, 4 right of
  // the left bound, then the foot on the base line.
  EXPECT_EQ(draw("L"), (std::vector<std::string>{"1040,1110 1040,900", "1040,900 1160,900"}));
  // The second glyph starts one advance (17 units) further on.
  std::vector<std::string> two = draw("LL");
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[2], "1210,1110 1210,900");
  // The transform turns the text: upward with (0, -1, 1, 0).
  const float up[4] = {0, -1, 1, 0};
  rec.clear();
  vxP_hershey_string(0, up, 1000, 1000, "L");
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"890,1040 1100,1040", "1100,1040 1100,1160"}));
}

TEST_F(HersheyTest, RaiseAndLowerReturnToTheBaseLine) {
  std::vector<std::string> plain = draw("L");
  EXPECT_EQ(draw("#u#dL"), plain);
  EXPECT_EQ(draw("#d#uL"), plain);
  // A superscript is 16 units up at 0.75 size: 16 + 11 * 0.75, 16 - 10 * 0.75.
  EXPECT_EQ(draw("#uL"), (std::vector<std::string>{"1030,1243 1030,1085", "1030,1085 1120,1085"}));
  // A subscript at 0.75 size goes down 16 * 0.75 units.
  EXPECT_EQ(draw("#dL"), (std::vector<std::string>{"1030,962 1030,805", "1030,805 1120,805"}));
  // After raise, glyph, lower the next glyph is back on the base line.
  std::vector<std::string> s = draw("#uL#dL");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[2], "1168,1110 1168,900");  // after 17 units at 0.75
}

TEST_F(HersheyTest, BackspaceOverprints) {
  std::vector<std::string> s = draw("L#bL");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], s[2]);
  EXPECT_EQ(s[1], s[3]);
  EXPECT_EQ(draw("#bL"), draw("L")) << "nothing to go back over";
}

TEST_F(HersheyTest, OverlineAndUnderline) {
  // Over at 30 units above the base line, under 5 below, across the advance.
  std::vector<std::string> s = draw("#+L#+L");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[2], "1000,1200 1170,1200");
  s = draw("#-L");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2], "1000,850 1170,850");
}

TEST_F(HersheyTest, NumbersWithoutGlyphDrawNothingAndDoNotAdvance) {
  EXPECT_TRUE(draw("#(0)#(1)#(30000)").empty());
  EXPECT_EQ(draw("#(1)L"), draw("L"));
  EXPECT_TRUE(draw("").empty());
  EXPECT_TRUE(draw("#x").empty());
}

TEST_F(HersheyTest, GlyphsAreSolidUnderADashedStyleWhichIsKept) {
  vxlsty(2);
  int mark = vxsc->mark[0];
  std::vector<std::string> s = draw("L");
  EXPECT_EQ(s, (std::vector<std::string>{"1040,1110 1040,900", "1040,900 1160,900"}));
  EXPECT_EQ(vxsc->nms, 1);
  EXPECT_EQ(vxsc->mark[0], mark);
  rec.clear();
  vxP_hershey_symbol(SIMPLEX_L, 5000, 5000);
  EXPECT_EQ(rec.strokes().size(), 2u);
  EXPECT_EQ(vxsc->nms, 1);
}

TEST_F(HersheyTest, LengthFollowsLevelsAndBackspaces) {
  EXPECT_FLOAT_EQ(vxP_hershey_length(""), 0.0f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("L"), 17.0f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("LL"), 34.0f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("L#bL"), 17.0f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("#uL#d"), 12.75f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("#u#uL"), 17.0f * 0.5625f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("#+L#-"), 17.0f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("#bL#b#b"), -17.0f);
  vxschr(0, 0.5f);
  EXPECT_FLOAT_EQ(vxP_hershey_length("L"), 8.5f);
}

TEST_F(HersheyTest, SymbolsAreCentredOnTheirPoint) {
  vxssym(20, 1);  // one font unit per millimetre
  vxP_hershey_symbol(SIMPLEX_L, 5000, 5000);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"4940,5110 4940,4900", "4940,4900 5060,4900"}));
  EXPECT_EQ(vxsc->pen_x, 5000);
  EXPECT_EQ(vxsc->pen_y, 5000);
  rec.clear();
  vxP_hershey_symbol(30000, 7000, 8000);
  EXPECT_TRUE(rec.strokes().empty());
  EXPECT_EQ(vxsc->pen_x, 7000);
  EXPECT_EQ(vxsc->pen_y, 8000);
  // The point markers are centred: the square runs 6 units each way.
  rec.clear();
  vxP_hershey_symbol(vxP_hershey_lookup(5), 5000, 5000);
  EXPECT_EQ(rec.strokes(),
            (std::vector<std::string>{"4940,5060 4940,4940 5060,4940 5060,5060 4940,5060"}));
}

TEST_F(HersheyTest, DriverTextStrokesWhenTheDriverDrawsNoText) {
  vxP_driver_text(0, 0.0f, IDENTITY, 1000, 1000, 1000, 1000, "L");
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"1040,1110 1040,900", "1040,900 1160,900"}));
  EXPECT_EQ(rec.count(RecordedCall::Escape), 0u);
}

// ---- Font files ----

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small font file: one font of 176 codes whose A is glyph 1, a short stroke.
struct FontFile {
  int header = 1 * 256 + 176;
  std::vector<int> lookup = std::vector<int>(176, 0);
  std::vector<int> index = {1};
  std::vector<int> strokes = {-10, 0, -5, 5, 0, 0, 1, 1, 64, 64};  // byte pairs
  int index_count = -1;   // written count; -1 means the real size
  int stroke_count = -1;

  FontFile() { lookup['A'] = 1; }

  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> b;
    auto put = [&](int v) {
      b.push_back(static_cast<unsigned char>(v & 255));
      b.push_back(static_cast<unsigned char>((v >> 8) & 255));
    };
    put(header);
    for (int v : lookup) put(v);
    put(index_count < 0 ? static_cast<int>(index.size()) : index_count);
    for (int v : index) put(v);
    put(stroke_count < 0 ? static_cast<int>(strokes.size() / 2) : stroke_count);
    for (int v : strokes) b.push_back(static_cast<unsigned char>(v));
    return b;
  }
};

class FontFileTest : public testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    reset_streams();
    char tmpl[] = "/tmp/vxfontsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::remove((dir + "/vxstnd5.fnt").c_str());
    std::remove((dir + "/vxxtnd5.fnt").c_str());
    rmdir(dir.c_str());
    setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 1);
    reset_streams();
  }

  // Loads the file as the standard set in a child; its exit status.
  ChildResult load(const std::vector<unsigned char>& bytes) {
    write_file(dir + "/vxstnd5.fnt", bytes);
    return run_in_child([&] {
      setenv("VURDEX_LIB", dir.c_str(), 1);
      chdir(dir.c_str());
      vxfntld(0);
      vxsc->font = 1;
      const short* s;
      int n;
      vxP_hershey_decode("A#gaz", &s, &n);
      const signed char* g;
      for (int i = 0; i < n; i++)
        if (s[i] > 0 && vxP_hershey_glyph(s[i], &g)) std::printf("glyph %d\n", s[i]);
    });
  }
};

TEST_F(FontFileTest, ASmallConsistentFileLoads) {
  ChildResult r = load(FontFile().bytes());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "glyph 1\n");
  // A short row (no Greek) is tolerated: missing codes have no glyph.
  FontFile narrow;
  narrow.header = 256 + 100;
  narrow.lookup.resize(100);
  r = load(narrow.bytes());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "glyph 1\n");
}

TEST_F(FontFileTest, FilesPointingOutsideThemselvesAreRefused) {
  struct Case {
    const char* name;
    void (*spoil)(FontFile*);
  } cases[] = {
      {"negative header", [](FontFile* f) { f->header = -300; }},
      {"lookup beyond the index", [](FontFile* f) { f->lookup['B'] = 2; }},
      {"negative lookup entry", [](FontFile* f) { f->lookup['B'] = -3; }},
      {"index beyond the strokes", [](FontFile* f) { f->index = {6}; }},
      {"negative index entry", [](FontFile* f) { f->index = {-1}; }},
      {"record without end marker", [](FontFile* f) { f->strokes.resize(8); }},
      {"end marker in the bounds", [](FontFile* f) { f->strokes = {-10, 0, 64, 64}; }},
      {"negative index count", [](FontFile* f) { f->index_count = -1 & 0xffff; }},
      {"negative stroke count", [](FontFile* f) { f->stroke_count = 0x8000; }},
      {"stroke count past the file", [](FontFile* f) { f->stroke_count = 99; }},
      {"index count past the file", [](FontFile* f) { f->index_count = 400; }},
  };
  for (const Case& c : cases) {
    FontFile f;
    c.spoil(&f);
    ChildResult r = load(f.bytes());
    EXPECT_EQ(r.exit_status, 1) << c.name;
    EXPECT_EQ(r.err, FONT_FATAL) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
  // Cut anywhere, the real file is refused.
  std::vector<unsigned char> real = read_file(std::string(VX_SOURCE_LIBRARY_DIR) + "/vxstnd5.fnt");
  ASSERT_GT(real.size(), 10000u);
  for (size_t cut : {size_t(1), size_t(100), real.size() / 2, real.size() - 1}) {
    ChildResult r = load(std::vector<unsigned char>(real.begin(), real.begin() + cut));
    EXPECT_EQ(r.exit_status, 1) << cut;
    EXPECT_EQ(r.err, FONT_FATAL) << cut;
  }
  EXPECT_EQ(load(real).exit_status, 0);
}

TEST_F(FontFileTest, MissingFileIsFatal) {
  ChildResult r = run_in_child([&] {
    setenv("VURDEX_LIB", dir.c_str(), 1);
    unsetenv("VURDEX_HOME");
    chdir(dir.c_str());
    vxfntld(0);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find(FONT_FATAL), std::string::npos) << r.err;
}

TEST_F(FontFileTest, ADamagedFileKeepsTheLoadedSetAndTheOtherBecomesPending) {
  write_file(dir + "/vxstnd5.fnt", read_file(std::string(VX_SOURCE_LIBRARY_DIR) + "/vxstnd5.fnt"));
  FontFile damaged;
  damaged.index = {6};
  write_file(dir + "/vxxtnd5.fnt", damaged.bytes());
  ChildResult r = run_in_child([&] {
    setenv("VURDEX_LIB", dir.c_str(), 1);
    vxfntld(0);
    // A host that goes on after fatal errors (the Tcl package) catches
    // them at its boundary.
    try {
      VxFatalBoundary boundary;
      vxfntld(1);
    } catch (const VxFatalError& e) {
      std::printf("fatal: %s\n", e.what());
    }
    const signed char* g;
    // Only the extended set has duplex roman.
    std::printf("simplex A %d, duplex A %d\n", vxP_hershey_glyph(SIMPLEX_A, &g),
                vxP_hershey_glyph(DUPLEX_A, &g));
    // The next stream starts with the set that loads.
    Recorder device;
    use_recorder(&device);
    vxinit();
    std::printf("after init: duplex A %d\n", vxP_hershey_glyph(DUPLEX_A, &g));
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "fatal: Unable to open or allocate memory for font file\n"
            "simplex A 1, duplex A 0\nafter init: duplex A 0\n");
}

TEST_F(FontFileTest, OnlyRegularFilesAreOpened) {
  // A FIFO of the font's name would block the open until a writer came; a
  // directory holds no font. Both are passed over for the next candidate.
  ASSERT_EQ(mkfifo((dir + "/vxxtnd5.fnt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/vxstnd5.fnt").c_str(), 0700), 0);
  ChildResult r = run_in_child([&] {
    alarm(10);  // a blocked open ends the child rather than the test run
    setenv("VURDEX_LIB", dir.c_str(), 1);
    chdir(VX_SOURCE_LIBRARY_DIR);
    const signed char* g;
    vxfntld(1);
    std::printf("%d ", vxP_hershey_glyph(DUPLEX_A, &g));
    vxfntld(0);
    std::printf("%d %d\n", vxP_hershey_glyph(DUPLEX_A, &g), vxP_hershey_glyph(SIMPLEX_A, &g));
  });
  rmdir((dir + "/vxstnd5.fnt").c_str());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "1 0 1\n");
}

TEST_F(FontFileTest, TheLoadedSetIsNotReadAgain) {
  write_file(dir + "/vxxtnd5.fnt", read_file(std::string(VX_SOURCE_LIBRARY_DIR) + "/vxxtnd5.fnt"));
  ChildResult r = run_in_child([&] {
    setenv("VURDEX_LIB", dir.c_str(), 1);
    vxfntld(1);
    std::remove((dir + "/vxxtnd5.fnt").c_str());
    vxfntld(1);  // would fail if it looked for the file
    const signed char* g;
    std::printf("%d\n", vxP_hershey_glyph(DUPLEX_A, &g));
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
}

}  // namespace
