// Boxes, axes, ticks, grids, numeric labels and error bars, and the tick
// spacing and label rules that the 3-D box shares.
#ifndef VX_DRAW_AXES_H
#define VX_DRAW_AXES_H

// Option letters of one axis as a bit set, case ignored.
class VxAxisOptions {
 public:
  explicit VxAxisOptions(const char* opt) {
    for (const char* p = opt ? opt : ""; *p; p++) {
      int c = *p;
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (c >= 'a' && c <= 'z') bits_ |= 1u << (c - 'a');
    }
  }
  bool has(char letter) const { return bits_ & (1u << (letter - 'a')); }

 private:
  unsigned bits_ = 0;
};

// Size of the buffer a label is formatted into, terminator included.
constexpr int VX_LABEL_SIZE = 40;

// The frame of the viewport with the axis point (0, 0).
void vxbox(const char* xopt, float xtick, int nxsub, const char* yopt, float ytick,
           int nysub);
// Box, axis lines through (x0, y0), grid and labels. The option strings
// hold letters of "abcfghilmnstv"; xtick = 0 and nxsub = 0 ask for automatic
// spacing.
void vxaxes(float x0, float y0, const char* xopt, float xtick, int nxsub, const char* yopt,
            float ytick, int nysub);
void vxerrx(int n, const float* xmin, const float* xmax, const float* y);
void vxerry(int n, const float* x, const float* ymin, const float* ymax);

// Chooses (tick or nsub 0) or checks the major spacing and the number of
// minor intervals for the range vmin..vmax.
void vxdtik(float vmin, float vmax, float* tick, int* nsub);
// No page shows more ticks than this along one axis, and drawing more takes
// minutes to hours; a spacing or count that asks for more is refused.
constexpr int VX_MAX_TICKS = 10000;
// Ticks (and grid lines) an axis over lo..hi with these options asks for,
// major and minor together, with the spacing and minor count vxdtik chose.
double vxP_tick_count(const VxAxisOptions& opt, float lo, float hi, float tick, int nsub);

// Chooses scaled (mode 1, labels in units of 10^scale) or fixed notation
// and the number of decimals for labels every tick over vmin..vmax.
void vxP_label_precision(float vmin, float vmax, float tick, int fixed, int* mode, int* prec,
                         int digmax, int* scale);
// Formats one label into text[VX_LABEL_SIZE].
void vxP_label_format(float value, int scale, int prec, char* text, int log, int fixed);
// The decimals at least prec that tell the n labels of values (in order
// along the axis) apart: prec itself wherever they already differ, and on
// log axes or with vxprec's fixed precision.
int vxP_distinct_precision(const float* values, int n, int scale, int prec, int log, int fixed);

// Ticks drawn with the pen from its position: to (x, y), out to each side
// given and back to (x, y).
void vxP_tick_vertical(int x, int y, int below, int above);
void vxP_tick_horizontal(int x, int y, int left, int right);
// The same from the millimetre point (x, y) to (x + dx, y + dy) and back.
void vxP_tick_mm(float x, float y, float dx, float dy);
void vxP_box_grid(const char* xopt, float xtick, int nxsub, const char* yopt, float ytick,
                  int nysub);
void vxP_box_labels(const char* xopt, float xtick, const char* yopt, float ytick);

// A new subpage with a standard (just 0) or equal-scale (just 1) viewport,
// the window and the frame that axis selects.
void vxenv(float xmin, float xmax, float ymin, float ymax, int just, int axis);

#endif  // VX_DRAW_AXES_H
