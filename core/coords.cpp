/*
 * Keeps the current stream's device geometry and converts positions between device units,
 * fractions of the device, millimetres, world units and subpage fractions. Each conversion reads
 * scales and offsets held in vxsc, so the device limits and resolution must be stored before those
 * that depend on them are used. Conversions to device units end in vxP_round, the others stay in
 * float. Windows are recorded in a ring as fractions of the device, and a cursor position is
 * turned into world coordinates by searching that ring from the newest record back.
 */
#include "core/coords.h"

#include <cmath>

#include "core/messages.h"
#include "core/rounding.h"
#include "core/transform.h"

// ---- Device set-up ----

void vxP_setphy(int xmin, int xmax, int ymin, int ymax) {
  // Tested before anything is stored. The lengths below are derived from the limits, so the limits
  // should be changed through here to keep them in step.
  if (xmax < xmin || ymax < ymin) vxexit("vxP_setphy: device minima must not exceed maxima");
  vxsc->phy_xmin = xmin;
  vxsc->phy_xmax = xmax;
  vxsc->phy_ymin = ymin;
  vxsc->phy_ymax = ymax;
  vxsc->phy_xlen = xmax - xmin;
  vxsc->phy_ylen = ymax - ymin;
}

void vxP_set_pmm(float xpmm, float ypmm) {
  vxsc->xpmm = xpmm;
  vxsc->ypmm = ypmm;
  // A resolution squeezed by an extreme aspect (vxsdidev 0 1e30 0 0) makes
  // a device unit longer than an int counts in micrometres.
  vxsc->um_x = vxP_trunc_saturate(1000.0f / xpmm);
  vxsc->um_y = vxP_trunc_saturate(1000.0f / ypmm);
}

void vxP_get_pmm(float* xpmm, float* ypmm) {
  *xpmm = vxsc->xpmm;
  *ypmm = vxsc->ypmm;
}

void vxP_get_phy(int* xmin, int* xmax, int* ymin, int* ymax) {
  *xmin = vxsc->phy_xmin;
  *xmax = vxsc->phy_xmax;
  *ymin = vxsc->phy_ymin;
  *ymax = vxsc->phy_ymax;
}

void vxP_get_clip(int* xmin, int* xmax, int* ymin, int* ymax) {
  *xmin = vxsc->clp_xmin;
  *xmax = vxsc->clp_xmax;
  *ymin = vxsc->clp_ymin;
  *ymax = vxsc->clp_ymax;
}

void vxP_set_clip(int xmin, int xmax, int ymin, int ymax) {
  // Stored as given, without ordering or limiting to the device.
  vxsc->clp_xmin = xmin;
  vxsc->clp_xmax = xmax;
  vxsc->clp_ymin = ymin;
  vxsc->clp_ymax = ymax;
}

// ---- Conversions ----

int vxP_ndc_to_phys_x(float x) { return vxP_round(vxsc->phy_xmin + vxsc->phy_xlen * x); }
int vxP_ndc_to_phys_y(float y) { return vxP_round(vxsc->phy_ymin + vxsc->phy_ylen * y); }
int vxP_mm_to_phys_x(float x) { return vxP_round(vxsc->phy_xmin + vxsc->xpmm * x); }
int vxP_mm_to_phys_y(float y) { return vxP_round(vxsc->phy_ymin + vxsc->ypmm * y); }
int vxP_world_to_phys_x(float x) { return vxP_round(vxsc->wp_xscl * x + vxsc->wp_xoff); }
int vxP_world_to_phys_y(float y) { return vxP_round(vxsc->wp_yscl * y + vxsc->wp_yoff); }

// Undoes vxP_ndc_to_phys_x up to rounding. The casts come before the division, as dividing the
// ints would drop the fraction. The device must have a width.
float vxP_phys_to_ndc_x(int x) {
  return static_cast<float>(x - vxsc->phy_xmin) / static_cast<float>(vxsc->phy_xlen);
}
float vxP_phys_to_ndc_y(int y) {
  return static_cast<float>(y - vxsc->phy_ymin) / static_cast<float>(vxsc->phy_ylen);
}
// Measured from the device's lower limit, so this also converts plain lengths.
float vxP_mm_to_ndc_x(float x) {
  return x * vxsc->xpmm / std::abs(vxsc->phy_xmax - vxsc->phy_xmin);
}
float vxP_mm_to_ndc_y(float y) {
  return y * vxsc->ypmm / std::abs(vxsc->phy_ymax - vxsc->phy_ymin);
}
// On a device 800 units wide with 4 units per millimetre, 0.5 gives 100 mm.
float vxP_ndc_to_mm_x(float x) {
  return std::abs(vxsc->phy_xmax - vxsc->phy_xmin) * x / vxsc->xpmm;
}
float vxP_ndc_to_mm_y(float y) {
  return std::abs(vxsc->phy_ymax - vxsc->phy_ymin) * y / vxsc->ypmm;
}
float vxP_world_to_mm_x(float x) { return vxsc->wm_xscl * x + vxsc->wm_xoff; }
float vxP_world_to_mm_y(float y) { return vxsc->wm_yscl * y + vxsc->wm_yoff; }
float vxP_world_to_ndc_x(float x) { return vxsc->wd_xscl * x + vxsc->wd_xoff; }
float vxP_world_to_ndc_y(float y) { return vxsc->wd_yscl * y + vxsc->wd_yoff; }
// In a subpage from 0.5 to 1, 0.75 becomes 0.5; positions outside it give values below 0 or above
// 1.
float vxP_ndc_to_subpage_x(float x) {
  return (x - vxsc->spd_xmin) / (vxsc->spd_xmax - vxsc->spd_xmin);
}
float vxP_ndc_to_subpage_y(float y) {
  return (y - vxsc->spd_ymin) / (vxsc->spd_ymax - vxsc->spd_ymin);
}
float vxP_3d_to_world_x(float x, float y) {
  return (x - vxsc->base_cx) * vxsc->cxx + (y - vxsc->base_cy) * vxsc->cxy;
}
// Height counts from z_min, so points on the base plane get nothing from the last term. It moves
// only this coordinate, which is why vxP_3d_to_world_x takes no z.
float vxP_3d_to_world_y(float x, float y, float z) {
  return (x - vxsc->base_cx) * vxsc->cyx + (y - vxsc->base_cy) * vxsc->cyy +
         (z - vxsc->z_min) * vxsc->cyz;
}

// ---- Getters ----

void vxgchr(float* def, float* ht) {
  *def = vxsc->chr_def;
  *ht = vxsc->chr_ht;
}

void vxgvpw(float* xmin, float* xmax, float* ymin, float* ymax) {
  *xmin = vxsc->vpw_xmin;
  *xmax = vxsc->vpw_xmax;
  *ymin = vxsc->vpw_ymin;
  *ymax = vxsc->vpw_ymax;
}

void vxgvpd(float* xmin, float* xmax, float* ymin, float* ymax) {
  *xmin = vxsc->vpd_xmin;
  *xmax = vxsc->vpd_xmax;
  *ymin = vxsc->vpd_ymin;
  *ymax = vxsc->vpd_ymax;
}

void vxgdom(float* xmin, float* xmax, float* ymin, float* ymax) {
  *xmin = vxsc->dom_xmin;
  *xmax = vxsc->dom_xmax;
  *ymin = vxsc->dom_ymin;
  *ymax = vxsc->dom_ymax;
}

void vxgrange(float* zscale, float* zmin, float* zmax) {
  *zscale = vxsc->z_scale;
  *zmin = vxsc->z_min;
  *zmax = vxsc->z_max;
}

// Hands out the coefficients that the two 3-D conversions above apply.
void vxgw3d(float* cxx, float* cxy, float* cyx, float* cyy, float* cyz) {
  *cxx = vxsc->cxx;
  *cxy = vxsc->cxy;
  *cyx = vxsc->cyx;
  *cyy = vxsc->cyy;
  *cyz = vxsc->cyz;
}

// ---- The window ring ----

void vxP_store_window(const VxWindowRecord* record) {
  // Works on a copy, so the caller's record keeps its limits when the filter moves them.
  VxWindowRecord w = *record;
  if (vxsc->di_flags) {
    int x[2] = {vxP_ndc_to_phys_x(w.dxmin), vxP_ndc_to_phys_x(w.dxmax)};
    int y[2] = {vxP_ndc_to_phys_y(w.dymin), vxP_ndc_to_phys_y(w.dymax)};
    int cx0, cx1, cy0, cy1;
    // The filter works on device units, hence the trip there and back. Its results are read from x
    // and y; the clip limits it returns are not needed here.
    vxP_di_filter(x, y, 2, &cx0, &cx1, &cy0, &cy1);
    w.dxmin = vxP_phys_to_ndc_x(x[0]);
    w.dxmax = vxP_phys_to_ndc_x(x[1]);
    w.dymin = vxP_phys_to_ndc_y(y[0]);
    w.dymax = vxP_phys_to_ndc_y(y[1]);
  }
  // window_count is a running number that never wraps to the ring size; its remainder picks the
  // slot, so a full ring loses its oldest record.
  vxsc->windows[vxsc->window_count % VX_WINDOW_RING] = w;
  vxsc->window_count++;
}

void vxP_find_window(float dx, float dy, float* wx, float* wy, int* index) {
  // Older numbers have been overwritten. Going from the newest down makes the latest window win
  // where several overlap.
  int oldest = vxsc->window_count > VX_WINDOW_RING ? vxsc->window_count - VX_WINDOW_RING : 0;
  for (int k = vxsc->window_count - 1; k >= oldest; k--) {
    const VxWindowRecord& w = vxsc->windows[k % VX_WINDOW_RING];
    // Edges belong to the window. A window from 0.2 to 0.8 showing 0 to 60 turns 0.5 into 30.
    if (dx >= w.dxmin && dx <= w.dxmax && dy >= w.dymin && dy <= w.dymax) {
      *wx = w.wxmin + (dx - w.dxmin) * (w.wxmax - w.wxmin) / (w.dxmax - w.dxmin);
      *wy = w.wymin + (dy - w.dymin) * (w.wymax - w.wymin) / (w.dymax - w.dymin);
      *index = k;
      return;
    }
  }
  *wx = 0;
  *wy = 0;
  *index = -1;
}

int vxP_translate_cursor(VxGraphicsInput* gin) {
  int index;
  vxP_find_window(gin->dX, gin->dY, &gin->wX, &gin->wY, &index);
  // On a miss wX and wY are already 0 and subwindow keeps its old value. On a hit it receives the
  // record's running number, not its slot.
  if (index < 0) return 0;
  gin->subwindow = index;
  return 1;
}
