// Polygon fill in world coordinates and the software hatch fill (the
// polygon clippers are core/clip.h).
#ifndef VX_DRAW_FILL_H
#define VX_DRAW_FILL_H

#include "draw/line.h"

void vxfill(int n, const float* x, const float* y);
// The 3-D polygon clipped to the 3-D box, projected and filled.
void vxfill3(int n, const float* x, const float* y, const float* z);

// Hatches a device polygon with the current pattern.
void vxP_fill_soft(const short* x, const short* y, int n);

#endif  // VX_DRAW_FILL_H
