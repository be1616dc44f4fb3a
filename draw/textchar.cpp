// Characters of UTF-8 text beyond ASCII and the glyphs they draw as.
#include "draw/textchar.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>

#include "core/messages.h"
#include "draw/hershey.h"

namespace {

// Hershey numbers of the mathematical signs: glyph k of the font data's
// lower mathematics file is number 4600 + k.
constexpr int math(int k) { return 4600 + k; }

// Greek letters by their position in HERSHEY_GREEK.
constexpr int LOWER = 24;
// Counted from zero in HERSHEY_GREEK: its second half begins at 24 with 'a', so theta is 24 + 7 =
// 31, the letter 'h'. These positions serve the table rows whose code points lie outside the two
// runs that greek_position handles, and they must move with the string if its order changes.
constexpr int THETA = LOWER + 7;
constexpr int EPSILON = LOWER + 4;
constexpr int MU = LOWER + 11;
constexpr int PHI = LOWER + 20;
// Capitals fill the first half of the string, so their positions take no LOWER: 23 is 'W' and 3 is
// 'D'.
constexpr int OMEGA_CAPITAL = 23;
constexpr int DELTA_CAPITAL = 3;

#include "draw/textchar_letters.inc"

// Superscripts and subscripts: the font's characters raised (^) or lowered
// (_) as the escapes would; the run returns to the line it began on.
#define SUP(c) "^" c "_"
// The argument must be a string literal, because the pieces are joined by literal concatenation.
// SUP("1") "/" SUB("4") becomes "^1_/_4^": up, 1, back, slash, down, 4, back.
#define SUB(c) "_" c "^"

// code, ascii, greek, hershey, PostScript glyph, in the Symbol font, stand-in,
// run of the font's characters
constexpr VxTextGlyph GLYPHS[] = {
    {0x00A0, ' ', -1, 0, nullptr, 0, ' '},                       // no-break space
    {0x00A1, 0, -1, HERSHEY_EXCLAM_DOWN, "exclamdown", 0, '!'},  // ¡
    {0x00A2, 0, -1, HERSHEY_CENT, "cent", 0, 'c'},               // ¢
    {0x00A3, 0, -1, HERSHEY_POUND, "sterling", 0, 'L'},          // £
    {0x00A4, 0, -1, HERSHEY_CURRENCY, "currency", 0, 'o'},       // ¤
    {0x00A5, 0, -1, HERSHEY_YEN, "yen", 0, 'Y'},                 // ¥
    {0x00A6, 0, -1, HERSHEY_BROKEN_BAR, "brokenbar", 0, '|'},    // ¦
    {0x00A7, 0, -1, HERSHEY_SECTION, "section", 0, 'S'},         // §
    {0x00A8, 0, -1, HERSHEY_DIAERESIS, "dieresis", 0, '"'},      // ¨
    {0x00A9, 0, -1, HERSHEY_COPYRIGHT, "copyright", 0, 'O'},     // ©
    {0x00AA, 0, -1, 0, "ordfeminine", 0, 'a', SUP("a")},          // ª
    {0x00AB, 0, -1, HERSHEY_GUILLEMET_LEFT, "guillemotleft", 0, '<'},    // «
    {0x00AC, 0, -1, HERSHEY_NOT, "logicalnot", 0, '-'},          // ¬
    {0x00AD, '-', -1, 0, nullptr, 0, '-'},                       // soft hyphen
    {0x00AE, 0, -1, HERSHEY_REGISTERED, "registered", 0, 'O'},   // ®
    {0x00AF, 0, -1, HERSHEY_MACRON, "macron", 0, '-'},           // ¯
    {0x00B0, 0, -1, math(64), "degree", 1, 'o'},                 // °
    {0x00B1, 0, -1, math(1), "plusminus", 1, '+'},               // ±
    {0x00B2, 0, -1, 0, "twosuperior", 0, '2', SUP("2")},          // ²
    {0x00B3, 0, -1, 0, "threesuperior", 0, '3', SUP("3")},        // ³
    {0x00B4, 0, -1, HERSHEY_ACUTE, "acute", 0, '\''},            // ´
    {0x00B5, 0, MU, 0, nullptr, 0, 'u'},                         // µ micro sign
    {0x00B6, 0, -1, HERSHEY_PILCROW, "paragraph", 0, 'P'},       // ¶
    {0x00B7, 0, -1, math(4), "periodcentered", 0, '.'},          // ·
    {0x00B8, 0, -1, HERSHEY_CEDILLA, "cedilla", 0, ','},         // ¸
    {0x00B9, 0, -1, 0, "onesuperior", 0, '1', SUP("1")},          // ¹
    {0x00BA, 0, -1, 0, "ordmasculine", 0, 'o', SUP("o")},         // º
    {0x00BB, 0, -1, HERSHEY_GUILLEMET_RIGHT, "guillemotright", 0, '>'},  // »
    {0x00BC, 0, -1, 0, "onequarter", 0, '4', SUP("1") "/" SUB("4")},       // ¼
    {0x00BD, 0, -1, 0, "onehalf", 0, '2', SUP("1") "/" SUB("2")},          // ½
    {0x00BE, 0, -1, 0, "threequarters", 0, '4', SUP("3") "/" SUB("4")},    // ¾
    {0x00BF, 0, -1, HERSHEY_QUESTION_DOWN, "questiondown", 0, '?'},      // ¿
    {0x00D7, 0, -1, HERSHEY_TIMES, "multiply", 1, 'x'},          // ×
    {0x00F7, 0, -1, math(88), "divide", 1, '+'},                 // ÷
    {0x03D1, 0, THETA, 0, nullptr, 0, 'o'},                      // ϑ
    {0x03D5, 0, PHI, 0, nullptr, 0, 'o'},                        // ϕ
    {0x03F5, 0, EPSILON, 0, nullptr, 0, 'e'},                    // ϵ
    {0x2010, '-', -1, 0, nullptr, 0, '-'},                       // hyphen
    {0x2011, '-', -1, 0, nullptr, 0, '-'},                       // non-breaking hyphen
    {0x2012, '-', -1, 0, nullptr, 0, '-'},                       // figure dash
    {0x2013, '-', -1, 0, nullptr, 0, '-'},                       // en dash
    {0x2014, 0, -1, HERSHEY_EM_DASH, "emdash", 0, 'M'},          // em dash
    {0x2018, '\'', -1, 0, nullptr, 0, '\''},                     // ‘
    {0x2019, '\'', -1, 0, nullptr, 0, '\''},                     // ’
    {0x201A, ',', -1, 0, nullptr, 0, ','},                       // ‚
    {0x201C, '"', -1, 0, nullptr, 0, '"'},                       // “
    {0x201D, '"', -1, 0, nullptr, 0, '"'},                       // ”
    {0x201E, 0, -1, 0, "quotedblbase", 0, '"', ",,"},             // „
    {0x2020, 0, -1, HERSHEY_DAGGER, "dagger", 0, '+'},           // †
    {0x2021, 0, -1, HERSHEY_DOUBLE_DAGGER, "daggerdbl", 0, '+'}, // ‡
    {0x2022, 0, -1, HERSHEY_BULLET, "bullet", 0, 'o'},           // •
    {0x2026, 0, -1, 0, "ellipsis", 0, 'M', "..."},                // …
    {0x2030, 0, -1, HERSHEY_PER_MILLE, "perthousand", 0, '%'},   // ‰
    {0x2032, '\'', -1, 0, nullptr, 0, '\''},                     // ′ prime
    {0x2033, '"', -1, 0, nullptr, 0, '"'},                       // ″
    {0x2039, 0, -1, HERSHEY_ANGLE_LEFT, "guilsinglleft", 0, '<'},    // ‹
    {0x203A, 0, -1, HERSHEY_ANGLE_RIGHT, "guilsinglright", 0, '>'},  // ›
    {0x2044, '/', -1, 0, nullptr, 0, '/'},                       // fraction slash
    {0x2070, 0, -1, 0, nullptr, 0, '0', SUP("0")},                // ⁰
    {0x2074, 0, -1, 0, nullptr, 0, '4', SUP("4")},                // ⁴
    {0x2075, 0, -1, 0, nullptr, 0, '5', SUP("5")},                // ⁵
    {0x2076, 0, -1, 0, nullptr, 0, '6', SUP("6")},                // ⁶
    {0x2077, 0, -1, 0, nullptr, 0, '7', SUP("7")},                // ⁷
    {0x2078, 0, -1, 0, nullptr, 0, '8', SUP("8")},                // ⁸
    {0x2079, 0, -1, 0, nullptr, 0, '9', SUP("9")},                // ⁹
    {0x207A, 0, -1, 0, nullptr, 0, '+', SUP("+")},                // ⁺
    {0x207B, 0, -1, 0, nullptr, 0, '-', SUP("-")},                // ⁻
    {0x207C, 0, -1, 0, nullptr, 0, '=', SUP("=")},                // ⁼
    {0x207D, 0, -1, 0, nullptr, 0, '(', SUP("(")},                // ⁽
    {0x207E, 0, -1, 0, nullptr, 0, ')', SUP(")")},                // ⁾
    {0x207F, 0, -1, 0, nullptr, 0, 'n', SUP("n")},                // ⁿ
    {0x2080, 0, -1, 0, nullptr, 0, '0', SUB("0")},                // ₀
    {0x2081, 0, -1, 0, nullptr, 0, '1', SUB("1")},                // ₁
    {0x2082, 0, -1, 0, nullptr, 0, '2', SUB("2")},                // ₂
    {0x2083, 0, -1, 0, nullptr, 0, '3', SUB("3")},                // ₃
    {0x2084, 0, -1, 0, nullptr, 0, '4', SUB("4")},                // ₄
    {0x2085, 0, -1, 0, nullptr, 0, '5', SUB("5")},                // ₅
    {0x2086, 0, -1, 0, nullptr, 0, '6', SUB("6")},                // ₆
    {0x2087, 0, -1, 0, nullptr, 0, '7', SUB("7")},                // ₇
    {0x2088, 0, -1, 0, nullptr, 0, '8', SUB("8")},                // ₈
    {0x2089, 0, -1, 0, nullptr, 0, '9', SUB("9")},                // ₉
    {0x208A, 0, -1, 0, nullptr, 0, '+', SUB("+")},                // ₊
    {0x208B, 0, -1, 0, nullptr, 0, '-', SUB("-")},                // ₋
    {0x208C, 0, -1, 0, nullptr, 0, '=', SUB("=")},                // ₌
    {0x208D, 0, -1, 0, nullptr, 0, '(', SUB("(")},                // ₍
    {0x208E, 0, -1, 0, nullptr, 0, ')', SUB(")")},                // ₎
    {0x20AC, 0, -1, HERSHEY_EURO, "Euro", 0, 'C'},               // €
    {0x2122, 0, -1, 0, "trademark", 0, 'T', SUP("TM")},           // ™
    {0x2126, 0, OMEGA_CAPITAL, 0, nullptr, 0, 'O'},              // Ω ohm sign
    {0x2135, 0, -1, math(87), "aleph", 1, 'N'},                  // ℵ
    {0x2190, 0, -1, math(75), "arrowleft", 1, 'M'},              // ←
    {0x2191, 0, -1, math(74), "arrowup", 1, 'o'},                // ↑
    {0x2192, 0, -1, math(73), "arrowright", 1, 'M'},             // →
    {0x2193, 0, -1, math(76), "arrowdown", 1, 'o'},              // ↓
    {0x2202, 0, -1, math(77), "partialdiff", 1, 'o'},            // ∂
    {0x2203, 0, -1, math(86), "existential", 1, 'E'},            // ∃
    {0x2206, 0, DELTA_CAPITAL, 0, nullptr, 0, 'D'},              // ∆ increment
    {0x2207, 0, -1, math(78), "gradient", 1, 'V'},               // ∇
    {0x2208, 0, -1, math(72), "element", 1, 'e'},                // ∈
    {0x220F, 0, -1, math(26), "product", 1, 'N'},                // ∏
    {0x2211, 0, -1, math(27), "summation", 1, 'N'},              // ∑
    {0x2212, 0, -1, math(13), "minus", 1, '+'},                  // − minus sign
    {0x2213, 0, -1, math(2), nullptr, 0, '+'},                   // ∓
    {0x2215, '/', -1, 0, nullptr, 0, '/'},                       // division slash
    {0x2217, '*', -1, 0, nullptr, 0, '*'},                       // asterisk operator
    {0x221A, 0, -1, math(66), "radical", 1, 'v'},                // √
    {0x221D, 0, -1, math(62), "proportional", 1, 'o'},           // ∝
    {0x221E, 0, -1, math(63), "infinity", 1, 'm'},               // ∞
    {0x2220, 0, -1, math(92), "angle", 1, 'N'},                  // ∠
    {0x2225, 0, -1, math(89), nullptr, 0, '|'},                  // ∥
    {0x2229, 0, -1, math(71), "intersection", 1, 'U'},           // ∩
    {0x222A, 0, -1, math(69), "union", 1, 'U'},                  // ∪
    {0x222B, 0, -1, math(80), "integral", 1, 'i'},               // ∫
    {0x2234, 0, -1, math(94), "therefore", 1, 'o'},              // ∴
    {0x223C, 0, -1, math(95), "similar", 1, '~'},                // ∼
    {0x2248, 0, -1, HERSHEY_APPROX, "approxequal", 1, '~'},      // ≈
    {0x2260, 0, -1, math(31), "notequal", 1, '='},               // ≠
    {0x2261, 0, -1, math(32), "equivalence", 1, '='},            // ≡
    {0x2264, 0, -1, math(6), "lessequal", 1, '<'},               // ≤
    {0x2265, 0, -1, math(7), "greaterequal", 1, '>'},            // ≥
    {0x2282, 0, -1, math(68), "propersubset", 1, 'c'},           // ⊂
    {0x2283, 0, -1, math(70), "propersuperset", 1, 'c'},         // ⊃
    {0x22A5, 0, -1, math(90), "perpendicular", 1, 'T'},          // ⊥
    {0x22C5, 0, -1, math(4), "dotmath", 1, '.'},                 // ⋅ dot operator
};
// Taken from the array itself, so a row added to the table is counted without another edit.
constexpr int GLYPH_COUNT = static_cast<int>(sizeof GLYPHS / sizeof GLYPHS[0]);

constexpr int LETTER_COUNT = static_cast<int>(sizeof LETTERS / sizeof LETTERS[0]);

// Checks at compile time that the codes of a table strictly increase. Equal neighbours fail as
// well, so a character entered twice is caught, not just one out of place.
template <typename Row, int N>
constexpr bool sorted_by_code(const Row (&rows)[N]) {
  // Starts at the second row since each row is compared with the one before it; a table of one row
  // passes.
  for (int i = 1; i < N; i++)
    if (rows[i - 1].code >= rows[i].code) return false;
  return true;
}
// find does a binary search, which would silently miss characters in a table out of order. A
// misplaced row therefore stops the build here instead of turning up as a replacement glyph at run
// time.
static_assert(sorted_by_code(GLYPHS), "the character table is searched by code point");
static_assert(sorted_by_code(LETTERS), "the letter table is searched by code point");

// Binary search by code point for either table; Row needs only an int member named code. Returns a
// pointer into the table itself, or null when the code has no row.
template <typename Row>
const Row* find(const Row* rows, int count, int code) {
  const Row* end = rows + count;
  // Gives the first row whose code is not below the one wanted, which may be a larger code or the
  // end of the table.
  const Row* r =
      std::lower_bound(rows, end, code, [](const Row& row, int c) { return row.code < c; });
  // The end test has to come before r->code is read, as end points past the last row. The -1 of a
  // broken sequence is refused outright and so matches no row.
  return code >= 0 && r != end && r->code == code ? r : nullptr;
}

// The Greek letters in the order of the Unicode Greek block, which is the
// order of HERSHEY_GREEK; final sigma is sigma.
int greek_position(int code) {
  // Alpha to rho, positions 0 to 16.
  if (code >= 0x0391 && code <= 0x03A1) return code - 0x0391;
  // U+03A2 is unassigned, so from sigma on the base is one higher to close the gap: U+03A3 gives
  // 17, the 'S' of HERSHEY_GREEK, and omega, U+03A9, gives 23.
  if (code >= 0x03A3 && code <= 0x03A9) return code - 0x0392;
  // This run ends with final sigma, U+03C2, at 24 + 17 = 41.
  if (code >= 0x03B1 && code <= 0x03C2) return LOWER + code - 0x03B1;
  // The base one higher puts sigma, U+03C3, at 41 too, sharing the glyph of final sigma; omega,
  // U+03C9, lands on 47, the last letter of the string.
  if (code >= 0x03C3 && code <= 0x03C9) return LOWER + code - 0x03B2;
  // Everything else ends here, including the -1 of a broken sequence and accented Greek letters;
  // the caller goes on to the tables.
  return -1;
}

bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Decodes one UTF-8 sequence: its length in bytes and its code point, -1
// when the bytes are not UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included). A broken sequence takes its lead byte and the
// continuation bytes that were right, never the end of the text.
int decode(const unsigned char* s, int* code) {
  unsigned char c = s[0];
  int need, value;
  // Narrowed below for four lead bytes. Checking the second byte alone is enough to rule out
  // overlong forms, surrogates and values that are too large, so the finished value needs no test.
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    value = c & 0x0F;
    // A smaller second byte would encode a value below U+0800, which fits in two bytes.
    if (c == 0xE0) lo = 0xA0;
    // A larger second byte would reach the surrogates, U+D800 to U+DFFF.
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    value = c & 0x07;
    // A smaller second byte would encode a value below U+10000, which fits in three bytes.
    if (c == 0xF0) lo = 0x90;
    // A larger second byte would pass U+10FFFF.
    if (c == 0xF4) hi = 0x8F;
  } else {
    *code = -1;
    // Stray continuation bytes, lead bytes that are never valid and also ASCII bytes come here.
    // Taking one byte keeps the caller moving forward.
    return 1;
  }
  // Bytes are read one at a time and the loop stops at the first wrong one. The terminating zero
  // is never a continuation byte, so a sequence cut off by the end of the text is not read past
  // it.
  for (int i = 1; i <= need; i++) {
    unsigned char d = s[i];
    bool ok = i == 1 ? d >= lo && d <= hi : continuation(d);
    if (!ok) {
      *code = -1;
      // The offending byte is not counted and is decoded afresh next time: for E2 82 41 the third
      // byte fails at i = 2, the result is 2, and the 'A' survives.
      return i;
    }
    // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x2 to 0x82 to
    // 0x20AC, the euro sign.
    value = (value << 6) | (d & 0x3F);
  }
  *code = value;
  return need + 1;
}

// Shared by all streams and threads of the process, hence atomic.
std::atomic<bool> warned{false};

void warn_replacement(int code, unsigned char byte) {
  // exchange sets the flag and returns its old value in one step, so just one caller gets past
  // even when several threads arrive together. Broken bytes and missing glyphs share this one
  // warning.
  if (warned.exchange(true)) return;
  // Without a code point the lead byte is all there is to report.
  if (code < 0)
    vxwarnf("vxP_text_char: byte 0x%02X is not UTF-8 text; drawn as a replacement glyph "
            "(warned once)", byte);
  else
    vxwarnf("vxP_text_char: no glyph for character U+%04X; drawn as a replacement glyph "
            "(warned once)", static_cast<unsigned>(code));
}

}  // namespace

// Tries the Greek runs, then the font's letters, then the glyph table, and falls back to the
// replacement glyph. The first byte must not be ASCII: decode would take it for a broken sequence.
void vxP_text_char(const char* s, VxTextChar* out) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  // Set by decode inside the braced initialiser that follows. Such a list is evaluated from left
  // to right, so decode has run before code is read for the next member; the order of those two
  // members matters.
  int code;
  *out = VxTextChar{decode(u, &code), code, 0, -1, 0, nullptr, 0, '?', nullptr, nullptr};
  int k = greek_position(code);
  if (k >= 0) {
    out->greek = k;
    // The Latin letter of the Greek escape also serves for the width: U+03B1 gives k = 24 and 'a'.
    // ps_glyph stays null.
    out->stand_in = HERSHEY_GREEK[k];
    return;
  }
  // The angstrom sign is the letter A with a ring above.
  if (const VxTextLetter* l = find(LETTERS, LETTER_COUNT, code == 0x212B ? 0xC5 : code)) {
    // Points into the static table, so it stays valid and must not be freed. For the angstrom sign
    // out->code remains 0x212B while the letter is the row of U+00C5.
    out->letter = l;
    out->ps_glyph = l->ps_glyph;
    out->stand_in = l->stand_in;
    return;
  }
  // length and code keep their decoded values and letter stays null; the row supplies the rest.
  if (const VxTextGlyph* g = find(GLYPHS, GLYPH_COUNT, code)) {
    out->ascii = g->ascii;
    out->greek = g->greek;
    out->hershey = g->hershey;
    out->ps_glyph = g->ps_glyph;
    out->ps_symbol = g->ps_symbol;
    out->stand_in = g->stand_in;
    out->sequence = g->sequence;
    return;
  }
  // Reached both by broken bytes and by valid characters in neither table; out->code tells them
  // apart. stand_in keeps the '?' it was given at the start.
  out->hershey = HERSHEY_REPLACEMENT;
  out->ps_glyph = "question";
  warn_replacement(code, u[0]);
}

// ASCII is answered here because decode treats bytes below 0x80 as broken. The terminating zero
// gives code 0 and length 1, so a caller walking a string must test for the end itself.
int vxP_text_code(const char* s, int* code) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) {
    *code = u[0];
    return 1;
  }
  return decode(u, code);
}

int vxP_text_char_length(const char* s) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  // The zero lets a loop that advances by this length stop at the end of the text.
  if (!u[0]) return 0;
  if (u[0] < 0x80) return 1;
  int code;
  // Uses the same decoder as vxP_text_char, so both step over broken sequences by the same number
  // of bytes.
  return decode(u, &code);
}

// The table is static and read-only: the caller neither frees nor changes it, and the pointer
// stays valid.
const VxTextGlyph* vxP_text_glyphs(int* count) {
  *count = GLYPH_COUNT;
  return GLYPHS;
}

const VxTextLetter* vxP_text_letters(int* count) {
  *count = LETTER_COUNT;
  return LETTERS;
}

// Writes the symbols in drawing order: the first glyph, the accent, the move back, the glyph
// after. The caller's out needs room for TEXT_LETTER_SYMBOLS entries: 1 + 2 + 1 + 1 = 5 when every
// part is present.
int vxP_text_letter_symbols(const VxTextLetter& letter, int font, int lookup(int font, int code),
                            short* out) {
  // font - 1 indexes the arrays of four below, so a number out of range is drawn as font 1.
  if (font < 1 || font > 4) font = 1;
  // ASCII codes go through the caller's lookup. Other codes are numbered by arithmetic, one block
  // of LETTER_STRIDE per font: LETTER_FIRST in font 2 becomes LETTER_BASE + LETTER_STRIDE.
  auto glyph = [&](int code) {
    return code < 0x80 ? lookup(font, code)
                       : LETTER_BASE + LETTER_STRIDE * (font - 1) + code - LETTER_FIRST;
  };
  int n = 0;
  out[n++] = static_cast<short>(glyph(letter.first));
  // Accent 0 is a valid one, so absence is -1 and the test is not for zero.
  if (letter.mark >= 0) {
    // The mark code goes in front of the accent's number, making two symbols of one accent.
    out[n++] = HERSHEY_MARK;
    out[n++] = static_cast<short>(MARK_NUMBER[font - 1] + letter.mark);
  }
  // A kern of 0 means no move and writes nothing. The move has to come before the glyph of after,
  // which it shifts.
  if (int k = letter.kern[font - 1]) out[n++] = static_cast<short>(KERN_BASE + k);
  if (letter.after) out[n++] = static_cast<short>(glyph(letter.after));
  // A letter with an accent but no kern and nothing after gives 3.
  return n;
}
