// Symbols, point markers, arrows and text placed around the viewport or at
// a world point.
#ifndef VX_DRAW_ANNOTATE_H
#define VX_DRAW_ANNOTATE_H

// Hershey glyph code at each world point.
void vxsym(int n, const float* x, const float* y, int code);
// Marker code 0..127 of the current font at each world point; -1 a dot.
void vxpoin(int n, const float* x, const float* y, int code);
// The same at the 3-D points that lie in the 3-D box, faces included.
void vxpoin3(int n, const float* x, const float* y, const float* z, int code);
// The vector (u, v) at each point (x, y); dx, dy are the grid spacings the
// automatic scale (scale <= 0) fits the vectors to.
void vxarrows(const float* u, const float* v, const float* x, const float* y, int n,
              float scale, float dx, float dy);
// The x label, the y label and the title around the viewport.
void vxlab(const char* xlabel, const char* ylabel, const char* tlabel);
// Text at disp character heights from an edge of the viewport, at pos along
// it, justified by just (0 left, 0.5 centred, 1 right).
void vxmtex(const char* side, float disp, float pos, float just, const char* text);
// Text at a world point, written along the direction (dx, dy).
void vxptex(float x, float y, float dx, float dy, float just, const char* text);
// How much room text takes as the stream draws it at the current character
// height, in millimetres: its length along the writing direction, and how
// far it reaches above and below the line through its text point (the line
// vxmtex and vxptex put on their point). Layouts measure every text here.
void vxgtext(const char* text, float* length, float* above, float* below);

#endif  // VX_DRAW_ANNOTATE_H
