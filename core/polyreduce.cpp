// Polyline reduction: the emitting half (the per-point half is inline in
// the header, for the drivers' inner loops).
#include "core/polyreduce.h"

void vxP_reduce_init(VxPolyReduce* r, int unit, VxReduceEmit emit, void* data) {
  r->unit = unit < 1 ? 1 : unit;
  r->emit = emit;
  r->data = data;
  r->open = false;
  r->given = 0;
  r->out_n = 0;
}

// Appends a point to the chunk, unless it repeats the previous one. A full
// chunk is emitted and the next one starts at its last point.
static void push(VxPolyReduce* r, int x, int y) {
  int n = r->out_n;
  if (n > 0 && r->out_x[n - 1] == x && r->out_y[n - 1] == y) return;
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

void vxP_reduce_flush_run(VxPolyReduce* r) {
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
}
