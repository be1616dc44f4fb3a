// Polygons filled by the tiling rule of drivers/tilefill.h.
#include "drivers/tilefill.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kStep = VX_RASTER_SUBPIXEL;
constexpr int kHalf = VX_RASTER_SUBPIXEL / 2;

// The smallest integer q with q * d >= n, for d > 0.
inline long long ceil_div(long long n, long long d) {
  long long q = n / d;
  return q * d < n ? q + 1 : q;
}

// The first row (or column) whose centre is at or past v.
inline long long first_centre_at(long long v) { return ceil_div(v - kHalf, kStep); }

}  // namespace

void VxTileRun::add(const int* x, const int* y, int n, uint32_t value) {
  if (n > 1 && x[0] == x[n - 1] && y[0] == y[n - 1]) n--;
  if (n < 3) return;
  polygons_.push_back({x_.size(), n, value});
  x_.insert(x_.end(), x, x + n);
  y_.insert(y_.end(), y, y + n);
}

void VxTileRun::clear() {
  x_.clear();
  y_.clear();
  polygons_.clear();
}

void VxTileRun::row_spans(const Polygon& p, long long r, int w) {
  const int* px = x_.data() + p.start;
  const int* py = y_.data() + p.start;
  const long long cy = r * kStep + kHalf;
  crossings_.clear();
  for (int i = 0, j = p.n - 1; i < p.n; j = i++) {
    // The edge from point j to point i, taken top down, so that its
    // crossing is the same whichever polygon it belongs to.
    long long ax = px[j], ay = py[j], bx = px[i], by = py[i];
    if (ay == by) continue;
    int wind = 1;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
      wind = -1;
    }
    if (!(ay <= cy && cy < by)) continue;
    // The first pixel whose centre is at or right of the edge:
    // (q * S + S/2 - ax) * dy >= (cy - ay) * (bx - ax).
    const long long dy = by - ay;
    long long q = ceil_div((cy - ay) * (bx - ax) + (ax - kHalf) * dy, dy * kStep);
    q = std::max<long long>(0, std::min<long long>(w, q));
    crossings_.push_back({static_cast<int>(q), wind});
  }
  spans_.clear();
  if (crossings_.size() < 2) return;
  std::sort(crossings_.begin(), crossings_.end(),
            [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
  int winding = 0;
  for (size_t k = 0; k + 1 < crossings_.size(); k++) {
    winding += crossings_[k].wind;
    const int x0 = crossings_[k].x, x1 = crossings_[k + 1].x;
    if (winding == 0 || x1 <= x0) continue;
    if (!spans_.empty() && spans_.back() == x0)
      spans_.back() = x1;
    else
      spans_.insert(spans_.end(), {x0, x1});
  }
}

void VxTileRun::fill(const VxTilePixels& pixels, int box[4]) {
  const int w = pixels.w, h = pixels.h;
  if (polygons_.empty() || w <= 0 || h <= 0) {
    clear();
    return;
  }
  // The rows and columns the run reaches, and a mark a pixel of them,
  // cleared.
  int xmin = x_[0], xmax = x_[0], ymin = y_[0], ymax = y_[0];
  for (int v : x_) xmin = std::min(xmin, v), xmax = std::max(xmax, v);
  for (int v : y_) ymin = std::min(ymin, v), ymax = std::max(ymax, v);
  const long long top = std::max<long long>(0, first_centre_at(ymin));
  const long long bottom = std::min<long long>(h, first_centre_at(ymax));
  const long long left = std::max<long long>(0, first_centre_at(xmin));
  const long long right = std::min<long long>(w, first_centre_at(xmax));
  if (top >= bottom || left >= right) {
    clear();
    return;
  }
  const size_t cols = static_cast<size_t>(right - left);
  filled_.assign(static_cast<size_t>(bottom - top) * cols, 0);
  for (size_t k = polygons_.size(); k-- > 0;) {
    const Polygon& p = polygons_[k];
    const int* py = y_.data() + p.start;
    int p0 = py[0], p1 = py[0];
    for (int i = 1; i < p.n; i++) p0 = std::min(p0, py[i]), p1 = std::max(p1, py[i]);
    const long long r0 = std::max(top, first_centre_at(p0));
    const long long r1 = std::min(bottom, first_centre_at(p1));
    for (long long r = r0; r < r1; r++) {
      row_spans(p, r, w);
      if (spans_.empty()) continue;
      unsigned char* mark = filled_.data() + static_cast<size_t>(r - top) * cols - left;
      uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels.data) +
                                                   r * pixels.stride);
      for (size_t s = 0; s < spans_.size(); s += 2) {
        const int x0 = spans_[s], x1 = spans_[s + 1];
        bool wrote = false;
        for (int x = x0; x < x1; x++) {
          if (mark[x]) continue;
          mark[x] = 1;
          line[x] = p.value;
          wrote = true;
        }
        if (wrote) {
          box[0] = std::min(box[0], x0);
          box[2] = std::max(box[2], x1);
          box[1] = std::min(box[1], static_cast<int>(r));
          box[3] = std::max(box[3], static_cast<int>(r) + 1);
        }
      }
    }
  }
  clear();
}
