// Polyline reduction for a raster that anti-aliases: cairo's png pages and
// the widget's anti-aliased mode stroke lines at their exact positions, so
// a kept point must stay where it is and a dense stretch of a line must
// stay as solid as it was.
//
// Points come in the raster's own pixels as fixed-point numbers,
// VX_RASTER_SUBPIXEL steps a pixel (the step of cairo's own coordinates, so
// that handing a kept point back loses nothing), each with the device x it
// came from. The line is cut into runs of consecutive points inside one
// strip, a column half the pen wide and at most a pixel. Two facts make the
// reduction sound:
//
//  - A run's stroke covers its whole strip at every height between its
//    lowest and highest point: the path passes each such height somewhere
//    in the strip, and there the pen reaches half its width to each side,
//    which is at least the strip's width. Any path through the strip
//    between the same extremes covers the same.
//  - What a line covers inside such solid parts does not show.
//
// A run keeps, of each device column it passes, the first, lowest, highest
// and last point: the points of one device column lie on one upright line,
// so this is the line itself, as the plain reducer keeps it
// (core/polyreduce.h). Where the runs around a run all span the same
// heights (a dense stretch of a noisy line), the strips there are solid
// over those heights: one upright sweep in the middle of the run's strip
// covers them, and of every segment there only the parts outside the solid
// heights (by a margin of the stroke's reach) are kept, exactly as they
// were. So the kept parts and the sweeps cover what the full line covers,
// no more and no less; and cairo rasterises upright strokes that do not
// cross fast, where thousands of crossing ones cost it seconds.
//
// The result is handed on as subpaths of at most VX_RASTER_CHUNK points; a
// subpath marked `joined` goes on from the last point of the one before.
#ifndef VX_CORE_RASTERLINE_H
#define VX_CORE_RASTERLINE_H

#include <cmath>

constexpr int VX_RASTER_SUBPIXEL = 256;  // fixed-point steps per pixel
constexpr int VX_RASTER_CHUNK = 256;     // most points handed on at once

// A position in pixels as the reducer takes it: the nearest step (halves to
// even, as cairo rounds).
inline int vxP_raster_fixed(double pixels) {
  return static_cast<int>(std::lrint(pixels * VX_RASTER_SUBPIXEL));
}

// Receives n points of a subpath; joined: they continue the last subpath,
// whose last point is x[0], y[0].
using VxRasterEmit = void (*)(void* data, const int* x, const int* y, int n, bool joined);

// One run: consecutive points inside one strip.
struct VxRasterRun {
  static constexpr int kPoints = 256;  // kept points a run holds at most

  int strip;
  int low_y, high_y;  // its span: least and greatest y
  int given;          // points it was given
  int turns;          // times its kept points turned between going up and down
  int dir;            // the way they went last: -1, 0, 1
  int n;              // kept points: those of its device columns
  int x[kPoints], y[kPoints];
};

class VxRasterLine {
 public:
  void init(VxRasterEmit emit, void* data);
  // The pen of the next line, in pixels: the strips' width and the margins
  // come from it. cap is how far its cap reaches past a line's end (0 for
  // butt caps, half the width for square ones), spill how far any part of
  // its stroke reaches past the points (half the width with butt caps and
  // bevelled corners; more for mitred ones). Only between lines.
  void set_pen(double width, double cap, double spill);
  // Dense runs (many points that turn up and down many times: a stretch of
  // a noisy line) keep the first, lowest, highest and last point of each of
  // this many columns of their strip instead of their device columns: fewer
  // segments at the edges of noisy bands, where a tip then lies within the
  // column of where it was. 0 (at first): the device columns.
  void set_dense_columns(int per_strip) { dense_columns_ = per_strip; }
  bool open() const { return open_; }
  // Whether a line is open and ends at (x, y).
  bool continues(int x, int y) const { return open_ && last_x_ == x && last_y_ == y; }
  // Adds n points, the i-th from point_at(i, &x, &y, &column), where column
  // is its device x; opens a line when none is open.
  template <typename PointAt>
  void add_each(int n, PointAt point_at);
  // Hands on what is left of the open line and closes it.
  void end();
  // Closes the open line without handing on what is left of it.
  void abandon();

 private:
  static constexpr int kRing = 64;         // runs kept for the decisions around them
  static constexpr int kDensePoints = 64;  // points and turns of kept points from
  static constexpr int kDenseTurns = 8;    // which a run is dense

  void start_run(int x, int y, int column);
  void end_column();
  void thin_run(VxRasterRun* r);
  void finish_run();
  void decide(long index);
  bool solid_span(long a, long b, long* lo, long* hi) const;
  void clip_segment(int px, int py, int qx, int qy, long lo, long hi);
  void keep_segment(int px, int py, int qx, int qy);
  void break_path();
  void flush_path(bool final);
  void flush_sweeps();
  void add_sweep(int strip, long lo, long hi);
  const VxRasterRun& run(long index) const { return ring_[index % kRing]; }

  VxRasterEmit emit_ = nullptr;
  void* data_ = nullptr;
  int unit_ = VX_RASTER_SUBPIXEL;    // strip width, steps
  int margin_ = VX_RASTER_SUBPIXEL;  // heights kept clear of a span's ends, steps
  int cap_ = 0;                      // steps a cap reaches past a sweep's end
  int reach_ = 2;                    // strips a stroke reaches to either side
  int dense_columns_ = 0;            // see set_dense_columns

  bool open_ = false;
  int given_ = 0;  // points given to the open line, counted up to 2
  int last_x_ = 0, last_y_ = 0;

  // The run being filled, its strip's bounds, and its current device
  // column: the column's first, lowest, highest and last point.
  int strip_lo_ = 0, strip_hi_ = 0;
  VxRasterRun* cur_ = nullptr;  // the ring's next slot
  int col_ = 0;
  int col_first_x_ = 0, col_first_y_ = 0, col_last_x_ = 0, col_last_y_ = 0;
  int col_low_x_ = 0, col_low_y_ = 0, col_high_x_ = 0, col_high_y_ = 0;
  bool col_low_first_ = true;

  // Finished runs, the oldest still needed first.
  VxRasterRun ring_[kRing];
  long runs_ = 0;     // runs finished so far
  long decided_ = 0;  // runs handed on so far
  bool have_point_ = false;  // the line's last kept point, where the next segment starts
  long point_run_ = 0;
  int point_x_ = 0, point_y_ = 0;

  // The subpath being built.
  int out_n_ = 0;
  bool out_joined_ = false;
  int out_x_[VX_RASTER_CHUNK];
  int out_y_[VX_RASTER_CHUNK];
  // Sweeps waiting for the end of the subpath, as pairs of points.
  int sweep_n_ = 0;
  int sweep_x_[VX_RASTER_CHUNK];
  int sweep_y_[VX_RASTER_CHUNK];
  bool emitted_ = false;  // something of the open line was handed on
};

template <typename PointAt>
void VxRasterLine::add_each(int n, PointAt point_at) {
  if (n <= 0) return;
  int i = 0, x, y, column;
  if (!open_) {
    point_at(0, &x, &y, &column);
    open_ = true;
    given_ = 0;
    runs_ = decided_ = 0;
    have_point_ = false;
    out_n_ = 0;
    out_joined_ = false;
    start_run(x, y, column);
    i = 1;
  }
  for (; i < n; i++) {
    point_at(i, &x, &y, &column);
    if (__builtin_expect(x < strip_lo_ || x >= strip_hi_, 0)) {
      finish_run();
      start_run(x, y, column);
      continue;
    }
    cur_->given++;
    if (column != col_) {
      end_column();
      col_ = column;
      col_first_x_ = col_low_x_ = col_high_x_ = x;
      col_first_y_ = col_low_y_ = col_high_y_ = y;
      col_low_first_ = true;
    } else if (y < col_low_y_) {
      col_low_x_ = x;
      col_low_y_ = y;
      col_low_first_ = false;
    } else if (y > col_high_y_) {
      col_high_x_ = x;
      col_high_y_ = y;
      col_low_first_ = true;
    }
    col_last_x_ = x;
    col_last_y_ = y;
  }
  point_at(n - 1, &last_x_, &last_y_, &column);
  given_ = given_ + n > 2 ? 2 : given_ + n;
}

#endif  // VX_CORE_RASTERLINE_H
