// Lines, polygon sides, fills and point markers in 3-D world coordinates:
// clipped to the 3-D box of vxw3d, then projected to the 2-D world window.
#include <cmath>
#include <cstdlib>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/fill.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "draw/plot3d.h"

namespace {

// Clips the segment p0-p1 to the box, axis by axis (x, y, z), moving an end
// that lies beyond a face onto it; false when nothing of it is inside.
bool clip_segment_3d(float p0[3], float p1[3]) {
  const float lo[3] = {vxsc->dom_xmin, vxsc->dom_ymin, vxsc->z_min};
  const float hi[3] = {vxsc->dom_xmax, vxsc->dom_ymax, vxsc->z_max};
  for (int a = 0; a < 3; a++) {
    int b = (a + 1) % 3, c = (a + 2) % 3;
    auto move = [&](float* p, float bound) {
      float t = (bound - p0[a]) / (p1[a] - p0[a]);
      p[b] = (1 - t) * p0[b] + t * p1[b];
      p[c] = (1 - t) * p0[c] + t * p1[c];
      p[a] = bound;
    };
    if (p0[a] < lo[a]) {
      if (p1[a] < lo[a]) return false;
      move(p0, lo[a]);
    } else if (p1[a] < lo[a]) {
      move(p1, lo[a]);
    }
    if (p0[a] > hi[a]) {
      if (p1[a] > hi[a]) return false;
      move(p0, hi[a]);
    } else if (p1[a] > hi[a]) {
      move(p1, hi[a]);
    }
  }
  // A coordinate that is not a number passes no comparison above.
  for (int a = 0; a < 3; a++)
    if (!std::isfinite(p0[a]) || !std::isfinite(p1[a])) return false;
  return true;
}

// One segment of vxline3 and vxpoly3.
void segment_3d(const float* x, const float* y, const float* z, int i) {
  float p0[3] = {x[i], y[i], z[i]}, p1[3] = {x[i + 1], y[i + 1], z[i + 1]};
  if (!clip_segment_3d(p0, p1)) return;
  int u0, v0, u1, v1;
  vxP_3d_to_phys(p0[0], p0[1], p0[2], &u0, &v0);
  vxP_3d_to_phys(p1[0], p1[1], p1[2], &u1, &v1);
  vxP_moveto_phys(u0, v0);
  vxP_lineto_phys(u1, v1);
}

// A growing float buffer for the polygons of vxfill3; released at the end
// of each call and by the next call after a fatal error.
struct PolygonBuffers {
  float* v[3] = {nullptr, nullptr, nullptr};
  int cap = 0;
};

thread_local PolygonBuffers polygon;

void release_polygon() {
  for (float*& p : polygon.v) {
    free(p);
    p = nullptr;
  }
  polygon.cap = 0;
}

// Room for n points in each of the three arrays, the old ones kept.
void reserve_polygon(int n) {
  if (polygon.cap >= n) return;
  for (float*& p : polygon.v) {
    float* q = static_cast<float*>(vxP_3d_realloc(p, sizeof(float) * n));
    if (!q) {
      release_polygon();
      vxexit("vxfill3: Out of memory");
    }
    p = q;
  }
  polygon.cap = n;
}

void fill_clipped(short* x, short* y, int n) { vxP_driver_fill(x, y, n); }

}  // namespace

// ---- Lines and polygon sides ----

void vxline3(int n, const float* x, const float* y, const float* z) {
  if (vxsc->level < 3) {
    vxabort("vxline3: Please set up window first");
    return;
  }
  for (int i = 0; i < n - 1; i++) segment_3d(x, y, z, i);
}

void vxpoly3(int n, const float* x, const float* y, const float* z, const int* draw, int ifcc) {
  if (vxsc->level < 3) {
    vxabort("vxpoly3: Please set up window first");
    return;
  }
  if (n < 3) {
    vxabort("vxpoly3: Must specify at least 3 points");
    return;
  }
  int px[3], py[3];
  for (int k = 0; k < 3; k++) vxP_3d_to_phys(x[k], y[k], z[k], &px[k], &py[k]);
  // The orientation of the first three projected points (physical y up).
  double c = (static_cast<double>(px[0]) - px[1]) * (static_cast<double>(py[2]) - py[1]) -
             (static_cast<double>(py[0]) - py[1]) * (static_cast<double>(px[2]) - px[1]);
  double s = 1.0 - 2.0 * ifcc;
  if (s * c < 0) return;
  for (int i = 0; i < n - 1; i++)
    if (draw[i]) segment_3d(x, y, z, i);
}

// ---- Fill ----

void vxfill3(int n, const float* x, const float* y, const float* z) {
  release_polygon();
  if (vxsc->level < 3) {
    vxabort("vxfill3: Please set up window first");
    return;
  }
  if (n < 3) {
    vxabort("vxfill3: Not enough points in object");
    return;
  }
  if (n > VX_MAX_POINTS - 1) {
    vxwarn("vxfill3: too many points in polygon");
    n = VX_MAX_POINTS;
  }
  // Each plane clip needs room for twice the points it is given.
  reserve_polygon(2 * (n + 1));
  float* v[3] = {polygon.v[0], polygon.v[1], polygon.v[2]};
  for (int i = 0; i < n; i++) {
    v[0][i] = x[i];
    v[1][i] = y[i];
    v[2][i] = z[i];
  }
  int m = n;
  if (x[0] != x[n - 1] || y[0] != y[n - 1] || z[0] != z[n - 1]) {
    v[0][m] = x[0];
    v[1][m] = y[0];
    v[2][m] = z[0];
    m++;
  }
  const struct {
    int axis;
    float dir, offset;
  } planes[6] = {
      {0, 1, -vxsc->dom_xmin}, {0, -1, vxsc->dom_xmax}, {1, 1, -vxsc->dom_ymin},
      {1, -1, vxsc->dom_ymax}, {2, 1, -vxsc->z_min},    {2, -1, vxsc->z_max},
  };
  for (const auto& p : planes) {
    reserve_polygon(2 * m);
    m = vxP_clip_plane(m, polygon.v[0], polygon.v[1], polygon.v[2], p.axis, p.dir, p.offset);
    if (m == 0) break;
  }
  // The clipped polygon is closed again by vxP_clip_polygon's passes.
  int count = 0;
  int px[VX_MAX_POINTS + 1], py[VX_MAX_POINTS + 1];
  for (int i = 0; i < m && count < VX_MAX_POINTS; i++) {
    if (!std::isfinite(polygon.v[0][i]) || !std::isfinite(polygon.v[1][i]) ||
        !std::isfinite(polygon.v[2][i]))
      continue;
    vxP_3d_to_phys(polygon.v[0][i], polygon.v[1][i], polygon.v[2][i], &px[count], &py[count]);
    count++;
  }
  release_polygon();
  if (count < 3) return;
  px[count] = px[0];
  py[count] = py[0];
  vxP_clip_polygon(px, py, count + 1, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin,
                   vxsc->clp_ymax, fill_clipped);
}

// ---- Point markers ----

void vxpoin3(int n, const float* x, const float* y, const float* z, int code) {
  if (vxsc->level < 3) {
    vxabort("vxpoin3: Please set up window first");
    return;
  }
  if (code < -1 || code > 127) {
    vxabort("vxpoin3: Invalid code");
    return;
  }
  float xmin, xmax, ymin, ymax, zscale, zmin, zmax;
  vxgdom(&xmin, &xmax, &ymin, &ymax);
  vxgrange(&zscale, &zmin, &zmax);
  int h = code == -1 ? 0 : vxP_hershey_lookup(code);
  // The points inside the box, projected, a chunk at a time.
  constexpr int kChunk = 1024;
  int u[kChunk], v[kChunk];
  int k = 0;
  auto draw = [&] {
    if (code == -1)
      vxP_symbol_dots(k, u, v);
    else
      vxP_hershey_symbols(h, k, u, v);
    k = 0;
  };
  for (int i = 0; i < n; i++) {
    if (!(x[i] >= xmin && x[i] <= xmax && y[i] >= ymin && y[i] <= ymax && z[i] >= zmin &&
          z[i] <= zmax))
      continue;
    vxP_3d_to_phys(x[i], y[i], z[i], &u[k], &v[k]);
    if (++k == kChunk) draw();
  }
  draw();
}
