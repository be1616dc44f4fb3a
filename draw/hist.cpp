// Histograms: vxbin draws bars from bin positions and heights, vxhist counts
// raw data into equal bins and hands the counts to vxbin.
#include "draw/hist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/line.h"

namespace {

struct FreeDeleter {
  void operator()(void* p) const { free(p); }
};
template <typename T> using MallocPtr = std::unique_ptr<T[], FreeDeleter>;

// ---- Bars ----

// The outline of one bar from a to b of height h, standing on the window's
// lower limit: left side, top, right side.
void bar(float a, float b, float h, bool skip_floor) {
  float floor = vxsc->vpw_ymin;
  if (skip_floor && h == floor) return;
  vxjoin(a, floor, a, h);
  vxjoin(a, h, b, h);
  vxjoin(b, h, b, floor);
}

// Bars between consecutive left edges; the last one reaches the window's
// right limit, or (with `one_more`) is as wide as the one before it. A
// single bin has no neighbour to take a width from and reaches the window's
// right limit either way.
void edge_bars(int nbin, const float* x, const float* y, bool one_more, bool skip_floor) {
  for (int i = 0; i < nbin - 1; i++) bar(x[i], x[i + 1], y[i], skip_floor);
  float last = x[nbin - 1];
  if (one_more && nbin >= 2)
    bar(last, last + (last - x[nbin - 2]), y[nbin - 1], skip_floor);
  else if (last < vxsc->vpw_xmax)
    bar(last, vxsc->vpw_xmax, y[nbin - 1], skip_floor);
}

// Bars around centres, meeting half-way between them; the outer ones reach
// the window's limits, or (with `half_out`) end half a bin beyond the outer
// centres, never beyond the window.
void centred_bars(int nbin, const float* x, const float* y, bool half_out, bool skip_floor) {
  if (nbin < 2) return;
  float wmin = vxsc->vpw_xmin, wmax = vxsc->vpw_xmax;
  float start = half_out ? std::max(wmin, (3 * x[0] - x[1]) / 2) : wmin;
  float end = std::max(wmin, (x[0] + x[1]) / 2);
  if (start < end) bar(start, end, y[0], skip_floor);
  for (int i = 1; i < nbin - 1; i++) {
    start = end;
    end = std::min(wmax, (x[i] + x[i + 1]) / 2);
    bar(start, end, y[i], skip_floor);
  }
  start = end;
  end = half_out ? std::min(wmax, (3 * x[nbin - 1] - x[nbin - 2]) / 2) : wmax;
  if (start < end) bar(start, end, y[nbin - 1], skip_floor);
}

}  // namespace

void vxbin(int nbin, const float* x, const float* y, int opt) {
  if (vxsc->level < 3) {
    vxabort("vxbin: Please set up window first");
    return;
  }
  for (int i = 0; i + 1 < nbin; i++) {
    // (Written so that a NaN position is refused too.)
    if (!(x[i + 1] > x[i])) {
      vxabort("vxbin: Elements of x array must be increasing");
      return;
    }
  }
  if (nbin <= 0) return;
  bool skip_floor = opt & 4;
  if (opt & 1)
    centred_bars(nbin, x, y, opt & 2, skip_floor);
  else
    edge_bars(nbin, x, y, opt & 2, skip_floor);
}

// ---- Counting ----

namespace {

// Bin numbers are worked out a block at a time, in a loop free of stores
// into the counts that the compiler turns into vector code, then counted.
constexpr int BLOCK = 2048;

// The bin of one datum, or nbin when it is not counted. Every conversion
// to int is of a value inside the bins, NaN never.
template <bool Drop>
inline int bin_of(float d, float datmin, float dx, float top, int nbin) {
  float t = (d - datmin) / dx;
  if (Drop) {
    // trunc(t) is a bin exactly when -1 < t < nbin; NaN fails both tests.
    bool in = t > -1.0f && t < top;
    return in ? static_cast<int>(in ? t : 0.0f) : nbin;
  }
  // Clamped into 0 .. nbin - 0.5, whose truncation is the last bin.
  bool number = t == t;
  float c = std::min(std::max(number ? t : 0.0f, 0.0f), top - 0.5f);
  return number ? static_cast<int>(c) : nbin;
}

template <bool Drop>
void bin_block(const float* __restrict d, int* __restrict bins, int m, float datmin, float dx,
               int nbin) {
  const float top = static_cast<float>(nbin);
  if (m == BLOCK) {
    for (int i = 0; i < BLOCK; i++) bins[i] = bin_of<Drop>(d[i], datmin, dx, top, nbin);
  } else {
    for (int i = 0; i < m; i++) bins[i] = bin_of<Drop>(d[i], datmin, dx, top, nbin);
  }
}

// Up to this many bins are counted in four interleaved tallies on the
// stack, so that runs of data in one bin do not wait on each other's
// increments.
constexpr int SPLIT_BINS = 4096;

}  // namespace

void vxP_hist_count(int n, const float* data, float datmin, float dx, int nbin,
                    bool drop_outside, unsigned* counts) {
  int bins[BLOCK];
  unsigned split[4][SPLIT_BINS + 1];
  bool four = nbin <= SPLIT_BINS;
  if (four)
    for (auto& tally : split) std::fill_n(tally, nbin + 1, 0u);
  for (int start = 0; start < n; start += BLOCK) {
    int m = std::min(BLOCK, n - start);
    if (drop_outside)
      bin_block<true>(data + start, bins, m, datmin, dx, nbin);
    else
      bin_block<false>(data + start, bins, m, datmin, dx, nbin);
    if (!four) {
      for (int i = 0; i < m; i++) counts[bins[i]]++;
      continue;
    }
    int i = 0;
    for (; i + 4 <= m; i += 4) {
      split[0][bins[i]]++;
      split[1][bins[i + 1]]++;
      split[2][bins[i + 2]]++;
      split[3][bins[i + 3]]++;
    }
    for (; i < m; i++) split[0][bins[i]]++;
  }
  if (!four) return;
  for (int k = 0; k <= nbin; k++)
    counts[k] += split[0][k] + split[1][k] + split[2][k] + split[3][k];
}

void vxhist(int n, const float* data, float datmin, float datmax, int nbin, int opt) {
  if (!vxP_require_init("vxhist")) return;
  if ((opt & 1) && vxsc->level < 3) {
    vxabort("vxhist: Please set up window first");
    return;
  }
  if (!(datmin < datmax) || !std::isfinite(datmin) || !std::isfinite(datmax)) {
    vxabort("vxhist: Data range invalid");
    return;
  }
  if (nbin <= 0) {
    vxabort("vxhist: Number of bins must be positive");
    return;
  }
  if (nbin > VX_HIST_MAX_BINS) {
    vxabortf("vxhist: Too many bins (at most %d)", VX_HIST_MAX_BINS);
    return;
  }
  float dx = (datmax - datmin) / static_cast<float>(nbin);
  if (!(dx > 0.0f) || !std::isfinite(dx)) {
    vxabort("vxhist: Data range invalid");
    return;
  }

  MallocPtr<float> x(static_cast<float*>(malloc(sizeof(float) * nbin)));
  MallocPtr<float> y(x ? static_cast<float*>(malloc(sizeof(float) * nbin)) : nullptr);
  // Counted as integers: a float count stops growing at 2^24.
  MallocPtr<unsigned> counts(y ? static_cast<unsigned*>(calloc(nbin + 1, sizeof(unsigned)))
                               : nullptr);
  if (!counts) {
    vxabort("vxhist: Out of memory");
    return;
  }
  vxP_hist_count(n, data, datmin, dx, nbin, opt & 2, counts.get());
  unsigned ymax = 0;
  for (int i = 0; i < nbin; i++) {
    x[i] = datmin + static_cast<float>(i) * dx;
    y[i] = static_cast<float>(counts[i]);
    ymax = std::max(ymax, counts[i]);
  }

  if (!(opt & 1)) {
    // No data at all still gets a graph, one count high.
    float top = ymax > 0 ? 1.1f * static_cast<float>(ymax) : 1.0f;
    vxenv(datmin, datmax, 0.0f, top, 0, 0);
  }
  vxbin(nbin, x.get(), y.get(), (opt & 60) >> 2);
}
