// The driver-interface transforms: device map, orientation, plot window and
// device window. They act on device coordinates between the library and the
// driver, which is how a recorded page is zoomed, turned and copied.
#include "core/transform.h"

#include <cmath>

#include "core/coords.h"
#include "core/messages.h"
#include "core/vxstream.h"

// Transformed coordinates are kept within the library's device range so
// that the clippers downstream stay in exact integer arithmetic.
static inline int truncate(double v) {
  // A NaN fails both limit tests below, so without this line it would reach the cast, whose result
  // is then undefined. The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
  if (!(v == v)) return 0;
  if (v >= VX_PHYS_LIMIT) return VX_PHYS_LIMIT;
  if (v <= -VX_PHYS_LIMIT) return -VX_PHYS_LIMIT;
  return static_cast<int>(v);
}

// The calc functions call this before they store new coefficients, so during the escape the record
// still holds the earlier ones. Drivers without drv_transform get no call.
static void announce_transform() {
  if (vxsc->drv_transform) vxsc->dispatch->escape(vxsc, ESC_TRANSFORM, nullptr);
}

// ---- Applying the transforms ----

// Stores a transformed coordinate; the 16-bit form, used by drivers placing
// points on the device, clamps to the short range.
template <typename T>
static T store(int v);
template <>
int store<int>(int v) {
  return v;
}
template <>
short store<short>(int v) {
  // A bare cast would wrap on common platforms, turning 40000 into -25536 on the opposite side of
  // the page; the clamp gives 32767.
  return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The order of the steps is fixed: map, rotation, plot window, device window. The coefficients of
// each step assume the output of the one before. With n = 0 the loop does nothing and only the
// clip box is returned.
template <typename T>
static void filter(T* x, T* y, int n, int* clip_xmin, int* clip_xmax, int* clip_ymin,
                   int* clip_ymax) {
  const VxStream* s = vxsc;
  const int flags = s->di_flags;
  for (int i = 0; i < n; i++) {
    // The steps work on ints even for short input, so an intermediate value may leave the 16-bit
    // range and come back; only the final store clamps it.
    int px = x[i], py = y[i];
    if (flags & DI_MAP) {
      px = truncate(px * static_cast<double>(s->map_xscale) + s->map_xoffset);
      py = truncate(py * static_cast<double>(s->map_yscale) + s->map_yoffset);
    }
    if (flags & DI_ROTATE) {
      // Both old coordinates are kept, because px is overwritten before py is computed from it.
      double ox = px, oy = py;
      px = truncate(ox * s->ori_xx + oy * s->ori_xy + s->ori_x0);
      py = truncate(ox * s->ori_yx + oy * s->ori_yy + s->ori_y0);
    }
    if (flags & DI_PLOT_WINDOW) {
      px = truncate(px * static_cast<double>(s->pw_xscale) + s->pw_xoffset);
      py = truncate(py * static_cast<double>(s->pw_yscale) + s->pw_yoffset);
    }
    if (flags & DI_DEVICE_WINDOW) {
      px = truncate(px * static_cast<double>(s->dev_xscale) + s->dev_xoffset);
      py = truncate(py * static_cast<double>(s->dev_yscale) + s->dev_yoffset);
    }
    x[i] = store<T>(px);
    y[i] = store<T>(py);
  }
  // With a device window the plot covers only part of the page, so the clip box is the image of
  // the page inside that window. Otherwise it is the whole physical page.
  if (flags & DI_DEVICE_WINDOW) {
    *clip_xmin = s->di_clip_xmin;
    *clip_xmax = s->di_clip_xmax;
    *clip_ymin = s->di_clip_ymin;
    *clip_ymax = s->di_clip_ymax;
  } else {
    *clip_xmin = s->phy_xmin;
    *clip_xmax = s->phy_xmax;
    *clip_ymin = s->phy_ymin;
    *clip_ymax = s->phy_ymax;
  }
}

// truncate without branches, for loops the compiler can run on several
// points at once: the same value for every input.
static inline int truncate_each(double v) {
  // A NaN compares false here and in the next line and so passes through both; the third line then
  // replaces it by 0. The cast sees only finite values in range.
  v = v >= VX_PHYS_LIMIT ? VX_PHYS_LIMIT : v;
  v = v <= -VX_PHYS_LIMIT ? -VX_PHYS_LIMIT : v;
  v = v == v ? v : 0.0;
  return static_cast<int>(v);
}

// One scaling step over all points of one axis.
static void scale_all(int* v, int n, double scale, double offset) {
  // The float coefficients arrive widened to double, which matches the casts in filter, so both
  // forms give the same integers.
  for (int i = 0; i < n; i++) v[i] = truncate_each(v[i] * scale + offset);
}

// The 32-bit form, which the driver interface runs on every point it
// passes on while a transform is on, takes the steps one at a time over all
// the points; each step sees the integers the step before left, as in the
// point-by-point form.
void vxP_di_filter(int* x, int* y, int n, int* clip_xmin, int* clip_xmax, int* clip_ymin,
                   int* clip_ymax) {
  const VxStream* s = vxsc;
  const int flags = s->di_flags;
  if (flags & DI_MAP) {
    scale_all(x, n, s->map_xscale, s->map_xoffset);
    scale_all(y, n, s->map_yscale, s->map_yoffset);
  }
  if (flags & DI_ROTATE) {
    // The coefficients are widened once, outside the loop. As in filter, ox and oy hold the old
    // pair while x[i] is overwritten.
    const double xx = s->ori_xx, xy = s->ori_xy, x0 = s->ori_x0;
    const double yx = s->ori_yx, yy = s->ori_yy, y0 = s->ori_y0;
    for (int i = 0; i < n; i++) {
      double ox = x[i], oy = y[i];
      x[i] = truncate_each(ox * xx + oy * xy + x0);
      y[i] = truncate_each(ox * yx + oy * yy + y0);
    }
  }
  if (flags & DI_PLOT_WINDOW) {
    scale_all(x, n, s->pw_xscale, s->pw_xoffset);
    scale_all(y, n, s->pw_yscale, s->pw_yoffset);
  }
  if (flags & DI_DEVICE_WINDOW) {
    scale_all(x, n, s->dev_xscale, s->dev_xoffset);
    scale_all(y, n, s->dev_yscale, s->dev_yoffset);
  }
  // The clip box, as the point-by-point form gives it.
  filter(x, y, 0, clip_xmin, clip_xmax, clip_ymin, clip_ymax);
}

void vxP_di_filter16(short* x, short* y, int n, int* clip_xmin, int* clip_xmax,
                     int* clip_ymin, int* clip_ymax) {
  filter(x, y, n, clip_xmin, clip_xmax, clip_ymin, clip_ymax);
}

// ---- Computing the coefficients ----

static void calc_map() {
  VxStream* s = vxsc;
  // When the described device equals the real one in limits and density, the map would change
  // nothing and is switched off. Density counts too, because device_aspect below depends on it.
  if (s->phy_xmin == s->dimxmin && s->phy_xmax == s->dimxmax && s->phy_ymin == s->dimymin &&
      s->phy_ymax == s->dimymax && s->xpmm == s->dimxpmm && s->ypmm == s->dimypmm) {
    s->di_flags &= ~DI_MAP;
    return;
  }
  // Units per axis, both ends included, divided by units per millimetre give lengths in
  // millimetres; their ratio is the aspect of the device being mapped from.
  s->device_aspect = ((s->dimxmax - s->dimxmin + 1) / s->dimxpmm) /
                     ((s->dimymax - s->dimymin + 1) / s->dimypmm);
  // Sends dimxmin to phy_xmin and dimxmax to phy_xmax. For 0..1000 mapped to 0..2000 the scale is
  // 2 and the offset 0, so 500 becomes 1000.
  s->map_xscale = static_cast<float>(s->phy_xmax - s->phy_xmin) / (s->dimxmax - s->dimxmin);
  s->map_xoffset = s->phy_xmin - s->map_xscale * s->dimxmin;
  s->map_yscale = static_cast<float>(s->phy_ymax - s->phy_ymin) / (s->dimymax - s->dimymin);
  s->map_yoffset = s->phy_ymin - s->map_yscale * s->dimymin;
}

static void calc_device_window() {
  VxStream* s = vxsc;
  announce_transform();
  // With rotation on, rotated_aspect must already be up to date; calc_orientation sets it before
  // calling here. A value of zero or less means the device's own aspect.
  float a = (s->di_flags & DI_ROTATE) ? s->rotated_aspect : s->dev_aspect;
  if (a <= 0) a = s->device_aspect;
  float d = (s->phy_xlen / s->xpmm) / (s->phy_ylen / s->ypmm);

  // The limited values are written back, so vxgdidev reports what is in force, and a second pass
  // changes nothing.
  s->dev_mar = std::fmin(std::fmax(s->dev_mar, 0.0f), 0.5f);
  s->dev_jx = std::fmin(std::fmax(s->dev_jx, -0.5f), 0.5f);
  s->dev_jy = std::fmin(std::fmax(s->dev_jy, -0.5f), 0.5f);

  float w = 1 - 2 * s->dev_mar;
  float xlen, ylen;
  // Fits the largest box of aspect a into the page of aspect d, less the margin on both sides.
  // With no margin, a = 1 and d = 1.5 give xlen 0.667 and ylen 1.
  if (a >= d) {
    xlen = w;
    ylen = w * d / a;
  } else {
    xlen = w * a / d;
    ylen = w;
  }
  // Justification shares out the free space: -0.5 puts the box at the low edge, 0 centres it, 0.5
  // puts it at the high edge.
  float x0 = (1 - xlen) * (s->dev_jx + 0.5f);
  float y0 = (1 - ylen) * (s->dev_jy + 0.5f);
  int px0 = vxP_ndc_to_phys_x(x0), px1 = vxP_ndc_to_phys_x(x0 + xlen);
  int py0 = vxP_ndc_to_phys_y(y0), py1 = vxP_ndc_to_phys_y(y0 + ylen);

  // A span of at least one unit keeps the scale above zero even when a margin of 0.5 leaves no
  // room; convert_box divides by it.
  s->dev_xscale = static_cast<float>(px1 - px0 > 0 ? px1 - px0 : 1) / s->phy_xlen;
  s->dev_xoffset = px0 - s->phy_xmin * s->dev_xscale;
  s->dev_yscale = static_cast<float>(py1 - py0 > 0 ? py1 - py0 : 1) / s->phy_ylen;
  s->dev_yoffset = py0 - s->phy_ymin * s->dev_yscale;

  // The same double arithmetic as the device-window step of the filters, so a point on the page
  // edge lands exactly on the clip edge.
  s->di_clip_xmin = truncate(s->phy_xmin * static_cast<double>(s->dev_xscale) + s->dev_xoffset);
  s->di_clip_xmax = truncate(s->phy_xmax * static_cast<double>(s->dev_xscale) + s->dev_xoffset);
  s->di_clip_ymin = truncate(s->phy_ymin * static_cast<double>(s->dev_yscale) + s->dev_yoffset);
  s->di_clip_ymax = truncate(s->phy_ymax * static_cast<double>(s->dev_yscale) + s->dev_yoffset);
}

static void calc_orientation() {
  VxStream* s = vxsc;
  announce_transform();
  // ori_rot counts quarter turns: 1 is 90 degrees, and fractions are allowed.
  double angle = s->ori_rot * M_PI / 2;
  float c = static_cast<float>(std::cos(angle)), sn = static_cast<float>(std::sin(angle));
  float x0 = (s->phy_xmax + s->phy_xmin) / 2.0f, y0 = (s->phy_ymax + s->phy_ymin) / 2.0f;

  float a = s->dev_aspect != 0 ? s->dev_aspect : s->device_aspect;
  // A quarter turn inverts the aspect, 1.5 becoming 0.667, and a half turn keeps it. With
  // free_aspect the plot keeps the unrotated aspect and is stretched to fit.
  if (s->free_aspect)
    s->rotated_aspect = a;
  else
    s->rotated_aspect =
        (a * std::fabs(c) + std::fabs(sn)) / (std::fabs(c) + a * std::fabs(sn));

  // Rotation needs a device window to give the turned page its proper shape, so one is switched on
  // with default settings if there is none.
  if (!(s->di_flags & DI_DEVICE_WINDOW)) {
    s->di_flags |= DI_DEVICE_WINDOW;
    s->dev_mar = s->dev_aspect = s->dev_jx = s->dev_jy = 0;
  }
  calc_device_window();

  float lx = static_cast<float>(s->phy_xlen), ly = static_cast<float>(s->phy_ylen);
  // Turns about the page centre (x0, y0), which stays fixed. The lx/ly factors stretch the turned
  // page back over the full range: on a page 0..1000 by 0..500 a quarter turn gives x' = 2y and y'
  // = 500 - x/2. The device window then restores the proportions.
  s->ori_xx = c;
  s->ori_xy = sn * lx / ly;
  s->ori_x0 = (1 - c) * x0 - (lx / ly) * sn * y0;
  s->ori_yx = -sn * ly / lx;
  s->ori_yy = c;
  s->ori_y0 = (1 - c) * y0 + (ly / lx) * sn * x0;
}

static void calc_plot_window() {
  VxStream* s = vxsc;
  announce_transform();
  int px0 = vxP_ndc_to_phys_x(s->pw_xmin), px1 = vxP_ndc_to_phys_x(s->pw_xmax);
  int py0 = vxP_ndc_to_phys_y(s->pw_ymin), py1 = vxP_ndc_to_phys_y(s->pw_ymax);
  // Spreads the chosen part over the whole page. If its edges convert to 250 and 750 on a page
  // 0..1000 of length 1000, the scale is 2 and the offset -500. The minimum span of 1 prevents
  // division by zero.
  s->pw_xscale = static_cast<float>(s->phy_xlen) / (px1 - px0 > 0 ? px1 - px0 : 1);
  s->pw_xoffset = s->phy_xmin - px0 * s->pw_xscale;
  s->pw_yscale = static_cast<float>(s->phy_ylen) / (py1 - py0 > 0 ? py1 - py0 : 1);
  s->pw_yoffset = s->phy_ymin - py0 * s->pw_yscale;
}

void vxP_calc_di() {
  VxStream* s = vxsc;
  // At level 0 the setters only store values and flags; vxinit calls this after raising the level,
  // and they take effect then.
  if (s->level <= 0) return;
  // The map comes first because it may set device_aspect, which the rotation and the device window
  // fall back on.
  if (s->di_flags & DI_MAP) calc_map();
  if (s->di_flags & DI_ROTATE)
    calc_orientation();
  else
    s->ori_rot = 0;
  if (s->di_flags & DI_PLOT_WINDOW) {
    calc_plot_window();
  } else {
    s->pw_xmin = 0;
    s->pw_ymin = 0;
    s->pw_xmax = 1;
    s->pw_ymax = 1;
  }
  if (s->di_flags & DI_DEVICE_WINDOW)
    calc_device_window();
  else
    s->dev_mar = s->dev_aspect = s->dev_jx = s->dev_jy = 0;
}

// ---- Setters and getters ----

void vxsdiplt(float xmin, float ymin, float xmax, float ymax) {
  VxStream* s = vxsc;
  s->pw_xmin = std::fmin(xmin, xmax);
  s->pw_xmax = std::fmax(xmin, xmax);
  s->pw_ymin = std::fmin(ymin, ymax);
  s->pw_ymax = std::fmax(ymin, ymax);
  // Only the full window given in ascending order switches the transform off. No recalculation is
  // needed, as the filters skip coefficients whose flag is clear.
  if (xmin == 0 && ymin == 0 && xmax == 1 && ymax == 1) {
    s->di_flags &= ~DI_PLOT_WINDOW;
    return;
  }
  s->di_flags |= DI_PLOT_WINDOW;
  vxP_calc_di();
}

void vxgdiplt(float* xmin, float* ymin, float* xmax, float* ymax) {
  *xmin = vxsc->pw_xmin;
  *ymin = vxsc->pw_ymin;
  *xmax = vxsc->pw_xmax;
  *ymax = vxsc->pw_ymax;
}

void vxsdiplz(float xmin, float ymin, float xmax, float ymax) {
  VxStream* s = vxsc;
  // The arguments are fractions of the window now shown, so zooms accumulate: with 0.2..0.6
  // showing, 0.5..1 selects 0.4..0.6. With no window on, they are fractions of the full page.
  if (s->di_flags & DI_PLOT_WINDOW) {
    float w = s->pw_xmax - s->pw_xmin, h = s->pw_ymax - s->pw_ymin;
    xmin = s->pw_xmin + w * xmin;
    xmax = s->pw_xmin + w * xmax;
    ymin = s->pw_ymin + h * ymin;
    ymax = s->pw_ymin + h * ymax;
  }
  vxsdiplt(xmin, ymin, xmax, ymax);
}

void vxsdidev(float mar, float aspect, float jx, float jy) {
  VxStream* s = vxsc;
  if (mar != KEEP_VALUE) s->dev_mar = mar;
  if (aspect != KEEP_VALUE) s->dev_aspect = aspect;
  if (jx != KEEP_VALUE) s->dev_jx = jx;
  if (jy != KEEP_VALUE) s->dev_jy = jy;
  // The test reads the arguments, not the stored values, so KEEP_VALUE does not count as zero.
  // While rotation is on the window must stay, since the rotation depends on it.
  if (mar == 0 && aspect == 0 && jx == 0 && jy == 0 && !(s->di_flags & DI_ROTATE)) {
    s->di_flags &= ~DI_DEVICE_WINDOW;
    return;
  }
  s->di_flags |= DI_DEVICE_WINDOW;
  vxP_calc_di();
}

void vxgdidev(float* mar, float* aspect, float* jx, float* jy) {
  *mar = vxsc->dev_mar;
  *aspect = vxsc->dev_aspect;
  *jx = vxsc->dev_jx;
  *jy = vxsc->dev_jy;
}

void vxsdiori(float rot) {
  vxsc->ori_rot = rot;
  if (rot != 0)
    vxsc->di_flags |= DI_ROTATE;
  else
    vxsc->di_flags &= ~DI_ROTATE;
  vxP_calc_di();
}

void vxgdiori(float* rot) { *rot = vxsc->ori_rot; }

void vxsori(int ori) { vxsdiori(static_cast<float>(ori)); }

void vxsdimap(int dimxmin, int dimxmax, int dimymin, int dimymax, float dimxpmm,
              float dimypmm) {
  VxStream* s = vxsc;
  // The limits are held as floats, so calc_map's divisions keep their fractions.
  if (dimxmin != KEEP_VALUE) s->dimxmin = static_cast<float>(dimxmin);
  if (dimxmax != KEEP_VALUE) s->dimxmax = static_cast<float>(dimxmax);
  if (dimymin != KEEP_VALUE) s->dimymin = static_cast<float>(dimymin);
  if (dimymax != KEEP_VALUE) s->dimymax = static_cast<float>(dimymax);
  if (dimxpmm != KEEP_VALUE) s->dimxpmm = dimxpmm;
  if (dimypmm != KEEP_VALUE) s->dimypmm = dimypmm;
  // Set without comparing; calc_map clears it again if the two devices agree, which at level 0
  // waits until vxinit.
  s->di_flags |= DI_MAP;
  vxP_calc_di();
}

void vxgdimap(int* dimxmin, int* dimxmax, int* dimymin, int* dimymax, float* dimxpmm,
              float* dimypmm) {
  *dimxmin = static_cast<int>(vxsc->dimxmin);
  *dimxmax = static_cast<int>(vxsc->dimxmax);
  *dimymin = static_cast<int>(vxsc->dimymin);
  *dimymax = static_cast<int>(vxsc->dimymax);
  *dimxpmm = vxsc->dimxpmm;
  *dimypmm = vxsc->dimypmm;
}

// ---- Boxes between device and plot coordinates ----

// Moves a relative box through the device window, forward or backward, and
// keeps it inside 0..1.
static void convert_box(float* xmin, float* ymin, float* xmax, float* ymax, bool forward) {
  // Uses the coefficients last computed by vxP_calc_di. The box passes through whole device units,
  // so a trip there and back may differ slightly from the start.
  VxStream* s = vxsc;
  auto conv_x = [&](float v) {
    int p = vxP_ndc_to_phys_x(v);
    // With scale 0.5 and offset 100, forward takes 400 to 300 and backward takes 300 to 400.
    p = forward ? truncate(p * static_cast<double>(s->dev_xscale) + s->dev_xoffset)
                : truncate((p - static_cast<double>(s->dev_xoffset)) / s->dev_xscale);
    return vxP_phys_to_ndc_x(p);
  };
  auto conv_y = [&](float v) {
    int p = vxP_ndc_to_phys_y(v);
    p = forward ? truncate(p * static_cast<double>(s->dev_yscale) + s->dev_yoffset)
                : truncate((p - static_cast<double>(s->dev_yoffset)) / s->dev_yscale);
    return vxP_phys_to_ndc_y(p);
  };
  *xmin = std::fmax(conv_x(*xmin), 0.0f);
  *ymin = std::fmax(conv_y(*ymin), 0.0f);
  *xmax = std::fmin(conv_x(*xmax), 1.0f);
  *ymax = std::fmin(conv_y(*ymax), 1.0f);
}

void vxdid2pc(float* xmin, float* ymin, float* xmax, float* ymax) {
  // Without a device window both coordinate systems coincide and the box is left as it is.
  if (!(vxsc->di_flags & DI_DEVICE_WINDOW)) return;
  vxP_debug("vxdid2pc", "Relative device coordinates (in): %f, %f, %f, %f\n", *xmin, *ymin,
            *xmax, *ymax);
  convert_box(xmin, ymin, xmax, ymax, false);
  vxP_debug("vxdid2pc", "Relative plot coordinates (out): %f, %f, %f, %f\n", *xmin, *ymin,
            *xmax, *ymax);
}

void vxdip2dc(float* xmin, float* ymin, float* xmax, float* ymax) {
  if (!(vxsc->di_flags & DI_DEVICE_WINDOW)) return;
  vxP_debug("vxdip2pc", "Relative plot coordinates (in): %f, %f, %f, %f\n", *xmin, *ymin,
            *xmax, *ymax);
  convert_box(xmin, ymin, xmax, ymax, true);
  vxP_debug("vxdip2pc", "Relative device coordinates (out): %f, %f, %f, %f\n", *xmin, *ymin,
            *xmax, *ymax);
}
