// Histograms: bars of given bins (vxbin) and counts of raw data in equal
// bins over a range (vxhist). Bars are outlines in the current pen.
#ifndef VX_DRAW_HIST_H
#define VX_DRAW_HIST_H

// Most bins vxhist counts into; more could not be told apart on a page.
constexpr int VX_HIST_MAX_BINS = 1 << 20;

// One bar per bin: x holds the left edges, or the centres with opt bit 1;
// bit 2 ends the outer bars half a bin beyond the outer centres (or the
// last edge bar one bin width on) instead of at the window; bit 4 leaves out
// bars as high as the window's lower limit.
void vxbin(int nbin, const float* x, const float* y, int opt);

// Counts data into nbin equal bins over datmin..datmax and draws them with
// vxbin. opt bit 1 draws into the current window instead of a new graph,
// bit 2 drops data outside the range instead of counting it in the end
// bins, bits 4, 8 and 16 become vxbin's bits 1, 2 and 4. NaN is not counted.
void vxhist(int n, const float* data, float datmin, float datmax, int nbin, int opt);

// The counting step of vxhist: counts[k] for k < nbin, each datum in the bin
// trunc((d - datmin) / dx), clamped into range or, with drop_outside, left
// out. counts must hold nbin + 1 zeroes; counts[nbin] takes what is not
// counted.
void vxP_hist_count(int n, const float* data, float datmin, float dx, int nbin,
                    bool drop_outside, unsigned* counts);

#endif  // VX_DRAW_HIST_H
