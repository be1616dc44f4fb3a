// UTF-8 text: characters beyond ASCII draw as the glyphs their escape forms
// give, broken bytes and characters without a glyph as the replacement
// glyph, with one warning in the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/vxstream.h"
#include "draw/hershey.h"
#include "draw/textchar.h"
#include "support/recorder.h"
#include "text_capture.h"

namespace {

std::vector<int> decode(const char* text) {
  const short* symbols;
  int n;
  vxP_hershey_decode(text, &symbols, &n);
  return std::vector<int>(symbols, symbols + n);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

class TextCharTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override { start_square_page(&rec, nullptr, 0); }
  void TearDown() override { reset_streams(); }
};

constexpr int R = HERSHEY_REPLACEMENT;

}  // namespace

TEST_F(TextCharTest, CharactersDecodeAsTheirEscapeForms) {
  struct Case {
    const char* utf8;
    const char* escapes;
  } cases[] = {
      {"T (\u00b0C)", "T (#(4664)C)"},
      {"d (\u00b5m)", "d (#gmm)"},
      {"d (\u03bcm)", "d (#gmm)"},
      {"\u00b13\u03c3", "#(4601)3#gs"},
      {"\u0391\u03a9\u03b1\u03c9", "#gA#gW#ga#gw"},
      {"\u03c2\u03d1\u03d5\u03f5\u2126", "#gs#gh#gf#ge#gW"},
      {"\u212b", "\u00c5"},
      {"2\u00d710", "2#(229)10"},
      {"\u00b7\u22c5\u2212\u221e\u222b\u2264\u2265\u2192", "#(4604)#(4604)#(4613)#(4663)#(4680)#(4606)#(4607)#(4673)"},
      {"a\u00a0b\u2013c\u2019", "a b-c'"},
      // Greek follows the font, as the escape does; signs do not.
      {"#fr\u03b1\u00b0#fs\u03a9", "#fr#ga#(4664)#fs#gW"},
      // Escapes keep their meaning around and beside UTF-8.
      {"\u00b0#u2#d##", "#(4664)#u2#d##"},
      // Superscripts, subscripts, fractions and the ellipsis are the font's
      // characters raised and lowered as the escapes would.
      {"m s\u207b\u00b9 x\u00b2\u00b3", "m s#u-#d#u1#d x#u2#d#u3#d"},
      {"H\u2082O \u00bd \u2026", "H#d2#uO #u1#d/#d2#u ..."},
      {"#fr\u00aa\u2122", "#fr#ua#d#uTM#d"},
      // Signs the converter builds.
      {"5\u20ac \u2248 \u2030\u2014", "5#(232) #(234) #(233)#(235)"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.utf8), decode(c.escapes)) << c.utf8;
  EXPECT_EQ(vxP_hershey_length("T (\u00b0C)"), vxP_hershey_length("T (#(4664)C)"));
}

TEST_F(TextCharTest, BrokenBytesAndCharactersWithoutGlyphAreReplaced) {
  int paren = vxP_hershey_lookup('(');
  int a = vxP_hershey_lookup('A');
  struct Case {
    const char* text;
    std::vector<int> symbols;
  } cases[] = {
      {"\xe4\xb8\xad", {R}},                 // a CJK character: UTF-8, no glyph
      {"\xe2\x82\xbf", {R}},                 // a currency sign without glyph
      {"\xf0\x9f\x98\x80" "A", {R, a}},     // a four-byte character
      {"\xc3", {R}},                         // cut short at the end
      {"\xc3(", {R, paren}},                 // cut short before ASCII
      {"\xe2\x82", {R}},                     // both bytes of a cut three-byte form
      {"\xc0\xaf", {R, R}},                  // overlong slash
      {"\xe0\x80\xaf", {R, R, R}},           // overlong three-byte form
      {"\xed\xa0\x80", {R, R, R}},           // a surrogate
      {"\xf4\x90\x80\x80", {R, R, R, R}},    // past U+10FFFF
      {"\x80", {R}},                         // a lone continuation byte
      {"\xff", {R}},
      {"#g\xce\xb1" "A", {0, a}},            // the Greek escape takes one character
      {"#f\xc3\xa9" "A", {a}},               // so does the font escape (font 1)
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.text), c.symbols) << c.text;
}

TEST_F(TextCharTest, EveryCharacterOfTheTableHasItsGlyphInBothSets) {
  int n;
  const VxTextGlyph* table = vxP_text_glyphs(&n);
  ASSERT_GT(n, 40);
  for (int set : {0, 1}) {
    vxfntld(set);
    const signed char* g;
    EXPECT_EQ(vxP_hershey_glyph(HERSHEY_REPLACEMENT, &g), 1) << "set " << set;
    for (int i = 0; i < n; i++) {
      const VxTextGlyph& row = table[i];
      int kinds =
          (row.ascii != 0) + (row.greek >= 0) + (row.hershey != 0) + (row.sequence != nullptr);
      EXPECT_EQ(kinds, 1) << "U+" << std::hex << row.code << ": one glyph";
      if (row.hershey) {
        EXPECT_EQ(vxP_hershey_glyph(row.hershey, &g), 1)
            << "set " << set << " U+" << std::hex << row.code;
      }
    }
    // The Greek letters of every font (the table names them by position).
    for (int font = 1; font <= 4; font++) {
      vxfont(font);
      for (int k = 0; k < 48; k++)
        EXPECT_EQ(vxP_hershey_glyph(vxP_hershey_lookup(128 + k), &g), 1)
            << "set " << set << " font " << font << " Greek " << k;
    }
  }
}

TEST_F(TextCharTest, GlyphsSitOnTheBaseLineOfText) {
  // The signs come from a file drawn on the text base line: the degree sign
  // sits high, the minus sign at the height of the plus, and the ring of A
  // clears its apex.
  auto extent = [](int h, int* ymin, int* ymax) {
    const signed char* g;
    ASSERT_EQ(vxP_hershey_glyph(h, &g), 1);
    *ymin = 100;
    *ymax = -100;
    for (const signed char* p = g + 4; !(p[0] == 64 && p[1] == 64); p += 2) {
      if (p[0] == 64) continue;
      if (p[1] < *ymin) *ymin = p[1];
      if (p[1] > *ymax) *ymax = p[1];
    }
  };
  int lo, hi;
  extent(4664, &lo, &hi);
  EXPECT_GT(lo, 0) << "degree sign above the middle";
  extent(4613, &lo, &hi);
  int plo, phi;
  extent(vxP_hershey_lookup('+'), &plo, &phi);
  EXPECT_EQ(lo, (plo + phi) / 2) << "minus at the bar of the plus";
  extent(HERSHEY_ARING, &lo, &hi);
  EXPECT_EQ(lo, -10);
  EXPECT_GT(hi, 11 + 1);
  extent(HERSHEY_REPLACEMENT, &lo, &hi);
  EXPECT_EQ(lo, -10);
  EXPECT_EQ(hi, 11);
}

// ---- Letters and signs beyond ASCII ----

const float IDENTITY[4] = {1, 0, 0, 1};

// Every character of the tables as UTF-8 text.
std::string utf8(int code) {
  std::string s;
  if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
  } else {
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

std::vector<int> added_characters() {
  std::vector<int> codes;
  int n;
  const VxTextLetter* letters = vxP_text_letters(&n);
  for (int i = 0; i < n; i++) codes.push_back(letters[i].code);
  const VxTextGlyph* glyphs = vxP_text_glyphs(&n);
  for (int i = 0; i < n; i++)
    if (glyphs[i].ascii != ' ') codes.push_back(glyphs[i].code);
  return codes;
}

// The strokes of a text drawn from (5000, 5000) and their extent; the page is
// 10 device units per millimetre and the character 20 mm high, so a font
// unit is 10 device units.
struct Ink {
  std::vector<std::string> strokes;
  int x0 = 1 << 30, x1 = -(1 << 30), y0 = 1 << 30, y1 = -(1 << 30);
};

class LetterTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override {
    start_square_page(&rec, nullptr, 0);
    vxadv(0);
    vxschr(20, 1);
  }
  void TearDown() override { reset_streams(); }

  Ink draw(const std::string& text) {
    rec.clear();
    vxP_hershey_string(0, IDENTITY, 5000, 5000, text.c_str());
    Ink ink;
    ink.strokes = rec.strokes();
    for (const RecordedCall& c : rec.calls) {
      if (c.op != RecordedCall::Line && c.op != RecordedCall::Polyline) continue;
      for (size_t i = 0; i < c.x.size(); i++) {
        ink.x0 = std::min(ink.x0, c.x[i]);
        ink.x1 = std::max(ink.x1, c.x[i]);
        ink.y0 = std::min(ink.y0, c.y[i]);
        ink.y1 = std::max(ink.y1, c.y[i]);
      }
    }
    return ink;
  }
};

TEST_F(LetterTest, EveryAddedCharacterDrawsItsOwnInkInEveryFontOfBothSets) {
  std::vector<int> codes = added_characters();
  ASSERT_GT(codes.size(), 250u);
  for (int set : {0, 1}) {
    vxfntld(set);
    for (int font = 1; font <= 4; font++) {
      vxfont(font);
      Ink box = draw("#(231)");
      ASSERT_FALSE(box.strokes.empty());
      for (int code : codes) {
        char trace[40];
        snprintf(trace, sizeof trace, "set %d font %d U+%04X", set, font, code);
        SCOPED_TRACE(trace);
        std::string s = utf8(code);
        for (int symbol : decode(s.c_str())) {
          EXPECT_NE(symbol, R);
          const signed char* g;
          if (symbol > 0) {
            EXPECT_EQ(vxP_hershey_glyph(symbol, &g), 1) << symbol;
          }
        }
        Ink ink = draw(s);
        EXPECT_FALSE(ink.strokes.empty()) << "a space draws nothing";
        EXPECT_TRUE(ink.x1 > ink.x0 || ink.y1 > ink.y0) << "more than a dot";
        EXPECT_NE(ink.strokes, box.strokes);
      }
    }
  }
}

TEST_F(LetterTest, LetterGlyphsOfTheFontsAreTheOnesTheTableReaches) {
  // Every glyph number the letters' rows decode into exists, and every
  // glyph of the letters' ranges is reached by a row: the converter and the
  // table agree.
  int n;
  const VxTextLetter* letters = vxP_text_letters(&n);
  std::set<int> reached;
  for (int font = 1; font <= 4; font++)
    for (int i = 0; i < n; i++) {
      short run[TEXT_LETTER_SYMBOLS];
      int k = vxP_text_letter_symbols(letters[i], font, [](int, int) { return 0; }, run);
      for (int j = 0; j < k; j++)
        if (run[j] > 0) reached.insert(run[j]);
    }
  for (int set : {0, 1}) {
    vxfntld(set);
    const signed char* g;
    for (int h = 7000; h < 7800; h++)
      EXPECT_EQ(vxP_hershey_glyph(h, &g) == 1, reached.count(h) == 1) << "set " << set << " " << h;
  }
}

TEST_F(LetterTest, AccentsSitOnTheirLetters) {
  for (int font = 1; font <= 4; font++) {
    SCOPED_TRACE("font " + std::to_string(font));
    vxfont(font);
    // Above the ink of the letter, within its width, the letter unchanged.
    struct Above {
      const char *letter, *accented;
    } above[] = {{"e", "\u00e9"}, {"o", "\u00f6"}, {"A", "\u00c5"}, {"n", "\u00f1"},
                 {"u", "\u0171"}, {"z", "\u017e"}};
    for (const Above& c : above) {
      Ink plain = draw(c.letter), marked = draw(c.accented);
      ASSERT_GT(marked.strokes.size(), plain.strokes.size()) << c.accented;
      EXPECT_TRUE(std::equal(plain.strokes.begin(), plain.strokes.end(), marked.strokes.begin()))
          << c.accented;
      EXPECT_GE(marked.y1, plain.y1 + 30) << c.accented;
      EXPECT_EQ(marked.y0, plain.y0) << c.accented;
      EXPECT_LE(std::abs((marked.x0 + marked.x1) - (plain.x0 + plain.x1)), 60) << c.accented;
      EXPECT_EQ(vxP_hershey_length(c.accented), vxP_hershey_length(c.letter)) << c.accented;
    }
    // The measured extent holds the accents, as drawn (a font unit is 1 mm).
    for (const char* s : {"\u00c9", "\u00e7"}) {
      Ink ink = draw(s);
      float length, top, bottom;
      vxP_hershey_extent(s, &length, &top, &bottom);
      EXPECT_NEAR(top, (ink.y1 - 5000) / 10.0, 0.1) << s;
      EXPECT_NEAR(bottom, (5000 - ink.y0) / 10.0, 0.1) << s;
    }
    // Under the foot: the cedilla and the ogonek.
    for (const char* s : {"\u00e7", "\u0105", "\u015f"}) EXPECT_LT(draw(s).y0, 5000 - 100) << s;
    // Through the ink: the slash of O spans it.
    Ink o = draw("O"), slashed = draw("\u00d8");
    EXPECT_LT(slashed.y0, o.y0);
    EXPECT_GT(slashed.y1, o.y1);
    // The accented i has no dot: its strokes are those of the dotless i and
    // the accent, and it is as wide as i.
    Ink dotless = draw("\u0131"), acute = draw("\u00ed"), i = draw("i");
    EXPECT_LT(dotless.y1, i.y1) << "no dot";
    EXPECT_TRUE(std::equal(dotless.strokes.begin(), dotless.strokes.end(), acute.strokes.begin()));
    EXPECT_EQ(vxP_hershey_length("Bras\u00edlia"), vxP_hershey_length("Brasilia"));
  }
  // A backspace after an accented letter goes back over the letter.
  EXPECT_EQ(draw("\u00e9#bx").strokes.back(), draw("e#bx").strokes.back());
}

TEST_F(LetterTest, LigaturesOverlapAndLettersAreWholeOrNotAtAll) {
  // The two glyphs of ae are drawn closer than a and e.
  for (int font = 1; font <= 4; font++) {
    vxfont(font);
    EXPECT_LT(vxP_hershey_length("\u00e6"), vxP_hershey_length("ae")) << font;
    EXPECT_LT(vxP_hershey_length("\u0153"), vxP_hershey_length("oe")) << font;
  }
  vxfont(1);
  // The symbol list holds 300 codes: a letter or a run that does not fit
  // is left out whole.
  for (const char* tail : {"\u00e9", "\u00e6", "\u00bd"}) {
    std::string s(298, 'a');
    s += tail;
    std::vector<int> symbols = decode(s.c_str());
    EXPECT_EQ(symbols.size(), 298u) << tail;
    s.erase(0, 10);
    symbols = decode(s.c_str());
    EXPECT_GT(symbols.size(), 288u) << tail;
    EXPECT_EQ(decode(tail), std::vector<int>(symbols.begin() + 288, symbols.end())) << tail;
  }
  // An accent at the start of a string has no letter to go on.
  EXPECT_EQ(draw("\u00e9").strokes.size(), draw("e").strokes.size() + 1);
}

// The warning is once per process, so it is watched in a fresh one: this
// test binary run again for this test alone.
TEST(TextCharWarning, OneWarningPerProcess) {
  if (getenv("VX_TEXTCHAR_CHILD")) {
    Recorder rec;
    start_square_page(&rec, nullptr, 0);
    decode("\xe4\xb8\xadt\xe4\xb8\xad");
    vxP_hershey_length("\xe2\x82\xbf");
    decode("\xff");
    reset_streams();
    return;
  }
  std::string command = "VX_TEXTCHAR_CHILD=1 /proc/" + std::to_string(getpid()) +
                        "/exe --gtest_filter=TextCharWarning.OneWarningPerProcess 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, child)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(child), 0) << out;
  EXPECT_EQ(count(out, "*** VURDEX WARNING ***"), 1) << out;
  EXPECT_NE(out.find("vxP_text_char: no glyph for character U+4E2D; drawn as a replacement "
                     "glyph (warned once)"),
            std::string::npos)
      << out;
}
