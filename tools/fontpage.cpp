// Draws every font of the extended set, their Greek rows and the point
// markers onto one PostScript page: fontpage [file.ps]
//
//   ./build/tools/fontpage fonts.ps
//   gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile=fonts.png fonts.ps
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
  vxwind(0, 200, 0, 100);
  vxschr(0, 0.9f);
  vxmtex("t", 1.0f, 0.5f, 0.5f,
         "Hershey fonts: codes 32..126, Greek 128..175 (#ga#gb#gg...#gW), point markers 0..31");

  float y = 98;
  for (int font = 1; font <= 4; font++) {
    vxschr(0, 0.8f);
    vxfont(1);
    vxptex(0, y, 1, 0, 0, FONT_NAMES[font - 1]);
    vxschr(0, 0.9f);
    vxfont(font);
    row(y - 4.5f, characters(32, 79));
    row(y - 9, characters(80, 126));
    row(y - 13.5f, greek(0, 24) + "   " + greek(24, 24));
    y -= 17;
  }

  // The markers with their codes beneath.
  vxfont(1);
  vxschr(0, 0.8f);
  vxptex(0, y, 1, 0, 0, "point markers (vxpoin)");
  vxssym(0, 1.5f);
  vxschr(0, 0.7f);
  for (int code = 0; code < 32; code++) {
    float x = 10 + (code % 16) * 12.0f;
    float my = code < 16 ? y - 6 : y - 18;
    vxpoin(1, &x, &my, code);
    char label[8];
    std::snprintf(label, sizeof label, "%d", code);
    vxptex(x, my - 5, 1, 0, 0.5f, label);
  }
  vxend();
  return 0;
}
