// Symbols as glyphs of a cairo user font, for the cairo devices and the
// widget's anti-aliased mode.
//
// A stamp (core/symbols.h) drawn with a pen in a device's surface units is
// one glyph: cairo draws its outline once and places it at every symbol
// (on an image, from its glyph cache, a few pixels' work each; in a PDF or
// SVG file, as a glyph of a Type 3 font or a symbol definition, a few bytes
// a symbol). On a raster the glyphs are placed on whole pixels, each symbol
// centred on the pixel its centre falls in, so that every symbol of a
// stamp has the same pixels; vector files place them where they fall.
//
// The symbols of a run (one pen, one colour) are drawn by one call: where
// they overlap, their ink is the union of their shapes, as one path's is,
// and a symbol that repeats one of the run where it lies is drawn once. A
// run gives the same picture however its symbols were handed over.
#ifndef VX_DRIVERS_SYMBOLFONT_H
#define VX_DRIVERS_SYMBOLFONT_H

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/symbols.h"

class VxSymbolFont {
 public:
  // raster: the glyphs are placed on whole pixels of an image.
  explicit VxSymbolFont(bool raster);
  ~VxSymbolFont();
  VxSymbolFont(const VxSymbolFont&) = delete;
  VxSymbolFont& operator=(const VxSymbolFont&) = delete;

  // The glyph of a stamp whose offset (dx, dy) lies at (m[0] dx + m[1] dy,
  // m[2] dx + m[3] dy) surface units from its centre, drawn with a pen of
  // the given width, butt caps and mitred joins; a stroke of no length is a
  // disc of diameter dot. Glyphs are made once and never change.
  unsigned long glyph(const VxStamp& stamp, const double m[4], double pen, double dot);
  // The box of a glyph's ink around its centre, surface units.
  void glyph_box(unsigned long glyph, double box[4]) const;
  // Draws a glyph on cr in font units (cairo's user-font callback).
  bool draw_glyph(unsigned long glyph, cairo_t* cr) const;
  // The font to draw the glyphs with, on a context whose matrix is the
  // identity (surface units); valid as long as this.
  cairo_scaled_font_t* scaled_font();
  bool raster() const { return raster_; }

  struct Glyph;  // what a glyph draws

 private:
  bool raster_;
  cairo_font_face_t* face_ = nullptr;
  cairo_scaled_font_t* scaled_ = nullptr;
  std::vector<std::unique_ptr<Glyph>> glyphs_;
  unsigned long last_ = 0;  // the last glyph asked for, for the common repeat
};

// The run of symbols not drawn yet: their glyphs and positions.
class VxGlyphRun {
 public:
  // Adds a symbol's glyph centred on surface point (u, v).
  void add(unsigned long glyph, double u, double v);
  bool empty() const { return glyphs_.empty(); }
  size_t size() const { return glyphs_.size(); }
  // Draws the run with cr's source and empties it, unless keep asks to draw
  // it on another context too; the glyphs' ink widens box (x0, y0, x1, y1
  // in surface units) when it is given.
  void draw(cairo_t* cr, VxSymbolFont* font, double* box = nullptr, bool keep = false);
  void clear() { glyphs_.clear(); }

 private:
  void drop_repeats(bool raster);

  std::vector<cairo_glyph_t> glyphs_;
  // Kept from run to run: the sort's arrays, the raster's record of the
  // pixels each glyph took.
  std::vector<std::pair<uint64_t, uint32_t>> keys_, keys2_;
  std::vector<cairo_glyph_t> sorted_;
  std::vector<uint64_t> seen_;
};

#endif  // VX_DRIVERS_SYMBOLFONT_H
