// Symbols as glyphs of a cairo user font (drivers/symbolfont.h).
#include "drivers/symbolfont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

struct VxSymbolFont::Glyph {
  VxStamp stamp;
  double m[4];
  double pen, dot;
  double box[4];  // x0, y0, x1, y1 of the ink around the centre
};

namespace {

const cairo_user_data_key_t font_key = {0};

// Draws a glyph's strokes (and its filled outline) around (0, 0), or the
// middle of the pixel at (0, 0) on a raster.
cairo_status_t render_glyph(cairo_scaled_font_t* scaled, unsigned long index, cairo_t* cr,
                            cairo_text_extents_t* extents) {
  auto* font = static_cast<VxSymbolFont*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaled), &font_key));
  if (!font) return CAIRO_STATUS_USER_FONT_ERROR;
  double box[4];
  font->glyph_box(index, box);
  extents->x_bearing = box[0];
  extents->y_bearing = box[1];
  extents->width = box[2] - box[0];
  extents->height = box[3] - box[1];
  extents->x_advance = extents->y_advance = 0;
  return font->draw_glyph(index, cr) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_USER_FONT_ERROR;
}

// The font's extents bound every glyph it will have: cairo takes them to
// bound where a run of glyphs can reach, and clips the run there.
constexpr double GLYPH_REACH = 4096;

cairo_status_t init_font(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
  extents->ascent = extents->descent = GLYPH_REACH;
  extents->height = 2 * GLYPH_REACH;
  extents->max_x_advance = extents->max_y_advance = GLYPH_REACH;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

VxSymbolFont::VxSymbolFont(bool raster) : raster_(raster) {
  face_ = cairo_user_font_face_create();
  cairo_user_font_face_set_init_func(face_, init_font);
  cairo_user_font_face_set_render_glyph_func(face_, render_glyph);
  cairo_font_face_set_user_data(face_, &font_key, this, nullptr);
}

VxSymbolFont::~VxSymbolFont() {
  // The face may outlive this in cairo's caches: it forgets its glyphs' maker.
  cairo_font_face_set_user_data(face_, &font_key, nullptr, nullptr);
  if (scaled_) cairo_scaled_font_destroy(scaled_);
  cairo_font_face_destroy(face_);
}

cairo_scaled_font_t* VxSymbolFont::scaled_font() {
  if (scaled_) return scaled_;
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  scaled_ = cairo_scaled_font_create(face_, &identity, &identity, options);
  cairo_font_options_destroy(options);
  return scaled_;
}

unsigned long VxSymbolFont::glyph(const VxStamp& stamp, const double m[4], double pen,
                                  double dot) {
  auto same = [&](const Glyph& g) {
    return g.pen == pen && g.dot == dot && std::memcmp(g.m, m, sizeof g.m) == 0 &&
           vxP_stamp_equal(g.stamp, stamp);
  };
  if (last_ < glyphs_.size() && same(*glyphs_[last_])) return last_;
  for (size_t i = 0; i < glyphs_.size(); i++)
    if (same(*glyphs_[i])) return last_ = i;
  std::unique_ptr<Glyph> g(new Glyph());
  g->stamp = stamp;
  std::memcpy(g->m, m, sizeof g->m);
  g->pen = pen;
  g->dot = dot;
  double reach = pen / 2 + dot + (raster_ ? 1.5 : 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < stamp.npoints; i++) {
    double u = m[0] * stamp.dx[i] + m[1] * stamp.dy[i], v = m[2] * stamp.dx[i] + m[3] * stamp.dy[i];
    if (i == 0 || u < x0) x0 = u;
    if (i == 0 || u > x1) x1 = u;
    if (i == 0 || v < y0) y0 = v;
    if (i == 0 || v > y1) y1 = v;
  }
  g->box[0] = std::floor(x0 - reach);
  g->box[1] = std::floor(y0 - reach);
  g->box[2] = std::ceil(x1 + reach);
  g->box[3] = std::ceil(y1 + reach);
  glyphs_.push_back(std::move(g));
  return last_ = glyphs_.size() - 1;
}

void VxSymbolFont::glyph_box(unsigned long index, double box[4]) const {
  if (index >= glyphs_.size()) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  std::memcpy(box, glyphs_[index]->box, 4 * sizeof(double));
}

bool VxSymbolFont::draw_glyph(unsigned long index, cairo_t* cr) const {
  if (index >= glyphs_.size()) return false;
  const Glyph& g = *glyphs_[index];
  const VxStamp& s = g.stamp;
  double shift = raster_ ? 0.5 : 0;
  auto at = [&](int i, double* u, double* v) {
    *u = g.m[0] * s.dx[i] + g.m[1] * s.dy[i] + shift;
    *v = g.m[2] * s.dx[i] + g.m[3] * s.dy[i] + shift;
  };
  cairo_set_line_width(cr, g.pen);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 1.0);
  double u, v;
  if (s.filled && s.nstrokes > 0) {
    for (int i = 0; i < s.len[0]; i++) {
      at(i, &u, &v);
      if (i == 0)
        cairo_move_to(cr, u, v);
      else
        cairo_line_to(cr, u, v);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  int first = 0;
  for (int k = 0; k < s.nstrokes; k++) {
    int n = s.len[k];
    bool dot = true;
    for (int i = first + 1; i < first + n && dot; i++)
      dot = s.dx[i] == s.dx[first] && s.dy[i] == s.dy[first];
    at(first, &u, &v);
    if (dot) {
      // A line of no length: the drivers' dot, a tiny ring the pen strokes.
      cairo_new_sub_path(cr);
      cairo_arc(cr, u, v, g.dot, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
    } else {
      cairo_move_to(cr, u, v);
      for (int i = first + 1; i < first + n; i++) {
        at(i, &u, &v);
        cairo_line_to(cr, u, v);
      }
    }
    first += n;
  }
  cairo_stroke(cr);
  return true;
}

// ---- Runs ----

void VxGlyphRun::add(unsigned long glyph, double u, double v) {
  cairo_glyph_t g;
  g.index = glyph;
  g.x = u;
  g.y = v;
  glyphs_.push_back(g);
}

namespace {

// The order of a vector file's run: by glyph, row, column, so that
// repeats lie side by side and the file writes rows of glyphs. Positions
// are taken to 1/256 of a surface unit, as cairo places them; equal keys
// whose positions differ stay apart.
uint64_t key_of(const cairo_glyph_t& g) {
  auto fixed = [](double v) {
    double f = std::floor(v * 256.0) + double(1u << 23);
    f = std::min(std::max(f, 0.0), double((1u << 24) - 1));
    return static_cast<uint64_t>(f);
  };
  return (static_cast<uint64_t>(g.index & 0xffff) << 48) | (fixed(g.y) << 24) | fixed(g.x);
}

}  // namespace

// A raster's run keeps its order and drops each glyph placed on a pixel
// that glyph took before, with a bit a pixel of the run's box for each
// glyph; a vector file's run is sorted (by its keys, a long one in four
// passes of 16 bits) and drops its neighbours' repeats.
void VxGlyphRun::drop_repeats(bool raster) {
  size_t n = glyphs_.size();
  if (raster) {
    double x0 = glyphs_[0].x, x1 = x0, y0 = glyphs_[0].y, y1 = y0;
    unsigned long top = glyphs_[0].index;
    for (const cairo_glyph_t& g : glyphs_) {
      x0 = std::min(x0, g.x), x1 = std::max(x1, g.x);
      y0 = std::min(y0, g.y), y1 = std::max(y1, g.y);
      top = std::max(top, g.index);
    }
    uint64_t w = static_cast<uint64_t>(x1 - x0) + 1, h = static_cast<uint64_t>(y1 - y0) + 1;
    uint64_t words = (w * h + 63) / 64;
    // Glyphs are few and their numbers small; an odd run keeps every glyph.
    if (top >= 64 || w * h * (top + 1) > (uint64_t(1) << 31)) return;
    seen_.assign(static_cast<size_t>(words * (top + 1)), 0);
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
      const cairo_glyph_t& g = glyphs_[i];
      uint64_t bit = static_cast<uint64_t>(g.y - y0) * w + static_cast<uint64_t>(g.x - x0);
      uint64_t& word = seen_[static_cast<size_t>(g.index * words + bit / 64)];
      uint64_t mask = uint64_t(1) << (bit % 64);
      if (word & mask) continue;
      word |= mask;
      glyphs_[kept++] = g;
    }
    glyphs_.resize(kept);
    return;
  }
  if (n < 4096) {
    std::sort(glyphs_.begin(), glyphs_.end(), [](const cairo_glyph_t& a, const cairo_glyph_t& b) {
      return key_of(a) < key_of(b);
    });
  } else {
    keys_.resize(n);
    keys2_.resize(n);
    for (size_t i = 0; i < n; i++) keys_[i] = {key_of(glyphs_[i]), static_cast<uint32_t>(i)};
    std::vector<size_t> count(65537);
    for (int pass = 0; pass < 4; pass++) {
      int shift = 16 * pass;
      std::fill(count.begin(), count.end(), 0);
      for (const auto& e : keys_) count[((e.first >> shift) & 0xffff) + 1]++;
      bool one_bucket = false;
      for (size_t k = 1; k < count.size(); k++) {
        if (count[k] == n) one_bucket = true;
        count[k] += count[k - 1];
      }
      if (one_bucket) continue;
      for (const auto& e : keys_) keys2_[count[(e.first >> shift) & 0xffff]++] = e;
      keys_.swap(keys2_);
    }
    sorted_.resize(n);
    for (size_t i = 0; i < n; i++) sorted_[i] = glyphs_[keys_[i].second];
    glyphs_.swap(sorted_);
  }
  size_t kept = 1;
  for (size_t i = 1; i < n; i++) {
    const cairo_glyph_t& g = glyphs_[i];
    const cairo_glyph_t& last = glyphs_[kept - 1];
    if (g.index == last.index && g.x == last.x && g.y == last.y) continue;
    glyphs_[kept++] = g;
  }
  glyphs_.resize(kept);
}

void VxGlyphRun::draw(cairo_t* cr, VxSymbolFont* font, double* box, bool keep) {
  if (glyphs_.empty()) return;
  // A symbol drawn once where the run has it already.
  drop_repeats(font->raster());
  if (box) {
    for (const cairo_glyph_t& g : glyphs_) {
      double b[4];
      font->glyph_box(g.index, b);
      box[0] = std::min(box[0], g.x + b[0]);
      box[1] = std::min(box[1], g.y + b[1]);
      box[2] = std::max(box[2], g.x + b[2]);
      box[3] = std::max(box[3], g.y + b[3]);
    }
  }
  cairo_save(cr);
  cairo_set_scaled_font(cr, font->scaled_font());
  cairo_show_glyphs(cr, glyphs_.data(), static_cast<int>(glyphs_.size()));
  cairo_restore(cr);
  if (!keep) glyphs_.clear();
}
