#include "draw/shade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <initializer_list>

#include "core/colour.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"

namespace {

// Condition codes of a grid point; a cell's four codes add up to 0 when it
// lies wholly in the band, 4 wholly below, 32 wholly above, 64 or more when
// a corner is covered already or has no value.
enum : int {
  CODE_INSIDE = 0,
  CODE_BELOW = 1,
  CODE_ABOVE = 8,
  CODE_COVERED = 64,  // inside a filled block, or not a finite number
};

// Most vertices of a cell's band polygon, and of one cut by the defined
// region.
constexpr int kCellVertices = 8;
constexpr int kCutVertices = 20;
// Bisection steps to the boundary of the defined region: 1/1024 of an edge.
constexpr int kBisections = 10;

// The value and code arrays of one public call, released when it ends (by
// a return, or by a fatal error's unwind); the bands of one vxshades call
// share the values.
struct WorkArea {
  VxMallocPtr<float> values;
  VxMallocPtr<unsigned char> codes;
  size_t points = 0;  // room of both

  // Room for the values and codes of a grid; false when memory runs out,
  // after the message that says which.
  [[nodiscard]] bool reserve(size_t wanted) {
    if (points >= wanted) return true;
    values.reset();
    codes.reset();
    points = 0;
    values = static_cast<float*>(malloc(wanted * sizeof(float)));
    if (!values) {
      vxabort("vxfshade: unable to allocate memory for value array");
      return false;
    }
    codes = static_cast<unsigned char*>(malloc(wanted));
    if (!codes) {
      values.reset();
      vxabort("vxfshade: unable to allocate memory for condition codes");
      return false;
    }
    points = wanted;
    return true;
  }
};

// Maps grid coordinates linearly onto the rectangle xmin..xmax, ymin..ymax.
struct LinearMap {
  float xmin, xmax, ymin, ymax;
  int nx, ny;
};

void linear_map(float x, float y, float* tx, float* ty, void* data) {
  const LinearMap* m = static_cast<const LinearMap*>(data);
  *tx = m->xmin + x * (m->xmax - m->xmin) / static_cast<float>(m->nx - 1);
  *ty = m->ymin + y * (m->ymax - m->ymin) / static_cast<float>(m->ny - 1);
}

// One vxfshade call: the band, the limit lines, the grid's values and codes
// and the crossings of the cell being filled.
struct Shader {
  int nx, ny;
  const float* value;   // (i, j) at i * ny + j
  unsigned char* code;  // same layout
  float smin, smax;
  double band;  // smax - smin
  int sh_cmap;
  float sh_color;
  int sh_width;
  int min_color, min_width, max_color, max_width;
  VxFill fill;
  VxDefined defined;
  VxTransform pltr;  // null: the linear map
  void* pdata;
  LinearMap linear;
  int slope = 0;  // kept from cell to cell

  // The cell's polygon: grid and world points, and which of them cross
  // each limit.
  int n = 0;
  float gx[kCellVertices], gy[kCellVertices];
  float wx[kCellVertices], wy[kCellVertices];
  int nmin = 0, nmax = 0;
  int vmin[4], vmax[4];

  double v(int i, int j) const { return value[static_cast<size_t>(i) * ny + j]; }
  unsigned char& c(int i, int j) { return code[static_cast<size_t>(i) * ny + j]; }

  void to_world(float x, float y, float* tx, float* ty) {
    if (pltr)
      pltr(x, y, tx, ty, pdata);
    else
      linear_map(x, y, tx, ty, &linear);
  }

  [[nodiscard]] bool select_fill_colour();
  void block(int i, int j, int* ix, int* iy);
  void fill_block(int i, int j, int ix, int iy);
  void band_polygon(int i, int j);
  void edge(double a0, double a1, int c0, int c1, int i, int j, int edge_number);
  void add_vertex(int i, int j, int edge_number, double t);
  int cell_slope(int i, int j) const;
  void fill_selected(std::initializer_list<int> vertices);
  void fill_selected_all() { fill_polygon(n, wx, wy); }
  void fill_polygon(int count, const float* x, const float* y);
  void bisect(float ax, float ay, float bx, float by, float* x, float* y);
  [[nodiscard]] bool boundary();
};

bool Shader::select_fill_colour() {
  if (sh_cmap == 0) {
    // An index that is not a number or lies beyond int becomes one that
    // vxcol0 refuses with its own message.
    int index = sh_color > -2e9f && sh_color < 2e9f ? static_cast<int>(sh_color) : -1;
    vxcol0(index);
  } else if (sh_cmap == 1) {
    vxcol1(sh_color);
  } else {
    vxabort("vxfshade: invalid color map selection");
    return false;
  }
  return true;
}

// Grows a block of inside cells from grid point (i, j), columns first, while
// its sides stay within three to one; the points inside it are marked
// covered so that no later cell touching them is filled again.
void Shader::block(int i, int j, int* ix, int* iy) {
  const int rows = nx - i, cols = ny - j;
  int nr = 2, nc = 2;
  bool row_grew = true, col_grew = true;
  auto column_inside = [&](int col) {
    for (int r = i; r < i + nr; r++)
      if (c(r, col) != CODE_INSIDE) return false;
    return true;
  };
  auto row_inside = [&](int row) {
    for (int k = j; k < j + nc; k++)
      if (c(row, k) != CODE_INSIDE) return false;
    return true;
  };
  while ((row_grew || col_grew) && nr * 3 > nc && nc * 3 > nr) {
    if (col_grew) {
      col_grew = false;
      if (nc == cols) continue;
      if (column_inside(j + nc)) {
        nc++;
        col_grew = true;
      }
    }
    if (!row_grew) continue;
    if (nc == 2) break;
    row_grew = false;
    if (nr == rows) continue;
    if (row_inside(i + nr)) {
      nr++;
      row_grew = true;
    }
  }
  *ix = nr - 1;
  *iy = nc - 1;
  for (int r = i + 1; r < i + *ix; r++)
    for (int k = j + 1; k < j + *iy; k++) c(r, k) = CODE_COVERED;
}

void Shader::fill_block(int i, int j, int ix, int iy) {
  const float px[4] = {float(i), float(i), float(i + ix), float(i + ix)};
  const float py[4] = {float(j), float(j + iy), float(j + iy), float(j)};
  float x[4], y[4];
  for (int k = 0; k < 4; k++) to_world(px[k], py[k], &x[k], &y[k]);
  fill_polygon(4, x, y);
}

// The point at fraction t of edge 1..4 of cell (i, j), walked counter-
// clockwise from (i, j) in (j, i).
void Shader::add_vertex(int i, int j, int edge_number, double t) {
  float ft = static_cast<float>(t);
  float x = 0, y = 0;
  switch (edge_number) {
    case 1: x = float(i), y = float(j) + ft; break;
    case 2: x = float(i) + ft, y = float(j + 1); break;
    case 3: x = float(i + 1), y = float(j + 1) - ft; break;
    default: x = float(i + 1) - ft, y = float(j); break;
  }
  gx[n] = x;
  gy[n] = y;
  n++;
}

// The polygon's points on one edge, from the corner with value a0 and code
// c0 to the one with a1 and c1: the start corner when it is inside, then
// the limits crossed, in the order met.
void Shader::edge(double a0, double a1, int c0, int c1, int i, int j, int edge_number) {
  if (c0 == CODE_INSIDE) add_vertex(i, j, edge_number, 0);
  if (c0 == c1) return;
  auto cross_min = [&]() {
    vmin[nmin++] = n;
    add_vertex(i, j, edge_number, (smin - a0) / (a1 - a0));
  };
  auto cross_max = [&]() {
    vmax[nmax++] = n;
    add_vertex(i, j, edge_number, (smax - a0) / (a1 - a0));
  };
  if (c0 == CODE_BELOW || c1 == CODE_ABOVE) {
    if (c0 == CODE_BELOW) cross_min();
    if (c1 == CODE_ABOVE) cross_max();
  } else if (c0 == CODE_ABOVE || c1 == CODE_BELOW) {
    if (c0 == CODE_ABOVE) cross_max();
    if (c1 == CODE_BELOW) cross_min();
  }
}

// Which diagonal of a saddle cell joins its band: 1 pairs the corners (i, j)
// and (i + 1, j + 1), 0 pairs (i, j + 1) and (i + 1, j). Decided by the
// multiples of the band width that lie between the corner values.
int Shader::cell_slope(int i, int j) const {
  const double x[4] = {v(i, j), v(i + 1, j + 1), v(i, j + 1), v(i + 1, j)};
  double s[4] = {x[0], x[1], x[2], x[3]};
  std::sort(s, s + 4);
  double t = std::ceil(s[0] / band) * band;
  if (t < s[1])
    for (int k = 0; k < 4; k++)
      if (x[k] < t) return k / 2;
  t = std::floor(s[3] / band) * band;
  if (t > s[2])
    for (int k = 0; k < 4; k++)
      if (x[k] > t) return k / 2;
  return 1;
}

// The point on the segment from a defined point a to an undefined one b
// where the region ends, to 1/1024 of the segment, on the defined side.
void Shader::bisect(float ax, float ay, float bx, float by, float* x, float* y) {
  for (int k = 0; k < kBisections; k++) {
    float mx = (ax + bx) / 2, my = (ay + by) / 2;
    if (defined(mx, my)) {
      ax = mx;
      ay = my;
    } else {
      bx = mx;
      by = my;
    }
  }
  *x = ax;
  *y = ay;
}

// Fills a world polygon, cut to the defined region when there is one.
void Shader::fill_polygon(int count, const float* x, const float* y) {
  if (!fill) return;
  if (!defined) {
    fill(count, x, y);
    return;
  }
  bool in[kCellVertices];
  for (int k = 0; k < count; k++) in[k] = defined(x[k], y[k]) != 0;
  float cx[kCutVertices], cy[kCutVertices];
  int m = 0;
  for (int k = 0; k < count; k++) {
    int prev = k == 0 ? count - 1 : k - 1;
    if (in[k] && !in[prev]) {
      bisect(x[k], y[k], x[prev], y[prev], &cx[m], &cy[m]);
      m++;
    } else if (!in[k] && in[prev]) {
      bisect(x[prev], y[prev], x[k], y[k], &cx[m], &cy[m]);
      m++;
    }
    if (in[k]) {
      cx[m] = x[k];
      cy[m] = y[k];
      m++;
    }
  }
  // Fewer than three points enclose nothing.
  if (m >= 3) fill(m, cx, cy);
}

void Shader::fill_selected(std::initializer_list<int> vertices) {
  float x[kCellVertices], y[kCellVertices];
  int m = 0;
  for (int k : vertices) {
    x[m] = wx[k];
    y[m] = wy[k];
    m++;
  }
  fill_polygon(m, x, y);
}

// Draws the cell's pieces of the limit lines; true when it changed the pen.
bool Shader::boundary() {
  bool changed = false;
  auto limit = [&](int colour, int width, int count, const int* vertex) {
    if (colour == 0 || width == 0 || count < 2) return;
    vxcol0(colour);
    vxwid(width);
    changed = true;
    int m[4] = {vertex[0], vertex[1], count > 2 ? vertex[2] : 0, count > 3 ? vertex[3] : 0};
    if (count == 4 && slope == 0) std::swap(m[1], m[3]);
    vxjoin(wx[m[0]], wy[m[0]], wx[m[1]], wy[m[1]]);
    if (count == 4) vxjoin(wx[m[2]], wy[m[2]], wx[m[3]], wy[m[3]]);
  };
  limit(min_color, min_width, nmin, vmin);
  limit(max_color, max_width, nmax, vmax);
  return changed;
}

// The band's part of a cell whose corners are not all on one side: its
// polygon from the four edges, split at saddles by the slope.
void Shader::band_polygon(int i, int j) {
  n = nmin = nmax = 0;
  for (int k = 0; k < kCellVertices; k++) gx[k] = gy[k] = wx[k] = wy[k] = 0;
  edge(v(i, j), v(i, j + 1), c(i, j), c(i, j + 1), i, j, 1);
  edge(v(i, j + 1), v(i + 1, j + 1), c(i, j + 1), c(i + 1, j + 1), i, j, 2);
  edge(v(i + 1, j + 1), v(i + 1, j), c(i + 1, j + 1), c(i + 1, j), i, j, 3);
  edge(v(i + 1, j), v(i, j), c(i + 1, j), c(i, j), i, j, 4);
  for (int k = 0; k < n; k++) to_world(gx[k], gy[k], &wx[k], &wy[k]);
  if (nmin == 4) slope = cell_slope(i, j);
  if (nmax == 4) slope = cell_slope(i, j);

  const bool in00 = c(i, j) == CODE_INSIDE, in01 = c(i, j + 1) == CODE_INSIDE;
  const bool in11 = c(i + 1, j + 1) == CODE_INSIDE, in10 = c(i + 1, j) == CODE_INSIDE;
  switch (nmax + 8 * nmin) {
    case 0:
    case 2:
    case 16:
    case 18:
      if (n > 0) fill_selected_all();
      break;
    case 4:
    case 32:
      if (n != 6) fprintf(stderr, "vxfshade err n=%d !6", n);
      if (slope == 1 && in00)
        fill_selected_all();
      else if (slope == 1)
        fill_selected({0, 1, 2}), fill_selected({3, 4, 5});
      else if (in01)
        fill_selected_all();
      else
        fill_selected({0, 1, 5}), fill_selected({2, 3, 4});
      break;
    case 20:
    case 34:
      if (n != 7) fprintf(stderr, "vxfshade err n=%d !7", n);
      if ((in00 || in11) && slope == 1)
        fill_selected_all();
      else if ((in01 || in10) && slope == 0)
        fill_selected_all();
      else if (in00)
        fill_selected({0, 1, 6}), fill_selected({2, 3, 4, 5});
      else if (in01)
        fill_selected({0, 1, 2}), fill_selected({3, 4, 5, 6});
      else if (in11)
        fill_selected({0, 1, 5, 6}), fill_selected({2, 3, 4});
      else if (in10)
        fill_selected({0, 1, 2, 3}), fill_selected({4, 5, 6});
      else
        fputs("vxfshade err logic case 024:042\n", stderr);
      break;
    case 36:
      if (n != 8) fprintf(stderr, "vxfshade err n=%d !8", n);
      if (slope == 1)
        fill_selected({0, 1, 2, 3}), fill_selected({4, 5, 6, 7});
      else
        fill_selected({0, 1, 6, 7}), fill_selected({2, 3, 4, 5});
      break;
    default:
      fputs("prog err switch\n", stderr);
      break;
  }
  // The limit lines took the pen; the next fill wants it back.
  if (boundary() && fill) {
    vxwid(sh_width);
    (void)select_fill_colour();
  }
}

}  // namespace

// From cell j of a row of cells (corner codes row above, next below) on,
// the first cell that is not one of a run of eight whose corners all have
// one code that leaves them empty (below, above or covered). Most cells of
// a band's grid lie wholly outside it.
static int skip_uniform(const unsigned char* row, const unsigned char* next, int j, int ny) {
  unsigned char v = row[j];
  if (v != CODE_BELOW && v != CODE_ABOVE && v != CODE_COVERED) return j;
  const uint64_t all = 0x0101010101010101ull * v;
  while (j + 9 <= ny) {
    uint64_t a, b;
    memcpy(&a, row + j, 8);
    memcpy(&b, next + j, 8);
    if (a != all || b != all || row[j + 8] != v || next[j + 8] != v) break;
    j += 8;
  }
  return j;
}

// Fills the values of f2eval into the work area; false when memory runs
// out.
[[nodiscard]] static bool read_values(WorkArea& work, VxEvaluator f2eval, void* f2eval_data,
                                      int nx, int ny) {
  if (!work.reserve(static_cast<size_t>(nx) * static_cast<size_t>(ny))) return false;
  for (int i = 0; i < nx; i++)
    for (int j = 0; j < ny; j++)
      work.values[static_cast<size_t>(i) * ny + j] = f2eval(i, j, f2eval_data);
  return true;
}

// vxfshade. With values given (the work area's, read by vxshades for all
// its bands) the evaluator is not called; otherwise the values are read
// here into the work area.
static void fshade(WorkArea& work, VxEvaluator f2eval, void* f2eval_data, const float* values,
                   int nx, int ny,
                   VxDefined defined, float xmin, float xmax, float ymin, float ymax,
                   float shade_min, float shade_max, int sh_cmap, float sh_color, int sh_width,
                   int min_color, int min_width, int max_color, int max_width, VxFill fill,
                   int rectangular, VxTransform pltr, void* pltr_data) {
  if (vxsc->level < 3) {
    vxabort("vxfshade: window must be set up first");
    return;
  }
  if (nx < 1 || ny < 1) {
    vxabort("vxfshade: nx and ny must be positive");
    return;
  }
  // Written so that a limit that is not a number is refused too.
  if (!(shade_min < shade_max)) {
    vxabort("vxfshade: shade_max must exceed shade_min");
    return;
  }
  Shader sh;
  // A transform without its data counts as none: the mapping is linear.
  if (!pltr || !pltr_data) {
    rectangular = 1;
    pltr = nullptr;
    pltr_data = nullptr;
  }
  int saved_width = vxsc->width;
  sh.nx = nx;
  sh.ny = ny;
  sh.smin = shade_min;
  sh.smax = shade_max;
  sh.band = static_cast<double>(shade_max) - shade_min;
  sh.sh_cmap = sh_cmap;
  sh.sh_color = sh_color;
  sh.sh_width = sh_width;
  sh.min_color = min_color;
  sh.min_width = min_width;
  sh.max_color = max_color;
  sh.max_width = max_width;
  sh.fill = fill;
  sh.defined = defined;
  sh.pltr = pltr;
  sh.pdata = pltr_data;
  sh.linear = {xmin, xmax, ymin, ymax, nx, ny};

  vxstyl(0, nullptr, nullptr);
  vxwid(sh_width);
  if (fill && !sh.select_fill_colour()) return;

  const bool own_values = values == nullptr;
  if (own_values) {
    if (!read_values(work, f2eval, f2eval_data, nx, ny)) return;
    values = work.values;
  }
  size_t points = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  unsigned char* codes = work.codes;
  for (size_t k = 0; k < points; k++) {
    float v = values[k];
    // A value that is not a finite number lies outside every band: cells
    // with such a corner are left empty.
    unsigned char code = static_cast<unsigned char>((v < shade_min) * CODE_BELOW +
                                                    (v > shade_max) * CODE_ABOVE);
    codes[k] = std::isfinite(v) ? code : static_cast<unsigned char>(CODE_COVERED);
  }
  sh.value = values;
  sh.code = codes;

  for (int i = 0; i < nx - 1; i++) {
    const unsigned char* row = codes + static_cast<size_t>(i) * ny;
    const unsigned char* next = row + ny;
    for (int j = 0; j < ny - 1;) {
      j = skip_uniform(row, next, j, ny);
      if (j >= ny - 1) break;
      int s = row[j] + row[j + 1] + next[j] + next[j + 1];
      if (s == 4 * CODE_BELOW || s == 4 * CODE_ABOVE || s >= CODE_COVERED) {
        j++;
      } else if (s == CODE_INSIDE) {
        int ix = 1, iy = 1;
        if (rectangular) sh.block(i, j, &ix, &iy);
        sh.fill_block(i, j, ix, iy);
        j += iy;
      } else {
        sh.band_polygon(i, j);
        j++;
      }
    }
  }
  vxwid(saved_width);
}

// The bands of one vxshades call, in order, marked on the stream they are
// drawn on (fill_bands, vxP_fill_bands) while they are drawn: merged for the
// driver, each band may be drawn with those after it. A fatal error that
// unwinds clears the mark alone; the next drawing draws what waits.
class BandRun {
 public:
  BandRun() : stream_(vxsc), saved_(vxsc->fill_bands) { vxP_fill_bands(1); }
  ~BandRun() {
    if (std::uncaught_exceptions() > 0 || stream_ != vxsc)
      stream_->fill_bands = saved_;
    else
      vxP_fill_bands(saved_);
  }
  BandRun(const BandRun&) = delete;
  BandRun& operator=(const BandRun&) = delete;

 private:
  VxStream* stream_;
  int saved_;
};

// ---- Public calls ----

void vxfshade(VxEvaluator f2eval, void* f2eval_data, int nx, int ny, VxDefined defined,
              float xmin, float xmax, float ymin, float ymax, float shade_min, float shade_max,
              int sh_cmap, float sh_color, int sh_width, int min_color, int min_width,
              int max_color, int max_width, VxFill fill, int rectangular, VxTransform pltr,
              void* pltr_data) {
  WorkArea work;
  fshade(work, f2eval, f2eval_data, nullptr, nx, ny, defined, xmin, xmax, ymin, ymax, shade_min,
         shade_max, sh_cmap, sh_color, sh_width, min_color, min_width, max_color, max_width, fill,
         rectangular, pltr, pltr_data);
}

void vxshade(float** a, int nx, int ny, VxDefined defined, float xmin, float xmax, float ymin,
             float ymax, float shade_min, float shade_max, int sh_cmap, float sh_color,
             int sh_width, int min_color, int min_width, int max_color, int max_width,
             VxFill fill, int rectangular, VxTransform pltr, void* pltr_data) {
  vxfshade(vxP_eval_2d, a, nx, ny, defined, xmin, xmax, ymin, ymax, shade_min, shade_max,
           sh_cmap, sh_color, sh_width, min_color, min_width, max_color, max_width, fill,
           rectangular, pltr, pltr_data);
}

void vxshades(float** a, int nx, int ny, VxDefined defined, float xmin, float xmax, float ymin,
              float ymax, const float* clevel, int nlevel, int fill_width, int cont_color,
              int cont_width, VxFill fill, int rectangular, VxTransform pltr,
              void* pltr_data) {
  // The bands read the same values: once for all of them. Without a window
  // or a grid each band refuses itself.
  bool ready = nlevel > 1 && vxsc->level >= 3 && nx > 0 && ny > 0;
  WorkArea work;
  if (ready && !read_values(work, vxP_eval_2d, a, nx, ny)) return;
  {
    BandRun bands;
    for (int i = 0; i < nlevel - 1; i++) {
      // A single band takes the first colour of map 1.
      float position = nlevel > 2 ? static_cast<float>(i) / static_cast<float>(nlevel - 2) : 0.0f;
      fshade(work, vxP_eval_2d, a, ready ? work.values.get() : nullptr, nx, ny, defined, xmin,
             xmax, ymin, ymax, clevel[i], clevel[i + 1], 1, position, fill_width, 0, 0, 0, 0,
             fill, rectangular, pltr, pltr_data);
    }
  }
  if (cont_color <= 0 || cont_width <= 0) return;
  int saved_colour = vxsc->icol0, saved_width = vxsc->width;
  vxcol0(cont_color);
  vxwid(cont_width);
  // The lines lie where the bands meet: through the same mapping.
  LinearMap linear = {xmin, xmax, ymin, ymax, nx, ny};
  if (pltr && pltr_data)
    vxcont(a, nx, ny, 1, nx, 1, ny, clevel, nlevel, pltr, pltr_data);
  else
    vxcont(a, nx, ny, 1, nx, 1, ny, clevel, nlevel, linear_map, &linear);
  if (saved_colour >= 0 && saved_colour < vxsc->ncol0) vxcol0(saved_colour);
  vxwid(saved_width);
}
