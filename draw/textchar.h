// Characters of UTF-8 text beyond ASCII: the glyph each one draws as, for
// the Hershey text engine and for drivers that draw text themselves.
//
// A character draws as an ASCII character of the current font, as one of
// its Greek letters (as the Greek escape would), as a Hershey number (as
// the glyph-number escape would), or as one of the font's letters beyond
// ASCII (Latin-1 and Latin Extended-A): a glyph of the font with an accent
// placed on it, or glyphs of the letter's own. A character the fonts have
// no glyph for, and bytes that are not UTF-8, draw as the replacement glyph.
#ifndef VX_DRAW_TEXTCHAR_H
#define VX_DRAW_TEXTCHAR_H

// The Greek letters of the fonts (lookup codes 128..175) by the Latin
// letter that the Greek escape takes: Alpha to Omega, then alpha to omega.
inline constexpr char HERSHEY_GREEK[] = "ABGDEZYHIKLMNCOPRSTUFXQWabgdezyhiklmncoprstufxqw";

constexpr int HERSHEY_TIMES = 229;        // multiplication sign
constexpr int HERSHEY_ARING = 230;        // capital A with ring above
constexpr int HERSHEY_REPLACEMENT = 231;  // a box with a question mark

// How a letter beyond ASCII is drawn in each font (draw/textchar_letters.inc,
// written by the font converter with the font files).
struct VxTextLetter {
  int code;              // code point
  int first;             // drawn first: an ASCII code of the font, or the code
                         // point of a letter with a glyph of its own
  int mark;              // the font's accent placed on it, or -1
  int kern[4];           // units the text moves back after first, fonts 1..4
  int after;             // an ASCII code of the font drawn after, or 0
  const char* ps_glyph;  // its PostScript glyph name
  char stand_in;         // an ASCII character of about its width
};

struct VxTextChar {
  int length;            // bytes of the text the character takes, at least 1
  int code;              // its code point; -1 for bytes that are not UTF-8
  int ascii;             // drawn as this ASCII code of the font, or 0
  int greek;             // drawn as this Greek letter of the font (0..47), or -1
  int hershey;           // drawn as this Hershey number, or 0
  const char* ps_glyph;  // its PostScript glyph name; null when the fonts have none
  int ps_symbol;         // ps_glyph is a glyph of the Symbol font, not of the text font
  char stand_in;         // an ASCII character of about its width
  const VxTextLetter* letter;  // the font letter it draws as, or null
  const char* sequence;  // drawn as this run of the font's characters, '^'
                         // raising and '_' lowering as the escapes do; or null
};

// Decodes the character at s, whose first byte is 128 or more. The first
// character of the process that draws as the replacement glyph is warned
// about; later ones are not.
void vxP_text_char(const char* s, VxTextChar* out);

// Decodes the UTF-8 character at s without looking for a glyph: its length
// in bytes (at least 1) and its code point, -1 for bytes that are not UTF-8.
int vxP_text_code(const char* s, int* code);

// The number of bytes of the character that starts at s: 1 for ASCII and
// for bytes that start no UTF-8 character. 0 at the end of the text.
int vxP_text_char_length(const char* s);

// The characters of the table besides the two runs of Greek letters
// (U+0391..U+03A9 and U+03B1..U+03C9), in order of code point, for tests and
// documents. *count receives the number of entries.
struct VxTextGlyph {
  int code;              // code point
  int ascii;             // as in VxTextChar
  int greek;
  int hershey;
  const char* ps_glyph;
  int ps_symbol;
  char stand_in;
  const char* sequence = nullptr;
};
const VxTextGlyph* vxP_text_glyphs(int* count);
// The letters beyond ASCII, in order of code point.
const VxTextLetter* vxP_text_letters(int* count);

// The longest run of symbols a letter decodes into.
constexpr int TEXT_LETTER_SYMBOLS = 5;
// The symbols that draw letter in font (1 to 4): glyph numbers and the
// mark code of the text engine. Returns their count.
int vxP_text_letter_symbols(const VxTextLetter& letter, int font, int lookup(int font, int code),
                            short* out);

#endif  // VX_DRAW_TEXTCHAR_H
