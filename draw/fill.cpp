/*
 * Fills polygons in two ways. World-coordinate polygons are converted to device points, closed if
 * need be and clipped to the stream's clip rectangle on their way to the driver's fill. The
 * software hatch takes device points and draws pen lines instead, one pass for each line family of
 * the stream's pattern: it turns the polygon until the hatch runs level, collects where the edges
 * cross the hatch lines, sorts these crossings and joins them in pairs, turned back.
 */
#include "draw/fill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/rounding.h"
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
  // Polygons of any size are filled whole; one more point for closing.
  size_t points = static_cast<size_t>(n) + 1;
  auto polygon = [&] { return "a polygon of " + std::to_string(points) + " points"; };
  std::vector<int> px = vxP_making("vxfill", [&] { return std::vector<int>(points); }, polygon);
  std::vector<int> py = vxP_making("vxfill", [&] { return std::vector<int>(points); }, polygon);
  for (int i = 0; i < n; i++) {
    px[i] = vxP_world_to_phys_x(x[i]);
    py[i] = vxP_world_to_phys_y(y[i]);
  }
  // The clipper gets a closed outline: an open triangle of 3 points goes on as 4, using the spare
  // slot.
  if (x[0] != x[n - 1] || y[0] != y[n - 1]) {
    px[n] = px[0];
    py[n] = py[0];
    n++;
  }
  vxP_clip_polygon(px.data(), py.data(), n, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax,
                   fill_clipped);
}

// ---- Software hatch fill ----

namespace {

struct Crossing {
  int x, y;
};

}  // namespace

void vxP_fill_soft(const short* x, const short* y, int n) {
  if (n < 3) return;
  auto hatch = [&] { return "the hatch of a polygon of " + std::to_string(n) + " points"; };
  std::vector<int> rx = vxP_making("vxfill", [&] { return std::vector<int>(n); }, hatch);
  std::vector<int> ry = vxP_making("vxfill", [&] { return std::vector<int>(n); }, hatch);
  std::vector<Crossing> crossings;
  crossings.reserve(50);

  for (int k = 0; k < vxsc->pat_nlin; k++) {
    // pat_inc counts tenths of a degree, so 450 is 45 degrees. Weighting by the resolutions keeps
    // that angle in millimetres where x and y differ.
    float a = vxsc->pat_inc[k] * 0.0174533f * 0.1f;
    float s = std::sin(a) * vxsc->ypmm;
    float c = std::cos(a) * vxsc->xpmm;
    float norm = std::sqrt(s * s + c * c);
    s /= norm;
    c /= norm;
    // pat_del counts thousandths of a millimetre: 2000 at 10 units per millimetre makes d 20.
    float ys = vxsc->ypmm * std::fabs(c), xs = vxsc->xpmm * std::fabs(s);
    // A resolution squeezed by an extreme aspect may make the spacing
    // longer than the device: one line at most.
    int d = vxP_trunc_saturate(vxsc->pat_del[k] * std::sqrt(ys * ys + xs * xs) / 1000,
                               VX_PHYS_LIMIT);
    d = std::abs(d);
    // A zero step would divide by zero and never advance the scan.
    if (d == 0) d = 1;

    for (int i = 0; i < n; i++) {
      rx[i] = vxP_round_half_up(x[i] * c + y[i] * s);
      ry[i] = vxP_round_half_up(y[i] * c - x[i] * s);
    }

    crossings.clear();
    int x1 = rx[n - 2], y1 = ry[n - 2], x2 = rx[n - 1], y2 = ry[n - 1];
    for (int i = 0; i < n; i++) {
      int x3 = rx[i], y3 = ry[i];
      // A level edge counts only when the outline drops after it; together with the tests below,
      // up-level-up gives one crossing, up-level-down two.
      if (y1 == y2) {
        if (y2 > y3 && y2 % d == 0) crossings.push_back({x2, y2});
      } else {
        int ylo = std::min(y1, y2), yhi = std::max(y1, y2);
        // First multiple of d from ylo up: with d = 10, 23 gives 20, then 30.
        int h = d * (ylo / d);
        if (h < ylo) h += d;
        int edge_dir = y2 > y1 ? 1 : -1;
        int next_dir = y3 > y2 ? 1 : (y3 < y2 ? -1 : 0);
        for (; h <= yhi; h += d) {
          // The edge ending at a vertex accounts for it.
          if (h == y1) continue;
          if (h == y2) {
            // A peak or valley touching the line adds nothing, which keeps the crossings even.
            if (next_dir == -edge_dir) continue;
            if (y2 == y3 && y1 > y2) continue;
          }
          double t = static_cast<double>(h - y1) * (x2 - x1) / (y2 - y1);
          crossings.push_back({x1 + vxP_round_half_up(t), h});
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
      vxP_moveto_phys(vxP_round_half_up(p.x * c - p.y * s), vxP_round_half_up(p.y * c + p.x * s));
      if (q.y == p.y) {
        vxP_lineto_phys(vxP_round_half_up(q.x * c - q.y * s), vxP_round_half_up(q.y * c + q.x * s));
      } else {
        fputs("vxfill: oh oh we are lost\n", stderr);
        for (const Crossing& e : crossings) fprintf(stderr, "vxfill: %d %d\n", e.x, e.y);
      }
    }
  }
}
