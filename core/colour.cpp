// Colour map 0, colour map 1 and the pen colour.
#include "core/colour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/driver.h"
#include "core/messages.h"

// ---- Default maps ----

static const VxColour default_cmap0[16] = {
    {0, 0, 0, "black"},        {255, 0, 0, "red"},         {255, 255, 0, "yellow"},
    {0, 255, 0, "green"},      {127, 255, 212, "aquamarine"}, {255, 192, 203, "pink"},
    {245, 222, 179, "wheat"},  {190, 190, 190, "grey"},    {165, 42, 42, "brown"},
    {0, 0, 255, "blue"},       {138, 43, 226, "BlueViolet"}, {0, 255, 255, "cyan"},
    {64, 224, 208, "turquoise"}, {255, 0, 255, "magenta"}, {250, 128, 114, "salmon"},
    {255, 255, 255, "white"},
};

// Entries of map 0 beyond the table are red.
static VxColour default_colour0(int i) {
  return i < 16 ? default_cmap0[i] : VxColour{255, 0, 0, "red"};
}

// The default map 1 runs from blue through dark (or light, on a light
// background) to red, with the extreme lightness in the middle.
static void default_cmap1() {
  float brightness = 0;
  // Without map 0 the brightness stays 0 and the dark set is used. Otherwise it is the mean of
  // entry 0's components: black gives 0 and picks l_dark, white gives 1 and picks l_light.
  if (vxsc->cmap0) {
    const VxColour& bg = vxsc->cmap0[0];
    brightness = (bg.r + bg.g + bg.b) / 3.0f / 255.0f;
  }
  bool dark = brightness < 0.5f;
  // Position 0.5 stands twice, once with hue 260 and once with hue 0. vxP_cmap1_calc skips the
  // empty stretch between them, so the hue jumps there instead of sweeping through the hues in
  // between.
  const float position[6] = {0, 0.44f, 0.5f, 0.5f, 0.56f, 1};
  const float h[6] = {260, 260, 260, 0, 0, 0};
  const float l_dark[6] = {0.5f, 0.1f, 0.01f, 0.01f, 0.1f, 0.5f};
  const float l_light[6] = {0.5f, 0.9f, 0.99f, 0.99f, 0.9f, 0.5f};
  const float s[6] = {1, 1, 1, 1, 1, 1};
  vxscmap1l(0, 6, position, h, dark ? l_dark : l_light, s, nullptr);
}

// Copies the three components only; the name held in current_colour is left alone.
static void set_pen(const VxColour& c) {
  vxsc->current_colour.r = c.r;
  vxsc->current_colour.g = c.g;
  vxsc->current_colour.b = c.b;
}

// ---- Map sizes ----

// Map sizes above this are refused before anything is allocated: no device
// shows that many colours, and the maps are filled entry by entry.
static bool size_refused(const char* name, int n) {
  // Zero and negative sizes pass: the callers read them as "keep the size, or take the default".
  if (n <= VX_MAX_COLOURS) return false;
  vxabortf("%s: Number of colors %d is more than %d", name, n, VX_MAX_COLOURS);
  return true;
}

void vxscmap0n(int ncol0) {
  if (size_refused("vxscmap0n", ncol0)) return;
  if (ncol0 > 0 && ncol0 == vxsc->ncol0) return;
  int n = ncol0 > 0 ? ncol0 : (vxsc->ncol0 > 0 ? vxsc->ncol0 : 16);
  // Entries below first survive the resize and only new ones get defaults. Growing from 16 to 20
  // fills 16 to 19; when shrinking, first is cut to n and the loop at the end does nothing.
  int first = vxsc->cmap0 ? vxsc->ncol0 : 0;
  if (first > n) first = n;
  VxColour* map = static_cast<VxColour*>(
      realloc(vxsc->cmap0.get(), sizeof(VxColour) * static_cast<size_t>(n)));
  if (!map) vxexit("vxscmap0n: Out of memory.");
  // realloc has released or kept the old block: the map holds the new one.
  static_cast<void>(vxsc->cmap0.release());
  vxsc->cmap0 = map;
  vxsc->ncol0 = n;
  for (int i = first; i < n; i++) map[i] = default_colour0(i);
}

void vxscmap1n(int ncol1) {
  if (size_refused("vxscmap1n", ncol1)) return;
  if (ncol1 > 0 && ncol1 == vxsc->ncol1) return;
  int n = ncol1 > 0 ? ncol1 : (vxsc->ncol1 > 0 ? vxsc->ncol1 : 128);
  VxColour* map;
  // A fresh map starts zeroed. An existing one is resized, but its old colours don't matter, as
  // all control points are spread over the new size below.
  if (vxsc->ncol1 <= 0 || !vxsc->cmap1) {
    vxsc->cmap1.reset();
    map = static_cast<VxColour*>(calloc(static_cast<size_t>(n), sizeof(VxColour)));
  } else {
    map = static_cast<VxColour*>(
        realloc(vxsc->cmap1.get(), sizeof(VxColour) * static_cast<size_t>(n)));
  }
  if (!map) vxexit("vxscmap1n: Out of memory.");
  static_cast<void>(vxsc->cmap1.release());
  // Map and size must be stored before the colours are computed: default_cmap1 goes through
  // vxscmap1l, which would call back into this function if the map were still missing.
  vxsc->cmap1 = map;
  vxsc->ncol1 = n;
  if (vxsc->cmap1_npts > 0)
    vxP_cmap1_calc();
  else
    default_cmap1();
}

void vxP_colour_maps_ready() {
  if (vxsc->colour_maps_ready) return;
  // Set before the work, so the body runs once for a stream. Map 0 has to come first, because the
  // default map 1 looks at the background in its entry 0.
  vxsc->colour_maps_ready = 1;
  if (!vxsc->cmap0) vxscmap0n(0);
  if (!vxsc->cmap1) vxscmap1n(0);
}

// ---- The pen colour ----

void vxcol0(int icol0) {
  if (!vxP_require_init("vxcol0")) return;
  if (icol0 < 0 || icol0 >= vxsc->ncol0) {
    vxabortf("vxcol0: Invalid color map entry: %d", icol0);
    return;
  }
  // The stream is brought up to date before the driver call, which carries nothing but the kind of
  // change.
  vxsc->icol0 = icol0;
  set_pen(vxsc->cmap0[icol0]);
  vxsc->current_map = 0;
  vxP_driver_state(STATE_COLOR0);
}

void vxcol1(float col1) {
  if (!vxP_require_init("vxcol1")) return;
  // Written as a negated range test so that a value that is not a number, for which both
  // comparisons fail, is refused too.
  if (!(col1 >= 0 && col1 <= 1)) {
    vxabortf("vxcol1: Invalid color map position: %f", col1);
    return;
  }
  // Splits 0..1 into ncol1 equal steps. With 128 entries 0.5 gives 64, while 1.0 gives 128 and is
  // brought back to 127, the last entry.
  int i = static_cast<int>(col1 * vxsc->ncol1);
  if (i > vxsc->ncol1 - 1) i = vxsc->ncol1 - 1;
  vxsc->icol1 = i;
  set_pen(vxsc->cmap1[i]);
  vxsc->current_map = 1;
  vxP_driver_state(STATE_COLOR1);
}

int vxP_component_byte(float v) {
  // The two early returns keep values that are not a number, infinite or huge away from the cast
  // to int, which is undefined for them. In between, 0.5 gives 128.
  if (!(v >= 0)) return 0;
  if (v >= 1) return 255;
  int c = static_cast<int>(v * 256);
  return c > 255 ? 255 : c;
}

// Expects components already within 0..255. The colour travels the same way as one from map 0,
// with current_map 0 and STATE_COLOR0, but no entry of the map changes.
static void set_direct_rgb(int r, int g, int b) {
  vxsc->icol0 = 128;
  vxsc->current_colour.r = static_cast<unsigned char>(r);
  vxsc->current_colour.g = static_cast<unsigned char>(g);
  vxsc->current_colour.b = static_cast<unsigned char>(b);
  vxsc->current_map = 0;
  vxP_driver_state(STATE_COLOR0);
}

static bool finite3(float a, float b, float c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// Finite values outside 0..1 are limited, not refused: 1.5 becomes 255. vxrgb1 is stricter and
// aborts on 256.
void vxrgb(float r, float g, float b) {
  if (!vxP_require_init("vxrgb")) return;
  if (!finite3(r, g, b)) {
    vxabort("vxrgb: Invalid color");
    return;
  }
  set_direct_rgb(vxP_component_byte(r), vxP_component_byte(g), vxP_component_byte(b));
}

static bool valid_byte(int v) { return v >= 0 && v <= 255; }

void vxrgb1(int r, int g, int b) {
  if (!vxP_require_init("vxrgb1")) return;
  if (!valid_byte(r) || !valid_byte(g) || !valid_byte(b)) {
    vxabort("vxrgb1: Invalid color");
    return;
  }
  set_direct_rgb(r, g, b);
}

// The check comes before the conversion; initialisation is left to vxrgb, which tests it before
// touching the pen.
void vxhls(float h, float l, float s) {
  if (!finite3(h, l, s)) {
    vxabort("vxhls: Invalid color");
    return;
  }
  float r, g, b;
  vxP_hls_to_rgb(h, l, s, &r, &g, &b);
  vxrgb(r, g, b);
}

// Any int is accepted, so a separate flag records that a value has been given.
void vxscolor(int color) {
  vxsc->colour_output = color;
  vxsc->colour_output_set = 1;
}

// ---- Colour map 0 ----

void vxscol0(int icol0, int r, int g, int b) {
  // Creates the map on demand, so colours can be set before initialisation; the driver is told
  // only once level is above 0.
  if (!vxsc->cmap0) vxscmap0n(0);
  if (icol0 < 0 || icol0 >= vxsc->ncol0) {
    vxabortf("vxscol0: Illegal color table value: %d", icol0);
    return;
  }
  if (!valid_byte(r) || !valid_byte(g) || !valid_byte(b)) {
    vxabortf("vxscol0: Invalid RGB color: %d, %d, %d", r, g, b);
    return;
  }
  vxsc->cmap0[icol0].r = static_cast<unsigned char>(r);
  vxsc->cmap0[icol0].g = static_cast<unsigned char>(g);
  vxsc->cmap0[icol0].b = static_cast<unsigned char>(b);
  if (vxsc->level > 0) vxP_driver_state(STATE_CMAP0);
}

// The outputs are set to -1 before the index is checked, so a caller can recognise a refused index
// by them.
void vxgcol0(int icol0, int* r, int* g, int* b) {
  if (!vxsc->cmap0) vxscmap0n(0);
  *r = *g = *b = -1;
  if (icol0 < 0 || icol0 >= vxsc->ncol0) {
    vxabortf("vxgcol0: Invalid color index: %d", icol0);
    return;
  }
  *r = vxsc->cmap0[icol0].r;
  *g = vxsc->cmap0[icol0].g;
  *b = vxsc->cmap0[icol0].b;
}

// The background is simply entry 0 of map 0, so these two share the checks and the driver notice
// of vxscol0 and vxgcol0.
void vxscolbg(int r, int g, int b) { vxscol0(0, r, g, b); }
void vxgcolbg(int* r, int* g, int* b) { vxgcol0(0, r, g, b); }

// Stores n colours into a map after resizing it; an invalid component
// aborts, keeping the entries stored before it.
static bool store_map(VxColour* map, const int* r, const int* g, const int* b, int n,
                      const char* name) {
  for (int i = 0; i < n; i++) {
    if (!valid_byte(r[i]) || !valid_byte(g[i]) || !valid_byte(b[i])) {
      vxabortf("%s: Invalid RGB color: %d, %d, %d", name, r[i], g[i], b[i]);
      return false;
    }
    map[i].r = static_cast<unsigned char>(r[i] & 0xff);
    map[i].g = static_cast<unsigned char>(g[i] & 0xff);
    map[i].b = static_cast<unsigned char>(b[i] & 0xff);
  }
  return true;
}

// The caller's arrays hold ncol colours: with ncol <= 0 the map keeps its
// size and no entry is read, and a refused size stores nothing.
void vxscmap0(const int* r, const int* g, const int* b, int ncol0) {
  vxscmap0n(ncol0);
  if (ncol0 > 0 && vxsc->ncol0 != ncol0) return;
  if (store_map(vxsc->cmap0, r, g, b, ncol0 > 0 ? ncol0 : 0, "vxscmap0") && vxsc->level > 0)
    vxP_driver_state(STATE_CMAP0);
}

// The colours go straight into the entries and the control points stay as they were. A later
// change of size, or any other call of vxP_cmap1_calc, therefore replaces them with interpolated
// colours.
void vxscmap1(const int* r, const int* g, const int* b, int ncol1) {
  vxscmap1n(ncol1);
  if (ncol1 > 0 && vxsc->ncol1 != ncol1) return;
  if (store_map(vxsc->cmap1, r, g, b, ncol1 > 0 ? ncol1 : 0, "vxscmap1") && vxsc->level > 0)
    vxP_driver_state(STATE_CMAP1);
}

// ---- Colour map 1 from control points ----

void vxscmap1l(int itype, int npts, const float* intensity, const float* coord1,
               const float* coord2, const float* coord3, const int* rev) {
  // Must come first, since the next test reads intensity[npts - 1]. All checks precede the first
  // store, so a refused call leaves the old control points in place.
  if (npts < 2) {
    vxabort("vxscmap1l: Must specify at least two control points");
    return;
  }
  if (intensity[0] != 0 || intensity[npts - 1] != 1) {
    vxabort("vxscmap1l: First, last control points must lie on boundary");
    return;
  }
  if (npts > VX_MAX_CMAP1_POINTS) {
    vxabort("vxscmap1l: exceeded maximum number of control points");
    return;
  }
  for (int i = 0; i < npts; i++) {
    if (!std::isfinite(intensity[i]) || !finite3(coord1[i], coord2[i], coord3[i])) {
      vxabort("vxscmap1l: Invalid control point");
      return;
    }
  }
  // vxP_cmap1_calc needs a map to write to. Creating it may install the default control points
  // through a nested call of this function, so it has to happen before the caller's points are
  // stored.
  if (!vxsc->cmap1) vxscmap1n(0);
  vxsc->cmap1_npts = npts;
  for (int i = 0; i < npts; i++) {
    VxControlPoint& p = vxsc->cmap1_points[i];
    // Points are kept as HLS whatever the input: a non-zero itype marks the coordinates as RGB,
    // zero as hue, lightness and saturation.
    if (itype)
      vxP_rgb_to_hls(coord1[i], coord2[i], coord3[i], &p.h, &p.l, &p.s);
    else {
      p.h = coord1[i];
      p.l = coord2[i];
      p.s = coord3[i];
    }
    p.position = intensity[i];
    // The flag of point i governs the stretch from i to i + 1; the last point's flag has no
    // effect. Without an array no stretch is reversed.
    p.reverse = rev ? rev[i] : 0;
  }
  vxP_cmap1_calc();
}

// ---- Named maps of colour map 1 ----

namespace {

// A named map: n RGB values (0..1) at evenly spaced positions from 0 to 1.
struct VxNamedMap {
  const char* name;
  int n;
  const float (*rgb)[3];
};

#include "core/colourmaps.inc"

// The comparison ignores case; a null name matches nothing and gives nullptr.
const VxNamedMap* find_map(const char* name) {
  for (const VxNamedMap& m : NAMED_MAPS)
    if (name && strcasecmp(m.name, name) == 0) return &m;
  return nullptr;
}

}  // namespace

std::string vxP_cmap1_names() {
  std::string names;
  for (const VxNamedMap& m : NAMED_MAPS) {
    if (!names.empty()) names += ' ';
    names += m.name;
  }
  return names;
}

void vxscmap1name(const char* name, int reverse) {
  const VxNamedMap* map = find_map(name);
  if (!map) {
    vxabortf("vxscmap1name: Unknown color map: %s (one of %s)", name ? name : "",
             vxP_cmap1_names().c_str());
    return;
  }
  static_assert(VX_MAX_CMAP1_POINTS >= 256, "a named map fits the control points");
  const int n = map->n;
  float position[VX_MAX_CMAP1_POINTS], h[VX_MAX_CMAP1_POINTS], l[VX_MAX_CMAP1_POINTS],
      s[VX_MAX_CMAP1_POINTS];
  int rev[VX_MAX_CMAP1_POINTS];
  for (int i = 0; i < n; i++) {
    const float* c = map->rgb[reverse ? n - 1 - i : i];
    // The last position is written as exactly 1 because vxscmap1l compares it with 1. Five colours
    // lie at 0, 0.25, 0.5, 0.75 and 1.
    position[i] = i == n - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    vxP_rgb_to_hls(c[0], c[1], c[2], &h[i], &l[i], &s[i]);
  }
  // A grey has no hue of its own: it takes its neighbour's, so that the
  // interpolation next to it does not sweep through other hues.
  for (int i = 0; i < n; i++)
    if (s[i] == 0) h[i] = i > 0 ? h[i - 1] : n > 1 ? h[1] : 0;
  // Between neighbours the hue goes the short way round the circle.
  for (int i = 0; i < n; i++) rev[i] = i + 1 < n && std::fabs(h[i + 1] - h[i]) > 180 ? 1 : 0;
  // Passed as HLS, since converting from RGB again would lose the hues just given to the greys.
  vxscmap1l(0, n, position, h, l, s, rev);
}

// Goes through neighbouring pairs of control points and fills the entries whose position lies
// between them, interpolating in HLS. Positions are expected in ascending order; a pair running
// backwards fills nothing.
void vxP_cmap1_calc() {
  const int n = vxsc->ncol1;
  for (int k = 0; k + 1 < vxsc->cmap1_npts; k++) {
    const VxControlPoint& p0 = vxsc->cmap1_points[k];
    const VxControlPoint& p1 = vxsc->cmap1_points[k + 1];
    // Two points at one position make a sharp change of colour, and the division by their distance
    // below must not see zero.
    if (p0.position == p1.position) continue;
    float dh = p1.h - p0.h, dl = p1.l - p0.l, ds = p1.s - p0.s;
    // Takes the other way round the circle. From 350 to 10 the difference -340 becomes 20, so the
    // hue runs up to 370, which vxP_hls_to_rgb reduces to 10. Equal hues give a full turn.
    if (p0.reverse) dh = dh > 0 ? dh - 360 : dh + 360;
    for (int i = 0; i < n; i++) {
      float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f;
      // Both ends count, so an entry exactly on a shared point is written twice and the later pair
      // wins. In a default map of 129 entries, entry 64 lies at 0.5 and ends up with hue 0.
      if (t < p0.position || t > p1.position) continue;
      float f = (t - p0.position) / (p1.position - p0.position);
      float r, g, b;
      vxP_hls_to_rgb(p0.h + f * dh, p0.l + f * dl, p0.s + f * ds, &r, &g, &b);
      vxsc->cmap1[i].r = static_cast<unsigned char>(vxP_component_byte(r));
      vxsc->cmap1[i].g = static_cast<unsigned char>(vxP_component_byte(g));
      vxsc->cmap1[i].b = static_cast<unsigned char>(vxP_component_byte(b));
    }
  }
  if (vxsc->level > 0) vxP_driver_state(STATE_CMAP1);
}

// ---- HLS conversions ----

// A hue in degrees reduced to 0 <= hue < 360 in one step, however large it
// is; a hue that is not finite stays so and gives the low value below.
static float reduce_hue(float hue) {
  // fmod keeps the sign of the hue: 400 gives 40, but -30 stays -30 and needs the added turn to
  // become 330.
  float h = std::fmod(hue, 360.0f);
  if (h < 0) h += 360;
  // A tiny negative hue plus 360 rounds to 360.
  return h >= 360 ? 0.0f : h;
}

// One component as a function of hue: rising up to 60, high up to 180, falling up to 240, then
// low. With lo 0 and hi 1, both 30 and 210 give 0.5.
static float hls_value(float lo, float hi, float hue) {
  hue = reduce_hue(hue);
  if (hue < 60) return lo + (hi - lo) * hue / 60;
  if (hue < 180) return hi;
  if (hue < 240) return lo + (hi - lo) * (240 - hue) / 60;
  return lo;
}

void vxP_hls_to_rgb(float h, float l, float s, float* r, float* g, float* b) {
  // hi and lo are the largest and smallest component. Hue 0, lightness 0.5 and saturation 1 give 1
  // and 0; red is then read at 120, green at 0 and blue at 240, which makes pure red.
  float hi = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  float lo = 2 * l - hi;
  // Reduced first: 120 added to a huge hue would be lost in its rounding.
  h = reduce_hue(h);
  *r = hls_value(lo, hi, h + 120);
  *g = hls_value(lo, hi, h);
  *b = hls_value(lo, hi, h - 120);
}

void vxP_rgb_to_hls(float r, float g, float b, float* h, float* l, float* s) {
  float mx = std::fmax(r, std::fmax(g, b));
  float mn = std::fmin(r, std::fmin(g, b));
  *l = (mx + mn) / 2;
  // A grey has no spread, and d would be zero in the divisions below. Black and white leave here
  // too, so neither divisor for the saturation is zero.
  if (mx == mn) {
    *h = 0;
    *s = 0;
    return;
  }
  float d = mx - mn;
  *s = *l < 0.5f ? d * 0.5f / *l : d * 0.5f / (1 - *l);
  // Each value is the component's distance from the largest one, as a share of the spread. For (1,
  // 0.5, 0) they are 0, 0.5 and 1, and red being largest gives (1 - 0.5) * 60 = 30.
  float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
  float hue;
  if (r == mx)
    hue = bc - gc;
  else if (g == mx)
    hue = rc - bc + 2;
  else
    hue = gc - rc - 2;
  hue *= 60;
  if (hue < 0)
    hue += 360;
  else if (hue >= 360)
    hue -= 360;
  *h = hue;
}

void vxP_cmap1_interp(VxStream* pls, VxColour* out, int i, int ncol) {
  if (ncol < 2) {
    // A single colour stands for the whole map: its first entry.
    if (pls->ncol1 > 0 && pls->cmap1) *out = pls->cmap1[0];
    return;
  }
  // Spreads ncol colours over the whole map, first on first and last on last. With 128 entries and
  // 16 colours, i = 1 falls at about 8.47, between entries 8 and 9.
  float x = static_cast<float>(i) * (pls->ncol1 - 1) / (ncol - 1);
  int il = static_cast<int>(x);
  if (il < 0 || il + 1 > pls->ncol1) {
    fputs("Invalid color\n", stderr);
    return;
  }
  // On the last entry there is no right-hand neighbour to read, and an exact hit needs no mixing.
  if (il + 1 == pls->ncol1 || x == il) {
    *out = pls->cmap1[il];
    return;
  }
  float f = x - il;
  const VxColour& a = pls->cmap1[il];
  const VxColour& b = pls->cmap1[il + 1];
  // Mixes in RGB, unlike vxP_cmap1_calc, and truncates. Only the components are written, whereas
  // the copies above take the whole entry.
  out->r = static_cast<unsigned char>((1 - f) * a.r + f * b.r);
  out->g = static_cast<unsigned char>((1 - f) * a.g + f * b.g);
  out->b = static_cast<unsigned char>((1 - f) * a.b + f * b.b);
}
