/*
 * Turns size text such as "89x60mm" into points and keeps the result on the stream, where a zero
 * side means not given. Parsing stores its results only after the whole text is accepted, so a bad
 * text leaves the earlier size standing. When a device asks for its figure, a stored width wins
 * over the page in pixels, and the result is clamped rather than refused.
 */
#include "core/figure.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "core/vxstream.h"

namespace {

struct Unit {
  const char* name;
  double points;
};

// Each name has two letters, which the comparison and the step past the unit in
// vxP_parse_figure_size rely on.
const Unit UNITS[] = {
    {"mm", VX_POINTS_PER_MM},
    {"cm", 10 * VX_POINTS_PER_MM},
    {"in", VX_POINTS_PER_INCH},
    {"pt", 1.0},
};

void skip_blanks(const char** p) {
  while (isspace(static_cast<unsigned char>(**p))) (*p)++;
}

// A positive decimal number (digits and a point) at *p; the text after it
// is left in *p. strtod alone would read "0x5" as a hexadecimal number.
bool read_side(const char** p, double* value) {
  skip_blanks(p);
  size_t len = strspn(*p, "0123456789.");
  if (len == 0 || len > 30) return false;
  char digits[32];
  memcpy(digits, *p, len);
  digits[len] = '\0';
  char* end = nullptr;
  double v = strtod(digits, &end);
  // "1.2.3" gets past the character scan, but strtod stops at the second point and leaves end
  // short of the terminator.
  if (*end != '\0' || !std::isfinite(v) || v <= 0) return false;
  *p += len;
  *value = v;
  return true;
}

bool in_range(double points) { return points >= VX_FIGURE_MIN && points <= VX_FIGURE_MAX; }

}  // namespace

bool vxP_parse_figure_size(const char* text, double* width, double* height) {
  if (!text) return false;
  const char* p = text;
  double w = 0, h = 0;
  if (!read_side(&p, &w)) return false;
  skip_blanks(&p);
  if (*p == 'x' || *p == 'X') {
    p++;
    if (!read_side(&p, &h)) return false;
    skip_blanks(&p);
  }
  const Unit* unit = nullptr;
  for (const Unit& u : UNITS)
    if (strncmp(p, u.name, 2) == 0) unit = &u;
  if (!unit) return false;
  p += 2;
  skip_blanks(&p);
  if (*p) return false;
  w *= unit->points;
  h *= unit->points;
  // Here h is 0 only for a width alone, since read_side refuses a zero side.
  if (!in_range(w) || (h != 0 && !in_range(h))) return false;
  *width = w;
  *height = h;
  return true;
}

bool vxP_set_figure_size(VxStream* s, const char* text) {
  if (!text || !*text) {
    s->fig_width = s->fig_height = 0;
    return true;
  }
  double w, h;
  if (!vxP_parse_figure_size(text, &w, &h)) return false;
  s->fig_width = w;
  s->fig_height = h;
  return true;
}

bool vxP_figure_size(const VxStream* s, double aspect, double dpi, double* width,
                     double* height) {
  double w = 0, h = 0;
  if (s->fig_width > 0) {
    w = s->fig_width;
    // A width of 252 with aspect 1.5 gives a height of 168; without a positive aspect it gives
    // 189.
    h = s->fig_height > 0 ? s->fig_height : (aspect > 0 ? w / aspect : w * 0.75);
  } else if (s->page_xlen > 0 && s->page_ylen > 0 && dpi > 0) {
    // 800 pixels at 100 dpi make 576 points.
    w = s->page_xlen * VX_POINTS_PER_INCH / dpi;
    h = s->page_ylen * VX_POINTS_PER_INCH / dpi;
  } else {
    return false;
  }
  // A height from the aspect, or a page of pixels at a low resolution, may
  // fall outside what a page can be.
  *width = std::fmin(std::fmax(w, VX_FIGURE_MIN), VX_FIGURE_MAX);
  *height = std::fmin(std::fmax(h, VX_FIGURE_MIN), VX_FIGURE_MAX);
  return true;
}

void vxP_apply_figure_options(VxStream* s, VxFigureOptions* options) {
  // The outcome is held so that the text is freed before a bad size ends in vxexit.
  bool size_read = !options->size || vxP_set_figure_size(s, options->size);
  free(options->size);
  options->size = nullptr;
  if (!size_read) vxexit("Incorrect argument to 'size' option");
  if (options->tight >= 0) s->fig_tight = options->tight != 0;
}
