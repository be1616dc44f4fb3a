// Fills merged at the driver interface.
//
// A run of solid fills of one colour (the cells of a shade plot's band, the
// bars of a histogram) reaches a driver that takes merged fills
// (drv_merge_fills) as the outline of the area they cover together: every
// side two fills share is dropped, and what is left is handed on as one fill
// of several loops. The loops are exact: each fill, turned the way the
// first of the run winds, adds one to the winding number inside it (minus
// one, for a clockwise run), and the loops are the sides that do not
// cancel, so the area where their winding number is not zero is the union
// of the fills, to the device unit. The plot buffer and a metafile keep every
// fill as it came.
#ifndef VX_CORE_FILLMERGE_H
#define VX_CORE_FILLMERGE_H

#include <cstdint>

// The argument of ESC_FILL_LOOPS: nloops closed loops, loop k of len[k]
// points, one after another in x and y (device units, transformed). The
// area to fill is where their winding number is not zero; its sign is
// winding's everywhere (1: the loops go round it counter-clockwise, with x
// right and y up; -1: clockwise).
struct VxFillLoops {
  int nloops;
  int winding;
  const int* len;
  const int* x;
  const int* y;
};

// How a polygon of n device points joins others in one path filled by the
// non-zero rule: 1 when it winds counter-clockwise (x right, y up) once
// round what it covers, -1 when clockwise, 0 when it covers nothing (fewer
// than three distinct points, or no area), 2 when it may cross itself and
// must be filled alone. Convex polygons and small simple ones are told
// apart exactly; larger ones that are not convex count as crossing.
int vxP_polygon_winding(const short* x, const short* y, int n);

// The batch of fills waiting to be merged, one per stream.
struct VxFillBatch;
void vxP_fill_batch_release(VxFillBatch* batch);

// Takes a fill into the current stream's batch when it can be merged (solid,
// a driver that takes merged fills, the stream not unbatched); false, after
// flushing the batch, when it must go on by itself.
[[nodiscard]] bool vxP_fill_batch_add(const short* x, const short* y, int n);
// Hands the merged batch to the driver; anything else the driver is to draw
// must come after it.
void vxP_fill_batch_flush();
// Whether a state change of the pen (op) waits with the batch: while the
// stream draws bands (fill_bands), the bands' colours and widths reach the
// driver with them when they are flushed, each band drawn with those after
// it.
[[nodiscard]] bool vxP_fill_batch_defers(int op);

#endif  // VX_CORE_FILLMERGE_H
