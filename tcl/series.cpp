// The point-by-point work of the plotting layer in C: vurdex::ScanPoints
// reads a series (numbers as Tcl reads them, logarithms, cuts at missing
// points, error bars and the bounds) in one pass and keeps its coordinates
// in double precision; vurdex::FillMatrix hands them to the library's
// single-precision matrices relative to an origin (vurdex::FillMatrixFrom
// from the matrices a series is read from in place, which the layer holds
// through views, vurdex::ViewMatrix); vurdex::Bin counts the
// values of a histogram. A series of a million points is ready in
// milliseconds rather than seconds of script.
#include "tcl/series.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tcl/fatal.h"
#include "tcl/matrix.h"

namespace {

// Values the library's floats can't hold count as missing, as NaN and Inf do.
constexpr double kLargest = 3.0e38;

enum class Reading { kNumber, kMissing, kError };

// One item as a number of the data, as Tcl's double() reads it; NaN, Inf
// and values beyond a float are missing, anything else that is not a number
// is an error.
Reading read_item(Tcl_Obj* item, double* value) {
  static const Tcl_ObjType* double_type = Tcl_GetObjType("double");
  if (Tcl_GetDoubleFromObj(nullptr, item, value) == TCL_OK)
    return std::fabs(*value) < kLargest ? Reading::kNumber : Reading::kMissing;
  // NaN's text is read as a double and then refused: the item is left a
  // double. Anything else that failed is not a number at all.
  return item->typePtr == double_type ? Reading::kMissing : Reading::kError;
}

// The range of one coordinate over the points kept, each with its error bar.
struct Bounds {
  bool any = false;
  double lo = 0, hi = 0;
  void take(double low, double high) {
    if (!any || low < lo) lo = low;
    if (!any || high > hi) hi = high;
    any = true;
  }
  void append_to(Tcl_Obj* list) const {
    Tcl_ListObjAppendElement(nullptr, list, any ? Tcl_NewDoubleObj(lo) : Tcl_NewObj());
    Tcl_ListObjAppendElement(nullptr, list, any ? Tcl_NewDoubleObj(hi) : Tcl_NewObj());
  }
};

int not_a_number(Tcl_Interp* interp, const char* cmd, const char* option, Tcl_Obj* item) {
  Tcl_SetObjResult(
      interp, Tcl_ObjPrintf("%s: %s: \"%s\" is not a number", cmd, option, Tcl_GetString(item)));
  return TCL_ERROR;
}

// The numbers of one coordinate: the items of a list, or the elements of
// the matrix that a list of one name (not a number) stands for. The items
// are held: reading an item as a number may turn another argument that is
// the same object from a list into a number, which frees that list's items.
class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    for (Tcl_Obj* item : items_) Tcl_DecrRefCount(item);
  }

  bool take(Tcl_Interp* interp, Tcl_Obj* word) {
    Tcl_Size n = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(interp, word, &n, &items) != TCL_OK) return false;
    double unused;
    if (n == 1 && Tcl_GetDoubleFromObj(nullptr, items[0], &unused) != TCL_OK) {
      matrix_ = VxMatrixLookup(interp, Tcl_GetString(items[0]));
      Tcl_ResetResult(interp);
      if (matrix_) {
        count_ = matrix_->count;
        return true;
      }
    }
    items_.assign(items, items + n);
    for (Tcl_Obj* item : items_) Tcl_IncrRefCount(item);
    count_ = n;
    return true;
  }

  Tcl_Size count() const { return count_; }
  Tcl_Obj* item(Tcl_Size i) const { return items_[i]; }
  const VxMatrix* matrix() const { return matrix_; }

  Reading read(Tcl_Size i, double* value) const {
    if (!matrix_) return read_item(items_[i], value);
    // Below the matrix's count, which is an int.
    *value = VxMatrixValue(matrix_, static_cast<int>(i));
    return std::fabs(*value) < kLargest ? Reading::kNumber : Reading::kMissing;
  }

 private:
  Tcl_Size count_ = 0;
  std::vector<Tcl_Obj*> items_;
  const VxMatrix* matrix_ = nullptr;
};

// The error bars of one axis: the ends of each bar in plotted coordinates
// and the other coordinate of its point.
struct Bars {
  std::vector<double> lo, hi, at;

  // Adds the bar from v - below to v + above at the value v, whose point
  // has the other coordinate at_value (both plotted). The bar widens the
  // range [*low, *high] of the point; on a log axis a lower end at or below
  // zero goes far below the data (the frame cuts it) and does not count for
  // the range.
  void add(double v, double below, double above, bool log, double at_value, double* low,
           double* high) {
    double a = v - std::fabs(below), b = v + std::fabs(above);
    bool low_counts = true;
    if (log) {
      b = std::log10(b);
      if (a > 0) {
        a = std::log10(a);
      } else {
        a = std::log10(v) - 30;
        low_counts = false;
      }
    }
    lo.push_back(a);
    hi.push_back(b);
    at.push_back(at_value);
    if (low_counts) *low = std::min(*low, a);
    *high = std::max(*high, b);
  }
};

// Doubles as the bytes of a byte array, in the machine's order: the form
// the layer keeps a series' coordinates in.
Tcl_Obj* double_bytes(const std::vector<double>& v) {
  return Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(v.data()),
                             static_cast<Tcl_Size>(v.size() * sizeof(double)));
}

Tcl_Obj* double_list(const std::vector<double>& v) {
  std::vector<Tcl_Obj*> items(v.size());
  for (size_t k = 0; k < v.size(); k++) items[k] = Tcl_NewDoubleObj(v[k]);
  return Tcl_NewListObj(static_cast<Tcl_Size>(items.size()), items.data());
}

int differ_in_length(Tcl_Interp* interp, const char* cmd, const char* option, Tcl_Size count,
                     Tcl_Size n) {
  Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: %s and -y differ in length (%" TCL_SIZE_MODIFIER
                                         "d and %" TCL_SIZE_MODIFIER "d)",
                                         cmd, option, count, n));
  return TCL_ERROR;
}

// Reads error i of a bar's two sides (the same source for symmetric bars);
// a missing side leaves the point without that bar.
int read_error(Tcl_Interp* interp, const char* cmd, const char* option, const Source& below,
               const Source& above, Tcl_Size i, double* a, double* b, bool* ok) {
  Reading ka = below.read(i, a);
  if (ka == Reading::kError) return not_a_number(interp, cmd, option, below.item(i));
  Reading kb = &above == &below ? ka : above.read(i, b);
  if (&above == &below) *b = *a;
  if (kb == Reading::kError) return not_a_number(interp, cmd, option, above.item(i));
  *ok = ka == Reading::kNumber && kb == Reading::kNumber;
  return TCL_OK;
}

// The number of points of a series the layer samples to place its legend.
constexpr size_t kSampleSize = 400;

// Where the points of a series are kept: copied into the doubles of the
// result (lists), or read in place from the matrices they came in.
struct Kept {
  bool in_place = false;
  std::vector<double> x, y;  // plotted coordinates of the points kept, copied
  std::vector<size_t> cuts;  // where the copied line is cut at missing points
  // In place: the runs of consecutive points kept, {first element, count}.
  std::vector<std::pair<Tcl_Size, Tcl_Size>> runs;
  size_t count = 0;

  void add(Tcl_Size i, double px, double py, bool after_gap) {
    if (in_place) {
      if (after_gap || runs.empty() || runs.back().first + runs.back().second != i)
        runs.emplace_back(i, 0);
      runs.back().second++;
    } else {
      if (after_gap && !x.empty()) cuts.push_back(x.size());
      x.push_back(px);
      y.push_back(py);
    }
    count++;
  }
};

// The extremes of two float arrays over elements that are numbers of the
// data, and whether every element is one: the common case of two float
// matrices on linear axes without error bars, in one pass four elements at
// a time, as fast as memory hands them over.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int __attribute__((vector_size(16)));

bool float_bounds(const float* x, const float* y, Tcl_Size n, Bounds* rx, Bounds* ry) {
  const float largest = static_cast<float>(kLargest);
  const Floats4 big = {largest, largest, largest, largest};
  const Ints4 magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  Floats4 x0 = {x[0], x[0], x[0], x[0]}, x1 = x0, y0 = {y[0], y[0], y[0], y[0]}, y1 = y0;
  Ints4 missing = {0, 0, 0, 0};
  Tcl_Size i = 0;
  for (; i + 4 <= n; i += 4) {
    Floats4 a, b;
    std::memcpy(&a, x + i, sizeof a);
    std::memcpy(&b, y + i, sizeof b);
    // NaN compares false, so it counts as missing with the infinities.
    missing |= ~(reinterpret_cast<Floats4>(reinterpret_cast<Ints4>(a) & magnitude) < big) |
               ~(reinterpret_cast<Floats4>(reinterpret_cast<Ints4>(b) & magnitude) < big);
    x0 = a < x0 ? a : x0;
    x1 = a > x1 ? a : x1;
    y0 = b < y0 ? b : y0;
    y1 = b > y1 ? b : y1;
  }
  float lo_x = x0[0], hi_x = x1[0], lo_y = y0[0], hi_y = y1[0];
  bool any_missing = missing[0] | missing[1] | missing[2] | missing[3];
  for (int k = 1; k < 4; k++) {
    lo_x = std::min(lo_x, x0[k]);
    hi_x = std::max(hi_x, x1[k]);
    lo_y = std::min(lo_y, y0[k]);
    hi_y = std::max(hi_y, y1[k]);
  }
  for (; i < n; i++) {
    float a = x[i], b = y[i];
    any_missing |= !(std::fabs(a) < largest) || !(std::fabs(b) < largest);
    lo_x = std::min(lo_x, a);
    hi_x = std::max(hi_x, a);
    lo_y = std::min(lo_y, b);
    hi_y = std::max(hi_y, b);
  }
  if (any_missing) return false;
  rx->take(lo_x, hi_x);
  ry->take(lo_y, hi_y);
  return true;
}

// vurdex::ScanPoints cmd xs ys xlo xhi ylo yhi logx logy
//
// Each data word is a list of numbers or a matrix name in a list of one;
// xs may be empty (the x of each point is then its index) and so may the
// errors. xlo and xhi are the errors below and above x (the same word for
// symmetric bars), ylo and yhi those of y. Returns, in plotted coordinates
// (decade exponents on a log axis):
//   the x and the y of the points kept, as doubles in byte arrays;
//   the positions where the line is cut at missing points;
//   the bounds {xmin xmax ymin ymax} of points and error bars (empty words
//   when no point is kept);
//   at most about 400 of the points as a list {x y x y ...};
//   the error bars as the arguments of vxerrx (xmin, xmax, y) and vxerry
//   (x, ymin, ymax), each after its command's name, in byte arrays;
//   the number of points refused by a log axis alone (numbers at or below
//   zero there);
//   how the points are read in place: empty when they were copied, else
//   when y is a matrix and x a matrix or absent, the points stay in them
//   (the two copies are empty) and this is {direct run ...}: each run
//   {first count} the elements of consecutive points kept, direct 1 when
//   every element is a point and both matrices hold floats on linear axes,
//   so that the library can draw the matrices as they are.
int scan_points_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 10) {
    Tcl_WrongNumArgs(interp, 1, objv, "cmd xs ys xlo xhi ylo yhi logx logy");
    return TCL_ERROR;
  }
  const char* cmd = Tcl_GetString(objv[1]);
  Source xs, ys, xl, xh, yl, yh;
  int logx = 0, logy = 0;
  if (!xs.take(interp, objv[2]) || !ys.take(interp, objv[3]))
    return TCL_ERROR;
  // Symmetric bars read one word for both sides.
  const Source& xe_hi = objv[5] == objv[4] ? xl : xh;
  const Source& ye_hi = objv[7] == objv[6] ? yl : yh;
  if (!xl.take(interp, objv[4]) || (&xe_hi == &xh && !xh.take(interp, objv[5])) ||
      !yl.take(interp, objv[6]) || (&ye_hi == &yh && !yh.take(interp, objv[7])) ||
      Tcl_GetBooleanFromObj(interp, objv[8], &logx) != TCL_OK ||
      Tcl_GetBooleanFromObj(interp, objv[9], &logy) != TCL_OK)
    return TCL_ERROR;
  const Tcl_Size n = ys.count();
  const bool indexed = xs.count() == 0;
  if (!indexed && xs.count() != n) return differ_in_length(interp, cmd, "-x", xs.count(), n);
  for (const Source* e : {static_cast<const Source*>(&xl), &xe_hi})
    if (e->count() && e->count() != n) return differ_in_length(interp, cmd, "-xerr", e->count(), n);
  for (const Source* e : {static_cast<const Source*>(&yl), &ye_hi})
    if (e->count() && e->count() != n) return differ_in_length(interp, cmd, "-yerr", e->count(), n);
  const bool xbars = xl.count() && xe_hi.count(), ybars = yl.count() && ye_hi.count();

  Kept kept;
  kept.in_place = ys.matrix() && (indexed || xs.matrix());
  if (!kept.in_place) {
    kept.x.reserve(n);
    kept.y.reserve(n);
  }
  Bars bx, by;
  Bounds rx, ry;
  Tcl_WideInt off_log = 0;
  const bool floats = kept.in_place && !indexed && xs.matrix()->floatData &&
                      ys.matrix()->floatData && !logx && !logy;
  bool direct = false;
  if (floats && !xbars && !ybars && n > 0 &&
      float_bounds(xs.matrix()->floatData, ys.matrix()->floatData, n, &rx, &ry)) {
    direct = true;
    kept.runs.emplace_back(0, n);
    kept.count = static_cast<size_t>(n);
  } else {
    bool gap = false;
    for (Tcl_Size i = 0; i < n; i++) {
      double x = static_cast<double>(i), y = 0;
      Reading kx = indexed ? Reading::kNumber : xs.read(i, &x);
      if (kx == Reading::kError) return not_a_number(interp, cmd, "-x", xs.item(i));
      Reading ky = ys.read(i, &y);
      if (ky == Reading::kError) return not_a_number(interp, cmd, "-y", ys.item(i));
      bool numbers = kx == Reading::kNumber && ky == Reading::kNumber;
      if (!numbers || (logx && !(x > 0)) || (logy && !(y > 0))) {
        if (numbers) off_log++;
        gap = true;
        continue;
      }
      double lx = logx ? std::log10(x) : x;
      double ly = logy ? std::log10(y) : y;
      kept.add(i, lx, ly, gap);
      gap = false;
      double xlo = lx, xhi = lx, ylo = ly, yhi = ly;
      double a = 0, b = 0;
      bool ok = false;
      if (xbars) {
        if (read_error(interp, cmd, "-xerr", xl, xe_hi, i, &a, &b, &ok) != TCL_OK) return TCL_ERROR;
        if (ok) bx.add(x, a, b, logx, ly, &xlo, &xhi);
      }
      if (ybars) {
        if (read_error(interp, cmd, "-yerr", yl, ye_hi, i, &a, &b, &ok) != TCL_OK) return TCL_ERROR;
        if (ok) by.add(y, a, b, logy, lx, &ylo, &yhi);
      }
      rx.take(xlo, xhi);
      ry.take(ylo, yhi);
    }
    direct = floats && kept.runs.size() == 1 && kept.count == static_cast<size_t>(n);
  }

  // Every step-th point kept, in plotted coordinates.
  std::vector<double> sample;
  size_t step = std::max<size_t>(1, kept.count / kSampleSize);
  if (kept.in_place) {
    // The k-th point kept, k a multiple of step, lies skip points into its
    // run.
    Tcl_Size skip = 0;
    for (const auto& run : kept.runs) {
      Tcl_Size i = run.first + skip;
      for (; i < run.first + run.second; i += static_cast<Tcl_Size>(step)) {
        double x = indexed ? static_cast<double>(i) : 0, y = 0;
        if (!indexed) static_cast<void>(xs.read(i, &x));
        static_cast<void>(ys.read(i, &y));
        sample.push_back(logx ? std::log10(x) : x);
        sample.push_back(logy ? std::log10(y) : y);
      }
      skip = i - (run.first + run.second);
    }
  } else {
    for (size_t k = 0; k < kept.x.size(); k += step) {
      sample.push_back(kept.x[k]);
      sample.push_back(kept.y[k]);
    }
  }

  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, result, double_bytes(kept.x));
  Tcl_ListObjAppendElement(nullptr, result, double_bytes(kept.y));
  Tcl_Obj* cut_list = Tcl_NewListObj(0, nullptr);
  for (size_t c : kept.cuts) Tcl_ListObjAppendElement(nullptr, cut_list, Tcl_NewSizeIntObj(c));
  Tcl_ListObjAppendElement(nullptr, result, cut_list);
  Tcl_Obj* bounds = Tcl_NewListObj(0, nullptr);
  rx.append_to(bounds);
  ry.append_to(bounds);
  Tcl_ListObjAppendElement(nullptr, result, bounds);
  Tcl_ListObjAppendElement(nullptr, result, double_list(sample));
  // vxerrx takes xmin xmax y, vxerry x ymin ymax.
  Tcl_Obj* bars = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, bars, Tcl_NewStringObj("errx", -1));
  for (const std::vector<double>* v : {&bx.lo, &bx.hi, &bx.at})
    Tcl_ListObjAppendElement(nullptr, bars, double_bytes(*v));
  Tcl_ListObjAppendElement(nullptr, bars, Tcl_NewStringObj("erry", -1));
  for (const std::vector<double>* v : {&by.at, &by.lo, &by.hi})
    Tcl_ListObjAppendElement(nullptr, bars, double_bytes(*v));
  Tcl_ListObjAppendElement(nullptr, result, bars);
  Tcl_ListObjAppendElement(nullptr, result, Tcl_NewWideIntObj(off_log));
  Tcl_Obj* place = Tcl_NewListObj(0, nullptr);
  if (kept.in_place) {
    Tcl_ListObjAppendElement(nullptr, place, Tcl_NewBooleanObj(direct));
    for (const auto& run : kept.runs) {
      Tcl_Obj* r[2] = {Tcl_NewSizeIntObj(run.first), Tcl_NewSizeIntObj(run.second)};
      Tcl_ListObjAppendElement(nullptr, place, Tcl_NewListObj(2, r));
    }
  }
  Tcl_ListObjAppendElement(nullptr, result, place);
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// The float matrix the word names, or null with the message.
VxMatrix* float_matrix(Tcl_Interp* interp, Tcl_Obj* word) {
  VxMatrix* m = VxMatrixLookup(interp, Tcl_GetString(word));
  if (m && !m->floatData) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("matrix \"%s\" is not of floats", m->cmdName));
    return nullptr;
  }
  return m;
}

// A difference as a float, held at a float's largest value where it can't
// be one, so that the drawing cuts it at the frame.
float held_float(double v) {
  constexpr double largest = 3.4e38;
  return static_cast<float>(std::max(-largest, std::min(largest, v)));
}

// vurdex::FillMatrix matrix doubles start origin
//
// Sets every element k of the float matrix to double start + k of the
// byte array minus origin. The differences a float can't hold are held at
// its largest value, so that the drawing cuts them at the frame.
int fill_matrix_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 5) {
    Tcl_WrongNumArgs(interp, 1, objv, "matrix doubles start origin");
    return TCL_ERROR;
  }
  VxMatrix* m = float_matrix(interp, objv[1]);
  if (!m) return TCL_ERROR;
  Tcl_Size bytes = 0;
  const unsigned char* data = Tcl_GetByteArrayFromObj(objv[2], &bytes);
  Tcl_WideInt start = 0;
  double origin = 0;
  if (Tcl_GetWideIntFromObj(interp, objv[3], &start) != TCL_OK ||
      Tcl_GetDoubleFromObj(interp, objv[4], &origin) != TCL_OK)
    return TCL_ERROR;
  Tcl_WideInt have = bytes / static_cast<Tcl_Size>(sizeof(double));
  if (start < 0 || start > have || m->count > have - start) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%d values from %" TCL_LL_MODIFIER
                                           "d are not within the %" TCL_LL_MODIFIER "d given",
                                           m->count, start, have));
    return TCL_ERROR;
  }
  for (int k = 0; k < m->count; k++) {
    double v;
    std::memcpy(&v, data + (start + k) * sizeof(double), sizeof v);
    m->floatData[k] = held_float(v - origin);
  }
  return TCL_OK;
}

// vurdex::FillMatrixFrom matrix source start origin log
//
// Sets every element k of the float matrix to element start + k of the
// source matrix (an empty source: the index start + k itself), its decade
// exponent when log is true, minus origin; held at a float's largest value
// as FillMatrix holds them. The layer fills the matrices of a series read
// in place so, when they can't be drawn as they are.
int fill_matrix_from_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 6) {
    Tcl_WrongNumArgs(interp, 1, objv, "matrix source start origin log");
    return TCL_ERROR;
  }
  VxMatrix* m = float_matrix(interp, objv[1]);
  if (!m) return TCL_ERROR;
  const VxMatrix* source = nullptr;
  if (Tcl_GetCharLength(objv[2]) > 0) {
    source = VxMatrixLookup(interp, Tcl_GetString(objv[2]));
    if (!source) return TCL_ERROR;
  }
  Tcl_WideInt start = 0;
  double origin = 0;
  int log = 0;
  if (Tcl_GetWideIntFromObj(interp, objv[3], &start) != TCL_OK ||
      Tcl_GetDoubleFromObj(interp, objv[4], &origin) != TCL_OK ||
      Tcl_GetBooleanFromObj(interp, objv[5], &log) != TCL_OK)
    return TCL_ERROR;
  if (start < 0 || (source && (start > source->count || m->count > source->count - start))) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%d values from %" TCL_LL_MODIFIER
                                           "d are not within the %d given",
                                           m->count, start, source ? source->count : 0));
    return TCL_ERROR;
  }
  for (int k = 0; k < m->count; k++) {
    int i = static_cast<int>(start) + k;
    double v = source ? VxMatrixValue(source, i) : static_cast<double>(i);
    if (log) v = std::log10(v);
    m->floatData[k] = held_float(v - origin);
  }
  return TCL_OK;
}

// vurdex::ViewMatrix name source
//
// Makes the persistent matrix name a view of the matrix source (the same
// elements, tcl/matrix.h): a series read in place holds its matrices so,
// and keeps its points when the script deletes or renames them.
int view_matrix_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "name source");
    return TCL_ERROR;
  }
  VxMatrix* source = VxMatrixLookup(interp, Tcl_GetString(objv[2]));
  if (!source) return TCL_ERROR;
  if (!VxMatrixView(interp, Tcl_GetString(objv[1]), source)) return TCL_ERROR;
  Tcl_SetObjResult(interp, objv[1]);
  return TCL_OK;
}

// vurdex::MatrixDims name
//
// The extents of the matrix of that name; an error when there is none.
int matrix_dims_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "name");
    return TCL_ERROR;
  }
  const VxMatrix* m = VxMatrixLookup(interp, Tcl_GetString(objv[1]));
  if (!m) return TCL_ERROR;
  Tcl_Obj* out = Tcl_NewListObj(0, nullptr);
  for (int d = 0; d < m->rank; d++) Tcl_ListObjAppendElement(nullptr, out, Tcl_NewIntObj(m->extent[d]));
  Tcl_SetObjResult(interp, out);
  return TCL_OK;
}

// vurdex::Span cmd option data
//
// The least and the greatest of the numbers of data (a list, or a matrix
// of any rank named in a list of one), NaN and Inf left out, and how many
// there are: {min max count}, min and max empty when none is.
int span_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 4) {
    Tcl_WrongNumArgs(interp, 1, objv, "cmd option data");
    return TCL_ERROR;
  }
  Source data;
  if (!data.take(interp, objv[3])) return TCL_ERROR;
  double lo = 0, hi = 0;
  Tcl_WideInt count = 0;
  for (Tcl_Size i = 0; i < data.count(); i++) {
    double v;
    Reading k = data.read(i, &v);
    if (k == Reading::kError)
      return not_a_number(interp, Tcl_GetString(objv[1]), Tcl_GetString(objv[2]), data.item(i));
    if (k != Reading::kNumber) continue;
    if (count == 0 || v < lo) lo = v;
    if (count == 0 || v > hi) hi = v;
    count++;
  }
  Tcl_Obj* out[3] = {count ? Tcl_NewDoubleObj(lo) : Tcl_NewObj(),
                     count ? Tcl_NewDoubleObj(hi) : Tcl_NewObj(), Tcl_NewWideIntObj(count)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(3, out));
  return TCL_OK;
}

// vurdex::Bin cmd data bins range
//
// The histogram of the numbers of data (a list or a matrix name in a list
// of one; NaN and Inf are left out): bins is a count of equal bins over
// range ({lo hi}, or {} for the range of the data) or a list of ascending
// edges. Returns the edges, the count of each bin (a value on an edge goes
// into the bin above it, the last edge into the last bin) and the number of
// values counted.
int bin_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 5) {
    Tcl_WrongNumArgs(interp, 1, objv, "cmd data bins range");
    return TCL_ERROR;
  }
  const char* cmd = Tcl_GetString(objv[1]);
  Source data;
  if (!data.take(interp, objv[2])) return TCL_ERROR;
  std::vector<double> values;
  values.reserve(data.count());
  for (Tcl_Size i = 0; i < data.count(); i++) {
    double v;
    Reading k = data.read(i, &v);
    if (k == Reading::kError) return not_a_number(interp, cmd, "-data", data.item(i));
    if (k == Reading::kNumber) values.push_back(v);
  }

  std::vector<double> edges;
  Tcl_Size nwords = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[3], &nwords, &words) != TCL_OK) return TCL_ERROR;
  Tcl_WideInt count = 0;
  if (nwords == 1 && Tcl_GetWideIntFromObj(nullptr, words[0], &count) == TCL_OK) {
    if (count < 1 || count > 1000000) {
      Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: -bins wants a count 1..1000000 or edges, not \"%s\"",
                                             cmd, Tcl_GetString(objv[3])));
      return TCL_ERROR;
    }
    double lo = 0, hi = 1;
    Tcl_Size nrange = 0;
    Tcl_Obj** range = nullptr;
    if (Tcl_ListObjGetElements(interp, objv[4], &nrange, &range) != TCL_OK) return TCL_ERROR;
    if (nrange == 2) {
      if (Tcl_GetDoubleFromObj(interp, range[0], &lo) != TCL_OK ||
          Tcl_GetDoubleFromObj(interp, range[1], &hi) != TCL_OK)
        return TCL_ERROR;
    } else if (!values.empty()) {
      auto mm = std::minmax_element(values.begin(), values.end());
      lo = *mm.first;
      hi = *mm.second;
    }
    if (hi == lo) {
      lo -= 0.5;
      hi += 0.5;
    }
    for (Tcl_WideInt k = 0; k <= count; k++) {
      double f = static_cast<double>(k) / static_cast<double>(count);
      edges.push_back(k == count ? hi : lo + (hi - lo) * f);
    }
  } else {
    for (Tcl_Size k = 0; k < nwords; k++) {
      double e;
      if (Tcl_GetDoubleFromObj(nullptr, words[k], &e) != TCL_OK || !std::isfinite(e) ||
          (k > 0 && !(e > edges.back()))) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: -bins wants a count or ascending edges, not \"%s\"",
                                               cmd, Tcl_GetString(objv[3])));
        return TCL_ERROR;
      }
      edges.push_back(e);
    }
    if (edges.size() < 2) {
      Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: -bins wants a count or ascending edges, not \"%s\"",
                                             cmd, Tcl_GetString(objv[3])));
      return TCL_ERROR;
    }
  }

  std::vector<double> counts(edges.size() - 1, 0.0);
  Tcl_WideInt counted = 0;
  for (double v : values) {
    if (v < edges.front() || v > edges.back()) continue;
    size_t k = std::upper_bound(edges.begin(), edges.end(), v) - edges.begin();
    counts[std::min(k, counts.size()) - 1] += 1;
    counted++;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, result, double_list(edges));
  Tcl_ListObjAppendElement(nullptr, result, double_list(counts));
  Tcl_ListObjAppendElement(nullptr, result, Tcl_NewWideIntObj(counted));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

}  // namespace

int VxSeriesSetup(Tcl_Interp* interp) {
  // Each reads a series of any length: memory that runs out fails the command.
  Tcl_CreateObjCommand(interp, "::vurdex::ScanPoints", VxGuardedObjCmd<scan_points_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::FillMatrix", VxGuardedObjCmd<fill_matrix_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::FillMatrixFrom", VxGuardedObjCmd<fill_matrix_from_cmd>,
                       nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::ViewMatrix", VxGuardedObjCmd<view_matrix_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::Bin", VxGuardedObjCmd<bin_cmd>, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::Span", VxGuardedObjCmd<span_cmd>, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::MatrixDims", matrix_dims_cmd, nullptr, nullptr);
  return TCL_OK;
}
