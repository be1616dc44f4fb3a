// The Hershey text engine: loading the font set, fetching glyphs, decoding
// the text markup and stroking or measuring strings and symbols.
#include "draw/hershey.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/clip.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/libsearch.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "core/vxstream.h"
#include "data/pdf.h"
#include "draw/line.h"
#include "draw/markup.h"
#include "draw/textchar.h"

namespace {

constexpr int PEN_UP_X = 64;  // (64, 0): lift the pen
constexpr int END_Y = 64;     // (64, 64): end of the record

const char* const FONT_FILES[2] = {"vxstnd5.fnt", "vxxtnd5.fnt"};
const char FONT_LETTERS[] = "nris";
const char* const GREEK_LETTERS = HERSHEY_GREEK;
constexpr int GREEK_CODE = 128;

// The font set shared by all streams. Plain pointers keep the record free
// of constructors and destructors, so nothing runs for it outside calls.
struct FontSet {
  int loaded;      // the tables hold a set
  int loaded_set;  // 0 standard, 1 extended
  int nfonts;      // fonts in the set
  int nchars;      // lookup entries per font
  int nindex;      // index entries: the highest Hershey number
  int npairs;      // byte pairs in the stroke buffer
  short* lookup;         // owned, nfonts x nchars Hershey numbers
  short* index;          // owned, 1-based pair positions
  signed char* strokes;  // owned, 2 x npairs bytes
};

void release(FontSet* set) {
  delete[] set->lookup;
  delete[] set->index;
  delete[] set->strokes;
  *set = FontSet{};
}

// The loaded set and the set the next vxinit loads, of the calling thread:
// threads load, change and release their sets without touching another's.
thread_local FontSet fonts;
thread_local int pending_set = 1;

// Gives back the thread's set when the thread ends.
struct ReleaseAtThreadEnd {
  ~ReleaseAtThreadEnd() { release(&fonts); }
};
thread_local ReleaseAtThreadEnd release_at_thread_end;

// Points of one stroke while a glyph is walked.
constexpr int STROKE_POINTS = 250;

// What the text routines hand back or build up, one block a thread, made
// on the thread's first glyph (thread-local data stays small: see
// vxP_current_record).
struct TextScratch {
  signed char glyph[2 * HERSHEY_GLYPH_PAIRS];  // the last glyph fetched
  short symbols[HERSHEY_MAX_SYMBOLS];          // the last string decoded
  int stroke_x[STROKE_POINTS];
  int stroke_y[STROKE_POINTS];
};
thread_local std::unique_ptr<TextScratch> text_scratch;

TextScratch& scratch() {
  if (!text_scratch) text_scratch.reset(new TextScratch);
  return *text_scratch;
}

bool is_end(const signed char* pair) { return pair[0] == PEN_UP_X && pair[1] == END_Y; }
bool is_pen_up(const signed char* pair) { return pair[0] == PEN_UP_X && pair[1] == 0; }

int lookup_in_font(int font, int code) {
  if (!fonts.loaded || font < 1 || font > fonts.nfonts || code < 0 || code >= fonts.nchars)
    return 0;
  return fonts.lookup[(font - 1) * fonts.nchars + code];
}

// ---- Reading a font file ----

[[noreturn]] void bad_font_file() { vxexit("Unable to open or allocate memory for font file"); }

template <typename T>
T* allocate(int n) {
  T* p = new (std::nothrow) T[n > 0 ? n : 1];
  if (!p) vxexit("vxfntld: Out of memory while allocating font buffer.");
  return p;
}

[[nodiscard]] bool read_count(PdfStream* pdf, int* value) {
  uint16_t v;
  if (pdf_rd_short(pdf, &v) != PDF_OK) return false;
  *value = static_cast<int16_t>(v);
  return true;
}

[[nodiscard]] bool read_shorts(PdfStream* pdf, short* values, int n) {
  if (n == 0) return true;
  static_assert(sizeof(short) == sizeof(uint16_t), "16-bit shorts");
  return pdf_rd_shorts(pdf, reinterpret_cast<uint16_t*>(values), n) == PDF_OK;
}

// Reads the tables of a font file into set. False when the file is short.
[[nodiscard]] bool read_font_file(PdfStream* pdf, FontSet* set) {
  int header;
  if (!read_count(pdf, &header) || header < 0) return false;
  set->nfonts = header / 256;
  set->nchars = header & 255;
  int nlookup = set->nfonts * set->nchars;
  set->lookup = allocate<short>(nlookup);
  if (!read_shorts(pdf, set->lookup, nlookup)) return false;
  if (!read_count(pdf, &set->nindex) || set->nindex < 0) return false;
  set->index = allocate<short>(set->nindex);
  if (!read_shorts(pdf, set->index, set->nindex)) return false;
  if (!read_count(pdf, &set->npairs) || set->npairs < 0) return false;
  set->strokes = allocate<signed char>(2 * set->npairs);
  int nbytes = 2 * set->npairs;
  return nbytes == 0 ||
         pdf_rdx(reinterpret_cast<unsigned char*>(set->strokes), nbytes, pdf) == nbytes;
}

// Every lookup entry must name an index entry or none, and every index
// entry must start a record that holds its bounds and ends inside the
// stroke buffer, so that no later fetch reads outside the tables.
[[nodiscard]] bool tables_consistent(const FontSet& set) {
  for (int i = 0; i < set.nfonts * set.nchars; i++)
    if (set.lookup[i] < 0 || set.lookup[i] > set.nindex) return false;
  // next_end[p]: the first end marker at or after pair p, or -1.
  std::unique_ptr<int[]> next_end(allocate<int>(set.npairs + 1));
  next_end[set.npairs] = -1;
  for (int p = set.npairs - 1; p >= 0; p--)
    next_end[p] = is_end(&set.strokes[2 * p]) ? p : next_end[p + 1];
  for (int h = 0; h < set.nindex; h++) {
    int p = set.index[h];
    if (p == 0) continue;
    if (p < 0 || p > set.npairs) return false;
    int end = next_end[p - 1];
    if (end < 0 || end - (p - 1) < 2) return false;
  }
  return true;
}

}  // namespace

// ---- Font sets ----

void vxP_hershey_free() {
  if (fonts.loaded) release(&fonts);
}

void vxfntld(int set) {
  set = set != 0;
  if (fonts.loaded && fonts.loaded_set == set) return;
  // The new set is read whole before it replaces the loaded one, so that a
  // missing or damaged file leaves the set that works.
  FontSet read{};
  PdfStream* pdf = vxP_open_library_file(FONT_FILES[set]);
  bool ok = pdf && read_font_file(pdf, &read) && tables_consistent(read);
  if (pdf) pdf_close_stream(pdf);
  if (!ok) {
    release(&read);
    // Later streams start with the other set, which may load.
    pending_set = !set;
    bad_font_file();
  }
  vxP_hershey_free();
  fonts = read;
  fonts.loaded = 1;
  fonts.loaded_set = set;
  // Its first use in the thread arms its release.
  static_cast<void>(&release_at_thread_end);
}

void vxfontld(int set) {
  if (vxsc->level <= 0) {
    pending_set = set != 0;
    return;
  }
  vxfntld(set);
}

void vxP_hershey_init_stream() {
  vxsc->font = 1;
  vxfntld(pending_set);
}

void vxfont(int font) {
  if (!vxP_require_init("vxfont")) return;
  if (font < 1 || font > 4) {
    vxabort("vxfont: Invalid font");
    return;
  }
  vxsc->font = font;
}

int vxP_hershey_font_count() { return fonts.loaded ? fonts.nfonts : 0; }

int vxP_hershey_lookup(int code) {
  int font = vxsc->font > fonts.nfonts ? 1 : vxsc->font;
  return lookup_in_font(font, code);
}

// ---- Glyphs ----

int vxP_hershey_glyph(int h, const signed char** data) {
  if (!fonts.loaded || h - 1 < 0 || h - 1 >= fonts.nindex) return 0;
  int p = fonts.index[h - 1];
  if (p == 0) return 0;
  const signed char* src = &fonts.strokes[2 * (p - 1)];
  int avail = fonts.npairs - (p - 1);
  int n = 0;
  bool ended = false;
  signed char* glyph_buffer = scratch().glyph;
  while (n < HERSHEY_GLYPH_PAIRS && n < avail) {
    glyph_buffer[2 * n] = src[2 * n];
    glyph_buffer[2 * n + 1] = src[2 * n + 1];
    n++;
    if (is_end(&src[2 * (n - 1)])) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    glyph_buffer[2 * (n - 1)] = PEN_UP_X;
    glyph_buffer[2 * (n - 1) + 1] = END_Y;
  }
  *data = glyph_buffer;
  return 1;
}

namespace {

void flush_stroke(int* stroke_x, int* stroke_y, int n) {
  if (n > 0) vxP_polyline_phys(stroke_x, stroke_y, n);
}

// Walks the vertices of a glyph record from pair 2, sending each stroke as
// one device polyline; map turns a vertex into a device point.
template <typename Map>
void stroke_glyph(const signed char* glyph, Map map) {
  int* stroke_x = scratch().stroke_x;
  int* stroke_y = scratch().stroke_y;
  int n = 0;
  bool start = true;
  for (const signed char* pair = glyph + 4; !is_end(pair); pair += 2) {
    if (is_pen_up(pair)) {
      flush_stroke(stroke_x, stroke_y, n);
      n = 0;
      start = true;
      continue;
    }
    int px, py;
    map(pair[0], pair[1], &px, &py);
    if (start) {
      flush_stroke(stroke_x, stroke_y, n);
      n = 0;
      vxP_moveto_phys(px, py);
      start = false;
    }
    if (n < STROKE_POINTS) {
      stroke_x[n] = px;
      stroke_y[n] = py;
      n++;
    }
  }
  flush_stroke(stroke_x, stroke_y, n);
}

// Glyphs are stroked solid whatever the line style; the style itself is
// left as it was.
class SolidLines {
 public:
  SolidLines() : saved_(vxsc->nms) { vxsc->nms = 0; }
  ~SolidLines() { vxsc->nms = saved_; }
  SolidLines(const SolidLines&) = delete;
  SolidLines& operator=(const SolidLines&) = delete;

 private:
  int saved_;
};

}  // namespace

namespace {

// A filled marker of the fonts (the filled circle, square, triangles,
// diamond, star): a closed outline first, then at least three strokes of
// two points each, all level or all upright, that hatch it. The outline's
// pairs are counted into *outline (the end marker not included).
bool is_filled_glyph(const signed char* glyph, int* outline) {
  const signed char* pair = glyph + 4;
  const signed char* first = pair;
  int n = 0;
  for (; !is_end(pair) && !is_pen_up(pair); pair += 2) n++;
  if (n < 4 || n > STROKE_POINTS || first[0] != pair[-2] || first[1] != pair[-1]) return false;
  int hatches = 0, level = 0;
  while (!is_end(pair)) {
    pair += 2;  // the pen up
    const signed char* a = pair;
    int points = 0;
    for (; !is_end(pair) && !is_pen_up(pair); pair += 2) points++;
    if (points != 2) return false;
    level += a[1] == a[3];
    if (a[1] != a[3] && a[0] != a[2]) return false;
    hatches++;
  }
  *outline = n;
  return hatches >= 3 && (level == 0 || level == hatches);
}

void fill_clipped(short* x, short* y, int n) { vxP_driver_fill(x, y, n); }

// Glyph units to device points of a symbol centred on (x, y) at the symbol
// height: glyph coordinates as they are, relative to the glyph's origin.
struct SymbolMap {
  int x, y;
  float xs, ys;  // device units per glyph unit
  void operator()(int cx, int cy, int* px, int* py) const {
    *px = x + vxP_round(cx * xs);
    *py = y + vxP_round(cy * ys);
  }
};

SymbolMap symbol_map(int x, int y) {
  float scale = vxsc->sym_ht * 0.05f;
  return {x, y, scale * vxsc->xpmm, scale * vxsc->ypmm};
}

// The stamp of glyph h at the symbol height: the strokes vxP_hershey_symbol
// draws for a symbol centred on (0, 0), the filled outline alone for a
// filled marker on a device that fills. False when the glyph does not fit
// a stamp.
bool symbol_stamp(const signed char* glyph, VxStamp* stamp) {
  vxP_stamp_clear(stamp);
  SymbolMap map = symbol_map(0, 0);
  int x[STROKE_POINTS], y[STROKE_POINTS];
  int outline = 0;
  if (vxsc->drv_solid_fill && is_filled_glyph(glyph, &outline)) {
    const signed char* pair = glyph + 4;
    for (int i = 0; i < outline; i++, pair += 2) map(pair[0], pair[1], &x[i], &y[i]);
    stamp->filled = 1;
    return vxP_stamp_add_stroke(stamp, x, y, outline);
  }
  int n = 0;
  for (const signed char* pair = glyph + 4;; pair += 2) {
    if (is_end(pair) || is_pen_up(pair)) {
      if (!vxP_stamp_add_stroke(stamp, x, y, n)) return false;
      n = 0;
      if (is_end(pair)) return true;
      continue;
    }
    if (n < STROKE_POINTS) {
      map(pair[0], pair[1], &x[n], &y[n]);
      n++;
    }
  }
}

// Where the stamp centred on (x, y) lies against the clip rectangle:
// wholly inside, where clipping leaves it as it is; wholly beyond an edge,
// where clipping leaves nothing; across an edge, with its centre a device
// point; or too far out for one.
enum class Lies { kInside, kBeyond, kAcross, kFar };

// clip: xmin, xmax, ymin, ymax.
inline Lies where_it_lies(const VxStamp& s, const int* clip, int x, int y) {
  int x0 = x + s.xmin, x1 = x + s.xmax, y0 = y + s.ymin, y1 = y + s.ymax;
  if (x0 >= clip[0] && x1 <= clip[1] && y0 >= clip[2] && y1 <= clip[3]) return Lies::kInside;
  if (x1 < clip[0] || x0 > clip[1] || y1 < clip[2] || y0 > clip[3]) return Lies::kBeyond;
  return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767 ? Lies::kAcross : Lies::kFar;
}

// Draws symbols of one stamp in their order: those wholly inside the clip
// rectangle in calls of VX_MAX_POINTS to the driver interface, those across
// its edge likewise with the rectangle that cuts them, the rest (none but
// in odd worlds) one by one by `alone` (stroke by stroke, clipped). The pen
// ends on the last centre.
template <typename Alone>
void stamp_symbols(const VxStamp& stamp, int n, const int* x, const int* y, Alone alone) {
  short bx[VX_MAX_POINTS], by[VX_MAX_POINTS];
  int k = 0;
  bool cut = false;  // the calls' symbols lie across the rectangle
  const int clip[4] = {vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax};
  auto flush = [&] {
    if (k > 0) vxP_driver_symbols(&stamp, bx, by, k, cut ? clip : nullptr);
    k = 0;
  };
  for (int i = 0; i < n; i++) {
    Lies lies = where_it_lies(stamp, clip, x[i], y[i]);
    if (lies == Lies::kBeyond) continue;
    if (lies == Lies::kFar) {
      flush();
      alone(x[i], y[i]);
      continue;
    }
    if (cut != (lies == Lies::kAcross)) {
      flush();
      cut = !cut;
    }
    bx[k] = static_cast<short>(x[i]);
    by[k] = static_cast<short>(y[i]);
    if (++k == VX_MAX_POINTS) flush();
  }
  flush();
  if (n > 0) vxP_moveto_phys(x[n - 1], y[n - 1]);
}

// Fills the outline solid in the pen's colour, whatever the fill pattern,
// and strokes it, so that its edge lies where the hatched glyph's does. The
// pattern change is announced, so that the plot buffer and metafiles fill
// the same way.
void fill_outline(const int* x, const int* y, int n) {
  int saved = vxsc->patt;
  if (saved != 0) {
    vxsc->patt = 0;
    vxP_driver_state(STATE_FILL_PATTERN);
  }
  vxP_clip_polygon(x, y, n, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax,
                   fill_clipped);
  if (saved != 0) {
    vxsc->patt = saved;
    vxP_driver_state(STATE_FILL_PATTERN);
  }
  vxP_moveto_phys(x[0], y[0]);
  vxP_polyline_phys(x, y, n);
}

}  // namespace

// Every symbol of the library is drawn here. A filled marker is a filled
// polygon on a device that fills polygons: its hatch of lines a pen's
// width apart shows as stripes at any resolution finer than the window's.
// This is the symbol stroke by stroke, clipped; vxP_hershey_symbols draws
// the same as stamps.
void vxP_hershey_symbol(int h, int x, int y) {
  const signed char* glyph;
  if (!vxP_hershey_glyph(h, &glyph)) {
    vxP_moveto_phys(x, y);
    return;
  }
  SolidLines solid;
  auto map = symbol_map(x, y);
  int outline = 0;
  if (vxsc->drv_solid_fill && is_filled_glyph(glyph, &outline)) {
    const signed char* pair = glyph + 4;
    int* stroke_x = scratch().stroke_x;
    int* stroke_y = scratch().stroke_y;
    for (int i = 0; i < outline; i++, pair += 2) map(pair[0], pair[1], &stroke_x[i], &stroke_y[i]);
    fill_outline(stroke_x, stroke_y, outline);
  } else {
    stroke_glyph(glyph, map);
  }
  vxP_moveto_phys(x, y);
}

void vxP_hershey_symbols(int h, int n, const int* x, const int* y) {
  const signed char* glyph;
  VxStamp stamp;
  if (n <= 0) return;
  if (vxsc->unbatched || !vxP_hershey_glyph(h, &glyph) || !symbol_stamp(glyph, &stamp)) {
    for (int i = 0; i < n; i++) vxP_hershey_symbol(h, x[i], y[i]);
    return;
  }
  stamp_symbols(stamp, n, x, y, [h](int px, int py) { vxP_hershey_symbol(h, px, py); });
}

// A dot is a line of no length; a dashed style draws nothing of it.
void vxP_symbol_dots(int n, const int* x, const int* y) {
  auto dot = [](int px, int py) {
    vxP_moveto_phys(px, py);
    vxP_lineto_phys(px, py);
  };
  if (vxsc->unbatched || vxsc->nms != 0) {
    for (int i = 0; i < n; i++) dot(x[i], y[i]);
    return;
  }
  VxStamp stamp;
  vxP_stamp_clear(&stamp);
  const int zero[2] = {0, 0};
  static_cast<void>(vxP_stamp_add_stroke(&stamp, zero, zero, 2));
  stamp_symbols(stamp, n, x, y, dot);
}

// ---- Decoding ----

void vxP_hershey_decode(const char* text, const short** symbols, int* count) {
  char esc = vxsc->text_escape ? vxsc->text_escape : '#';
  int font = vxsc->font > fonts.nfonts ? 1 : vxsc->font;
  int n = 0;
  short* symbol_list = scratch().symbols;
  auto emit = [&](int value) { symbol_list[n++] = static_cast<short>(value); };
  VxMarkupScanner scan(text, esc);
  while (n < HERSHEY_MAX_SYMBOLS) {
    VxMarkupToken t = scan.next();
    if (t.kind == VxMarkupToken::END) break;
    if (t.kind == VxMarkupToken::TEXT) {
      for (int i = 0; i < t.length && n < HERSHEY_MAX_SYMBOLS; i++)
        emit(lookup_in_font(font, static_cast<unsigned char>(t.text[i])));
      continue;
    }
    if (t.kind == VxMarkupToken::CHAR) {
      // A UTF-8 character: the glyph the escapes would give it.
      const VxTextChar& tc = scan.character();
      if (tc.letter) {
        // A letter beyond ASCII, whole or not at all.
        short run[TEXT_LETTER_SYMBOLS];
        int k = vxP_text_letter_symbols(*tc.letter, font, lookup_in_font, run);
        if (n + k > HERSHEY_MAX_SYMBOLS) break;
        for (int i = 0; i < k; i++) emit(run[i]);
      } else if (tc.sequence) {
        // A run of the font's characters, whole or not at all.
        int k = static_cast<int>(std::strlen(tc.sequence));
        if (n + k > HERSHEY_MAX_SYMBOLS) break;
        for (const char* c = tc.sequence; *c; c++)
          emit(*c == '^'   ? HERSHEY_RAISE
               : *c == '_' ? HERSHEY_LOWER
                           : lookup_in_font(font, static_cast<unsigned char>(*c)));
      } else if (tc.ascii)
        emit(lookup_in_font(font, tc.ascii));
      else if (tc.greek >= 0)
        emit(lookup_in_font(font, GREEK_CODE + tc.greek));
      else
        emit(tc.hershey);
      continue;
    }
    // An escape that ends the string is an ordinary character. The letter
    // an escape takes is one character: a letter outside ASCII names
    // nothing, and its bytes go with it.
    if (scan.at_end()) {
      emit(lookup_in_font(font, static_cast<unsigned char>(esc)));
      continue;
    }
    int d = scan.take_char();
    if (d == static_cast<unsigned char>(esc)) {
      emit(lookup_in_font(font, d));
    } else if (d == 'u' || d == 'U') {
      emit(HERSHEY_RAISE);
    } else if (d == 'd' || d == 'D') {
      emit(HERSHEY_LOWER);
    } else if (d == 'b' || d == 'B') {
      emit(HERSHEY_BACKSPACE);
    } else if (d == '+') {
      emit(HERSHEY_OVERLINE);
    } else if (d == '-') {
      emit(HERSHEY_UNDERLINE);
    } else if (d == '(') {
      // A glyph by number; numbers past the 16-bit range name no glyph
      // rather than wrapping round into the control codes.
      long number = scan.take_number();
      emit(number <= INT16_MAX ? static_cast<int>(number) : 0);
    } else if (d == 'f' || d == 'F') {
      int letter = scan.take_char();
      if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
      const char* at = letter ? std::strchr(FONT_LETTERS, letter) : nullptr;
      font = at ? static_cast<int>(at - FONT_LETTERS) + 1 : 1;
      if (font > fonts.nfonts) font = 1;
    } else if (d == 'g' || d == 'G') {
      int letter = scan.take_char();
      const char* at = letter ? std::strchr(GREEK_LETTERS, letter) : nullptr;
      int k = at ? static_cast<int>(at - GREEK_LETTERS) : -1;
      emit(lookup_in_font(font, GREEK_CODE + k));
    }
    // Any other letter names no sequence: both are dropped.
  }
  *symbols = symbol_list;
  *count = n;
}

// ---- Drawing and measuring ----

namespace {

// The drawing state of one string.
struct TextState {
  const float* xform;
  int base;
  int refx, refy;
  float xscale, yscale;  // device units per millimetre
  float scale0, scale;   // millimetres per font unit
  int level;
  float xorg, yorg;      // millimetres from the reference point
  int width;             // advance of the last glyph, font units
  bool overline, underline;
};

// Where accents go on the last glyph drawn, in its font units, and how its
// units map to the string.
struct MarkAnchor {
  bool set;
  int left, ybase;       // the glyph's left bound and base offset
  float xorg, yorg, scale;
  float top_x, top_y;    // middle of the top of its ink
  float foot_x, foot_y;  // middle of the foot of its ink
  float mid_x, mid_y;    // middle of its ink
};

// The extent of a glyph's ink, and the middle of the ink within two units
// of its top and of its foot.
struct Ink {
  bool any;
  int x0, x1, y0, y1;
  float top_x, foot_x;
};

Ink glyph_ink(const signed char* glyph) {
  Ink k{false, 127, -128, 127, -128, 0, 0};
  for (const signed char* p = glyph + 4; !is_end(p); p += 2) {
    if (is_pen_up(p)) continue;
    k.any = true;
    k.x0 = std::min<int>(k.x0, p[0]);
    k.x1 = std::max<int>(k.x1, p[0]);
    k.y0 = std::min<int>(k.y0, p[1]);
    k.y1 = std::max<int>(k.y1, p[1]);
  }
  int tx0 = 127, tx1 = -128, fx0 = 127, fx1 = -128;
  for (const signed char* p = glyph + 4; k.any && !is_end(p); p += 2) {
    if (is_pen_up(p)) continue;
    if (p[1] >= k.y1 - 2) tx0 = std::min<int>(tx0, p[0]), tx1 = std::max<int>(tx1, p[0]);
    if (p[1] <= k.y0 + 2) fx0 = std::min<int>(fx0, p[0]), fx1 = std::max<int>(fx1, p[0]);
  }
  k.top_x = (tx0 + tx1) / 2.0f;
  k.foot_x = (fx0 + fx1) / 2.0f;
  return k;
}

float level_scale(float scale0, int level) {
  return scale0 * std::pow(0.75f, static_cast<float>(std::abs(level)));
}

void to_device(const TextState& t, float x, float y, int* px, int* py) {
  const float* m = t.xform;
  *px = t.refx + vxP_round(t.xscale * (m[0] * x + m[1] * y));
  *py = t.refy + vxP_round(t.yscale * (m[2] * x + m[3] * y));
}

void text_line(const TextState& t, float x1, float x2, float y) {
  int px, py;
  to_device(t, x1, y, &px, &py);
  vxP_moveto_phys(px, py);
  to_device(t, x2, y, &px, &py);
  vxP_lineto_phys(px, py);
}

// Notes where accents go on the glyph about to be drawn at the origin.
void set_anchor(const signed char* glyph, const TextState& t, MarkAnchor* a) {
  Ink k = glyph_ink(glyph);
  a->set = k.any;
  a->left = glyph[2];
  a->ybase = t.base ? glyph[0] : 0;
  a->xorg = t.xorg;
  a->yorg = t.yorg;
  a->scale = t.scale;
  a->top_x = k.top_x;
  a->top_y = static_cast<float>(k.y1);
  a->foot_x = k.foot_x;
  a->foot_y = static_cast<float>(k.y0);
  a->mid_x = (k.x0 + k.x1) / 2.0f;
  a->mid_y = (k.y0 + k.y1) / 2.0f;
}

// Draws an accent on the glyph of the anchor; the origin stays.
void hershey_mark(const signed char* glyph, const MarkAnchor& a, const TextState& t) {
  Ink k = glyph_ink(glyph);
  if (!a.set || !k.any) return;
  float ax = k.y0 >= 0 ? a.top_x : k.y1 <= 0 ? a.foot_x : a.mid_x;
  float ay = k.y0 >= 0 ? a.top_y : k.y1 <= 0 ? a.foot_y : a.mid_y;
  stroke_glyph(glyph, [&](int cx, int cy, int* px, int* py) {
    float x = (cx + ax - a.left) * a.scale + a.xorg;
    float y = (cy + ay - a.ybase) * a.scale + a.yorg;
    to_device(t, x, y, px, py);
  });
}

// Draws one glyph at the string origin and moves the origin past it.
void hershey_char(const signed char* glyph, TextState* t) {
  int left = glyph[2];
  t->width = glyph[3] - glyph[2];
  int ybase = t->base ? glyph[0] : 0;
  int ydisp = t->base ? 0 : glyph[0];
  stroke_glyph(glyph, [&](int cx, int cy, int* px, int* py) {
    float x = (cx - left) * t->scale + t->xorg;
    float y = (cy - ybase) * t->scale + t->yorg;
    to_device(*t, x, y, px, py);
  });
  float xend = t->xorg + t->scale * t->width;
  if (t->overline) text_line(*t, t->xorg, xend, t->yorg + t->scale * (ydisp + 30));
  if (t->underline) text_line(*t, t->xorg, xend, t->yorg + t->scale * (ydisp - 5));
  t->xorg = xend;
}

}  // namespace

void vxP_hershey_string(int base, const float* xform, int refx, int refy,
                        const char* text) {
  TextState t{};
  t.xform = xform;
  t.base = base;
  t.refx = refx;
  t.refy = refy;
  t.xscale = vxsc->xpmm;
  t.yscale = vxsc->ypmm;
  t.scale0 = t.scale = vxsc->chr_ht * 0.05f;
  SolidLines solid;
  MarkAnchor anchor{};
  const short* symbols;
  int n;
  vxP_hershey_decode(text, &symbols, &n);
  for (int i = 0; i < n; i++) {
    int code = symbols[i];
    const signed char* glyph;
    switch (code) {
      case HERSHEY_MARK:
        if (++i < n && symbols[i] > 0 && vxP_hershey_glyph(symbols[i], &glyph))
          hershey_mark(glyph, anchor, t);
        break;
      case HERSHEY_RAISE:
        t.level++;
        t.yorg += 16.0f * t.scale;
        t.scale = level_scale(t.scale0, t.level);
        break;
      case HERSHEY_LOWER:
        t.level--;
        t.scale = level_scale(t.scale0, t.level);
        t.yorg -= 16.0f * t.scale;
        break;
      case HERSHEY_BACKSPACE:
        t.xorg -= t.width * t.scale;
        break;
      case HERSHEY_OVERLINE:
        t.overline = !t.overline;
        break;
      case HERSHEY_UNDERLINE:
        t.underline = !t.underline;
        break;
      default:
        if (code > 0 && vxP_hershey_glyph(code, &glyph)) {
          if (i + 1 < n && symbols[i + 1] == HERSHEY_MARK) set_anchor(glyph, t, &anchor);
          hershey_char(glyph, &t);
        }
        break;
    }
  }
}

float vxP_hershey_length(const char* text) {
  float length, above, below;
  vxP_hershey_extent(text, &length, &above, &below);
  return length;
}

void vxP_hershey_extent(const char* text, float* length, float* above, float* below) {
  float scale0 = vxsc->chr_ht * 0.05f;
  float scale = scale0;
  float x = 0.0f, y = 0.0f;  // the string origin, millimetres
  float top = 0.0f, bottom = 0.0f;
  bool inked = false;
  bool overline = false, underline = false;
  int level = 0;
  int width = 0;
  Ink base_ink{};  // the glyph an accent goes on
  float base_scale = scale;
  auto take = [&](float v) {
    if (!inked || v > top) top = v;
    if (!inked || v < bottom) bottom = v;
    inked = true;
  };
  const short* symbols;
  int n;
  vxP_hershey_decode(text, &symbols, &n);
  for (int i = 0; i < n; i++) {
    int code = symbols[i];
    const signed char* glyph;
    if (code == HERSHEY_RAISE) {
      level++;
      y += 16.0f * scale;
      scale = level_scale(scale0, level);
    } else if (code == HERSHEY_LOWER) {
      level--;
      scale = level_scale(scale0, level);
      y -= 16.0f * scale;
    } else if (code == HERSHEY_BACKSPACE) {
      x -= width * scale;
    } else if (code == HERSHEY_OVERLINE) {
      overline = !overline;
    } else if (code == HERSHEY_UNDERLINE) {
      underline = !underline;
    } else if (code == HERSHEY_MARK) {
      // An accent takes no room; its ink goes where the drawing puts it.
      if (++i < n && symbols[i] > 0 && base_ink.any && vxP_hershey_glyph(symbols[i], &glyph)) {
        Ink mark = glyph_ink(glyph);
        if (mark.any) {
          float at = mark.y0 >= 0   ? base_ink.y1
                     : mark.y1 <= 0 ? base_ink.y0
                                    : (base_ink.y0 + base_ink.y1) / 2.0f;
          take((mark.y1 + at) * base_scale + y);
          take((mark.y0 + at) * base_scale + y);
        }
      }
    } else if (code > 0 && vxP_hershey_glyph(code, &glyph)) {
      width = glyph[3] - glyph[2];
      if (i + 1 < n && symbols[i + 1] == HERSHEY_MARK) {
        base_ink = glyph_ink(glyph);
        base_scale = scale;
      }
      for (const signed char* pair = glyph + 4; !is_end(pair); pair += 2)
        if (!is_pen_up(pair)) take(pair[1] * scale + y);
      if (overline) take(y + scale * (glyph[0] + 30));
      if (underline) take(y + scale * (glyph[0] - 5));
      x += width * scale;
    }
  }
  *length = x;
  *above = top;
  *below = 0.0f - bottom;  // not -0 for nothing drawn
}
