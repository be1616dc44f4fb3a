// The scanner of the text markup: plain text with escape sequences that
// begin with the stream's escape character ("#" unless set). The stroke
// engine (draw/hershey.cpp) and the PostScript driver's text read strings
// through it.
//
// The scanner splits a string into runs of plain ASCII text, characters
// beyond ASCII and escape characters. What follows an escape (the code and
// its argument) is read with the scanner's take operations, each reader
// taking what its reading of the markup gives a sequence: the stroke
// engine takes the code and a letter as one character each and a glyph
// number as digits; the PostScript text takes single bytes, skips a glyph
// number to its closing parenthesis and may leave a code unread.
#ifndef VX_DRAW_MARKUP_H
#define VX_DRAW_MARKUP_H

#include <cstdint>
#include <cstring>

#include "draw/textchar.h"

struct VxMarkupToken {
  const char* text;  // where the token begins
  int length;        // its bytes
  enum Kind : int {
    END,     // the end of the string
    TEXT,    // a run of ASCII bytes, none of them the escape character
    CHAR,    // one character beyond ASCII (or a byte that starts none): character()
    ESCAPE,  // the escape character; what follows is read with the take operations
  } kind;
};

class VxMarkupScanner {
 public:
  // How CHAR tokens are read: with the glyph the stroke fonts draw for
  // them, or as code points only (for fonts that have their own glyphs).
  enum Characters { GLYPHS, CODE_POINTS };

  VxMarkupScanner(const char* text, char escape, Characters characters = GLYPHS)
      : s_(reinterpret_cast<const unsigned char*>(text ? text : "")),
        escape_(static_cast<unsigned char>(escape)),
        code_points_(characters == CODE_POINTS) {}

  VxMarkupToken next() {
    const unsigned char* at = s_;
    VxMarkupToken::Kind kind;
    if (!*s_) {
      kind = VxMarkupToken::END;
    } else if (*s_ >= 0x80) {
      kind = VxMarkupToken::CHAR;
      if (code_points_) {
        char_ = VxTextChar{};
        char_.greek = -1;
        char_.stand_in = '?';
        char_.length = vxP_text_code(reinterpret_cast<const char*>(s_), &char_.code);
      } else {
        vxP_text_char(reinterpret_cast<const char*>(s_), &char_);
      }
      s_ += char_.length;
    } else if (*s_ == escape_) {
      kind = VxMarkupToken::ESCAPE;
      s_++;
    } else {
      kind = VxMarkupToken::TEXT;
      while (*s_ && *s_ < 0x80 && *s_ != escape_) s_++;
    }
    return VxMarkupToken{reinterpret_cast<const char*>(at), static_cast<int>(s_ - at), kind};
  }

  // The character of the last CHAR token (only its length and code point
  // when the scanner reads code points).
  const VxTextChar& character() const { return char_; }

  // The run of plain text at the position, taken; length 0 when none is.
  VxMarkupToken next_text() {
    const unsigned char* at = s_;
    while (*s_ && *s_ < 0x80 && *s_ != escape_) s_++;
    return VxMarkupToken{reinterpret_cast<const char*>(at), static_cast<int>(s_ - at),
                         VxMarkupToken::TEXT};
  }

  bool at_end() const { return *s_ == 0; }
  // The next byte, not taken; 0 at the end.
  int peek_byte() const { return *s_; }
  // The next byte, taken; 0 at the end, where nothing is taken.
  int take_byte() { return *s_ ? *s_++ : 0; }
  // The next character, taken whole: its byte when it is ASCII, 0 for one
  // beyond ASCII, and 0 at the end.
  int take_char() {
    int c = *s_;
    if (c < 0x80) {
      if (c) s_++;
      return c;
    }
    s_ += vxP_text_char_length(reinterpret_cast<const char*>(s_));
    return 0;
  }
  // Decimal digits (0 for none) and a ")" right after them. The value stops
  // growing once it passes the 16-bit range.
  long take_number() {
    long number = 0;
    while (*s_ >= '0' && *s_ <= '9') {
      if (number <= INT16_MAX) number = number * 10 + (*s_ - '0');
      s_++;
    }
    if (*s_ == ')') s_++;
    return number;
  }
  // Everything up to and including the next c, or to the end.
  void skip_past(char c) {
    const char* from = reinterpret_cast<const char*>(s_);
    const char* at = std::strchr(from, c);
    s_ += at ? at - from + 1 : static_cast<long>(std::strlen(from));
  }

 private:
  const unsigned char* s_;
  unsigned char escape_;
  bool code_points_;
  VxTextChar char_;
};

#endif  // VX_DRAW_MARKUP_H
