// The axes of a three-dimensional plot, drawn around the projected 3-D box
// of vxw3d.
#ifndef VX_DRAW_BOX3_H
#define VX_DRAW_BOX3_H

// Base axes for x and y along the front edges of the box and vertical z
// axes at their outer ends. Option letters (case ignored): for x and y
// b axis line, f fixed labels, i ticks downward, l logarithmic, n labels,
// s minor ticks, t major ticks, u title; for z b left axis, c right axis,
// d grid lines on the back walls of the 3-D plots, f, i, l, s, t as for
// x, m labels on the right, n labels on the left, u title on the left,
// v title on the right. A tick of 0 and a sub-division of 0 are automatic.
void vxbox3(const char* xopt, const char* xlabel, float xtick, int nxsub, const char* yopt,
            const char* ylabel, float ytick, int nysub, const char* zopt, const char* zlabel,
            float ztick, int nzsub);

// One base axis from world (wx1, wy1), value vfrom, to (wx2, wy2), value
// vto; digits is the working digit count of its labels.
void vxP_axis3_base(const char* opt, const char* label, float wx1, float wy1, float wx2,
                    float wy2, float vfrom, float vto, float tick, int nsub, int* digits);
// Text under a base axis: disp character heights below the point at pos
// along it, justified by just.
void vxP_axis3_base_text(float wx1, float wy1, float wx2, float wy2, float disp, float pos,
                         float just, const char* text);
// The vertical axis at world x = wx from wy1 (value vmin) to wy2 (vmax),
// on the right (right = 1) or the left end of the base pair; (dx, dy) is
// the direction of the base axis that meets it.
void vxP_axis3_z(const char* opt, const char* label, int right, float dx, float dy, float wx,
                 float wy1, float wy2, float vmin, float vmax, float tick, int nsub,
                 int* digits);
// Text beside a vertical axis: along the base direction (side "v") or up
// the axis ("h").
void vxP_axis3_z_text(const char* side, float dx, float dy, float wx, float wy1, float wy2,
                      float disp, float pos, float just, const char* text);

#endif  // VX_DRAW_BOX3_H
