// The point-by-point work of the plotting layer in C: vurdex::ScanPoints
// reads a series (numbers as Tcl reads them, logarithms, cuts at missing
// points, error bars and the bounds) in one pass and keeps its coordinates
// in double precision; vurdex::FillMatrix hands them to the library's
// single-precision matrices relative to an origin; vurdex::Bin counts the
// values of a histogram. A series of a million points is ready in
// milliseconds rather than seconds of script.
#include "tcl/fatal.h"
#include "tcl/series.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
//   zero there).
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

  std::vector<double> px, py;
  std::vector<size_t> cuts;
  px.reserve(n);
  py.reserve(n);
  Bars bx, by;
  Bounds rx, ry;
  bool gap = false;
  Tcl_WideInt off_log = 0;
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
    if (gap && !px.empty()) cuts.push_back(px.size());
    gap = false;
    double lx = logx ? std::log10(x) : x;
    double ly = logy ? std::log10(y) : y;
    px.push_back(lx);
    py.push_back(ly);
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

  std::vector<double> sample;
  size_t step = std::max<size_t>(1, px.size() / kSampleSize);
  for (size_t k = 0; k < px.size(); k += step) {
    sample.push_back(px[k]);
    sample.push_back(py[k]);
  }

  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, result, double_bytes(px));
  Tcl_ListObjAppendElement(nullptr, result, double_bytes(py));
  Tcl_Obj* cut_list = Tcl_NewListObj(0, nullptr);
  for (size_t c : cuts) Tcl_ListObjAppendElement(nullptr, cut_list, Tcl_NewSizeIntObj(c));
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
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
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
  VxMatrix* m = VxMatrixLookup(interp, Tcl_GetString(objv[1]));
  if (!m) return TCL_ERROR;
  if (!m->floatData) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("matrix \"%s\" is not of floats", m->cmdName));
    return TCL_ERROR;
  }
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
  constexpr double largest = 3.4e38;
  for (int k = 0; k < m->count; k++) {
    double v;
    std::memcpy(&v, data + (start + k) * sizeof(double), sizeof v);
    m->floatData[k] = static_cast<float>(std::max(-largest, std::min(largest, v - origin)));
  }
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
  Tcl_CreateObjCommand(interp, "::vurdex::ScanPoints", VxGuardedObjCmd<scan_points_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::FillMatrix", VxGuardedObjCmd<fill_matrix_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::Bin", VxGuardedObjCmd<bin_cmd>, nullptr, nullptr);
  return TCL_OK;
}
