// Coordinate systems and conversions: device, normalised device,
// millimetres, subpage, world and 3-D world.
#ifndef VX_CORE_COORDS_H
#define VX_CORE_COORDS_H

#include "core/rounding.h"
#include "core/vxstream.h"

// Device coordinates computed inside the library are kept within
// -VX_PHYS_LIMIT..VX_PHYS_LIMIT, far beyond any device, so that the integer
// arithmetic of the clippers can not overflow.
constexpr int VX_PHYS_LIMIT = 1 << 29;

// Rounds to a device unit, halves away from zero. Values that are not
// numbers or lie beyond VX_PHYS_LIMIT are clamped first, so that the
// conversion is always defined: NaN becomes 0, the rest the nearest limit.
// Inline: every point of every primitive passes through it.
inline int vxP_round(double v) {
  if (!(v == v)) return 0;
  if (v >= VX_PHYS_LIMIT) return VX_PHYS_LIMIT;
  if (v <= -VX_PHYS_LIMIT) return -VX_PHYS_LIMIT;
  return vxP_round_half_away(v);
}

void vxP_setphy(int xmin, int xmax, int ymin, int ymax);
void vxP_set_pmm(float xpmm, float ypmm);
void vxP_get_pmm(float* xpmm, float* ypmm);
void vxP_get_phy(int* xmin, int* xmax, int* ymin, int* ymax);
void vxP_get_clip(int* xmin, int* xmax, int* ymin, int* ymax);
void vxP_set_clip(int xmin, int xmax, int ymin, int ymax);

int vxP_ndc_to_phys_x(float x);
int vxP_ndc_to_phys_y(float y);
int vxP_mm_to_phys_x(float x);
int vxP_mm_to_phys_y(float y);
int vxP_world_to_phys_x(float x);
int vxP_world_to_phys_y(float y);
float vxP_phys_to_ndc_x(int x);
float vxP_phys_to_ndc_y(int y);
float vxP_mm_to_ndc_x(float x);
float vxP_mm_to_ndc_y(float y);
float vxP_ndc_to_mm_x(float x);
float vxP_ndc_to_mm_y(float y);
float vxP_world_to_mm_x(float x);
float vxP_world_to_mm_y(float y);
float vxP_world_to_ndc_x(float x);
float vxP_world_to_ndc_y(float y);
float vxP_ndc_to_subpage_x(float x);
float vxP_ndc_to_subpage_y(float y);
float vxP_3d_to_world_x(float x, float y);
float vxP_3d_to_world_y(float x, float y, float z);

void vxgchr(float* def, float* ht);
void vxgvpw(float* xmin, float* xmax, float* ymin, float* ymax);
void vxgvpd(float* xmin, float* xmax, float* ymin, float* ymax);
void vxgdom(float* xmin, float* xmax, float* ymin, float* ymax);
void vxgrange(float* zscale, float* zmin, float* zmax);
void vxgw3d(float* cxx, float* cxy, float* cyx, float* cyy, float* cyz);

// Stores a viewport/window pair in the ring of the current page.
void vxP_store_window(const VxWindowRecord* record);
void vxP_find_window(float dx, float dy, float* wx, float* wy, int* index);
int vxP_translate_cursor(VxGraphicsInput* gin);

#endif  // VX_CORE_COORDS_H
