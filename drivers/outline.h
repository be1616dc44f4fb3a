// Text in outline fonts, for the drivers that draw with cairo (pdf, svg, png
// and the Tk window): fontconfig finds the faces of the stream's font family,
// FreeType reads them and cairo measures and draws the glyphs. Nothing here
// needs a display.
//
// A string is laid out as the stroke fonts lay it out, in millimetres in
// the text's own frame (x along the text, y upward, the origin at the text
// point): the base line half a character height below the reference line,
// super- and subscripts raised and lowered by the same amounts at three
// quarters of the size, backspaces, over- and underlines. Each face is sized
// so that its capitals are one character height tall, the height of the
// stroke fonts' capitals. Greek letters of the markup and glyph numbers of
// the signs that UTF-8 text reaches become their Unicode characters; other
// glyph numbers are drawn with the stroke fonts in the line of text.
// Characters the family's face lacks come from the faces fontconfig ranks
// next for the family.
#ifndef VX_DRIVERS_OUTLINE_H
#define VX_DRIVERS_OUTLINE_H

#include <cairo.h>

#include <string>

#include "core/vxstream.h"

// The size of text as the stream draws it in its font family (its
// character height, current font and escape character), in the frame above.
// Without any outline font on the system, the stroke fonts' size.
void vxP_outline_extent(const VxStream* stream, const char* text, VxTextExtent* out);

// The map from a text's frame to the current stream's device coordinates
// after the driver-interface transforms. False when it is degenerate
// (nothing can be drawn).
bool vxP_outline_frame(const VxTextRecord& text, cairo_matrix_t* frame);

// Clips cr to where the current stream's text may show: its clip box (the
// viewport for text at a world point, the subpage for text beside it) and
// the box the driver-interface transforms leave, both in device units
// before the transforms; to_surface maps device units after them to cr's
// user space.
void vxP_outline_clip(cairo_t* cr, const cairo_matrix_t& to_surface);

// How a driver draws a text: onto cr, whose user space is the surface's,
// with frame mapping the text's frame to the surface. The source colour is
// the caller's; pen_width (surface units) strokes glyphs drawn from the
// stroke fonts. raster: hinted outlines for pixels.
struct VxOutlineTarget {
  cairo_t* cr;
  cairo_matrix_t frame;
  double pen_width;
  bool raster;
};

// Draws the text of a record (justified by its own length) with the
// current stream's settings. An SVG note is appended to svg when it is
// given: an invisible <text> element over the glyphs that keeps the string
// searchable and selectable. box, when given, receives the box the text
// takes in its frame (x0, y0, x1, y1: its length by its ink's height).
// Returns false when the stream has no outline font: the caller strokes the
// text instead.
bool vxP_outline_draw(const VxTextRecord& text, const VxOutlineTarget& target,
                      std::string* svg, double* box = nullptr);

#endif  // VX_DRIVERS_OUTLINE_H
