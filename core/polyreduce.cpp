// Polyline reduction: the emitting half (the per-point half is inline in
// the header, for the drivers' inner loops).
#include "core/polyreduce.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void vxP_reduce_init(VxPolyReduce* r, int unit, VxReduceEmit emit, void* data) {
  r->unit = unit < 1 ? 1 : unit;
  r->emit = emit;
  r->data = data;
  r->open = false;
  r->given = 0;
  r->out_n = 0;
  r->bounds_of = nullptr;
  r->keeping = false;
  r->run_n = 0;
}

// Appends a point to the chunk as it is, a repeat too. A full chunk is
// emitted and the next one starts at its last point.
static void push_as_given(VxPolyReduce* r, int x, int y) {
  int n = r->out_n;
  if (n == VX_REDUCE_CHUNK) {
    r->emit(r->data, r->out_x, r->out_y, n);
    r->out_x[0] = r->out_x[n - 1];
    r->out_y[0] = r->out_y[n - 1];
    n = 1;
  }
  r->out_x[n] = x;
  r->out_y[n] = y;
  r->out_n = n + 1;
}

// Appends a point to the chunk, unless it repeats the previous one.
static void push(VxPolyReduce* r, int x, int y) {
  int n = r->out_n;
  if (n > 0 && r->out_x[n - 1] == x && r->out_y[n - 1] == y) return;
  push_as_given(r, x, y);
}

void vxP_reduce_flush_run(VxPolyReduce* r) {
  if (r->keeping && r->run_n <= VX_REDUCE_KEEP) {
    for (int i = 0; i < r->run_n; i++) push_as_given(r, r->run_x[i], r->run_y[i]);
    return;
  }
  push(r, r->first_x, r->first_y);
  if (r->low_first) {
    push(r, r->low_x, r->low_y);
    push(r, r->high_x, r->high_y);
  } else {
    push(r, r->high_x, r->high_y);
    push(r, r->low_x, r->low_y);
  }
  push(r, r->last_x, r->last_y);
}

void vxP_reduce_next_run(VxPolyReduce* r, int column, int x, int y) {
  vxP_reduce_flush_run(r);
  vxP_reduce_start_run(r, column, x, y);
}

void vxP_reduce_end(VxPolyReduce* r) {
  if (!r->open) return;
  vxP_reduce_flush_run(r);
  // A line whose points all fell on one cell is still drawn, as a segment
  // of no length, like the points it was given.
  if (r->out_n == 1 && r->given > 1) {
    r->out_x[1] = r->out_x[0];
    r->out_y[1] = r->out_y[0];
    r->out_n = 2;
  }
  r->emit(r->data, r->out_x, r->out_y, r->out_n);
  r->out_n = 0;
  r->open = false;
  r->given = 0;
  r->bounds_of = nullptr;
  r->keeping = false;
}

// Starts the run of a new column at (x, y), keeping its first point.
static void start_kept_run(VxPolyReduce* r, int column, int x, int y) {
  vxP_reduce_start_run(r, column, x, y);
  r->run_x[0] = x;
  r->run_y[0] = y;
  r->run_n = 1;
}

void vxP_reduce_keeping(VxPolyReduce* r, const short* xs, const short* ys, int n) {
  int i = 0;
  if (n <= 0) return;
  r->bounds_of = nullptr;
  if (!r->open) {
    r->open = true;
    r->keeping = true;
    r->given = 1;
    r->out_n = 0;
    start_kept_run(r, vxP_reduce_column(r, xs[0]), xs[0], ys[0]);
    i = 1;
  } else if (xs[0] == r->last_x && ys[0] == r->last_y) {
    // The call continues the line from its latest point.
    i = 1;
  }
  for (; i < n; i++) {
    int x = xs[i], y = ys[i], c = vxP_reduce_column(r, x);
    r->given = 2;
    if (c != r->column) {
      vxP_reduce_flush_run(r);
      start_kept_run(r, c, x, y);
      continue;
    }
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
    if (r->run_n < VX_REDUCE_KEEP) {
      r->run_x[r->run_n] = x;
      r->run_y[r->run_n] = y;
    }
    if (r->run_n <= VX_REDUCE_KEEP) r->run_n++;
  }
}

// ---- Lines mapped onto cells by tables ----

static inline int table_x(const VxReduceTable* t, int x) {
  return static_cast<unsigned>(x) <= static_cast<unsigned>(t->max_x) ? t->cell_x[x]
                                                                     : t->outside_x(t->data, x);
}

static inline int table_y(const VxReduceTable* t, int y) {
  return static_cast<unsigned>(y) <= static_cast<unsigned>(t->max_y) ? t->cell_y[y]
                                                                     : t->outside_y(t->data, y);
}

// The x of the table in column c, lo..hi (lo > hi when none).
static void column_span(const VxReduceTable* t, int c, int* lo, int* hi) {
  int a = 0, b = t->max_x + 1;  // the first x whose cell is c or more
  while (a < b) {
    int mid = a + (b - a) / 2;
    if (t->cell_x[mid] < c) a = mid + 1; else b = mid;
  }
  *lo = a;
  b = t->max_x + 1;  // the first x whose cell is above c
  while (a < b) {
    int mid = a + (b - a) / 2;
    if (t->cell_x[mid] <= c) a = mid + 1; else b = mid;
  }
  *hi = a - 1;
}

// The largest y of the table whose row is `row` or below it (-1 if none):
// no y up to it can reach a row above `row`.
static int rows_up_to(const VxReduceTable* t, int row) {
  int a = 0, b = t->max_y + 1;  // the first y whose row is above `row`
  while (a < b) {
    int mid = a + (b - a) / 2;
    if (t->cell_y[mid] >= row) a = mid + 1; else b = mid;
  }
  return a - 1;
}

// The smallest y of the table whose row is `row` or above it (max_y + 1 if
// none): no y from it on can reach a row below `row`.
static int rows_down_to(const VxReduceTable* t, int row) {
  int a = 0, b = t->max_y + 1;
  while (a < b) {
    int mid = a + (b - a) / 2;
    if (t->cell_y[mid] > row) a = mid + 1; else b = mid;
  }
  return a;
}

// The first point from i on that lies outside x_lo..x_hi or below..above
// (n when none does): the points a run takes without a change. Eight at a
// time with SSE2, whose 16-bit comparisons take the coordinates as they are.
static int first_outside(const short* xs, const short* ys, int i, int n, int x_lo, int x_hi,
                         int above, int below) {
#ifdef __SSE2__
  auto fits = [](int v) { return v >= -32768 && v <= 32767; };
  if (fits(x_lo) && fits(x_hi) && fits(above) && fits(below)) {
    const __m128i lo = _mm_set1_epi16(static_cast<short>(x_lo));
    const __m128i hi = _mm_set1_epi16(static_cast<short>(x_hi));
    const __m128i up = _mm_set1_epi16(static_cast<short>(above));
    const __m128i down = _mm_set1_epi16(static_cast<short>(below));
    for (; i + 8 <= n; i += 8) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
      __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
      __m128i out = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(lo, x), _mm_cmpgt_epi16(x, hi)),
                                 _mm_or_si128(_mm_cmpgt_epi16(y, up), _mm_cmpgt_epi16(down, y)));
      if (_mm_movemask_epi8(out)) break;
    }
  }
#endif
  for (; i < n; i++) {
    int x = xs[i], y = ys[i];
    if (x < x_lo || x > x_hi || y > above || y < below) return i;
  }
  return n;
}

// Points of a run that go the exact way before its bounds are worked out:
// a column with fewer points is cheaper without them.
static constexpr int BOUNDS_AFTER = 16;

void vxP_reduce_table(VxPolyReduce* r, const short* xs, const short* ys, int n,
                      const VxReduceTable* t) {
  if (n <= 0) return;
  if (r->unit != 1) {
    vxP_reduce_each(r, n, [=](int i, int* px, int* py) {
      *px = table_x(t, xs[i]);
      *py = table_y(t, ys[i]);
    });
    return;
  }
  int i = 0;
  if (!r->open) {
    vxP_reduce_add(r, table_x(t, xs[0]), table_y(t, ys[0]));
    i = 1;
  }
  if (i >= n) {
    r->bounds_of = nullptr;
    return;
  }
  // With unit 1 the run's points all lie in its column, so its lowest and
  // highest points are (column, low) and (column, high).
  int column = r->column, low = r->low_y, high = r->high_y;
  bool low_first = r->low_first;
  int x_lo = 1, x_hi = 0, above = -1, below = t->max_y + 1, misses = 0;
  if (r->bounds_of == t) {
    x_lo = r->bounds_x_lo;
    x_hi = r->bounds_x_hi;
    above = r->bounds_above;
    below = r->bounds_below;
    misses = r->bounds_misses;
  }
  for (; i < n; i++) {
    // Points in the column, and in no row above the lowest or below the
    // highest, change nothing.
    if (x_lo <= x_hi) {
      i = first_outside(xs, ys, i, n, x_lo, x_hi, above, below);
      if (i >= n) break;
    }
    int x = xs[i], y = ys[i];
    int c = table_x(t, x);
    if (c != column) {
      // The run ended at the point before (at the record's latest point when
      // this is the call's first).
      if (i > 0) {
        r->last_x = column;
        r->last_y = table_y(t, ys[i - 1]);
      }
      r->low_x = r->high_x = column;
      r->low_y = low;
      r->high_y = high;
      r->low_first = low_first;
      column = c;
      low = high = table_y(t, y);
      low_first = true;
      vxP_reduce_next_run(r, column, column, low);
      x_lo = 1;
      x_hi = 0;
      above = -1;
      below = t->max_y + 1;
      misses = 0;
      continue;
    }
    int row = table_y(t, y);
    if (row < low) {
      low = row;
      low_first = false;
      if (x_lo <= x_hi) above = rows_up_to(t, low);
    } else if (row > high) {
      high = row;
      low_first = true;
      if (x_lo <= x_hi) below = rows_down_to(t, high);
    }
    if (x_lo > x_hi && ++misses == BOUNDS_AFTER) {
      column_span(t, column, &x_lo, &x_hi);
      above = rows_up_to(t, low);
      below = rows_down_to(t, high);
    }
  }
  r->column = column;
  r->low_x = r->high_x = column;
  r->low_y = low;
  r->high_y = high;
  r->low_first = low_first;
  r->last_x = column;
  r->last_y = table_y(t, ys[n - 1]);
  r->given = 2;
  r->bounds_of = t;
  r->bounds_x_lo = x_lo;
  r->bounds_x_hi = x_hi;
  r->bounds_above = above;
  r->bounds_below = below;
  r->bounds_misses = misses;
}
