// Colour map 0 (indexed, named colours) and colour map 1 (a continuous map
// interpolated in HLS space between control points).
#ifndef VX_CORE_COLOUR_H
#define VX_CORE_COLOUR_H

#include <string>

#include "core/vxstream.h"

void vxcol0(int icol0);
void vxcol1(float col1);
void vxscol0(int icol0, int r, int g, int b);
void vxgcol0(int icol0, int* r, int* g, int* b);
void vxscolbg(int r, int g, int b);
void vxgcolbg(int* r, int* g, int* b);
void vxscmap0(const int* r, const int* g, const int* b, int ncol0);
void vxscmap1(const int* r, const int* g, const int* b, int ncol1);
void vxscmap0n(int ncol0);
void vxscmap1n(int ncol1);
void vxscmap1l(int itype, int npts, const float* intensity, const float* coord1,
               const float* coord2, const float* coord3, const int* rev);
void vxrgb(float r, float g, float b);
void vxrgb1(int r, int g, int b);
void vxhls(float h, float l, float s);
void vxscolor(int color);
// Sets colour map 1 from a named map (viridis, cividis, magma, inferno,
// plasma, bluered; any case), read from its end when reverse is non-zero.
void vxscmap1name(const char* name, int reverse);

void vxP_hls_to_rgb(float h, float l, float s, float* r, float* g, float* b);
void vxP_rgb_to_hls(float r, float g, float b, float* h, float* l, float* s);
// A component in 0..1 as a byte: truncate(v * 256), limited to 0..255 (not
// a number gives 0).
int vxP_component_byte(float v);
void vxP_cmap1_interp(VxStream* pls, VxColour* out, int i, int ncol);
// The names of the named maps, separated by spaces.
std::string vxP_cmap1_names();

// Allocates both maps with their default sizes where they are missing.
void vxP_colour_maps_ready();
// Recomputes map 1 from its control points.
void vxP_cmap1_calc();

#endif  // VX_CORE_COLOUR_H
