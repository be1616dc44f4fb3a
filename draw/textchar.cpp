// Characters of UTF-8 text beyond ASCII and the glyphs they draw as.
#include "draw/textchar.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/messages.h"

namespace {

// Hershey numbers of the mathematical signs: glyph k of the font data's
// lower mathematics file is number 4600 + k.
constexpr int math(int k) { return 4600 + k; }

// Greek letters by their position in HERSHEY_GREEK.
constexpr int LOWER = 24;
constexpr int THETA = LOWER + 7;
constexpr int EPSILON = LOWER + 4;
constexpr int MU = LOWER + 11;
constexpr int PHI = LOWER + 20;
constexpr int OMEGA_CAPITAL = 23;

// code, ascii, greek, hershey, PostScript glyph, in the Symbol font, stand-in
constexpr VxTextGlyph GLYPHS[] = {
    {0x00A0, ' ', -1, 0, nullptr, 0, ' '},                       // no-break space
    {0x00B0, 0, -1, math(64), "degree", 1, 'o'},                 // °
    {0x00B1, 0, -1, math(1), "plusminus", 1, '+'},               // ±
    {0x00B5, 0, MU, 0, nullptr, 0, 'u'},                         // µ micro sign
    {0x00B7, 0, -1, math(4), "periodcentered", 0, '.'},          // ·
    {0x00C5, 0, -1, HERSHEY_ARING, "Aring", 0, 'A'},             // Å
    {0x00D7, 0, -1, HERSHEY_TIMES, "multiply", 1, 'x'},          // ×
    {0x00F7, 0, -1, math(88), "divide", 1, '+'},                 // ÷
    {0x03D1, 0, THETA, 0, nullptr, 0, 'o'},                      // ϑ
    {0x03D5, 0, PHI, 0, nullptr, 0, 'o'},                        // ϕ
    {0x03F5, 0, EPSILON, 0, nullptr, 0, 'e'},                    // ϵ
    {0x2010, '-', -1, 0, nullptr, 0, '-'},                       // hyphen
    {0x2011, '-', -1, 0, nullptr, 0, '-'},                       // non-breaking hyphen
    {0x2012, '-', -1, 0, nullptr, 0, '-'},                       // figure dash
    {0x2013, '-', -1, 0, nullptr, 0, '-'},                       // en dash
    {0x2014, '-', -1, 0, nullptr, 0, '-'},                       // em dash
    {0x2018, '\'', -1, 0, nullptr, 0, '\''},                     // ‘
    {0x2019, '\'', -1, 0, nullptr, 0, '\''},                     // ’
    {0x201C, '"', -1, 0, nullptr, 0, '"'},                       // “
    {0x201D, '"', -1, 0, nullptr, 0, '"'},                       // ”
    {0x2032, '\'', -1, 0, nullptr, 0, '\''},                     // ′ prime
    {0x2033, '"', -1, 0, nullptr, 0, '"'},                       // ″
    {0x2126, 0, OMEGA_CAPITAL, 0, nullptr, 0, 'O'},              // Ω ohm sign
    {0x212B, 0, -1, HERSHEY_ARING, "Aring", 0, 'A'},             // Å angstrom sign
    {0x2135, 0, -1, math(87), "aleph", 1, 'N'},                  // ℵ
    {0x2190, 0, -1, math(75), "arrowleft", 1, 'M'},              // ←
    {0x2191, 0, -1, math(74), "arrowup", 1, 'o'},                // ↑
    {0x2192, 0, -1, math(73), "arrowright", 1, 'M'},             // →
    {0x2193, 0, -1, math(76), "arrowdown", 1, 'o'},              // ↓
    {0x2202, 0, -1, math(77), "partialdiff", 1, 'o'},            // ∂
    {0x2203, 0, -1, math(86), "existential", 1, 'E'},            // ∃
    {0x2207, 0, -1, math(78), "gradient", 1, 'V'},               // ∇
    {0x2208, 0, -1, math(72), "element", 1, 'e'},                // ∈
    {0x220F, 0, -1, math(26), "product", 1, 'N'},                // ∏
    {0x2211, 0, -1, math(27), "summation", 1, 'N'},              // ∑
    {0x2212, 0, -1, math(13), "minus", 1, '+'},                  // − minus sign
    {0x2213, 0, -1, math(2), nullptr, 0, '+'},                   // ∓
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
    {0x2260, 0, -1, math(31), "notequal", 1, '='},               // ≠
    {0x2261, 0, -1, math(32), "equivalence", 1, '='},            // ≡
    {0x2264, 0, -1, math(6), "lessequal", 1, '<'},               // ≤
    {0x2265, 0, -1, math(7), "greaterequal", 1, '>'},            // ≥
    {0x2282, 0, -1, math(68), "propersubset", 1, 'c'},           // ⊂
    {0x2283, 0, -1, math(70), "propersuperset", 1, 'c'},         // ⊃
    {0x22A5, 0, -1, math(90), "perpendicular", 1, 'T'},          // ⊥
    {0x22C5, 0, -1, math(4), "dotmath", 1, '.'},                 // ⋅ dot operator
};
constexpr int GLYPH_COUNT = static_cast<int>(sizeof GLYPHS / sizeof GLYPHS[0]);

constexpr bool sorted_by_code() {
  for (int i = 1; i < GLYPH_COUNT; i++)
    if (GLYPHS[i - 1].code >= GLYPHS[i].code) return false;
  return true;
}
static_assert(sorted_by_code(), "the character table is searched by code point");

// The Greek letters in the order of the Unicode Greek block, which is the
// order of HERSHEY_GREEK; final sigma is sigma.
int greek_position(int code) {
  if (code >= 0x0391 && code <= 0x03A1) return code - 0x0391;
  if (code >= 0x03A3 && code <= 0x03A9) return code - 0x0392;
  if (code >= 0x03B1 && code <= 0x03C2) return LOWER + code - 0x03B1;
  if (code >= 0x03C3 && code <= 0x03C9) return LOWER + code - 0x03B2;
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
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    value = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    value = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    *code = -1;
    return 1;
  }
  for (int i = 1; i <= need; i++) {
    unsigned char d = s[i];
    bool ok = i == 1 ? d >= lo && d <= hi : continuation(d);
    if (!ok) {
      *code = -1;
      return i;
    }
    value = (value << 6) | (d & 0x3F);
  }
  *code = value;
  return need + 1;
}

bool warned = false;

void warn_replacement(int code, unsigned char byte) {
  if (warned) return;
  warned = true;
  if (code < 0)
    vxwarnf("vxP_text_char: byte 0x%02X is not UTF-8 text; drawn as a replacement glyph "
            "(warned once)", byte);
  else
    vxwarnf("vxP_text_char: no glyph for character U+%04X; drawn as a replacement glyph "
            "(warned once)", static_cast<unsigned>(code));
}

}  // namespace

void vxP_text_char(const char* s, VxTextChar* out) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  int code;
  *out = VxTextChar{decode(u, &code), code, 0, -1, 0, nullptr, 0, '?'};
  int k = greek_position(code);
  if (k >= 0) {
    out->greek = k;
    out->stand_in = HERSHEY_GREEK[k];
    return;
  }
  const VxTextGlyph* end = GLYPHS + GLYPH_COUNT;
  const VxTextGlyph* g = std::lower_bound(
      GLYPHS, end, code, [](const VxTextGlyph& row, int c) { return row.code < c; });
  if (code >= 0 && g != end && g->code == code) {
    out->ascii = g->ascii;
    out->greek = g->greek;
    out->hershey = g->hershey;
    out->ps_glyph = g->ps_glyph;
    out->ps_symbol = g->ps_symbol;
    out->stand_in = g->stand_in;
    return;
  }
  out->hershey = HERSHEY_REPLACEMENT;
  out->ps_glyph = "question";
  warn_replacement(code, u[0]);
}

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
  if (!u[0]) return 0;
  if (u[0] < 0x80) return 1;
  int code;
  return decode(u, &code);
}

const VxTextGlyph* vxP_text_glyphs(int* count) {
  *count = GLYPH_COUNT;
  return GLYPHS;
}
