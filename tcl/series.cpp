// vurdex::ScanPoints: the point-by-point work of the plotting layer's series
// (numbers read as Tcl reads them, logarithms, cuts at missing points, error
// bars and the bounds) in one pass, so that a series of a million points is
// ready in milliseconds rather than seconds of script.
#include "tcl/series.h"

#include <cmath>
#include <vector>

#include "tcl/matrix.h"

namespace {

// Values the library's floats can't hold count as missing, as NaN and Inf do.
constexpr double kLargest = 3.0e38;

// True when the text is a plain decimal number, which the matrix command's
// own reading (atof) gives the same value as Tcl: no octal 010, 0o17, 0b101
// or 0x1F, no NaN or Inf, no spaces.
bool plain_decimal(const char* s) {
  if (*s == '+' || *s == '-') s++;
  if (*s == '.') {
    s++;
    if (*s < '0' || *s > '9') return false;
    while (*s >= '0' && *s <= '9') s++;
  } else if (*s == '0') {
    s++;
    if (*s == '.') {
      s++;
      while (*s >= '0' && *s <= '9') s++;
    }
  } else if (*s >= '1' && *s <= '9') {
    while (*s >= '0' && *s <= '9') s++;
    if (*s == '.') {
      s++;
      while (*s >= '0' && *s <= '9') s++;
    }
  } else {
    return false;
  }
  if (*s == 'e' || *s == 'E') {
    s++;
    if (*s == '+' || *s == '-') s++;
    if (*s < '0' || *s > '9') return false;
    while (*s >= '0' && *s <= '9') s++;
  }
  return *s == '\0';
}

enum class Reading { kNumber, kMissing, kError };

// One item as a number of the data, as Tcl's double() reads it; NaN, Inf
// and values beyond a float are missing, anything else that is not a number
// is an error. *same is cleared when the matrix would read the item
// otherwise than Tcl does.
Reading read_item(Tcl_Obj* item, double* value, bool* same) {
  static const Tcl_ObjType* int_type = Tcl_GetObjType("int");
  static const Tcl_ObjType* double_type = Tcl_GetObjType("double");
  bool pure =
      !Tcl_HasStringRep(item) && (item->typePtr == double_type || item->typePtr == int_type);
  if (Tcl_GetDoubleFromObj(nullptr, item, value) == TCL_OK) {
    if (!(std::fabs(*value) < kLargest)) return Reading::kMissing;
    if (!pure && !plain_decimal(Tcl_GetString(item))) *same = false;
    return Reading::kNumber;
  }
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

  Reading read(Tcl_Size i, double* value, bool* same) const {
    if (!matrix_) return read_item(items_[i], value, same);
    *same = false;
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

  // Adds the bar of error e at the value v (plotted as pv on a log axis).
  // The bar widens the range [*low, *high] of the point; on a log axis a
  // lower end at or below zero goes far below the data (the frame cuts it)
  // and does not count for the range.
  void add(double v, double e, bool log, double at_value, double* low, double* high) {
    e = std::fabs(e);
    double a = v - e, b = v + e;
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
    if (low_counts) *low = a;
    *high = b;
  }
};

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

// vurdex::ScanPoints cmd xs ys xerr yerr logx logy
//
// Each of xs, ys, xerr and yerr is a list of numbers or a matrix name in a
// list of one; xs may be empty (the x of each point is then its index) and
// so may the errors. Returns the plotted x and y of the points kept (decade
// exponents on a log axis), the positions where the line is cut at missing
// points, the bounds {xmin xmax ymin ymax} of points and error bars (empty
// words when no point is kept), and the error bars as the arguments of
// vxerrx (xmin, xmax, y) and vxerry (x, ymin, ymax), each after its
// command's name. Where nothing changed, the lists given come back as they
// are.
int scan_points_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 8) {
    Tcl_WrongNumArgs(interp, 1, objv, "cmd xs ys xerr yerr logx logy");
    return TCL_ERROR;
  }
  const char* cmd = Tcl_GetString(objv[1]);
  Source xs, ys, xe, ye;
  int logx = 0, logy = 0;
  if (!xs.take(interp, objv[2]) || !ys.take(interp, objv[3]) || !xe.take(interp, objv[4]) ||
      !ye.take(interp, objv[5]) || Tcl_GetBooleanFromObj(interp, objv[6], &logx) != TCL_OK ||
      Tcl_GetBooleanFromObj(interp, objv[7], &logy) != TCL_OK)
    return TCL_ERROR;
  const Tcl_Size n = ys.count();
  const bool indexed = xs.count() == 0;
  if (!indexed && xs.count() != n) return differ_in_length(interp, cmd, "-x", xs.count(), n);
  if (xe.count() && xe.count() != n) return differ_in_length(interp, cmd, "-xerr", xe.count(), n);
  if (ye.count() && ye.count() != n) return differ_in_length(interp, cmd, "-yerr", ye.count(), n);

  std::vector<double> px, py;
  std::vector<size_t> cuts;
  px.reserve(n);
  py.reserve(n);
  Bars bx, by;
  Bounds rx, ry;
  bool same = !indexed && !logx && !logy;
  bool gap = false;
  bool unused = true;
  for (Tcl_Size i = 0; i < n; i++) {
    double x = static_cast<double>(i), y = 0;
    Reading kx = indexed ? Reading::kNumber : xs.read(i, &x, &same);
    if (kx == Reading::kError) return not_a_number(interp, cmd, "-x", xs.item(i));
    Reading ky = ys.read(i, &y, &same);
    if (ky == Reading::kError) return not_a_number(interp, cmd, "-y", ys.item(i));
    bool ok =
        kx == Reading::kNumber && ky == Reading::kNumber && (!logx || x > 0) && (!logy || y > 0);
    if (!ok) {
      gap = true;
      same = false;
      continue;
    }
    if (gap && !px.empty()) cuts.push_back(px.size());
    gap = false;
    double lx = logx ? std::log10(x) : x;
    double ly = logy ? std::log10(y) : y;
    px.push_back(lx);
    py.push_back(ly);
    double xlo = lx, xhi = lx, ylo = ly, yhi = ly;
    double e = 0;
    if (xe.count()) {
      Reading k = xe.read(i, &e, &unused);
      if (k == Reading::kError) return not_a_number(interp, cmd, "-xerr", xe.item(i));
      if (k == Reading::kNumber) bx.add(x, e, logx, ly, &xlo, &xhi);
    }
    if (ye.count()) {
      Reading k = ye.read(i, &e, &unused);
      if (k == Reading::kError) return not_a_number(interp, cmd, "-yerr", ye.item(i));
      if (k == Reading::kNumber) by.add(y, e, logy, lx, &ylo, &yhi);
    }
    rx.take(xlo, xhi);
    ry.take(ylo, yhi);
  }

  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  if (same) {
    Tcl_ListObjAppendElement(nullptr, result, objv[2]);
    Tcl_ListObjAppendElement(nullptr, result, objv[3]);
  } else {
    Tcl_ListObjAppendElement(nullptr, result, double_list(px));
    Tcl_ListObjAppendElement(nullptr, result, double_list(py));
  }
  Tcl_Obj* cut_list = Tcl_NewListObj(0, nullptr);
  for (size_t c : cuts) Tcl_ListObjAppendElement(nullptr, cut_list, Tcl_NewSizeIntObj(c));
  Tcl_ListObjAppendElement(nullptr, result, cut_list);
  Tcl_Obj* bounds = Tcl_NewListObj(0, nullptr);
  rx.append_to(bounds);
  ry.append_to(bounds);
  Tcl_ListObjAppendElement(nullptr, result, bounds);
  // vxerrx takes xmin xmax y, vxerry x ymin ymax.
  Tcl_Obj* bars = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, bars, Tcl_NewStringObj("errx", -1));
  for (const std::vector<double>* v : {&bx.lo, &bx.hi, &bx.at})
    Tcl_ListObjAppendElement(nullptr, bars, double_list(*v));
  Tcl_ListObjAppendElement(nullptr, bars, Tcl_NewStringObj("erry", -1));
  for (const std::vector<double>* v : {&by.at, &by.lo, &by.hi})
    Tcl_ListObjAppendElement(nullptr, bars, double_list(*v));
  Tcl_ListObjAppendElement(nullptr, result, bars);
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

}  // namespace

int VxSeriesSetup(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "::vurdex::ScanPoints", scan_points_cmd, nullptr, nullptr);
  return TCL_OK;
}
