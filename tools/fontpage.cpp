// Draws every font of the extended set, their Greek rows, their letters
// beyond ASCII, the signs of UTF-8 text and the point markers onto one
// PostScript page: fontpage [file.ps]
//
//   ./build/tools/fontpage fonts.ps
//   gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r150 -sOutputFile=fonts.png fonts.ps
//   convert fonts.png -rotate 90 docs/fonts.png     (the page is landscape)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/files.h"
#include "core/libsearch.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/hershey.h"
#include "draw/textchar.h"
#include "drivers/library.h"

namespace {

const char* const FONT_NAMES[] = {"font 1, normal (##fn)", "font 2, roman (##fr)",
                                  "font 3, italic (##fi)", "font 4, script (##fs)"};
const char GREEK[] = "ABGDEZYHIKLMNCOPRSTUFXQWabgdezyhiklmncoprstufxqw";

// Codes first..last as text, the escape character doubled.
std::string characters(int first, int last) {
  std::string s;
  for (int c = first; c <= last; c++) {
    if (c == '#') s += '#';
    s += static_cast<char>(c);
  }
  return s;
}

std::string greek(int first, int count) {
  std::string s;
  for (int k = first; k < first + count; k++) {
    s += "#g";
    s += GREEK[k];
  }
  return s;
}

// Appends code point c as UTF-8.
void append_utf8(std::string* s, int c) {
  if (c < 0x800) {
    *s += static_cast<char>(0xC0 | (c >> 6));
  } else {
    *s += static_cast<char>(0xE0 | (c >> 12));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *s += static_cast<char>(0x80 | (c & 0x3F));
}

// The letters beyond ASCII from first to last, as UTF-8 text.
std::string letters(int first, int last) {
  int n;
  const VxTextLetter* table = vxP_text_letters(&n);
  std::string s;
  for (int i = 0; i < n; i++)
    if (table[i].code >= first && table[i].code <= last) append_utf8(&s, table[i].code);
  return s;
}

// The signs of the character table from first to last (no Greek, no
// look-alikes of ASCII), a space between them.
std::string signs(int first, int last) {
  int n;
  const VxTextGlyph* table = vxP_text_glyphs(&n);
  std::string s;
  for (int i = 0; i < n; i++) {
    const VxTextGlyph& g = table[i];
    if (g.ascii || g.greek >= 0 || g.code < first || g.code > last) continue;
    append_utf8(&s, g.code);
    s += ' ';
  }
  return s;
}

void row(float y, const std::string& text) { vxptex(6, y, 1, 0, 0, text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  vxLibraryInit();
  // Found in the source tree unless VURDEX_LIB says otherwise.
  vxP_set_library_dir(VX_SOURCE_LIBRARY_DIR);
  vxsdev("ps");
  vxsfnam(argc > 1 ? argv[1] : "fonts.ps");
  vxinit();
  vxadv(0);
  vxvpor(0.03f, 0.97f, 0.02f, 0.93f);
  vxwind(0, 200, 0, 130);
  vxschr(0, 0.75f);
  vxmtex("t", 1.0f, 0.5f, 0.5f,
         "Hershey fonts: codes 32..126, Greek (#ga#gb#gg...#gW), letters and signs of UTF-8 text, "
         "markers");

  const float step = 3.3f;
  float y = 128;
  for (int font = 1; font <= 4; font++) {
    vxschr(0, 0.65f);
    vxfont(1);
    vxptex(0, y, 1, 0, 0, FONT_NAMES[font - 1]);
    vxschr(0, 0.6f);
    vxfont(font);
    row(y - step, characters(32, 79));
    row(y - 2 * step, characters(80, 126));
    row(y - 3 * step, greek(0, 24) + "   " + greek(24, 24));
    row(y - 4 * step, letters(0xC0, 0xFF));
    row(y - 5 * step, letters(0x100, 0x13F));
    row(y - 6 * step, letters(0x140, 0x17F));
    y -= 7 * step + 0.6f;
  }

  // The signs of UTF-8 text, in font 1 (the signs look the same in every
  // font, but for the raised and lowered characters).
  vxfont(1);
  vxschr(0, 0.65f);
  vxptex(0, y, 1, 0, 0, "signs of UTF-8 text");
  vxschr(0, 0.6f);
  row(y - step - 0.5f, signs(0, 0x2069));
  row(y - 2.6f * step - 0.5f, signs(0x2070, 0xFFFF));
  y -= 4.3f * step;

  // The markers with their codes beneath.
  vxfont(1);
  vxschr(0, 0.8f);
  vxptex(0, y, 1, 0, 0, "point markers (vxpoin)");
  vxssym(0, 1.2f);
  vxschr(0, 0.7f);
  for (int code = 0; code < 32; code++) {
    float x = 10 + (code % 16) * 12.0f;
    float my = code < 16 ? y - 4 : y - 12;
    vxpoin(1, &x, &my, code);
    char label[8];
    std::snprintf(label, sizeof label, "%d", code);
    vxptex(x, my - 3.2f, 1, 0, 0.5f, label);
  }
  vxend();
  return 0;
}
