// Polyline reduction on an integer grid.
//
// A raster device draws a long polyline with far fewer distinct segments
// than it has points: a thousand-pixel-wide window shows at most a few
// points per pixel column. The reducer takes the points of one polyline,
// in as many pieces as the caller likes, and hands on a shorter polyline
// that covers the same cells:
//
//  - consecutive points in the same cell are one point;
//  - a run of consecutive points inside one column becomes its first point,
//    its lowest and highest points (in the order the line reached them) and
//    its last point.
//
// The caller gives the unit: the width of a column and of a cell, in the
// coordinates it hands in. With unit 1 on pixel coordinates the reduction is
// exact for a one-pixel line: the segments between points of one column are
// vertical, so the kept extremes cover the same pixels, and every segment
// that leaves a column is kept with both its end points. A larger unit
// merges columns of that width and moves the line by less than one unit.
//
// The reduced polyline is handed to the caller's emit function in chunks of
// at most VX_REDUCE_CHUNK points; consecutive chunks share a point (the last
// of one chunk is the first of the next), as the chunks of the driver
// interface do. The reducer allocates nothing; it holds one chunk.
#ifndef VX_CORE_POLYREDUCE_H
#define VX_CORE_POLYREDUCE_H

constexpr int VX_REDUCE_CHUNK = 256;  // most points in one emitted chunk
// The longest run of one column vxP_reduce_keeping hands on point for point.
constexpr int VX_REDUCE_KEEP = 8;

// Receives one chunk of the reduced polyline.
using VxReduceEmit = void (*)(void* data, const int* x, const int* y, int n);

// The state of one reduction; set up with vxP_reduce_init.
struct VxPolyReduce {
  int unit;           // width of a column and of a cell, at least 1
  VxReduceEmit emit;  // where the chunks go
  void* data;         // handed to emit

  // The open line: whether one is open, and how many points it was given
  // (counted up to 2: a line of one point stays one point).
  bool open;
  int given;

  // The run of points in the current column.
  int column;              // column of the run
  int first_x, first_y;    // first point of the run
  int low_x, low_y;        // lowest point (the first of equals)
  int high_x, high_y;      // highest point (the first of equals)
  bool low_first;          // the lowest point came before the highest
  int last_x, last_y;      // latest point

  // What vxP_reduce_table knows of the run in the table's coordinates,
  // kept between its calls; for the table `bounds_of` only (null: nothing).
  const struct VxReduceTable* bounds_of;
  int bounds_x_lo, bounds_x_hi;  // the x of the run's column (empty: lo > hi)
  int bounds_above;              // the largest y whose row is the lowest's or below
  int bounds_below;              // the smallest y whose row is the highest's or above
  int bounds_misses;             // points of the run that missed the bounds

  // vxP_reduce_keeping: the open line is its; the points of the run while
  // it has at most VX_REDUCE_KEEP, and how many it has (VX_REDUCE_KEEP + 1
  // for more).
  bool keeping;
  int run_n;
  int run_x[VX_REDUCE_KEEP], run_y[VX_REDUCE_KEEP];

  // The chunk being filled.
  int out_n;
  int out_x[VX_REDUCE_CHUNK];
  int out_y[VX_REDUCE_CHUNK];
};

// Sets up a reducer with its unit (values below 1 count as 1) and its emit
// function. No line is open.
void vxP_reduce_init(VxPolyReduce* r, int unit, VxReduceEmit emit, void* data);

// Emits what is left of the open line and closes it. Nothing happens when
// no line is open.
void vxP_reduce_end(VxPolyReduce* r);

// Emits the finished run of the current column (internal to vxP_reduce_each).
void vxP_reduce_flush_run(VxPolyReduce* r);

// Emits the finished run and starts the next one at (x, y) in the given
// column (internal to vxP_reduce_each: out of its loop, which it keeps
// small).
void vxP_reduce_next_run(VxPolyReduce* r, int column, int x, int y);

// The column of a coordinate: floor(v / unit).
inline int vxP_reduce_column(const VxPolyReduce* r, int v) {
  if (r->unit == 1) return v;
  return v >= 0 ? v / r->unit : -((-(v + 1)) / r->unit) - 1;
}

// Starts the run of a new column at (x, y).
inline void vxP_reduce_start_run(VxPolyReduce* r, int column, int x, int y) {
  r->column = column;
  r->first_x = r->low_x = r->high_x = r->last_x = x;
  r->first_y = r->low_y = r->high_y = r->last_y = y;
  r->low_first = true;
}

// Adds n points to the open line, the i-th from point_at(i, &x, &y): the
// caller's conversion runs in the reducer's loop, which keeps the run in
// locals rather than in the record. The latest point is not kept point by
// point: it is the one before the column changes, or the last one.
template <typename PointAt>
void vxP_reduce_each(VxPolyReduce* r, int n, PointAt point_at) {
  if (n <= 0) return;
  r->bounds_of = nullptr;
  int x, y, i = 0;
  if (!r->open) {
    point_at(0, &x, &y);
    r->open = true;
    r->given = 1;
    r->out_n = 0;
    vxP_reduce_start_run(r, vxP_reduce_column(r, x), x, y);
    i = 1;
  }
  if (i >= n) return;
  const int unit = r->unit;
  int column = r->column, low_x = r->low_x, low_y = r->low_y, high_x = r->high_x,
      high_y = r->high_y;
  bool low_first = r->low_first;
  for (; i < n; i++) {
    point_at(i, &x, &y);
    int c = unit == 1 ? x : vxP_reduce_column(r, x);
    if (__builtin_expect(c == column, 1)) {
      if (y < low_y) {
        low_x = x;
        low_y = y;
        low_first = false;
      } else if (y > high_y) {
        high_x = x;
        high_y = y;
        low_first = true;
      }
      continue;
    }
    // The run ended at the point before this one (at the record's latest
    // point when this is the call's first).
    if (i > 0) point_at(i - 1, &r->last_x, &r->last_y);
    r->low_x = low_x;
    r->low_y = low_y;
    r->high_x = high_x;
    r->high_y = high_y;
    r->low_first = low_first;
    vxP_reduce_next_run(r, c, x, y);
    column = c;
    low_x = high_x = x;
    low_y = high_y = y;
    low_first = true;
  }
  point_at(n - 1, &r->last_x, &r->last_y);
  r->column = column;
  r->low_x = low_x;
  r->low_y = low_y;
  r->high_x = high_x;
  r->high_y = high_y;
  r->low_first = low_first;
  r->given = 2;
}

// Adds one point to the open line, opening one when none is.
inline void vxP_reduce_add(VxPolyReduce* r, int x, int y) {
  vxP_reduce_each(r, 1, [x, y](int, int* px, int* py) {
    *px = x;
    *py = y;
  });
}

// Adds n points to the open line.
template <typename T>
void vxP_reduce_points(VxPolyReduce* r, const T* x, const T* y, int n) {
  vxP_reduce_each(r, n, [x, y](int i, int* px, int* py) {
    *px = x[i];
    *py = y[i];
  });
}

// True when a line is open and its latest point is (x, y): a polyline that
// starts there continues it.
inline bool vxP_reduce_continues(const VxPolyReduce* r, int x, int y) {
  return r->open && r->last_x == x && r->last_y == y;
}

// Adds n points to the open line as vxP_reduce_points does, except that a
// run of at most VX_REDUCE_KEEP points in one column is handed on point for
// point, repeats included: a line whose columns hold a few points each (a
// curve, the strokes of text) comes out as it went in, and only dense runs
// become their extremes. Each call after the first continues the line from
// its latest point, which it starts with again, as the driver interface's
// calls do. A line is given to this function or to the others, not to both.
void vxP_reduce_keeping(VxPolyReduce* r, const short* x, const short* y, int n);

// ---- Lines mapped onto cells by tables ----

// A monotone map of 16-bit coordinates onto cells, such as device units
// onto the pixels of a window: a table for each axis over 0..max, and a
// function for the coordinates outside it that carries the same map on. The
// cells of x never decrease as x grows, those of y never increase as y
// grows (rows counted down from the top).
struct VxReduceTable {
  const short* cell_x;  // cell of x for x in 0..max_x
  int max_x;
  const short* cell_y;  // cell of y for y in 0..max_y
  int max_y;
  int (*outside_x)(void* data, int x);  // cells of x outside 0..max_x
  int (*outside_y)(void* data, int y);  // cells of y outside 0..max_y
  void* data;
};

// Adds n points to the open line as vxP_reduce_points would add their
// cells, with the same result. With unit 1, once a column has seen a few
// points, the points that fall in it and reach no new lowest or highest row
// are told apart in their own coordinates with four comparisons and no
// table lookup. The table must not change while the line is open.
void vxP_reduce_table(VxPolyReduce* r, const short* x, const short* y, int n,
                      const VxReduceTable* table);

#endif  // VX_CORE_POLYREDUCE_H
