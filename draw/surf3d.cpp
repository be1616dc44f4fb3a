// Shaded surfaces. Cells are painted from the back of the box to the front,
// so nearer triangles cover farther ones and no outlines are needed; each
// cell is four triangles around its centre.
#include "draw/surf3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/contour.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "draw/plot3d.h"

namespace {

// What the base contours hold while they are drawn, released when the call
// ends (by a return, or by a fatal error's unwind).
struct BaseWork {
  VxMallocPtr<float> heights;  // z of a base contour line
  int cap = 0;
  VxContourLevel* contours = nullptr;
  BaseWork() = default;
  BaseWork(const BaseWork&) = delete;
  BaseWork& operator=(const BaseWork&) = delete;
  ~BaseWork() {
    if (contours) vxP_contour_free(contours);
  }
};

bool finite(const VxPoint3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The colour-map-1 position of a triangle lit from the light source: 1
// facing it (or facing directly away), 0 seen edge-on.
float light_term(const VxPoint3& p0, const VxPoint3& p1, const VxPoint3& p2) {
  float nx = (p1.y - p0.y) * (p2.z - p1.z) - (p1.z - p0.z) * (p2.y - p1.y);
  float ny = (p1.z - p0.z) * (p2.x - p1.x) - (p2.z - p1.z) * (p1.x - p0.x);
  float nz = (p2.y - p1.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p1.x);
  float lx = vxsc->light_x - p0.x, ly = vxsc->light_y - p0.y, lz = vxsc->light_z - p0.z;
  float n2 = nx * nx + ny * ny + nz * nz;
  float l2 = lx * lx + ly * ly + lz * lz;
  if (n2 == 0.0f || l2 == 0.0f) return 1.0f;
  float t = std::fabs(nx * lx + ny * ly + nz * lz) / (std::sqrt(n2) * std::sqrt(l2));
  return t < 1.0f ? t : 1.0f;
}

// The brightness of a triangle lit from the direction of the light source
// point in the box's own coordinates: 1 facing the light, 0.3 in its
// shadow (the normal taken upward, so that every triangle of a surface
// faces the same way).
float box_light(const VxPoint3& p0, const VxPoint3& p1, const VxPoint3& p2) {
  const float sx = vxsc->basex / (vxsc->dom_xmax - vxsc->dom_xmin);
  const float sy = vxsc->basey / (vxsc->dom_ymax - vxsc->dom_ymin);
  const float sz = vxsc->z_scale;
  float ax = (p1.x - p0.x) * sx, ay = (p1.y - p0.y) * sy, az = (p1.z - p0.z) * sz;
  float bx = (p2.x - p0.x) * sx, by = (p2.y - p0.y) * sy, bz = (p2.z - p0.z) * sz;
  float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  if (nz < 0) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  float lx = vxsc->light_x, ly = vxsc->light_y, lz = vxsc->light_z;
  float n2 = nx * nx + ny * ny + nz * nz, l2 = lx * lx + ly * ly + lz * lz;
  if (n2 == 0.0f || l2 == 0.0f) return 1.0f;
  float d = (nx * lx + ny * ly + nz * lz) / (std::sqrt(n2) * std::sqrt(l2));
  return 0.3f + 0.7f * std::min(1.0f, std::max(0.0f, d));
}

// The pen in the colour of colour map 1 at position c, darkened to the
// brightness b.
void shaded_colour(float c, float b) {
  int n = vxsc->ncol1;
  if (n <= 0) return;
  if (!(c > 0.0f)) c = 0.0f;
  int i = std::min(static_cast<int>(std::min(c, 1.0f) * n), n - 1);
  const VxColour& base = vxsc->cmap1[i];
  int r = static_cast<int>(base.r * b + 0.5f), g = static_cast<int>(base.g * b + 0.5f),
      bl = static_cast<int>(base.b * b + 0.5f);
  const VxColour& pen = vxsc->current_colour;
  if (vxsc->current_map == 0 && vxsc->icol0 == 128 && pen.r == r && pen.g == g && pen.b == bl)
    return;
  vxrgb1(r, g, bl);
}

void fill_device(short* x, short* y, int n) { vxP_driver_fill(x, y, n); }

// The pen in colour-map-0 colour 0, without a state change when it is.
void pen_colour_0() {
  if (vxsc->current_map == 0 && vxsc->icol0 == 0) return;
  vxcol0(0);
}

// A line at height h between two 3-D points.
void line_at(float x0, float y0, float x1, float y1, float h) {
  float x[2] = {x0, x1}, y[2] = {y0, y1}, z[2] = {h, h};
  vxline3(2, x, y, z);
}

// The contour segments of one triangle at each level it spans.
void triangle_contours(const VxPoint3* p, const float* clevel, int nlevel) {
  float lo = std::min({p[0].z, p[1].z, p[2].z});
  float hi = std::max({p[0].z, p[1].z, p[2].z});
  for (int k = 0; k < nlevel; k++) {
    float level = clevel[k];
    if (!(lo <= level && level < hi)) continue;
    float cx[3], cy[3];
    int count = 0;
    for (int e = 0; e < 3; e++) {
      const VxPoint3& a = p[e];
      const VxPoint3& b = p[(e + 1) % 3];
      if (!(std::min(a.z, b.z) <= level && level < std::max(a.z, b.z))) continue;
      float t = (level - a.z) / (b.z - a.z);
      cx[count] = a.x + t * (b.x - a.x);
      cy[count] = a.y + t * (b.y - a.y);
      count++;
    }
    if (count == 2) {
      pen_colour_0();
      line_at(cx[0], cy[0], cx[1], cy[1], level);
    } else {
      vxwarn("plot3d:vxsurf3d() ***ERROR***\n");
    }
  }
}

// Marks the fills of its lifetime as a surface's tiles (the stream's
// fill_tiles, kept in the plot buffer), also when a fatal error unwinds.
class SurfaceTiles {
 public:
  SurfaceTiles() : saved_(vxsc->fill_tiles) { vxP_fill_tiles(1); }
  SurfaceTiles(const SurfaceTiles&) = delete;
  SurfaceTiles& operator=(const SurfaceTiles&) = delete;
  ~SurfaceTiles() { vxP_fill_tiles(saved_); }

 private:
  int saved_;
};

// Base contours: the grid's contour lines at the given levels on the floor
// of the box.
void base_contours(const float* x, const float* y, float** z, int nx, int ny,
                   const float* clevel, int nlevel) {
  // The tracer needs two rows and two columns.
  if (nx < 2 || ny < 2 || nlevel <= 0) return;
  BaseWork work;
  vxP_contour_store(const_cast<float*>(x), const_cast<float*>(y), z, nx, ny, 1, nx, 1, ny, clevel,
                    nlevel, &work.contours);
  for (VxContourLevel* lev = work.contours; lev; lev = lev->next) {
    bool coloured = false;
    for (VxContourLine* line = lev->line; line; line = line->next) {
      if (line->count < 2) continue;
      if (work.cap < line->count) {
        float* h = static_cast<float*>(vxP_3d_realloc(work.heights, sizeof(float) * line->count));
        if (!h) vxexit("vxsurf3d: Out of memory.");
        work.heights.release();
        work.heights = h;
        work.cap = line->count;
      }
      std::fill(work.heights.get(), work.heights.get() + line->count, vxsc->z_min);
      if (!coloured) vxP_3d_set_cmap1(vxP_3d_colour(lev->level));
      coloured = true;
      vxline3(line->count, line->x, line->y, work.heights);
    }
  }
}

// The cells of the grid that meet the box along one axis: from the last
// point before the box to the first after it (first, end exclusive).
// False with the abort message when the values are not increasing.
[[nodiscard]] bool box_range(const float* v, int n, float lo, float hi, const char* message,
                             int* first, int* end) {
  *first = 0;
  *end = n;
  for (int i = 0; i < n - 1; i++) {
    if (!(v[i] < v[i + 1])) {
      vxabort(message);
      return false;
    }
    if (v[i] < lo && lo <= v[i + 1]) *first = i;
    if (v[i] <= hi && hi < v[i + 1]) *end = i + 2;
  }
  return true;
}

}  // namespace

void vxlightsource(float x, float y, float z) {
  vxsc->light_x = x;
  vxsc->light_y = y;
  vxsc->light_z = z;
}

void vxP_shade_triangle(const VxPoint3& p0, const VxPoint3& p1, const VxPoint3& p2,
                        int shading) {
  if (!finite(p0) || !finite(p1) || !finite(p2)) return;
  // Three points gain at most one point at each of the six faces.
  constexpr int kRoom = 2 * (3 + 6);
  float x[kRoom] = {p0.x, p1.x, p2.x}, y[kRoom] = {p0.y, p1.y, p2.y}, z[kRoom] = {p0.z, p1.z, p2.z};
  int n = 3;
  const float xmin = vxsc->dom_xmin, xmax = vxsc->dom_xmax;
  const float ymin = vxsc->dom_ymin, ymax = vxsc->dom_ymax;
  const float zmin = vxsc->z_min, zmax = vxsc->z_max;
  bool inside = true;
  for (int k = 0; k < 3 && inside; k++)
    inside = x[k] >= xmin && x[k] <= xmax && y[k] >= ymin && y[k] <= ymax && z[k] >= zmin &&
             z[k] <= zmax;
  if (!inside) {
    const struct {
      int axis;
      float dir, offset;
    } planes[6] = {{0, 1, -xmin}, {0, -1, xmax}, {1, 1, -ymin},
                   {1, -1, ymax}, {2, 1, -zmin}, {2, -1, zmax}};
    for (const auto& p : planes) {
      n = vxP_clip_plane(n, x, y, z, p.axis, p.dir, p.offset);
      if (n == 0) return;
    }
  }
  const bool by_height = (shading & VX_SURF_MAG_COLOR) != 0;
  if (shading & VX_SURF_BOX_LIGHT) {
    float b = box_light(p0, p1, p2);
    if (by_height)
      shaded_colour(vxP_3d_colour((p0.z + p1.z + p2.z) / 3.0f), b);
    else
      vxP_3d_set_cmap1(b);
  } else {
    vxP_3d_set_cmap1(by_height ? vxP_3d_colour((p0.z + p1.z + p2.z) / 3.0f)
                               : light_term(p0, p1, p2));
  }
  int px[kRoom + 1], py[kRoom + 1];
  for (int k = 0; k < n; k++) vxP_3d_to_phys(x[k], y[k], z[k], &px[k], &py[k]);
  px[n] = px[0];
  py[n] = py[0];
  // Cut only to the device, so that no coordinate leaves the 16-bit range.
  vxP_clip_polygon(px, py, n + 1, vxsc->phy_xmin, vxsc->phy_xmax, vxsc->phy_ymin,
                   vxsc->phy_ymax, fill_device);
}

void vxsurf3d(const float* x, const float* y, float** z, int nx, int ny, int opt,
              const float* clevel, int nlevel) {
  if (vxsc->level < 3) {
    vxP_plot3d_release();
    vxabort("vxsurf3d: Please set up window first");
    return;
  }
  if (nx <= 0 || ny <= 0) {
    vxP_plot3d_release();
    vxabort("vxsurf3d: Bad array dimensions.");
    return;
  }
  vxP_3d_data_range(z, nx, ny, "vxsurf3d");
  const int shading = opt & (VX_SURF_MAG_COLOR | VX_SURF_BOX_LIGHT);

  int ixmin, ixmax, iymin, iymax;
  if (!box_range(x, nx, vxsc->dom_xmin, vxsc->dom_xmax,
                 "vxsurf3d: X array must be strictly increasing", &ixmin, &ixmax) ||
      !box_range(y, ny, vxsc->dom_ymin, vxsc->dom_ymax,
                 "vxsurf3d: Y array must be strictly increasing", &iymin, &iymax)) {
    vxP_plot3d_release();
    return;
  }

  // Painting order, back to front: where each walk starts and which way it
  // goes, and which of x and y is the outer (slow) loop.
  const float cxx = vxsc->cxx, cxy = vxsc->cxy;
  int xstart = cxy >= 0 ? ixmin : ixmax - 1, xstep = cxy >= 0 ? 1 : -1;
  int ystart = cxx >= 0 ? iymax - 1 : iymin, ystep = cxx >= 0 ? -1 : 1;
  int nxpos = ixmax - ixmin, nypos = iymax - iymin;
  bool slow_x = std::fabs(cxy) >= std::fabs(cxx);
  int nslow = slow_x ? nxpos : nypos, nfast = slow_x ? nypos : nxpos;
  auto point = [&](int s, int f) {
    int i = xstart + xstep * (slow_x ? s : f);
    int j = ystart + ystep * (slow_x ? f : s);
    return VxPoint3{x[i], y[j], z[i][j]};
  };
  auto foot = [](const VxPoint3& p) { return VxPoint3{p.x, p.y, vxsc->z_min}; };

  vxP_back_grid(vxline3);
  if ((opt & VX_SURF_BASE_CONT) && clevel) base_contours(x, y, z, nx, ny, clevel, nlevel);

  bool top = (opt & VX_SURF_TOP_CONT) && clevel;
  {
    SurfaceTiles tiles;
    for (int s = 0; s < nslow - 1; s++) {
      for (int f = 0; f < nfast - 1; f++) {
        VxPoint3 c[4] = {point(s, f), point(s, f + 1), point(s + 1, f), point(s + 1, f + 1)};
        VxPoint3 m = {(c[0].x + c[1].x + c[2].x + c[3].x) / 4.0f,
                      (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0f,
                      (c[0].z + c[1].z + c[2].z + c[3].z) / 4.0f};
        const int corners[4][2] = {{0, 1}, {3, 1}, {0, 2}, {3, 2}};
        for (const auto& t : corners) {
          VxPoint3 tri[3] = {c[t[0]], m, c[t[1]]};
          vxP_shade_triangle(tri[0], tri[1], tri[2], shading);
          if (top && finite(tri[0]) && finite(tri[1]) && finite(tri[2]))
            triangle_contours(tri, clevel, nlevel);
        }
      }
    }
  }

  if (opt & VX_SURF_MESH) {
    vxcol0(0);
    vxmesh(x, y, z, nx, ny, VX_DRAW_LINEXY);
  }

  if ((opt & VX_SURF_SIDES) && nslow >= 1 && nfast >= 1) {
    SurfaceTiles side_tiles;
    auto side = [&](const VxPoint3& a, const VxPoint3& b) {
      vxP_shade_triangle(a, b, foot(a), shading);
      vxP_shade_triangle(b, foot(b), foot(a), shading);
    };
    for (int f = 0; f < nfast - 1; f++) side(point(nslow - 1, f), point(nslow - 1, f + 1));
    for (int s = 0; s < nslow - 1; s++) side(point(s, nfast - 1), point(s + 1, nfast - 1));
  }
}
