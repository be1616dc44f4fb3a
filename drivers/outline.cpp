// Text in outline fonts: faces, layout, measuring and drawing.
#include "drivers/outline.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/messages.h"
#include "core/transform.h"
#include "draw/hershey.h"
#include "draw/markup.h"
#include "draw/textchar.h"

namespace {

// ---- Sizes of the layout, as the stroke fonts have them ----

constexpr double LEVEL_SCALE = 0.75;  // size of each level of super- and subscripts
constexpr double LEVEL_SHIFT = 0.8;   // raise of a level, in the lower level's heights
constexpr double BASE_LINE = 0.5;     // base line below the reference line, in heights
constexpr double OVERLINE = 1.0;      // overline above the reference line, in heights
constexpr double UNDERLINE = 0.75;    // underline below it
constexpr double RULE = 0.06;         // thickness of both lines, in heights
constexpr double STROKE_UNIT = 0.05;  // millimetres per font unit of a stroke glyph, per height
constexpr char FONT_LETTERS[] = "nris";  // the font escape's letters of fonts 1 to 4
constexpr int MINUS = 0x2212;

// Faces are measured at this size (ems of 1000 units): FreeType's fixed
// point then keeps the metrics exact to far below what a page can show.
constexpr double REFERENCE_EM = 1000.0;
constexpr double DEFAULT_CAP = 0.72;  // capitals' height in ems of a face without an H
constexpr double MAX_GLYPH_SIZE = 1e5;  // largest size drawn, in surface units

// ---- Faces ----

struct Glyph {
  unsigned long index;
  double advance;  // ems
  bool ink;
  double top, bottom;  // ink above and below the base line, ems
};

struct Face {
  cairo_font_face_t* face = nullptr;
  cairo_scaled_font_t* measure = nullptr;  // at REFERENCE_EM, unhinted
  std::string family;                       // its first family name
  double cap = DEFAULT_CAP;                 // height of its capitals, ems
  std::unordered_map<int, Glyph> glyphs;    // by code point
};

// A font family in one of the four fonts of the markup: the faces
// fontconfig ranks for it, best first, outline formats only.
struct Family {
  std::vector<FcPattern*> fonts;          // referenced
  std::vector<Face*> faces;               // parallel to fonts; made on first use
  std::unordered_map<int, int> choice;    // code point: position of the face that draws it
};

// Faces and families found so far, for every stream of the process and for
// its whole life (vxend keeps them): finding them is slow, and a face's
// glyphs are the same wherever it draws. They grow as text is laid out;
// threads lay text out one at a time (cache_lock), and what a layout hands
// on (a face's cairo font, glyph indices and metrics) never changes.
// Made on first use and never destroyed: nothing runs for them when the
// program starts or ends.
std::map<std::string, Face*>& face_cache() {  // by file and index
  static auto* cache = new std::map<std::string, Face*>;
  return *cache;
}
std::map<std::string, Family*>& family_cache() {  // by font and family name
  static auto* cache = new std::map<std::string, Family*>;
  return *cache;
}
std::set<std::string>& warned_families() {
  static auto* names = new std::set<std::string>;
  return *names;
}
bool warned_no_fonts = false;
std::mutex& cache_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

int utf8_encode(int code, char* out) {
  unsigned c = static_cast<unsigned>(code);
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

const Glyph& glyph_of(Face* face, int code) {
  auto at = face->glyphs.find(code);
  if (at != face->glyphs.end()) return at->second;
  char utf8[4];
  int length = utf8_encode(code, utf8);
  cairo_glyph_t* glyphs = nullptr;
  int n = 0;
  Glyph g{0, 0.0, false, 0.0, 0.0};
  if (cairo_scaled_font_text_to_glyphs(face->measure, 0, 0, utf8, length, &glyphs, &n, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      n > 0) {
    cairo_glyph_t one = {glyphs[0].index, 0, 0};
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(face->measure, &one, 1, &e);
    g.index = glyphs[0].index;
    g.advance = e.x_advance / REFERENCE_EM;
    g.ink = e.width > 0 || e.height > 0;
    g.top = -e.y_bearing / REFERENCE_EM;
    g.bottom = (e.height + e.y_bearing) / REFERENCE_EM;
  }
  cairo_glyph_free(glyphs);
  return face->glyphs.emplace(code, g).first->second;
}

// The face of a font file, made once. Only the file and its index go into
// the face's pattern, so that no hinting or other setting of the system's
// configuration changes its metrics: they are the same on every device.
Face* face_for(FcPattern* font) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  std::string key = reinterpret_cast<const char*>(file) + std::string("\n") + std::to_string(index);
  auto at = face_cache().find(key);
  if (at != face_cache().end()) return at->second;

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, file);
  FcPatternAddInteger(pattern, FC_INDEX, index);
  cairo_font_face_t* cface = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, REFERENCE_EM, REFERENCE_EM);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* measure = cairo_scaled_font_create(cface, &size, &ctm, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(measure) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(measure);
    cairo_font_face_destroy(cface);
    face_cache()[key] = nullptr;
    return nullptr;
  }
  Face* face = new Face;
  face->face = cface;
  face->measure = measure;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
    face->family = reinterpret_cast<const char*>(family);
  const Glyph& h = glyph_of(face, 'H');
  if (h.ink && h.top > 0.1 && h.top < 2.0) face->cap = h.top;
  face_cache()[key] = face;
  return face;
}

// Generic names stand for whatever fontconfig gives them: no warning when
// the face's own name differs.
bool generic_name(const char* name) {
  static const char* const generic[] = {"sans",    "sans-serif", "serif", "monospace",
                                        "mono",    "cursive",    "fantasy", "system-ui",
                                        "math",    "emoji"};
  for (const char* g : generic)
    if (strcasecmp(name, g) == 0) return true;
  return false;
}

bool has_family(FcPattern* font, const char* name) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; i++)
    if (strcasecmp(reinterpret_cast<const char*>(family), name) == 0) return true;
  return false;
}

bool outline_format(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* f = reinterpret_cast<const char*>(format);
  return strcmp(f, "TrueType") == 0 || strcmp(f, "CFF") == 0;
}

// The family name in one of the markup's fonts: 1 and 2 upright, 3 italic,
// 4 the system's cursive family before the named one. A name may carry
// fontconfig's properties ("DejaVu Sans:bold").
Family* family_for(const char* name, int font) {
  std::string key = std::to_string(font) + "\n" + name;
  auto at = family_cache().find(key);
  if (at != family_cache().end()) return at->second;

  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) {
    pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  }
  std::string requested;
  FcChar8* first = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &first) == FcResultMatch)
    requested = reinterpret_cast<const char*>(first);
  if (font == 3) {
    FcPatternDel(pattern, FC_SLANT);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  } else if (font == 4) {
    FcValue cursive;
    cursive.type = FcTypeString;
    cursive.u.s = reinterpret_cast<const FcChar8*>("cursive");
    FcPatternAdd(pattern, FC_FAMILY, cursive, FcFalse);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);

  Family* family = new Family;
  for (int i = 0; sorted && i < sorted->nfont; i++) {
    FcPattern* f = sorted->fonts[i];
    if (!outline_format(f)) continue;
    FcPatternReference(f);
    family->fonts.push_back(f);
  }
  if (sorted) FcFontSetDestroy(sorted);
  family->faces.assign(family->fonts.size(), nullptr);
  family_cache()[key] = family;

  if (family->fonts.empty()) {
    if (!warned_no_fonts) {
      warned_no_fonts = true;
      vxwarn("vxsfontfam: No outline fonts found; text is drawn with the stroke fonts");
    }
  } else if (font != 4 && !requested.empty() && !generic_name(requested.c_str()) &&
             !has_family(family->fonts[0], requested.c_str()) &&
             warned_families().insert(requested).second) {
    FcChar8* got = nullptr;
    FcPatternGetString(family->fonts[0], FC_FAMILY, 0, &got);
    vxwarnf("vxsfontfam: No font of family \"%s\"; text is drawn in %s", requested.c_str(),
            got ? reinterpret_cast<const char*>(got) : "another family");
  }
  return family;
}

Face* face_at(Family* family, int k) {
  if (!family->faces[k]) family->faces[k] = face_for(family->fonts[k]);
  return family->faces[k];
}

// The best ranked face that has the character; the first when none has it
// (it draws its missing-glyph box).
Face* face_with(Family* family, int code) {
  auto at = family->choice.find(code);
  int k = 0;
  if (at != family->choice.end()) {
    k = at->second;
  } else {
    for (size_t i = 0; i < family->fonts.size(); i++) {
      FcCharSet* set = nullptr;
      if (FcPatternGetCharSet(family->fonts[i], FC_CHARSET, 0, &set) == FcResultMatch &&
          FcCharSetHasChar(set, static_cast<FcChar32>(code)) && face_at(family, static_cast<int>(i))) {
        k = static_cast<int>(i);
        break;
      }
    }
    family->choice[code] = k;
  }
  Face* face = face_at(family, k);
  for (size_t i = 0; !face && i < family->fonts.size(); i++) face = face_at(family, static_cast<int>(i));
  return face;
}

// ---- Characters of the markup ----

// The Greek letter at position k of the markup's Greek table (Alpha to
// Omega, then alpha to omega), in the order of Unicode's Greek block.
int greek_code(int k) {
  int lower = k >= 24;
  int j = lower ? k - 24 : k;
  int base = lower ? 0x03B1 : 0x0391;
  return base + j + (j >= 17 ? 1 : 0);  // past the gap of final sigma
}

// The character a glyph number stands for: the Greek letters of the fonts
// and the signs UTF-8 text draws as glyph numbers. 0: none.
int code_of_glyph_number(int number) {
  struct Greek {
    int first;
    int position;
  };
  static const Greek greek[] = {{527, 0}, {627, 24}, {2027, 0}, {2127, 24}};
  for (const Greek& g : greek)
    if (number >= g.first && number < g.first + 24) return greek_code(g.position + number - g.first);
  if (number == HERSHEY_REPLACEMENT) return 0xFFFD;
  int count;
  const VxTextGlyph* table = vxP_text_glyphs(&count);
  for (int i = 0; i < count; i++)
    if (table[i].hershey == number) return table[i].code;
  return 0;
}

// ---- Layout ----

// Glyphs of one face at one size on one base line.
struct Piece {
  Face* face;
  double em;    // size, millimetres
  double base;  // base line, millimetres above the reference line
  std::vector<cairo_glyph_t> glyphs;  // x: millimetres from the text point
  std::string utf8;
  std::vector<cairo_text_cluster_t> clusters;
};

// A glyph of the stroke fonts in the line: its origin and scale.
struct StrokeGlyph {
  int number;
  double x, y;   // millimetres
  double scale;  // millimetres per font unit
};

struct Rule {
  double x0, x1, y, thickness;
};

struct Layout {
  std::vector<Piece> pieces;
  std::vector<StrokeGlyph> strokes;
  std::vector<Rule> rules;
  std::string plain;  // the characters drawn, for the SVG note
  double width = 0;
  bool inked = false;
  double top = 0, bottom = 0;  // the highest and the lowest ink
  std::string family;  // of the first face used at the first level
  double em = 0;       // its size
};

class Layouter {
 public:
  Layouter(const VxStream* s, Layout* out)
      : s_(s), out_(out), name_(s->font_family), h0_(s->chr_ht), h_(s->chr_ht) {
    font_ = s->font >= 1 && s->font <= 4 ? s->font : 1;
    family_ = family_for(name_, font_);
  }

  bool usable() const { return !family_->fonts.empty(); }

  void run(const char* text) {
    char esc = s_->text_escape ? s_->text_escape : '#';
    VxMarkupScanner scan(text, esc, VxMarkupScanner::CODE_POINTS);
    for (;;) {
      VxMarkupToken t = scan.next();
      if (t.kind == VxMarkupToken::END) break;
      if (t.kind == VxMarkupToken::TEXT) {
        for (int i = 0; i < t.length; i++) {
          int c = static_cast<unsigned char>(t.text[i]);
          int next = i + 1 < t.length ? static_cast<unsigned char>(t.text[i + 1]) : 0;
          // A hyphen before a number that starts there is its minus sign
          // (-0.5, 10#u-3), as typeset, and so is a charge's hyphen alone
          // in a raised or lowered run (e#u-#d); within words it stays a
          // hyphen.
          if (c == '-' && number_may_start_ &&
              (std::isdigit(next) || next == '.' || (level_ != 0 && t.length == 1)))
            c = MINUS;
          character(c);
        }
        continue;
      }
      if (t.kind == VxMarkupToken::CHAR) {
        int code = scan.character().code;
        character(code < 0 ? 0xFFFD : code);
        continue;
      }
      if (scan.at_end()) {
        character(static_cast<unsigned char>(esc));
        continue;
      }
      escape(scan, scan.take_char(), esc);
    }
    out_->width = x_;
  }

 private:
  void escape(VxMarkupScanner& scan, int d, char esc) {
    if (d == static_cast<unsigned char>(esc)) {
      character(d);
    } else if (d == 'u' || d == 'U') {
      yorg_ += LEVEL_SHIFT * h_;
      set_level(level_ + 1);
    } else if (d == 'd' || d == 'D') {
      set_level(level_ - 1);
      yorg_ -= LEVEL_SHIFT * h_;
    } else if (d == 'b' || d == 'B') {
      x_ -= last_advance_;
    } else if (d == '+') {
      overline_ = !overline_;
    } else if (d == '-') {
      underline_ = !underline_;
    } else if (d == '(') {
      long number = scan.take_number();
      if (number <= 0 || number > INT16_MAX) return;
      int code = code_of_glyph_number(static_cast<int>(number));
      if (code)
        character(code);
      else
        stroke_glyph(static_cast<int>(number));
    } else if (d == 'f' || d == 'F') {
      int letter = scan.take_char();
      if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
      const char* at = letter ? strchr(FONT_LETTERS, letter) : nullptr;
      font_ = at ? static_cast<int>(at - FONT_LETTERS) + 1 : 1;
      family_ = family_for(name_, font_);
    } else if (d == 'g' || d == 'G') {
      int letter = scan.take_char();
      const char* at = letter ? strchr(HERSHEY_GREEK, letter) : nullptr;
      if (at) character(greek_code(static_cast<int>(at - HERSHEY_GREEK)));
    }
  }

  void set_level(int level) {
    number_may_start_ = true;
    level_ = level;
    h_ = h0_ * std::pow(LEVEL_SCALE, std::abs(level));
  }

  void reach(double y) {
    if (!out_->inked || y > out_->top) out_->top = y;
    if (!out_->inked || y < out_->bottom) out_->bottom = y;
    out_->inked = true;
  }

  // Over- and underlines under the glyph just placed, joined to the last
  // piece of line they continue.
  void rules(double advance) {
    auto add = [&](double y) {
      double t = RULE * h_;
      Rule* last = out_->rules.empty() ? nullptr : &out_->rules.back();
      if (last && last->y == y && last->thickness == t && last->x1 == x_)
        last->x1 = x_ + advance;
      else
        out_->rules.push_back(Rule{x_, x_ + advance, y, t});
      reach(y + t / 2);
      reach(y - t / 2);
    };
    if (overline_) add(yorg_ + OVERLINE * h_);
    if (underline_) add(yorg_ - UNDERLINE * h_);
  }

  void character(int code) {
    Face* face = face_with(family_, code);
    if (!face) return;
    const Glyph& g = glyph_of(face, code);
    double em = h_ / face->cap;
    double base = yorg_ - BASE_LINE * h_;
    if (out_->family.empty() && level_ == 0) {
      out_->family = face->family;
      out_->em = em;
    }
    Piece* p = out_->pieces.empty() ? nullptr : &out_->pieces.back();
    if (!p || p->face != face || p->em != em || p->base != base) {
      out_->pieces.push_back(Piece{face, em, base, {}, {}, {}});
      p = &out_->pieces.back();
    }
    char utf8[4];
    int length = utf8_encode(code, utf8);
    p->glyphs.push_back(cairo_glyph_t{g.index, x_, 0});
    p->utf8.append(utf8, static_cast<size_t>(length));
    p->clusters.push_back(cairo_text_cluster_t{length, 1});
    out_->plain.append(utf8, static_cast<size_t>(length));
    if (g.ink) {
      reach(base + g.top * em);
      reach(base - g.bottom * em);
    }
    double advance = g.advance * em;
    rules(advance);
    last_advance_ = advance;
    x_ += advance;
    number_may_start_ = code < 0x80 ? !(std::isalnum(code) || std::strchr(".)]_%'\"", code))
                                    : code == 0xD7 || code == 0xB1 || code == MINUS;
  }

  void stroke_glyph(int number) {
    const signed char* data;
    if (!vxP_hershey_glyph(number, &data)) return;
    double scale = h_ * STROKE_UNIT;
    int left = data[2];
    for (const signed char* pair = data + 4; !(pair[0] == 64 && pair[1] == 64); pair += 2)
      if (!(pair[0] == 64 && pair[1] == 0)) reach(yorg_ + pair[1] * scale);
    out_->strokes.push_back(StrokeGlyph{number, x_ - left * scale, yorg_, scale});
    double advance = (data[3] - data[2]) * scale;
    rules(advance);
    last_advance_ = advance;
    x_ += advance;
  }

  const VxStream* s_;
  Layout* out_;
  const char* name_;
  Family* family_;
  int font_;
  double h0_, h_;
  int level_ = 0;
  double x_ = 0, yorg_ = 0;
  double last_advance_ = 0;
  bool overline_ = false, underline_ = false;
  bool number_may_start_ = true;  // a number could begin at the next character
};

// Lays text out; false when the system has no outline font for it.
bool layout(const VxStream* s, const char* text, Layout* out) {
  if (!s->font_family[0]) return false;
  std::lock_guard<std::mutex> hold(cache_lock());
  Layouter layouter(s, out);
  if (!layouter.usable()) return false;
  layouter.run(text ? text : "");
  return true;
}

// ---- Drawing ----

bool finite_matrix(const cairo_matrix_t& m) {
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) &&
         std::isfinite(m.yy) && std::isfinite(m.x0) && std::isfinite(m.y0);
}

bool invertible(const cairo_matrix_t& m) {
  cairo_matrix_t copy = m;
  return finite_matrix(m) && cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

// The stroke glyph's strokes as a path in the glyph space (y downward).
void stroke_path(cairo_t* cr, const StrokeGlyph& g, double shift) {
  const signed char* data;
  if (!vxP_hershey_glyph(g.number, &data)) return;
  bool start = true;
  for (const signed char* pair = data + 4; !(pair[0] == 64 && pair[1] == 64); pair += 2) {
    if (pair[0] == 64 && pair[1] == 0) {
      start = true;
      continue;
    }
    double x = g.x + pair[0] * g.scale - shift, y = -(g.y + pair[1] * g.scale);
    if (start)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    start = false;
  }
}

void append_number(std::string* out, double v) {
  char text[32];
  snprintf(text, sizeof text, "%.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
  *out += text;
}

void append_escaped(std::string* out, const std::string& text) {
  for (unsigned char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default:
        // XML has no place for the other control characters.
        if (c >= 0x20 || c == '\t') *out += static_cast<char>(c);
        break;
    }
  }
}

// An invisible <text> over the glyphs, on the base line of the first level,
// as long as the glyphs' advance.
void svg_note(std::string* svg, const Layout& l, const cairo_matrix_t& space, double shift,
              double base) {
  if (l.plain.empty() || !(l.width > 0) || !(l.em > 0)) return;
  *svg += "<text transform=\"matrix(";
  const double m[6] = {space.xx, space.yx, space.xy, space.yy, space.x0, space.y0};
  for (int i = 0; i < 6; i++) {
    if (i) *svg += ' ';
    append_number(svg, m[i]);
  }
  *svg += ")\" x=\"";
  append_number(svg, -shift);
  *svg += "\" y=\"";
  append_number(svg, base);
  *svg += "\" font-family=\"";
  append_escaped(svg, l.family);
  *svg += "\" font-size=\"";
  append_number(svg, l.em);
  *svg += "\" textLength=\"";
  append_number(svg, l.width);
  *svg += "\" lengthAdjust=\"spacingAndGlyphs\" fill-opacity=\"0\" xml:space=\"preserve\">";
  append_escaped(svg, l.plain);
  *svg += "</text>\n";
}

}  // namespace

void vxP_outline_extent(const VxStream* stream, const char* text, VxTextExtent* out) {
  Layout l;
  if (!layout(stream, text, &l)) {
    vxP_hershey_extent(text, &out->length, &out->above, &out->below);
    return;
  }
  *out = VxTextExtent{static_cast<float>(l.width), static_cast<float>(l.top),
                      0.0f - static_cast<float>(l.bottom)};
}

bool vxP_outline_frame(const VxTextRecord& text, cairo_matrix_t* frame) {
  const VxStream* s = vxsc;
  // Coordinates handed in are those of the device the text was drawn for:
  // a copy's device map says how many of its units make a millimetre.
  bool mapped = (s->di_flags & DI_MAP) != 0;
  double px = mapped ? s->dimxpmm : s->xpmm, py = mapped ? s->dimypmm : s->ypmm;
  const float* m = text.xform;
  double ux = m[0] * px, uy = m[2] * py;  // one millimetre along the text, device units
  double vx = m[1] * px, vy = m[3] * py;  // one millimetre across it
  double a = 1, b = 0, c = 0, d = 1, x0 = text.x, y0 = text.y;
  if (s->di_flags) {
    // The transforms are affine: three points give them, far enough apart
    // that their truncation to device units does not show.
    constexpr int PROBE = 10000;
    int x[3] = {text.x, text.x + PROBE, text.x};
    int y[3] = {text.y, text.y, text.y + PROBE};
    int box[4];
    vxP_di_filter(x, y, 3, &box[0], &box[1], &box[2], &box[3]);
    a = (x[1] - x[0]) / static_cast<double>(PROBE);
    c = (y[1] - y[0]) / static_cast<double>(PROBE);
    b = (x[2] - x[0]) / static_cast<double>(PROBE);
    d = (y[2] - y[0]) / static_cast<double>(PROBE);
    x0 = x[0];
    y0 = y[0];
  }
  cairo_matrix_init(frame, a * ux + b * uy, c * ux + d * uy, a * vx + b * vy, c * vx + d * vy,
                    x0, y0);
  return invertible(*frame);
}

void vxP_outline_clip(cairo_t* cr, const cairo_matrix_t& to_surface) {
  const VxStream* s = vxsc;
  int x[4] = {s->clp_xmin, s->clp_xmax, s->clp_xmax, s->clp_xmin};
  int y[4] = {s->clp_ymin, s->clp_ymin, s->clp_ymax, s->clp_ymax};
  int bx[2] = {s->phy_xmin, s->phy_xmax}, by[2] = {s->phy_ymin, s->phy_ymax};
  if (s->di_flags) vxP_di_filter(x, y, 4, &bx[0], &bx[1], &by[0], &by[1]);
  cairo_save(cr);
  cairo_set_matrix(cr, &to_surface);
  cairo_new_path(cr);
  for (int i = 0; i < 4; i++) cairo_line_to(cr, x[i], y[i]);
  cairo_close_path(cr);
  cairo_restore(cr);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_set_matrix(cr, &to_surface);
  cairo_rectangle(cr, bx[0], by[0], bx[1] - bx[0] + 1, by[1] - by[0] + 1);
  cairo_restore(cr);
  cairo_clip(cr);
}

bool vxP_outline_draw(const VxTextRecord& text, const VxOutlineTarget& target, std::string* svg,
                      double* box) {
  Layout l;
  if (!layout(vxsc, text.string, &l)) return false;
  if (box) {
    double shift = text.just * l.width;
    box[0] = -shift;
    box[1] = l.bottom;
    box[2] = l.width - shift;
    box[3] = l.top;
  }
  if (!(vxsc->chr_ht > 0)) return true;
  cairo_t* cr = target.cr;
  // Glyphs are drawn in the text's frame turned y downward, as cairo's
  // glyphs are made.
  cairo_matrix_t flip, space;
  cairo_matrix_init_scale(&flip, 1, -1);
  cairo_matrix_multiply(&space, &flip, &target.frame);
  if (!invertible(space)) return true;
  // Glyphs far larger than any page (a character height out of all
  // measure) would put cairo's drawing context in an error state for good.
  double size = std::sqrt(std::fabs(space.xx * space.yy - space.xy * space.yx)) * l.em;
  if (!(size < MAX_GLYPH_SIZE)) return true;
  double shift = text.just * l.width;

  cairo_save(cr);
  cairo_matrix_t surface;
  cairo_get_matrix(cr, &surface);
  cairo_set_matrix(cr, &space);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options,
                                    target.raster ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  if (target.raster) cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  std::vector<cairo_glyph_t> glyphs;
  for (const Piece& p : l.pieces) {
    if (!(p.em > 0) || !std::isfinite(p.em)) continue;
    cairo_set_font_face(cr, p.face->face);
    cairo_set_font_size(cr, p.em);
    glyphs = p.glyphs;
    for (cairo_glyph_t& g : glyphs) {
      g.x -= shift;
      g.y = -p.base;
    }
    cairo_show_text_glyphs(cr, p.utf8.data(), static_cast<int>(p.utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), p.clusters.data(),
                           static_cast<int>(p.clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
  }
  for (const Rule& r : l.rules) cairo_rectangle(cr, r.x0 - shift, -(r.y + r.thickness / 2), r.x1 - r.x0, r.thickness);
  cairo_fill(cr);
  if (!l.strokes.empty()) {
    for (const StrokeGlyph& g : l.strokes) stroke_path(cr, g, shift);
    // The pen is measured on the surface, as the driver's lines are.
    cairo_set_matrix(cr, &surface);
    cairo_set_line_width(cr, target.pen_width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  if (svg) svg_note(svg, l, space, shift, BASE_LINE * vxsc->chr_ht);
  return true;
}
