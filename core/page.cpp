// Pages and subpages, viewports and world windows, default sizes, and the
// built-in line styles and fill patterns.
#include "core/page.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"

// ---- Built-in line styles and fill patterns ----

struct LineStyle {
  // Number of mark/space pairs in use; vxstyl reads only that many entries of each array, and 0
  // means a solid line.
  int nms;
  int mark[4];
  int space[4];
};

// Indexed by line style number minus 1. Style 5, for example, is a 2500 mark, a 1000 space, a 1000
// mark and a 1000 space.
static const LineStyle line_styles[8] = {
    {0, {0}, {0}},
    {1, {1000}, {1000}},
    {1, {2000}, {2000}},
    {1, {2000}, {1000}},
    {2, {2500, 1000}, {1000, 1000}},
    {2, {2000, 1000}, {2000, 1000}},
    {3, {1000, 1500, 2000}, {1000, 1500, 2000}},
    {3, {1000, 1500, 2000}, {1000, 1000, 1000}},
};

struct FillPattern {
  // Sets of parallel lines in the pattern, 1 or 2; entries of inc and del past this count are not
  // copied to the stream.
  int nlin;
  int inc[2];
  int del[2];
};

// Indexed by pattern number minus 1. Pattern 7 overlays the lines of patterns 1 and 2, and pattern
// 8 those of 3 and 4.
static const FillPattern fill_patterns[8] = {
    {1, {0}, {2000}},       {1, {900}, {2000}},  {1, {450}, {2000}},
    {1, {-450}, {2000}},    {1, {300}, {2000}},  {1, {-300}, {2000}},
    {2, {0, 900}, {2000, 2000}}, {2, {450, -450}, {2000, 2000}},
};

// ---- Default sizes and the subpage box ----

// Subpages on a page, nsubx x nsuby. Both come from the user and their
// product may not fit an int; a count that large is taken as the largest
// int, which no subpage number passes.
static int subpage_count() {
  long long n = static_cast<long long>(vxsc->nsubx) * vxsc->nsuby;
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

void vxP_set_default_sizes() {
  // vxP_set_subpage divides by both counts, so neither may stay at zero or below.
  if (vxsc->nsubx <= 0) vxsc->nsubx = 1;
  if (vxsc->nsuby <= 0) vxsc->nsuby = 1;
  // 0 means no subpage is selected: the viewport calls refuse to work until vxadv or vxbop picks
  // one, and the next vxadv(0) goes to subpage 1 without ending a page.
  vxsc->cur_subpage = 0;
  // Mean of page width and height in millimetres, divided by 200. A 200 by 200 mm page gives s =
  // 1, hence characters 4 mm high; with four rows of subpages s is halved and they become 2 mm.
  float s = ((vxsc->phy_xmax - vxsc->phy_xmin) / vxsc->xpmm +
             (vxsc->phy_ymax - vxsc->phy_ymin) / vxsc->ypmm) *
            0.5f / 200.0f;
  if (vxsc->size_scale > 1) s *= static_cast<float>(vxsc->size_scale);
  // Only the number of rows shrinks the sizes; the number of columns has no effect.
  if (vxsc->nsuby > 1) s /= std::sqrt(static_cast<float>(vxsc->nsuby));
  vxsc->chr_ht = vxsc->chr_def = 4 * s;
  vxsc->sym_ht = vxsc->sym_def = 4 * s;
  vxsc->maj_ht = vxsc->maj_def = 3 * s;
  vxsc->min_ht = vxsc->min_def = 1.5f * s;
}

// Turns cur_subpage, which must be at least 1, into the subpage box in normalised and physical
// coordinates. Numbers run along x first, starting in the row with the highest y. With nsubx 3 and
// nsuby 2, subpage 4 gives i = 0 and j = 1: x from 0 to 1/3, y from 0 to 1/2.
void vxP_set_subpage() {
  int k = vxsc->cur_subpage;
  int i = (k - 1) % vxsc->nsubx;
  int j = vxsc->nsuby - (k - 1) / vxsc->nsubx;
  vxsc->spd_xmin = static_cast<float>(i) / vxsc->nsubx;
  vxsc->spd_xmax = static_cast<float>(i + 1) / vxsc->nsubx;
  vxsc->spd_ymin = static_cast<float>(j - 1) / vxsc->nsuby;
  vxsc->spd_ymax = static_cast<float>(j) / vxsc->nsuby;
  vxsc->spp_xmin = vxP_ndc_to_phys_x(vxsc->spd_xmin);
  vxsc->spp_xmax = vxP_ndc_to_phys_x(vxsc->spd_xmax);
  vxsc->spp_ymin = vxP_ndc_to_phys_y(vxsc->spd_ymin);
  vxsc->spp_ymax = vxP_ndc_to_phys_y(vxsc->spd_ymax);
  vxP_set_clip(vxsc->spp_xmin, vxsc->spp_xmax, vxsc->spp_ymin, vxsc->spp_ymax);
}

// ---- Pages and subpages ----

void vxssub(int nx, int ny) {
  // A count of zero or less leaves that direction unchanged, which is how -px and -py each set one
  // of the two.
  if (nx > 0) vxsc->nsubx = nx;
  if (ny > 0) vxsc->nsuby = ny;
  // At level 0 the counts are only stored. Later on the sizes are computed again, which discards
  // heights set by the caller and deselects the current subpage.
  if (vxsc->level > 0) vxP_set_default_sizes();
}

void vxadv(int page) {
  if (!vxP_require_init("vxadv")) return;
  int count = subpage_count();
  // A direct jump stays on the current page, so choosing an earlier subpage draws over what is
  // already there.
  if (page > 0 && page <= count) {
    vxsc->cur_subpage = page;
  } else if (page == 0) {
    if (vxsc->cur_subpage < count) {
      vxsc->cur_subpage++;
    } else {
      // A page script may have ended the stream.
      if (!vxP_driver_eop() || !vxP_driver_bop()) return;
      // Reached only once the new page has begun; a failed page change returns with the stream
      // untouched from here on.
      vxsc->cur_subpage = 1;
    }
  } else {
    vxabort("vxadv: Invalid subpage number");
    return;
  }
  vxP_set_subpage();
}

void vxeop() {
  if (!vxP_require_init("vxeop")) return;
  // Selecting the last subpage makes a following vxadv(0) start a new page instead of stepping to
  // another subpage of the page just ended.
  vxsc->cur_subpage = subpage_count();
  static_cast<void>(vxP_driver_eop());  // nothing follows
}

void vxbop() {
  if (!vxP_require_init("vxbop")) return;
  if (!vxP_driver_bop()) return;
  // Subpage 1 is already selected after this, so a viewport can follow directly, and vxadv(0)
  // would move on to subpage 2.
  vxsc->cur_subpage = 1;
  vxP_set_subpage();
}

void vxgspa(float* xmin, float* xmax, float* ymin, float* ymax) {
  if (!vxP_require_init("vxgspa")) return;
  *xmin = vxP_ndc_to_mm_x(vxsc->spd_xmin);
  *xmax = vxP_ndc_to_mm_x(vxsc->spd_xmax);
  *ymin = vxP_ndc_to_mm_y(vxsc->spd_ymin);
  *ymax = vxP_ndc_to_mm_y(vxsc->spd_ymax);
}

// ---- Viewports ----

// Limits in order, finite, and with a finite range between them.
static bool ordered_limits(float lo, float hi) { return lo < hi && std::isfinite(hi - lo); }

// The checks shared by the relative and the absolute viewport; false after
// an abort.
[[nodiscard]] static bool viewport_checks(const char* name, float xmin, float xmax, float ymin,
                                          float ymax) {
  if (!vxP_require_init(name)) return false;
  // NaN limits fail the comparison and are refused here too.
  if (!ordered_limits(xmin, xmax) || !ordered_limits(ymin, ymax)) {
    vxabortf("%s: Invalid limits", name);
    return false;
  }
  if (vxsc->cur_subpage <= 0 || vxsc->cur_subpage > subpage_count()) {
    vxabortf("%s: Please call vxadv or vxenv to go to a subpage", name);
    return false;
  }
  return true;
}

static void set_viewport_phys() {
  vxsc->vpp_xmin = vxP_ndc_to_phys_x(vxsc->vpd_xmin);
  vxsc->vpp_xmax = vxP_ndc_to_phys_x(vxsc->vpd_xmax);
  vxsc->vpp_ymin = vxP_ndc_to_phys_y(vxsc->vpd_ymin);
  vxsc->vpp_ymax = vxP_ndc_to_phys_y(vxsc->vpd_ymax);
}

void vxvpor(float xmin, float xmax, float ymin, float ymax) {
  if (!viewport_checks("vxvpor", xmin, xmax, ymin, ymax)) return;
  float sw = vxsc->spd_xmax - vxsc->spd_xmin, sh = vxsc->spd_ymax - vxsc->spd_ymin;
  vxsc->vpd_xmin = vxsc->spd_xmin + xmin * sw;
  vxsc->vpd_xmax = vxsc->spd_xmin + xmax * sw;
  vxsc->vpd_ymin = vxsc->spd_ymin + ymin * sh;
  vxsc->vpd_ymax = vxsc->spd_ymin + ymax * sh;
  set_viewport_phys();
  // Limits outside 0 to 1 are accepted, so the clip box is cut back to the physical page.
  vxsc->clp_xmin = std::max(vxsc->phy_xmin, vxsc->vpp_xmin);
  vxsc->clp_xmax = std::min(vxsc->vpp_xmax, vxsc->phy_xmax);
  vxsc->clp_ymin = std::max(vxsc->phy_ymin, vxsc->vpp_ymin);
  vxsc->clp_ymax = std::min(vxsc->vpp_ymax, vxsc->phy_ymax);
  // Falls back from level 3 if a window was set: its scales were computed from the previous
  // viewport, so vxwind has to be called again.
  vxsc->level = 2;
}

void vxsvpa(float xmin, float xmax, float ymin, float ymax) {
  if (!viewport_checks("vxsvpa", xmin, xmax, ymin, ymax)) return;
  float sx = vxP_ndc_to_mm_x(vxsc->spd_xmin);
  float sy = vxP_ndc_to_mm_y(vxsc->spd_ymin);
  // Arguments are millimetres from the subpage's minimum corner; adding that corner makes them
  // page positions before normalising.
  vxsc->vpd_xmin = vxP_mm_to_ndc_x(xmin + sx);
  vxsc->vpd_xmax = vxP_mm_to_ndc_x(xmax + sx);
  vxsc->vpd_ymin = vxP_mm_to_ndc_y(ymin + sy);
  vxsc->vpd_ymax = vxP_mm_to_ndc_y(ymax + sy);
  set_viewport_phys();
  vxP_set_clip(vxsc->vpp_xmin, vxsc->vpp_xmax, vxsc->vpp_ymin, vxsc->vpp_ymax);
  vxsc->level = 2;
}

void vxvsta() {
  if (!vxP_require_init("vxvsta")) return;
  float h = vxsc->chr_ht;
  // Subpage edges in millimetres, moved inward, back to normalised and then
  // to subpage-relative coordinates.
  float x0 = vxP_mm_to_ndc_x(vxP_ndc_to_mm_x(vxsc->spd_xmin) + 8 * h);
  // With characters 4 mm high on a single 200 by 200 mm subpage, the viewport runs from 32 to 180
  // mm in x and 20 to 180 mm in y. On a subpage too small for the margins the limits cross and
  // vxvpor aborts.
  float x1 = vxP_mm_to_ndc_x(vxP_ndc_to_mm_x(vxsc->spd_xmax) - 5 * h);
  float y0 = vxP_mm_to_ndc_y(vxP_ndc_to_mm_y(vxsc->spd_ymin) + 5 * h);
  float y1 = vxP_mm_to_ndc_y(vxP_ndc_to_mm_y(vxsc->spd_ymax) - 5 * h);
  vxvpor(vxP_ndc_to_subpage_x(x0), vxP_ndc_to_subpage_x(x1), vxP_ndc_to_subpage_y(y0),
         vxP_ndc_to_subpage_y(y1));
}

void vxvpas(float xmin, float xmax, float ymin, float ymax, float aspect) {
  if (!vxP_require_init("vxvpas")) return;
  if (!ordered_limits(xmin, xmax) || !ordered_limits(ymin, ymax) || !std::isfinite(aspect)) {
    vxabort("vxvpas: Invalid limits");
    return;
  }
  if (aspect <= 0) {
    vxvpor(xmin, xmax, ymin, ymax);
    return;
  }
  float x0 = vxP_ndc_to_mm_x(xmin), x1 = vxP_ndc_to_mm_x(xmax);
  float y0 = vxP_ndc_to_mm_y(ymin), y1 = vxP_ndc_to_mm_y(ymax);
  float w = x1 - x0, hgt = y1 - y0;
  // Wanted over present height-to-width ratio; the box is only ever shrunk. For 100 by 50 mm,
  // aspect 1 gives r = 2 and 50 by 50 mm, while aspect 0.25 gives r = 0.5 and 100 by 25 mm.
  float r = aspect / (hgt / w);
  if (r >= 1)
    w /= r;
  else
    hgt *= r;
  if (r <= 0) {
    vxabort("vxvpas: Error in aspect ratio setting");
    return;
  }
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  vxsvpa(cx - w / 2, cx + w / 2, cy - hgt / 2, cy + hgt / 2);
}

void vxvasp(float aspect) {
  if (!vxP_require_init("vxvasp")) return;
  float h = vxsc->chr_ht;
  float sx0, sx1, sy0, sy1;
  vxgspa(&sx0, &sx1, &sy0, &sy1);
  // The margins match vxvsta: 8 + 5 character heights across and 5 + 5 up.
  float W = (sx1 - sx0) - 13 * h, H = (sy1 - sy0) - 10 * h;
  float width, height;
  // Fit the largest box of this aspect into W by H. With W = 148 and H = 160, aspect 1 is limited
  // by the width (148 by 148) and aspect 2 by the height (80 by 160).
  if (aspect * W > H) {
    width = H / aspect;
    height = H;
  } else {
    width = W;
    height = aspect * W;
  }
  // Centred in the space inside the margins. The subpage corner is not added, because vxsvpa adds
  // it.
  float x0 = 0.5f * (W - width) + 8 * h, y0 = 0.5f * (H - height) + 5 * h;
  vxsvpa(x0, x0 + width, y0, y0 + height);
}

// ---- The world window ----

void vxwind(float xmin, float xmax, float ymin, float ymax) {
  if (vxsc->level <= 1) {
    vxabort("vxwind: Please set up viewport first");
    return;
  }
  // Limits, or a range between them, that are not finite give no window.
  if (!std::isfinite(xmax - xmin)) {
    vxabort("vxwind: Invalid window limits in x");
    return;
  }
  if (!std::isfinite(ymax - ymin)) {
    vxabort("vxwind: Invalid window limits in y");
    return;
  }
  // Equal limits only draw a warning and are spread by 1 each way, so 5 and 5 become 4 and 6.
  // Reversed limits pass as they are and give a negative scale.
  if (xmin == xmax) {
    vxwarn("vxwind: Invalid window limits in x.");
    xmin -= 1;
    xmax += 1;
  }
  if (ymin == ymax) {
    vxwarn("vxwind: Invalid window limits in y.");
    ymin -= 1;
    ymax += 1;
  }
  // Widens the window by a hundred-thousandth of its range at each end, so that points exactly on
  // a limit lie inside: 0 to 100 becomes -0.001 to 100.001. Reversed limits make the margin
  // negative, which still widens outward.
  float ddx = (xmax - xmin) * 0.00001f, ddy = (ymax - ymin) * 0.00001f;
  vxsc->vpw_xmin = xmin - ddx;
  vxsc->vpw_xmax = xmax + ddx;
  vxsc->vpw_ymin = ymin - ddy;
  vxsc->vpw_ymax = ymax + ddy;
  float dx = vxsc->vpw_xmax - vxsc->vpw_xmin;
  float dy = vxsc->vpw_ymax - vxsc->vpw_ymin;

  VxStream* s = vxsc;
  // Linear map offset + scale * world, taking xmin to vpp_xmin and xmax to vpp_xmax apart from the
  // slight widening in dx. World 0 to 10 on physical 1000 to 5000 gives a scale of about 400 and
  // an offset of about 1000.
  s->wp_xscl = (s->vpp_xmax - s->vpp_xmin) / dx;
  s->wp_xoff = (xmax * s->vpp_xmin - xmin * s->vpp_xmax) / dx;
  s->wp_yscl = (s->vpp_ymax - s->vpp_ymin) / dy;
  s->wp_yoff = (ymax * s->vpp_ymin - ymin * s->vpp_ymax) / dy;

  float mx0 = vxP_ndc_to_mm_x(s->vpd_xmin), mx1 = vxP_ndc_to_mm_x(s->vpd_xmax);
  float my0 = vxP_ndc_to_mm_y(s->vpd_ymin), my1 = vxP_ndc_to_mm_y(s->vpd_ymax);
  s->wm_xscl = (mx1 - mx0) / dx;
  s->wm_xoff = (xmax * mx0 - xmin * mx1) / dx;
  s->wm_yscl = (my1 - my0) / dy;
  s->wm_yoff = (ymax * my0 - ymin * my1) / dy;

  // One over the page size in millimetres, which turns the millimetre map into one in fractions of
  // the page.
  float xr = s->xpmm / (s->phy_xmax - s->phy_xmin), yr = s->ypmm / (s->phy_ymax - s->phy_ymin);
  s->wd_xscl = s->wm_xscl * xr;
  s->wd_xoff = s->wm_xoff * xr;
  s->wd_yscl = s->wm_yscl * yr;
  s->wd_yoff = s->wm_yoff * yr;

  VxWindowRecord w = {s->vpd_xmin, s->vpd_xmax, s->vpd_ymin, s->vpd_ymax,
                      s->vpw_xmin, s->vpw_xmax, s->vpw_ymin, s->vpw_ymax};
  vxP_window_notify(&w);
  vxsc->level = 3;
}

// ---- Sizes ----

static void set_size(float* def, float* ht, float new_def, float scale) {
  // A new default of 0 keeps the old one. The height is scaled from the default, not from the
  // current height, so repeating a call with scale 0.5 does not halve it again.
  if (new_def != 0) *def = new_def;
  *ht = scale * *def;
}

void vxschr(float def, float scale) { set_size(&vxsc->chr_def, &vxsc->chr_ht, def, scale); }
void vxssym(float def, float scale) { set_size(&vxsc->sym_def, &vxsc->sym_ht, def, scale); }
void vxsmaj(float def, float scale) { set_size(&vxsc->maj_def, &vxsc->maj_ht, def, scale); }
void vxsmin(float def, float scale) { set_size(&vxsc->min_def, &vxsc->min_ht, def, scale); }

// ---- Line styles and fill patterns ----

// The dash style: mark and space lengths in micrometres; no elements is a
// solid line. The dash generator starts the pattern afresh.
void vxstyl(int nms, const int* mark, const int* space) {
  if (!vxP_require_init("vxstyl")) return;
  if (nms < 0 || nms > VX_MAX_DASH) {
    vxabort("vxstyl: Broken lines cannot have <0 or >10 elements");
    return;
  }
  // All elements are checked before any is stored, so a refused call leaves the previous style
  // whole.
  for (int i = 0; i < nms; i++) {
    if (mark[i] <= 0 || space[i] <= 0) {
      vxabort("vxstyl: Mark and space lengths must be > 0");
      return;
    }
  }
  vxsc->nms = nms;
  for (int i = 0; i < nms; i++) {
    vxsc->mark[i] = mark[i];
    vxsc->space[i] = space[i];
  }
  // Start at the first mark with the pen down and nothing drawn of it yet. With no elements
  // mark[0] is not read.
  vxsc->dash_element = 0;
  vxsc->dash_pen_down = 1;
  vxsc->dash_done = 0;
  vxsc->dash_length = nms > 0 ? mark[0] : 0;
}

void vxlsty(int lin) {
  if (!vxP_require_init("vxlsty")) return;
  if (lin < 1 || lin > 8) {
    vxabort("vxlsty: Invalid line style");
    return;
  }
  const LineStyle& style = line_styles[lin - 1];
  vxstyl(style.nms, style.mark, style.space);
}

void vxpat(int nlin, const int* inc, const int* del) {
  if (!vxP_require_init("vxpat")) return;
  if (nlin < 1 || nlin > 2) {
    vxabort("vxpat: Only 1 or 2 line styles allowed");
    return;
  }
  for (int i = 0; i < nlin; i++) {
    if (del[i] <= 0) {
      vxabort("vxpat: Line spacing must be greater than 0");
      return;
    }
  }
  // Replaces the fill lines but leaves patt as it is.
  vxsc->pat_nlin = nlin;
  for (int i = 0; i < nlin; i++) {
    vxsc->pat_inc[i] = inc[i];
    vxsc->pat_del[i] = del[i];
  }
}

void vxpsty(int patt) {
  if (!vxP_require_init("vxpsty")) return;
  // A negative number marks a pattern that the driver fills; none is
  // numbered beyond 8 either way.
  if (patt >= 9 || patt < -8) {
    vxabort("vxpsty: Invalid pattern");
    return;
  }
  // The driver is told only of a change of number, but the lines below are copied on every call,
  // so repeating the current number restores its table lines after a vxpat.
  if (patt != vxsc->patt) {
    vxsc->patt = patt;
    vxP_driver_state(STATE_FILL_PATTERN);
  }
  // Zero and negative numbers have no table row and leave the stored fill lines alone.
  if (patt > 0) {
    const FillPattern& p = fill_patterns[patt - 1];
    vxsc->pat_nlin = p.nlin;
    for (int i = 0; i < p.nlin; i++) {
      vxsc->pat_inc[i] = p.inc[i];
      vxsc->pat_del[i] = p.del[i];
    }
  }
}
