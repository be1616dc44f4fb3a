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

// Emits the finished run of the current column (internal to vxP_reduce_add).
void vxP_reduce_flush_run(VxPolyReduce* r);

// The column of a coordinate: floor(v / unit).
inline int vxP_reduce_column(const VxPolyReduce* r, int v) {
  if (r->unit == 1) return v;
  return v >= 0 ? v / r->unit : -((-(v + 1)) / r->unit) - 1;
}

// Adds one point to the open line, opening one when none is.
inline void vxP_reduce_add(VxPolyReduce* r, int x, int y) {
  int column = vxP_reduce_column(r, x);
  if (r->open && column == r->column) {
    if (y < r->low_y) {
      r->low_x = x;
      r->low_y = y;
      r->low_first = false;
    } else if (y > r->high_y) {
      r->high_x = x;
      r->high_y = y;
      r->low_first = true;
    }
    r->last_x = x;
    r->last_y = y;
    r->given = 2;
    return;
  }
  if (r->open) {
    vxP_reduce_flush_run(r);
    r->given = 2;
  } else {
    r->open = true;
    r->given = 1;
    r->out_n = 0;
  }
  r->column = column;
  r->first_x = r->low_x = r->high_x = r->last_x = x;
  r->first_y = r->low_y = r->high_y = r->last_y = y;
  r->low_first = true;
}

// Adds n points to the open line.
template <typename T>
void vxP_reduce_points(VxPolyReduce* r, const T* x, const T* y, int n) {
  for (int i = 0; i < n; i++) vxP_reduce_add(r, x[i], y[i]);
}

// True when a line is open and its latest point is (x, y): a polyline that
// starts there continues it.
inline bool vxP_reduce_continues(const VxPolyReduce* r, int x, int y) {
  return r->open && r->last_x == x && r->last_y == y;
}

#endif  // VX_CORE_POLYREDUCE_H
