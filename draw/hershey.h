// The Hershey text engine: the font set shared by all streams, glyph
// records, the text markup and the drawing and measuring of strings.
//
// A glyph record is a run of signed byte pairs in font units, y upward:
// pair 0 holds the glyph's base line (its vertical reference offset), pair 1
// its left and right bounds, then come the vertices, with (64, 0) between
// strokes and (64, 64) at the end.
#ifndef VX_DRAW_HERSHEY_H
#define VX_DRAW_HERSHEY_H

struct VxTextExtent;

// Symbol codes of a decoded string besides Hershey numbers (> 0).
enum {
  HERSHEY_RAISE = -1,      // superscript, or end of a subscript
  HERSHEY_LOWER = -2,      // subscript, or end of a superscript
  HERSHEY_BACKSPACE = -3,  // back over the last glyph drawn
  HERSHEY_OVERLINE = -4,   // toggle overline
  HERSHEY_UNDERLINE = -5,  // toggle underline
  HERSHEY_MARK = -6,       // the next glyph is an accent on the last glyph
};

constexpr int HERSHEY_GLYPH_PAIRS = 125;  // longest record a fetch copies
constexpr int HERSHEY_MAX_SYMBOLS = 300;  // longest decoded string
constexpr int HERSHEY_CHARS = 176;        // ASCII codes, then 48 Greek letters

// Makes font 1..4 (normal, roman, italic, script) the stream's font.
void vxfont(int font);
// Chooses the font set: 0 standard, anything else extended. Before vxinit
// the choice waits for vxinit; afterwards the set is loaded at once.
void vxfontld(int set);
// Loads a font set unless it is the one loaded. A file that is missing,
// short or whose tables point outside themselves ends the program.
void vxfntld(int set);
// Releases the font set; nothing happens when none is loaded.
void vxP_hershey_free();
// The font step of vxinit: font 1, and the pending set loaded.
void vxP_hershey_init_stream();

// Number of fonts of the loaded set (0 when none is loaded).
int vxP_hershey_font_count();
// The Hershey number of code in the stream's current font (font 1 when the
// set has fewer fonts); 0 for no glyph or a code outside the table.
int vxP_hershey_lookup(int code);

// Copies the record of Hershey number h into the glyph buffer and points
// *data at it; 0 when the set has no glyph h. A copied record always ends
// with the end marker.
[[nodiscard]] int vxP_hershey_glyph(int h, const signed char** data);

// Decodes text into the library-wide symbol list (at most 300 codes). An
// accent follows HERSHEY_MARK: it is drawn on the glyph before it, over the
// middle of its top when the accent stands on y >= 0, under the middle of
// its foot when it hangs from y <= 0, else on the middle of its ink, and it
// takes no room.
void vxP_hershey_decode(const char* text, const short** symbols, int* count);

// Draws text with its reference point at device (refx, refy). xform maps a
// point (x, y) in millimetres relative to the reference point to
// (xform[0] x + xform[1] y, xform[2] x + xform[3] y). base is 0 for all text
// the library draws: glyphs then keep their reference point on the
// reference line; otherwise their base lines sit on it.
void vxP_hershey_string(int base, const float* xform, int refx, int refy,
                        const char* text);
// The length of text in millimetres at the current character height.
float vxP_hershey_length(const char* text);
// The same length, and how far the strokes of text reach above and below
// its reference line (the line vxP_hershey_string puts on the reference
// point), in millimetres; 0 and 0 for text that draws nothing.
void vxP_hershey_extent(const char* text, float* length, float* above, float* below);

// Strokes Hershey glyph h centred on device (x, y) at the symbol height;
// the pen ends on (x, y). A number without glyph only moves the pen.
void vxP_hershey_symbol(int h, int x, int y);
// The same for n symbols centred on (x[i], y[i]): those wholly inside the
// clip rectangle go to the driver interface as stamps (core/symbols.h), the
// others are drawn one by one; the pen ends on the last. The stream's
// unbatched flag draws every symbol one by one.
void vxP_hershey_symbols(int h, int n, const int* x, const int* y);
// Dots (a segment of no length each, solid or not as the line style is)
// centred on (x[i], y[i]), as stamps when the line style is solid.
void vxP_symbol_dots(int n, const int* x, const int* y);

#endif  // VX_DRAW_HERSHEY_H
