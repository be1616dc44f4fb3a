// Polyline reduction for an anti-aliasing raster: runs, their device
// columns, sweeps and the parts of segments left out inside them (see the
// header).
#include "core/rasterline.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// floor(v / unit) for unit > 0.
inline int floor_div(int v, int unit) { return v >= 0 ? v / unit : -((-(v + 1)) / unit) - 1; }

// Sweeps waiting to be handed on, pairs of points.
constexpr int kSweeps = VX_RASTER_CHUNK / 2;

}  // namespace

void VxRasterLine::init(VxRasterEmit emit, void* data) {
  emit_ = emit;
  data_ = data;
  abandon();
}

void VxRasterLine::set_pen(double width, double cap, double spill) {
  if (open_) return;
  double w = std::isfinite(width) && width > 0 ? width : 1.0;
  // At most half the pen, so that a run covers its strip (see the header);
  // at most a pixel.
  double s = std::max(std::min(w / 2, 1.0), 1.0 / 16);
  unit_ = std::max(1, static_cast<int>(s * VX_RASTER_SUBPIXEL));
  cap_ = std::isfinite(cap) && cap > 0 ? static_cast<int>(std::lround(cap * VX_RASTER_SUBPIXEL)) : 0;
  // A stroke reaches at most `spill` past its points, to the side and up or
  // down (half the pen with butt ends and bevelled corners; the butt end of
  // a cut part too): that many strips to either side must be solid around
  // a part left out, and it must lie that far inside their spans.
  double reach = std::isfinite(spill) && spill > w / 2 ? spill : w / 2;
  margin_ = std::max(1, static_cast<int>(std::ceil(reach * VX_RASTER_SUBPIXEL)));
  double strips = std::ceil(reach / (static_cast<double>(unit_) / VX_RASTER_SUBPIXEL));
  reach_ = std::min(static_cast<int>(strips), (kRing - 8) / 2);
}

void VxRasterLine::start_run(int x, int y, int column) {
  int strip = floor_div(x, unit_);
  strip_lo_ = strip * unit_;
  strip_hi_ = strip_lo_ + unit_;
  VxRasterRun* r = &ring_[runs_ % kRing];
  cur_ = r;
  r->strip = strip;
  r->low_y = r->high_y = y;
  r->given = 1;
  r->turns = 0;
  r->dir = 0;
  r->n = 0;
  col_ = column;
  col_first_x_ = col_low_x_ = col_high_x_ = col_last_x_ = x;
  col_first_y_ = col_low_y_ = col_high_y_ = col_last_y_ = y;
  col_low_first_ = true;
}

// Adds the finished device column's points to the run: first, the
// extremes in the order the line reached them, last, each once.
void VxRasterLine::end_column() {
  VxRasterRun* r = cur_;
  if (col_low_y_ < r->low_y) r->low_y = col_low_y_;
  if (col_high_y_ > r->high_y) r->high_y = col_high_y_;
  auto put = [r](int x, int y) {
    if (r->n > 0 && r->x[r->n - 1] == x && r->y[r->n - 1] == y) return;
    if (r->n > 0) {
      int prev = r->y[r->n - 1];
      int d = (y > prev) - (y < prev);
      if (d != 0) {
        r->turns += r->dir != 0 && d != r->dir;
        r->dir = d;
      }
    }
    // A run of more device columns than it holds points for (a page of a
    // few dots an inch) keeps its last point in place of the one before.
    if (r->n == VxRasterRun::kPoints) r->n--;
    r->x[r->n] = x;
    r->y[r->n] = y;
    r->n++;
  };
  put(col_first_x_, col_first_y_);
  if (col_low_first_) {
    put(col_low_x_, col_low_y_);
    put(col_high_x_, col_high_y_);
  } else {
    put(col_high_x_, col_high_y_);
    put(col_low_x_, col_low_y_);
  }
  put(col_last_x_, col_last_y_);
}

// A dense run's kept points again, by the coarser columns: first,
// extremes in order, last of each.
void VxRasterLine::thin_run(VxRasterRun* r) {
  if (dense_columns_ <= 0 || r->given < kDensePoints || r->turns < kDenseTurns ||
      r->n <= 4 * dense_columns_)
    return;
  int width = std::max(1, unit_ / dense_columns_);
  int n = 0;
  int k = 0;
  while (k < r->n) {
    int column = floor_div(r->x[k], width);
    int first = k, low = k, high = k, last = k;
    for (k++; k < r->n && floor_div(r->x[k], width) == column; k++) {
      if (r->y[k] < r->y[low]) low = k;
      if (r->y[k] > r->y[high]) high = k;
      last = k;
    }
    int keep[4] = {first, std::min(low, high), std::max(low, high), last};
    for (int j : keep) {
      if (n > 0 && r->x[n - 1] == r->x[j] && r->y[n - 1] == r->y[j]) continue;
      r->x[n] = r->x[j];
      r->y[n] = r->y[j];
      n++;
    }
  }
  r->n = n;
}

void VxRasterLine::finish_run() {
  end_column();
  thin_run(cur_);
  runs_++;
  while (decided_ + reach_ < runs_) decide(decided_++);
}

// The heights that the runs around a segment from run a to run b make
// solid across the segment's whole reach: the runs from reach_ strips
// before to reach_ strips after, in strips next to each other, all span
// *lo..*hi. False when they do not.
bool VxRasterLine::solid_span(long a, long b, long* lo, long* hi) const {
  long first = std::min(a, b) - reach_, last = std::max(a, b) + reach_;
  if (first < 0 || last >= runs_ || first <= runs_ - kRing) return false;
  long top = LONG_MIN, bottom = LONG_MAX;
  int step = 0;
  for (long j = first; j <= last; j++) {
    const VxRasterRun& r = run(j);
    if (j > first) {
      int d = r.strip - run(j - 1).strip;
      if ((d != 1 && d != -1) || (step != 0 && d != step)) return false;
      step = d;
    }
    top = std::max(top, static_cast<long>(r.low_y));
    bottom = std::min(bottom, static_cast<long>(r.high_y));
  }
  *lo = top;
  *hi = bottom;
  return true;
}

void VxRasterLine::flush_path(bool final) {
  if (out_n_ >= 2) {
    emit_(data_, out_x_, out_y_, out_n_, out_joined_);
    emitted_ = true;
  }
  if (final || out_n_ < 2) {
    out_n_ = 0;
    out_joined_ = false;
    return;
  }
  out_x_[0] = out_x_[out_n_ - 1];
  out_y_[0] = out_y_[out_n_ - 1];
  out_n_ = 1;
  out_joined_ = true;
}

void VxRasterLine::flush_sweeps() {
  for (int k = 0; k < sweep_n_; k++) emit_(data_, sweep_x_ + 2 * k, sweep_y_ + 2 * k, 2, false);
  if (sweep_n_ > 0) emitted_ = true;
  sweep_n_ = 0;
}

// Ends the subpath being built; the sweeps waiting are handed on after it.
void VxRasterLine::break_path() {
  flush_path(true);
  flush_sweeps();
}

void VxRasterLine::keep_segment(int px, int py, int qx, int qy) {
  if (px == qx && py == qy) return;  // a cut that left nothing of the segment
  if (out_n_ == 0) {
    out_x_[0] = px;
    out_y_[0] = py;
    out_n_ = 1;
  }
  if (out_n_ == VX_RASTER_CHUNK) flush_path(false);
  out_x_[out_n_] = qx;
  out_y_[out_n_] = qy;
  out_n_++;
}

void VxRasterLine::add_sweep(int strip, long lo, long hi) {
  // In the middle of the strip: it reaches half a pen to either side, into
  // the strips next to it, which are solid over the same heights.
  int x = strip * unit_ + unit_ / 2;
  // A square cap reaches past the end: the sweep stops short by as much.
  long y0 = lo + cap_, y1 = hi - cap_;
  if (y0 > y1) y0 = y1 = (lo + hi) / 2;
  sweep_x_[2 * sweep_n_] = sweep_x_[2 * sweep_n_ + 1] = x;
  sweep_y_[2 * sweep_n_] = static_cast<int>(y0);
  sweep_y_[2 * sweep_n_ + 1] = static_cast<int>(y1);
  sweep_n_++;
  // Sweeps are handed on between subpaths of the line, never inside one.
  if (sweep_n_ == kSweeps) {
    if (out_n_ == 0)
      flush_sweeps();
    else
      break_path();
  }
}

// Hands on run i. Every run covers its strip over its own span: when the
// runs around it are solid over heights lo..hi, one sweep covers its strip
// there, and its own segments, like every segment, keep only what lies
// outside the solid heights around them. Otherwise its segments all stay.
void VxRasterLine::decide(long i) {
  const VxRasterRun& r = run(i);
  long lo = 0, hi = -1;
  bool cut = solid_span(i, i, &lo, &hi) && hi - lo > 2L * margin_;
  if (cut) add_sweep(r.strip, lo, hi);
  for (int k = 0; k < r.n; k++) {
    int qx = r.x[k], qy = r.y[k];
    if (have_point_ && (qx != point_x_ || qy != point_y_)) {
      long slo, shi;
      if (k > 0) {
        if (cut)
          clip_segment(point_x_, point_y_, qx, qy, lo + margin_, hi - margin_);
        else
          keep_segment(point_x_, point_y_, qx, qy);
      } else if (solid_span(point_run_, i, &slo, &shi)) {
        clip_segment(point_x_, point_y_, qx, qy, slo + margin_, shi - margin_);
      } else {
        keep_segment(point_x_, point_y_, qx, qy);
      }
    }
    have_point_ = true;
    point_run_ = i;
    point_x_ = qx;
    point_y_ = qy;
  }
}

// Keeps the parts of the segment from (px, py) to (qx, qy) that lie above
// lo or below hi; between them the runs around draw it already. A cut end
// lies a margin inside the solid heights, so that its butt end is covered.
void VxRasterLine::clip_segment(int px, int py, int qx, int qy, long lo, long hi) {
  if (lo > hi) {
    keep_segment(px, py, qx, qy);
    return;
  }
  // The fraction of the way where the segment is inside: ta..tb.
  double ta = 0, tb = 1;
  if (py == qy) {
    if (py < lo || py > hi) {
      keep_segment(px, py, qx, qy);
      return;
    }
  } else {
    double t1 = (static_cast<double>(lo) - py) / (static_cast<double>(qy) - py);
    double t2 = (static_cast<double>(hi) - py) / (static_cast<double>(qy) - py);
    ta = std::max(0.0, std::min(t1, t2));
    tb = std::min(1.0, std::max(t1, t2));
    if (!(ta < tb)) {
      keep_segment(px, py, qx, qy);
      return;
    }
  }
  auto at = [&](double t, int* x, int* y) {
    *x = static_cast<int>(std::lround(px + t * (static_cast<double>(qx) - px)));
    *y = static_cast<int>(std::lround(py + t * (static_cast<double>(qy) - py)));
  };
  int x, y;
  if (ta > 0) {
    at(ta, &x, &y);
    keep_segment(px, py, x, y);
  }
  break_path();
  if (tb < 1) {
    at(tb, &x, &y);
    keep_segment(x, y, qx, qy);
  }
}

void VxRasterLine::end() {
  if (!open_) return;
  finish_run();
  while (decided_ < runs_) decide(decided_++);
  break_path();
  // A line whose points all fell on one step is still drawn, as a segment
  // of no length, like the points it was given.
  if (!emitted_ && given_ > 1) {
    int x[2] = {point_x_, point_x_}, y[2] = {point_y_, point_y_};
    emit_(data_, x, y, 2, false);
  }
  abandon();
}

void VxRasterLine::abandon() {
  open_ = false;
  given_ = 0;
  out_n_ = 0;
  sweep_n_ = 0;
  emitted_ = false;
}
