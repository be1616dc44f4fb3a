// UTF-8 text: characters beyond ASCII draw as the glyphs their escape forms
// give, broken bytes and characters without a glyph as the replacement
// glyph, with one warning in the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
      {"\u00c5 \u212b", "#(230) #(230)"},
      {"2\u00d710", "2#(229)10"},
      {"\u00b7\u22c5\u2212\u221e\u222b\u2264\u2265\u2192", "#(4604)#(4604)#(4613)#(4663)#(4680)#(4606)#(4607)#(4673)"},
      {"a\u00a0b\u2013c\u2019", "a b-c'"},
      // Greek follows the font, as the escape does; signs do not.
      {"#fr\u03b1\u00b0#fs\u03a9", "#fr#ga#(4664)#fs#gW"},
      // Escapes keep their meaning around and beside UTF-8.
      {"\u00b0#u2#d##", "#(4664)#u2#d##"},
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
      {"\xc3\xa9", {R}},                     // e acute: UTF-8, no glyph
      {"\xe2\x82\xac", {R}},                 // euro sign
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
      int kinds = (row.ascii != 0) + (row.greek >= 0) + (row.hershey != 0);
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

// The warning is once per process, so it is watched in a fresh one: this
// test binary run again for this test alone.
TEST(TextCharWarning, OneWarningPerProcess) {
  if (getenv("VX_TEXTCHAR_CHILD")) {
    Recorder rec;
    start_square_page(&rec, nullptr, 0);
    decode("\xc3\xa9t\xc3\xa9");
    vxP_hershey_length("\xe2\x82\xac");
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
  EXPECT_NE(out.find("vxP_text_char: no glyph for character U+00E9; drawn as a replacement "
                     "glyph (warned once)"),
            std::string::npos)
      << out;
}
