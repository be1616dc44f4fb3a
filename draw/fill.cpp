#include "draw/fill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"

// ---- Filling in world coordinates ----

static void fill_clipped(short* x, short* y, int n) { vxP_driver_fill(x, y, n); }

void vxfill(int n, const float* x, const float* y) {
  if (vxsc->level < 3) {
    vxabort("vxfill: Please set up window first");
    return;
  }
  if (n < 3) {
    vxabort("vxfill: Not enough points in object");
    return;
  }
  if (n > VX_MAX_POINTS - 1) {
    vxwarn("vxfill: too many points in polygon");
    n = VX_MAX_POINTS;
  }
  // One more point for closing.
  int px[VX_MAX_POINTS + 1], py[VX_MAX_POINTS + 1];
  for (int i = 0; i < n; i++) {
    px[i] = vxP_world_to_phys_x(x[i]);
    py[i] = vxP_world_to_phys_y(y[i]);
  }
  if (x[0] != x[n - 1] || y[0] != y[n - 1]) {
    px[n] = px[0];
    py[n] = py[0];
    n++;
  }
  vxP_clip_polygon(px, py, n, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax,
                   fill_clipped);
}

// ---- Clipping a polygon to the rectangle ----

namespace {

struct Point {
  int x, y;
};

int nearest(double v) { return v >= 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5); }

// One Sutherland-Hodgman pass against the side where coordinate axis of a
// point compared with bound keeps the point (keep_above: >= bound).
void clip_side(const std::vector<Point>& in, std::vector<Point>& out, bool x_axis, int bound,
               bool keep_above) {
  out.clear();
  size_t n = in.size();
  auto coord = [&](const Point& p) { return x_axis ? p.x : p.y; };
  auto inside = [&](const Point& p) { return keep_above ? coord(p) >= bound : coord(p) <= bound; };
  for (size_t i = 0; i < n; i++) {
    const Point& a = in[i];
    const Point& b = in[(i + 1) % n];
    bool ina = inside(a), inb = inside(b);
    if (ina != inb) {
      double t = static_cast<double>(bound - coord(a)) / (coord(b) - coord(a));
      Point c;
      if (x_axis)
        c = {bound, a.y + nearest(t * (b.y - a.y))};
      else
        c = {a.x + nearest(t * (b.x - a.x)), bound};
      out.push_back(c);
    }
    if (inb) out.push_back(b);
  }
}

}  // namespace

// A polygon wholly inside the rectangle is handed on unchanged. Any other is
// clipped against the four sides in turn, which keeps the rectangle's corners
// wherever the polygon's outline runs around them outside the rectangle,
// and fills the whole rectangle when the polygon covers it.
void vxP_clip_polygon(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                      int ymax, VxRunCallback draw) {
  if (n < 3) return;
  int xlo = std::min(xmin, xmax), xhi = std::max(xmin, xmax);
  int ylo = std::min(ymin, ymax), yhi = std::max(ymin, ymax);
  short out_x[VX_MAX_POINTS], out_y[VX_MAX_POINTS];

  bool all_inside = n <= VX_MAX_POINTS;
  for (int i = 0; i < n && all_inside; i++)
    all_inside = x[i] >= xlo && x[i] <= xhi && y[i] >= ylo && y[i] <= yhi;
  if (all_inside) {
    for (int i = 0; i < n; i++) {
      out_x[i] = static_cast<short>(x[i]);
      out_y[i] = static_cast<short>(y[i]);
    }
    if (draw) draw(out_x, out_y, n);
    return;
  }

  std::vector<Point> a, b;
  a.reserve(static_cast<size_t>(n) + 8);
  b.reserve(static_cast<size_t>(n) + 8);
  for (int i = 0; i < n; i++) a.push_back({x[i], y[i]});
  // The closing point repeats the first; the passes close the outline.
  if (a.size() > 1 && a.front().x == a.back().x && a.front().y == a.back().y) a.pop_back();
  clip_side(a, b, true, xlo, true);
  clip_side(b, a, true, xhi, false);
  clip_side(a, b, false, ylo, true);
  clip_side(b, a, false, yhi, false);

  int m = 0;
  bool overflow = false;
  for (const Point& p : a) {
    if (m > 0 && out_x[m - 1] == p.x && out_y[m - 1] == p.y) continue;
    if (m == VX_MAX_POINTS) {
      overflow = true;
      break;
    }
    out_x[m] = static_cast<short>(p.x);
    out_y[m] = static_cast<short>(p.y);
    m++;
  }
  if (overflow) vxwarn("vxfill: too many points in polygon");
  if (m >= 3 && draw) draw(out_x, out_y, m);
}

// ---- Clipping a 3-D polygon to a plane ----

int vxP_clip_plane(int n, float* x, float* y, float* z, int axis, float dir, float offset) {
  float* v[3] = {x, y, z};
  std::vector<float> d(static_cast<size_t>(n));
  int outside = 0;
  for (int i = 0; i < n; i++) {
    d[i] = dir * v[axis][i] + offset;
    if (d[i] < 0) outside++;
  }
  if (outside == 0) return n;
  if (outside == n) return 0;

  std::vector<float> in[3] = {std::vector<float>(x, x + n), std::vector<float>(y, y + n),
                              std::vector<float>(z, z + n)};
  int m = 0;
  auto crossing = [&](int i, int j) {
    float t = d[i] / (d[i] - d[j]);
    for (int a = 0; a < 3; a++) v[a][m] = (1 - t) * in[a][i] + t * in[a][j];
    m++;
  };
  auto copy = [&](int j) {
    for (int a = 0; a < 3; a++) v[a][m] = in[a][j];
    m++;
  };
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    bool in_i = d[i] >= 0, in_j = d[j] >= 0;
    if (in_i && in_j) {
      copy(j);
    } else if (in_i) {
      crossing(i, j);
    } else if (in_j) {
      crossing(i, j);
      copy(j);
    }
  }
  return m;
}

// ---- Software hatch fill ----

namespace {

struct Crossing {
  int x, y;
};

int round_down(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

void vxP_fill_soft(const short* x, const short* y, int n) {
  if (n < 3) return;
  std::vector<int> rx(static_cast<size_t>(n)), ry(static_cast<size_t>(n));
  std::vector<Crossing> crossings;
  crossings.reserve(50);

  for (int k = 0; k < vxsc->pat_nlin; k++) {
    float a = vxsc->pat_inc[k] * 0.0174533f * 0.1f;
    float s = std::sin(a) * vxsc->ypmm;
    float c = std::cos(a) * vxsc->xpmm;
    float norm = std::sqrt(s * s + c * c);
    s /= norm;
    c /= norm;
    float ys = vxsc->ypmm * std::fabs(c), xs = vxsc->xpmm * std::fabs(s);
    int d = static_cast<int>(vxsc->pat_del[k] * std::sqrt(ys * ys + xs * xs) / 1000);
    d = std::abs(d);
    if (d == 0) d = 1;

    for (int i = 0; i < n; i++) {
      rx[i] = round_down(x[i] * c + y[i] * s);
      ry[i] = round_down(y[i] * c - x[i] * s);
    }

    crossings.clear();
    int x1 = rx[n - 2], y1 = ry[n - 2], x2 = rx[n - 1], y2 = ry[n - 1];
    for (int i = 0; i < n; i++) {
      int x3 = rx[i], y3 = ry[i];
      if (y1 == y2) {
        if (y2 > y3 && y2 % d == 0) crossings.push_back({x2, y2});
      } else {
        int ylo = std::min(y1, y2), yhi = std::max(y1, y2);
        int h = d * (ylo / d);
        if (h < ylo) h += d;
        int edge_dir = y2 > y1 ? 1 : -1;
        int next_dir = y3 > y2 ? 1 : (y3 < y2 ? -1 : 0);
        for (; h <= yhi; h += d) {
          if (h == y1) continue;
          if (h == y2) {
            if (next_dir == -edge_dir) continue;
            if (y2 == y3 && y1 > y2) continue;
          }
          double t = static_cast<double>(h - y1) * (x2 - x1) / (y2 - y1);
          crossings.push_back({x1 + round_down(t), h});
        }
      }
      x1 = x2;
      y1 = y2;
      x2 = x3;
      y2 = y3;
    }

    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) {
      return p.y != q.y ? p.y < q.y : p.x < q.x;
    });

    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const Crossing& p = crossings[i];
      const Crossing& q = crossings[i + 1];
      vxP_moveto_phys(round_down(p.x * c - p.y * s), round_down(p.y * c + p.x * s));
      if (q.y == p.y) {
        vxP_lineto_phys(round_down(q.x * c - q.y * s), round_down(q.y * c + q.x * s));
      } else {
        fputs("vxfill: oh oh we are lost\n", stderr);
        for (const Crossing& e : crossings) fprintf(stderr, "vxfill: %d %d\n", e.x, e.y);
      }
    }
  }
}
