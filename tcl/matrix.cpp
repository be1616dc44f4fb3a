#include "tcl/matrix.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tcl/datafile.h"
#include "tcl/fatal.h"
#include "tcl/words.h"

// ---- Elements ----

static int not_a_number(Tcl_Interp* interp, const char* text) {
  Tcl_AppendResult(interp, "expected number but got \"", text, "\"", nullptr);
  return TCL_ERROR;
}

// Why an int matrix refuses a number: NaN and infinities are no integer,
// other numbers beyond an int are out of its range.
static int int_refuses(Tcl_Interp* interp, const char* text, double v) {
  Tcl_AppendResult(interp, "number \"", text, "\" ",
                   std::isnan(v) || std::isinf(v) ? "can't be held by" : "is beyond the range of",
                   " an int matrix", nullptr);
  return TCL_ERROR;
}

// A real as an int element: truncated toward zero; false beyond an int or
// for NaN and infinities.
static bool real_to_int(double v, int* out) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  *out = static_cast<int>(v);
  return true;
}

static int set_float(VxMatrix* m, Tcl_Interp* interp, int index, const char* text) {
  double v;
  if (!VxReadReal(text, &v)) return not_a_number(interp, text);
  m->floatData[index] = VxClampReal(v);
  return TCL_OK;
}

static int set_double(VxMatrix* m, Tcl_Interp* interp, int index, const char* text) {
  double v;
  if (!VxReadReal(text, &v)) return not_a_number(interp, text);
  m->doubleData[index] = v;
  return TCL_OK;
}

// Every int is exactly a double, so reading the word as a real loses
// nothing an int matrix could hold.
static int set_int(VxMatrix* m, Tcl_Interp* interp, int index, const char* text) {
  double v;
  if (!VxReadReal(text, &v)) return not_a_number(interp, text);
  if (!real_to_int(v, &m->intData[index])) return int_refuses(interp, text, v);
  return TCL_OK;
}

static void format_float(VxMatrix* m, Tcl_Interp*, int index, char* buf) {
  snprintf(buf, VX_MATRIX_ELEM_TEXT, "%.12g", static_cast<double>(m->floatData[index]));
}

// The shortest text that reads back as the same double.
static void format_double(VxMatrix* m, Tcl_Interp*, int index, char* buf) {
  VxFormatReal(m->doubleData[index], buf);
}

static void format_int(VxMatrix* m, Tcl_Interp*, int index, char* buf) {
  snprintf(buf, VX_MATRIX_ELEM_TEXT, "%d", m->intData[index]);
}

static double elem_value(const VxMatrix* m, int index) {
  // Each type to double on its own: an int through float would lose digits
  // beyond 2^24, and neighbours would compare equal.
  switch (m->elemType) {
    case VX_MATRIX_FLOAT:
      return static_cast<double>(m->floatData[index]);
    case VX_MATRIX_DOUBLE:
      return m->doubleData[index];
    default:
      return static_cast<double>(m->intData[index]);
  }
}

static size_t elem_size(int type) { return type == VX_MATRIX_DOUBLE ? sizeof(double) : 4; }

// The type's operations; false for a type word that names none.
static bool set_type(VxMatrix* m, int type) {
  m->elemType = type;
  switch (type) {
    case VX_MATRIX_FLOAT:
      m->setElem = set_float;
      m->formatElem = format_float;
      return true;
    case VX_MATRIX_DOUBLE:
      m->setElem = set_double;
      m->formatElem = format_double;
      return true;
    case VX_MATRIX_INT:
      m->setElem = set_int;
      m->formatElem = format_int;
      return true;
  }
  return false;
}

// Hands the matrix its element array.
static void set_data(VxMatrix* m, void* data) {
  m->floatData = m->elemType == VX_MATRIX_FLOAT ? static_cast<float*>(data) : nullptr;
  m->intData = m->elemType == VX_MATRIX_INT ? static_cast<int*>(data) : nullptr;
  m->doubleData = m->elemType == VX_MATRIX_DOUBLE ? static_cast<double*>(data) : nullptr;
}

// An element array shared between a matrix and its views.
struct VxMatrixShare {
  void* data;
  int users;
};

// Lets go of the element array: freed unless a view still uses it.
static void release_data(VxMatrix* m) {
  void* data = VxMatrixData(m);
  if (VxMatrixShare* share = m->share) {
    m->share = nullptr;
    if (--share->users == 0) {
      free(share->data);
      delete share;
    }
  } else {
    free(data);
  }
  set_data(m, nullptr);
}

// A keyword matches when it is not empty, starts with the same letter and is
// a prefix of the full name over its own length.
static bool abbreviates(const char* word, const char* name) {
  size_t n = strlen(word);
  return n > 0 && word[0] == name[0] && strncmp(word, name, n) == 0;
}

// ---- Deletion ----

static char* matrix_unset_trace(ClientData cd, Tcl_Interp* interp, const char* name1,
                                const char* name2, int flags);

// True when the variable of the current scope carries this matrix's trace.
static bool carries_trace(Tcl_Interp* interp, const char* name, VxMatrix* m) {
  ClientData cd = nullptr;
  while ((cd = Tcl_VarTraceInfo(interp, name, 0, matrix_unset_trace, cd)) != nullptr)
    if (cd == m) return true;
  return false;
}

// The operator command's delete procedure; also releases half-made records.
static void matrix_release(ClientData cd) {
  VxMatrix* m = static_cast<VxMatrix*>(cd);
  release_data(m);
  if (m->autoDelete && m->cmdName && carries_trace(m->interp, m->cmdName, m)) {
    m->autoDelete = 0;
    Tcl_UntraceVar(m->interp, m->cmdName, TCL_TRACE_UNSETS, matrix_unset_trace, m);
    Tcl_UnsetVar(m->interp, m->cmdName, 0);
  }
  free(m->cmdName);
  m->cmdName = nullptr;
  // A variable in another scope still holds the trace: the record stays
  // until that variable goes (the trace then frees it).
  if (!m->autoDelete) delete m;
}

// Runs when the tied variable is unset, for example when the procedure that
// made the matrix returns.
static char* matrix_unset_trace(ClientData cd, Tcl_Interp* interp, const char*, const char*,
                                int) {
  VxMatrix* m = static_cast<VxMatrix*>(cd);
  if (!m->autoDelete) return nullptr;
  m->autoDelete = 0;
  if (!m->cmdName) {
    // The command went first and left the record to this trace.
    delete m;
    return nullptr;
  }
  // Only delete the command if it is still this matrix's operator: a renamed
  // matrix keeps living, and a namesake is left alone.
  Tcl_CmdInfo info;
  if (Tcl_GetCommandInfo(interp, m->cmdName, &info) && info.objClientData == m &&
      info.deleteProc == matrix_release)
    Tcl_DeleteCommand(interp, m->cmdName);
  return nullptr;
}

// ---- Initializer lists ----

// Tcl's list type, looked up once: a list value hands on its items as they
// are, without a text being made of it.
static const Tcl_ObjType* list_type() {
  static const Tcl_ObjType* const type = Tcl_GetObjType("list");
  return type;
}

// Stores one initializer item given as a value: a number is read from what
// it is (a result of expr has no text to parse), anything else from its
// text, as setElem reads it.
static int store_item(VxMatrix* m, Tcl_Interp* interp, int index, Tcl_Obj* item) {
  double v;
  if (!VxReadReal(item, &v)) return not_a_number(interp, Tcl_GetString(item));
  switch (m->elemType) {
    case VX_MATRIX_FLOAT:
      m->floatData[index] = VxClampReal(v);
      break;
    case VX_MATRIX_DOUBLE:
      m->doubleData[index] = v;
      break;
    default:
      // Every int reads exactly as a double, so this is setElem's reading.
      if (!real_to_int(v, &m->intData[index])) return int_refuses(interp, Tcl_GetString(item), v);
      break;
  }
  return TCL_OK;
}

// An item given as text (a word of a list split from its text).
static int store_item(VxMatrix* m, Tcl_Interp* interp, int index, const char* item) {
  return m->setElem(m, interp, index, item);
}

template <typename Word>
static int fill_level(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Size n,
                      Word const* words);

// Fills the next level from one word of this one, split from its text.
static int fill_word(Tcl_Interp* interp, VxMatrix* m, int level, int offset, const char* word) {
  Tcl_Size n = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(nullptr, word, &n, &items) != TCL_OK) {
    Tcl_AppendResult(interp, "bad matrix initializer list form: ", word, nullptr);
    return TCL_ERROR;
  }
  int status = fill_level(interp, m, level, offset, n, items);
  Tcl_Free(reinterpret_cast<char*>(items));
  return status;
}

// The same from a word given as an object: a list already hands on its
// items as they are; any other word is split from its text, as a list read
// from a file is, without making an object of each item.
static int fill_word(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Obj* word) {
  if (word->typePtr == list_type()) {
    Tcl_Size n = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, word, &n, &items) == TCL_OK)
      return fill_level(interp, m, level, offset, n, items);
  }
  return fill_word(interp, m, level, offset, Tcl_GetString(word));
}

// Fills the matrix from the words of one level of a nested list. A level
// with more items than its dimension's extent is refused (no value is
// dropped unseen); one with fewer leaves the rest at 0. Stops at the first
// fault, with its message in the result.
template <typename Word>
static int fill_level(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Size n,
                      Word const* words) {
  // The words of level 0 are the initializer alone; at level L >= 1 a
  // word's position is its index in dimension L - 1.
  int limit = level == 0 ? 1 : m->extent[level - 1];
  if (n > limit) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("initializer too long for Matrix operator \"%s\": "
                                           "%" TCL_SIZE_MODIFIER "d items for dimension %d of "
                                           "extent %d",
                                           m->cmdName, n, level - 1, limit));
    return TCL_ERROR;
  }
  int used = static_cast<int>(n);
  if (level == m->rank) {
    for (int p = 0; p < used; p++)
      if (store_item(m, interp, offset * limit + p, words[p]) != TCL_OK) return TCL_ERROR;
    return TCL_OK;
  }
  for (int p = 0; p < used; p++) {
    int next = level == 0 ? 0 : offset * limit + p;
    if (fill_word(interp, m, level + 1, next, words[p]) != TCL_OK) return TCL_ERROR;
  }
  return TCL_OK;
}

// ---- Creation ----

static int matrix_operator(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// A dimension word: a whole decimal integer, 1 up to the largest int; 0 for
// any other word ("1e9", "5x", a number beyond an int), which is refused.
static int dimension(const char* word) {
  char* end = nullptr;
  errno = 0;
  long v = strtol(word, &end, 10);
  if (end == word || *end != '\0' || errno == ERANGE || v < 1 || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

// Releases a record that failed half-way and reports the failure.
static int creation_failed(VxMatrix* m) {
  matrix_release(m);
  return TCL_ERROR;
}

// The words of `matrix` as its "wrong # args" message gives them; the
// words "= initializer" may follow the extents.
static const char* const matrix_usage = "?-persist? var type dim1 ?dim2? ?dim3? ...";

// The text of a creation word. A long list without a text of its own (an
// initializer built by a script) is neither the flag nor "=", which are
// short: its text is only made when it is needed as some other word.
static const char* word_text(Tcl_Obj* word) {
  Tcl_Size n = 0;
  if (!Tcl_HasStringRep(word) && word->typePtr == list_type() &&
      Tcl_ListObjLength(nullptr, word, &n) == TCL_OK && n > 8)
    return nullptr;
  return Tcl_GetString(word);
}

static bool is_word(const char* text, const char* word) {
  return text && strcmp(text, word) == 0;
}

// Ties a complete record to its variable (unless persistent) and makes its
// operator command, through which the plotting commands find it. On a
// failure before the command exists the record is released.
static int register_matrix(Tcl_Interp* interp, VxMatrix* m, bool persist) {
  const char* name = m->cmdName;
  if (!persist) {
    if (Tcl_SetVar(interp, name, "old_bogus_syntax_please_upgrade", 0) == nullptr) {
      Tcl_AppendResult(interp, "unable to schedule Matrix operator \"", name,
                       "\" for automatic deletion", nullptr);
      return creation_failed(m);
    }
    m->autoDelete = 1;
    Tcl_TraceVar(interp, name, TCL_TRACE_UNSETS, matrix_unset_trace, m);
  }

  Tcl_CreateObjCommand(interp, name, VxGuardedObjCmd<matrix_operator>, m, matrix_release);
  return TCL_OK;
}

// The matrix whose operator is the command of that name in the
// interpreter, or null. The command is the matrix's one name: a rename
// takes the matrix along, and each interpreter sees only its own.
static VxMatrix* find_matrix(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, name, &info) || info.deleteProc != matrix_release)
    return nullptr;
  return static_cast<VxMatrix*>(info.objClientData);
}

// matrix ?-persist? var type dim1 ?dim2? ?dim3? ?= initializer?
//
// An object command, so that an initializer list reaches the fill as the
// list of numbers it is, without being turned into text and parsed again.
static int matrix_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc < 3) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]),
                     " ", matrix_usage, "\"", nullptr);
    return TCL_ERROR;
  }

  std::vector<Tcl_Obj*> objs(objv, objv + objc);
  std::vector<const char*> words;
  for (Tcl_Obj* obj : objs) words.push_back(word_text(obj));
  bool persist = false;
  for (size_t k = 1; k < words.size(); k++) {
    if (words[k] && abbreviates(words[k], "-persist")) {
      persist = true;
      words.erase(words.begin() + static_cast<long>(k));
      objs.erase(objs.begin() + static_cast<long>(k));
      break;
    }
  }
  // Words needed as text from here on have one.
  auto text = [&](size_t k) {
    if (!words[k]) words[k] = Tcl_GetString(objs[k]);
    return words[k];
  };
  const char* name = text(1);

  VxMatrix* m = new VxMatrix();
  m->count = 1;
  for (int& e : m->extent) e = 1;
  m->interp = interp;

  if (VxMatrixCheckName(interp, name) != TCL_OK) {
    delete m;
    return TCL_ERROR;
  }
  m->cmdName = strdup(name);

  const char* type = words.size() > 2 ? text(2) : "";
  if (abbreviates(type, "float")) {
    set_type(m, VX_MATRIX_FLOAT);
  } else if (abbreviates(type, "int")) {
    set_type(m, VX_MATRIX_INT);
  } else if (abbreviates(type, "double")) {
    set_type(m, VX_MATRIX_DOUBLE);
  } else {
    Tcl_AppendResult(interp, "Matrix type \"", type,
                     "\" not supported, should be \"float\" or \"int\"", nullptr);
    return creation_failed(m);
  }

  Tcl_Obj* initializer = nullptr;
  for (size_t k = 3; k < words.size(); k++) {
    if (is_word(words[k], "=")) {
      if (k + 1 < words.size()) initializer = objs[k + 1];
      break;
    }
    text(k);
    if (++m->rank > VX_MATRIX_MAX_RANK) {
      Tcl_AppendResult(interp, "too many dimensions specified for Matrix operator \"", name,
                       "\"", nullptr);
      return creation_failed(m);
    }
    int extent = dimension(words[k]);
    if (extent < 1) {
      Tcl_AppendResult(interp, "invalid matrix dimension \"", words[k],
                       "\" for Matrix operator \"", name, "\"", nullptr);
      return creation_failed(m);
    }
    // The element count must stay an int: the library takes counts as int.
    if (m->count > INT_MAX / extent) {
      Tcl_AppendResult(interp, "matrix too large: dimension \"", words[k],
                       "\" for Matrix operator \"", name, "\"", nullptr);
      return creation_failed(m);
    }
    m->extent[m->rank - 1] = extent;
    m->count *= extent;
  }
  if (m->rank == 0) {
    Tcl_AppendResult(interp, "insufficient dimensions given for Matrix operator \"", name,
                     "\"", nullptr);
    return creation_failed(m);
  }

  size_t bytes = static_cast<size_t>(m->count) * elem_size(m->elemType);
  void* data = calloc(static_cast<size_t>(m->count), elem_size(m->elemType));
  if (data) VxAdviseHugePages(data, bytes);
  if (!data) {
    Tcl_AppendResult(interp, "unable to allocate Matrix operator \"", name, "\"", nullptr);
    return creation_failed(m);
  }
  set_data(m, data);

  // An initializer that is not a list of numbers fitting the extents fails
  // the creation: no value is lost without a word.
  if (initializer && fill_level(interp, m, 0, 0, 1, &initializer) != TCL_OK)
    return creation_failed(m);

  if (register_matrix(interp, m, persist) != TCL_OK) return TCL_ERROR;
  Tcl_SetResult(interp, const_cast<char*>(name), TCL_VOLATILE);
  return TCL_OK;
}

// ---- Operator sub-commands ----

// A word that must be a number; the result names it when it is not.
static bool real_word(Tcl_Interp* interp, Tcl_Obj* word, double* out) {
  if (VxReadReal(word, out)) return true;
  not_a_number(interp, Tcl_GetString(word));
  return false;
}

static bool int_word(Tcl_Interp* interp, Tcl_Obj* word, int* out) {
  double v;
  if (!real_word(interp, word, &v)) return false;
  if (v != std::trunc(v) || !real_to_int(v, out)) {
    Tcl_AppendResult(interp, "expected integer but got \"", Tcl_GetString(word), "\"", nullptr);
    return false;
  }
  return true;
}

// Sets every element to f(i, old value) for i in row-major order. An int
// matrix takes each result truncated toward zero; a result it can't hold
// fails the whole operation with the matrix unchanged (the results are
// checked before any is stored).
template <typename F>
static int transform(VxMatrix* m, Tcl_Interp* interp, F f) {
  const size_t n = static_cast<size_t>(m->count);
  switch (m->elemType) {
    case VX_MATRIX_FLOAT: {
      float* d = m->floatData;
      for (size_t i = 0; i < n; i++) {
        // VxClampReal without branches, so that the loop vectorizes.
        double v = f(i, static_cast<double>(d[i]));
        v = v > FLT_MAX ? INFINITY : v;
        v = v < -FLT_MAX ? -INFINITY : v;
        d[i] = static_cast<float>(v);
      }
      return TCL_OK;
    }
    case VX_MATRIX_DOUBLE: {
      double* d = m->doubleData;
      for (size_t i = 0; i < n; i++) d[i] = f(i, d[i]);
      return TCL_OK;
    }
    default: {
      int* d = m->intData;
      int unused;
      for (size_t i = 0; i < n; i++) {
        double v = f(i, static_cast<double>(d[i]));
        if (!real_to_int(v, &unused)) {
          char text[40];
          snprintf(text, sizeof text, "%.17g", v);
          Tcl_AppendResult(interp, "element ", std::to_string(i).c_str(), " of \"", m->cmdName,
                           "\" would be ", text, ", which an int matrix can't hold", nullptr);
          return TCL_ERROR;
        }
      }
      for (size_t i = 0; i < n; i++) real_to_int(f(i, static_cast<double>(d[i])), &d[i]);
      return TCL_OK;
    }
  }
}

static int sub_dump(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  char buf[VX_MATRIX_ELEM_TEXT];
  for (int i = 0; i < m->extent[0]; i++) {
    for (int j = 0; j < m->extent[1]; j++) {
      for (int k = 0; k < m->extent[2]; k++) {
        m->formatElem(m, interp, (i * m->extent[1] + j) * m->extent[2] + k, buf);
        printf("%s ", buf);
      }
      if (m->rank > 2) putchar('\n');
    }
    if (m->rank > 1) putchar('\n');
  }
  putchar('\n');
  fflush(stdout);
  return TCL_OK;
}

static int sub_delete(VxMatrix*, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  Tcl_DeleteCommand(interp, Tcl_GetString(objv[0]));
  return TCL_OK;
}

// Each pass smooths with the weights 1/4, 1/2, 1/4, repeating the end
// values; a double matrix is smoothed in doubles. In place: the old value
// of the left neighbour is carried along, so that no copy of a matrix of
// any size is needed.
template <typename T>
static void smooth(T* v, int n, int passes) {
  for (int pass = 0; pass < passes; pass++) {
    T left = v[0];
    for (int i = 0; i < n; i++) {
      T here = v[i];
      T right = i + 1 < n ? v[i + 1] : here;
      v[i] = static_cast<T>((2 * here + left + right) * 0.25);
      left = here;
    }
  }
}

static int sub_filter(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  if (m->rank != 1 || m->elemType == VX_MATRIX_INT) {
    Tcl_AppendResult(interp, "can only filter a 1d float matrix", nullptr);
    return TCL_ERROR;
  }
  int passes = 0;
  if (!int_word(interp, objv[2], &passes)) return TCL_ERROR;
  if (m->elemType == VX_MATRIX_FLOAT)
    smooth(m->floatData, m->count, passes);
  else
    smooth(m->doubleData, m->count, passes);
  return TCL_OK;
}

static int sub_help(VxMatrix*, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  Tcl_AppendResult(interp, "So you really thought there'd be help, eh?  Sucker.", nullptr);
  return TCL_OK;
}

static int sub_info(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  std::string text;
  for (int d = 0; d < m->rank; d++) {
    if (d) text += ' ';
    text += std::to_string(m->extent[d]);
  }
  Tcl_AppendResult(interp, text.c_str(), nullptr);
  return TCL_OK;
}

// The largest (want_max) or smallest of the first length elements; a length
// above the element count means all of them.
static int extreme(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                   bool want_max) {
  int length = m->count;
  if (objc == 3 && !int_word(interp, objv[2], &length)) return TCL_ERROR;
  if (length > m->count) length = m->count;
  int best = 0;
  for (int i = 1; i < length; i++) {
    double v = elem_value(m, i), b = elem_value(m, best);
    if (want_max ? v >= b : v <= b) best = i;
  }
  char buf[VX_MATRIX_ELEM_TEXT];
  if (m->elemType == VX_MATRIX_FLOAT)
    snprintf(buf, sizeof buf, "%g", static_cast<double>(m->floatData[best]));
  else
    m->formatElem(m, interp, best, buf);
  Tcl_AppendResult(interp, buf, nullptr);
  return TCL_OK;
}

static int sub_max(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return extreme(m, interp, objc, objv, true);
}

static int sub_min(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return extreme(m, interp, objc, objv, false);
}

static int sub_redim(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  if (m->rank != 1) {
    Tcl_AppendResult(interp, "can only redim a 1d matrix", nullptr);
    return TCL_ERROR;
  }
  const char* word = Tcl_GetString(objv[2]);
  int length = dimension(word);
  if (length < 1) {
    Tcl_AppendResult(interp, "invalid matrix dimension \"", word,
                     "\" for Matrix operator \"", m->cmdName, "\"", nullptr);
    return TCL_ERROR;
  }
  size_t size = elem_size(m->elemType);
  char* grown = nullptr;
  if (m->share) {
    // The views keep the array as it is.
    grown = static_cast<char*>(malloc(static_cast<size_t>(length) * size));
    if (grown) {
      memcpy(grown, VxMatrixData(m), static_cast<size_t>(std::min(length, m->count)) * size);
      release_data(m);
    }
  } else {
    grown = static_cast<char*>(realloc(VxMatrixData(m), static_cast<size_t>(length) * size));
  }
  if (!grown) {
    Tcl_AppendResult(interp, "redim failed!", nullptr);
    return TCL_ERROR;
  }
  if (length > m->count)
    memset(grown + static_cast<size_t>(m->count) * size, 0,
           static_cast<size_t>(length - m->count) * size);
  set_data(m, grown);
  m->count = m->extent[0] = length;
  return TCL_OK;
}

static int sub_scale(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  if (m->rank != 1) {
    Tcl_AppendResult(interp, "can only scale a 1d matrix", nullptr);
    return TCL_ERROR;
  }
  double factor = 0;
  if (!real_word(interp, objv[2], &factor)) return TCL_ERROR;
  // Float and int matrices scale by the factor as a float.
  if (m->elemType != VX_MATRIX_DOUBLE) factor = VxClampReal(factor);
  if (m->elemType == VX_MATRIX_FLOAT) {
    float f = static_cast<float>(factor);
    for (int i = 0; i < m->count; i++) m->floatData[i] *= f;
    return TCL_OK;
  }
  return transform(m, interp, [factor](size_t, double v) { return v * factor; });
}

// x ramp first step: element i becomes first + i * step.
static int sub_ramp(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  double first = 0, step = 0;
  if (!real_word(interp, objv[2], &first) || !real_word(interp, objv[3], &step)) return TCL_ERROR;
  return transform(m, interp, [=](size_t i, double) { return first + static_cast<double>(i) * step; });
}

// x linspace first last: count evenly spaced values from first to last,
// both ends exact.
static int sub_linspace(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  double first = 0, last = 0;
  if (!real_word(interp, objv[2], &first) || !real_word(interp, objv[3], &last)) return TCL_ERROR;
  const size_t end = static_cast<size_t>(m->count) - 1;
  const double step = end ? (last - first) / static_cast<double>(end) : 0;
  return transform(m, interp, [=](size_t i, double) {
    return i == end && end ? last : first + static_cast<double>(i) * step;
  });
}

// The functions of apply, as C's math library computes them.
struct VxMatrixFunction {
  const char* name;
  double (*f)(double);
};

static const VxMatrixFunction matrix_functions[] = {
    {"abs", [](double v) { return std::fabs(v); }},
    {"acos", [](double v) { return std::acos(v); }},
    {"asin", [](double v) { return std::asin(v); }},
    {"atan", [](double v) { return std::atan(v); }},
    {"ceil", [](double v) { return std::ceil(v); }},
    {"cos", [](double v) { return std::cos(v); }},
    {"cosh", [](double v) { return std::cosh(v); }},
    {"exp", [](double v) { return std::exp(v); }},
    {"floor", [](double v) { return std::floor(v); }},
    {"log", [](double v) { return std::log(v); }},
    {"log10", [](double v) { return std::log10(v); }},
    {"round", [](double v) { return std::round(v); }},
    {"sin", [](double v) { return std::sin(v); }},
    {"sinh", [](double v) { return std::sinh(v); }},
    {"sqrt", [](double v) { return std::sqrt(v); }},
    {"tan", [](double v) { return std::tan(v); }},
    {"tanh", [](double v) { return std::tanh(v); }},
    {nullptr, nullptr},
};

// x apply function: every element becomes function(element).
static int sub_apply(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  int index = 0;
  if (Tcl_GetIndexFromObjStruct(interp, objv[2], matrix_functions, sizeof(VxMatrixFunction),
                                "function", TCL_EXACT, &index) != TCL_OK)
    return TCL_ERROR;
  double (*f)(double) = matrix_functions[index].f;
  return transform(m, interp, [f](size_t, double v) { return f(v); });
}

// The operand of an arithmetic operator: a number, or a matrix of the same
// shape whose elements pair with this one's.
struct Operand {
  double scalar = 0;
  const VxMatrix* matrix = nullptr;
  double at(size_t i) const { return matrix ? elem_value(matrix, static_cast<int>(i)) : scalar; }
};

static std::string shape_text(const VxMatrix* m) {
  std::string out;
  for (int d = 0; d < m->rank; d++) out += (d ? " x " : "") + std::to_string(m->extent[d]);
  return out;
}

static bool operand(VxMatrix* m, Tcl_Interp* interp, Tcl_Obj* word, Operand* out) {
  if (VxReadReal(word, &out->scalar)) return true;
  const char* name = Tcl_GetString(word);
  const VxMatrix* other = find_matrix(interp, name);
  if (!other) {
    Tcl_AppendResult(interp, "expected number or matrix but got \"", name, "\"", nullptr);
    return false;
  }
  bool same = other->rank == m->rank;
  for (int d = 0; same && d < m->rank; d++) same = other->extent[d] == m->extent[d];
  if (!same) {
    Tcl_AppendResult(interp, "matrix \"", m->cmdName, "\" is ", shape_text(m).c_str(),
                     ", matrix \"", name, "\" is ", shape_text(other).c_str(), nullptr);
    return false;
  }
  out->matrix = other;
  return true;
}

// x += value, x -= value, x *= value, x /= value: with a number or a
// matrix of the same shape, element by element. An int matrix refuses a
// division by zero; a float or double matrix gets what IEEE arithmetic
// gives.
static int arithmetic(VxMatrix* m, Tcl_Interp* interp, Tcl_Obj* const objv[], char op) {
  Operand b;
  if (!operand(m, interp, objv[2], &b)) return TCL_ERROR;
  if (op == '/' && m->elemType == VX_MATRIX_INT) {
    for (size_t i = 0; i < static_cast<size_t>(m->count); i++) {
      if (b.at(i) == 0) {
        Tcl_AppendResult(interp, "divide by zero", nullptr);
        return TCL_ERROR;
      }
      if (!b.matrix) break;
    }
  }
  switch (op) {
    case '+':
      return transform(m, interp, [&b](size_t i, double v) { return v + b.at(i); });
    case '-':
      return transform(m, interp, [&b](size_t i, double v) { return v - b.at(i); });
    case '*':
      return transform(m, interp, [&b](size_t i, double v) { return v * b.at(i); });
    default:
      return transform(m, interp, [&b](size_t i, double v) { return v / b.at(i); });
  }
}

static int sub_add(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  return arithmetic(m, interp, objv, '+');
}
static int sub_subtract(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  return arithmetic(m, interp, objv, '-');
}
static int sub_multiply(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  return arithmetic(m, interp, objv, '*');
}
static int sub_divide(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  return arithmetic(m, interp, objv, '/');
}

// The sub-commands in the order their abbreviations are tried (the
// operators match only in full). The word counts are those after the
// sub-command word; args is the usage tail of the "wrong # args" message
// (null: any words are accepted and ignored).
struct VxMatrixSub {
  const char* name;
  const char* args;
  int min_words, max_words;
  int (*proc)(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
  bool exact;
};

static const VxMatrixSub matrix_subs[] = {
    {"dump", nullptr, 0, INT_MAX, sub_dump, false},
    {"delete", nullptr, 0, INT_MAX, sub_delete, false},
    {"filter", "num-passes", 1, 1, sub_filter, false},
    {"help", nullptr, 0, INT_MAX, sub_help, false},
    {"info", nullptr, 0, INT_MAX, sub_info, false},
    {"max", "?length?", 0, 1, sub_max, false},
    {"min", "?length?", 0, 1, sub_min, false},
    {"redim", "length", 1, 1, sub_redim, false},
    {"scale", "scale-factor", 1, 1, sub_scale, false},
    {"apply", "function", 1, 1, sub_apply, false},
    {"linspace", "first last", 2, 2, sub_linspace, false},
    {"ramp", "first step", 2, 2, sub_ramp, false},
    {"+=", "value", 1, 1, sub_add, true},
    {"-=", "value", 1, 1, sub_subtract, true},
    {"*=", "value", 1, 1, sub_multiply, true},
    {"/=", "value", 1, 1, sub_divide, true},
};

// The index form of the operator command: one index or * per dimension,
// then optionally = and a value.
static const char* const index_usage = "i ?j? ?k? ?= value?";

std::vector<VxUsage> VxMatrixUsages() {
  std::vector<VxUsage> out;
  out.push_back({"matrix", std::string("matrix ") + matrix_usage});
  out.push_back({"index", std::string("matrixName ") + index_usage});
  for (const VxMatrixSub& sub : matrix_subs) {
    std::string line = std::string("matrixName ") + sub.name;
    if (sub.args) line += std::string(" ") + sub.args;
    out.push_back({sub.name, line});
  }
  return out;
}

// ---- Indexing ----

// One index word: "*" or an integer (as Tcl reads integers).
static bool index_word(Tcl_Interp* interp, Tcl_Obj* word, int d, const VxMatrix* m, int* lo,
                       int* hi) {
  const char* text = Tcl_GetString(word);
  if (strcmp(text, "*") == 0) {
    *lo = 0;
    *hi = m->extent[d] - 1;
    return true;
  }
  Tcl_WideInt index = 0;
  if (Tcl_GetWideIntFromObj(nullptr, word, &index) != TCL_OK) {
    Tcl_AppendResult(interp, "expected integer or \"*\" but got \"", text, "\"", nullptr);
    return false;
  }
  if (index < 0 || index > m->extent[d] - 1) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("Array index %d out of bounds: %s; max: %d\n", d, text,
                                           m->extent[d] - 1));
    return false;
  }
  *lo = *hi = static_cast<int>(index);
  return true;
}

// name i ?j? ?k? ?= value?   with * for a whole dimension (index_usage)
static int matrix_index(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc - 1 < m->rank) {
    Tcl_AppendResult(interp, "not enough dimensions specified for \"", m->cmdName, nullptr);
    return TCL_ERROR;
  }
  int lo[VX_MATRIX_MAX_RANK] = {0, 0, 0};
  int hi[VX_MATRIX_MAX_RANK] = {0, 0, 0};
  for (int d = 0; d < m->rank; d++)
    if (!index_word(interp, objv[1 + d], d, m, &lo[d], &hi[d])) return TCL_ERROR;

  const char* value = nullptr;
  int next = 1 + m->rank;
  if (next < objc) {
    const char* word = Tcl_GetString(objv[next]);
    if (strcmp(word, "=") != 0) {
      Tcl_AppendResult(interp, "extra characters after indices: \"", word, "\"", nullptr);
      return TCL_ERROR;
    }
    if (next + 1 >= objc) {
      Tcl_AppendResult(interp, "no value specified", nullptr);
      return TCL_ERROR;
    }
    if (next + 2 < objc) {
      Tcl_AppendResult(interp, "extra characters after value: \"", Tcl_GetString(objv[next + 2]),
                       "\"", nullptr);
      return TCL_ERROR;
    }
    value = Tcl_GetString(objv[next + 1]);
  }

  std::string text;
  char buf[VX_MATRIX_ELEM_TEXT];
  int first = -1;  // the first element assigned: the value is read once
  const size_t size = elem_size(m->elemType);
  char* data = static_cast<char*>(VxMatrixData(m));
  for (int i = lo[0]; i <= hi[0]; i++) {
    for (int j = lo[1]; j <= hi[1]; j++) {
      for (int k = lo[2]; k <= hi[2]; k++) {
        int index = (i * m->extent[1] + j) * m->extent[2] + k;
        if (value) {
          if (first < 0) {
            // A value that is refused leaves every element as it was.
            if (m->setElem(m, interp, index, value) != TCL_OK) return TCL_ERROR;
            first = index;
          } else {
            memcpy(data + static_cast<size_t>(index) * size,
                   data + static_cast<size_t>(first) * size, size);
          }
          continue;
        }
        m->formatElem(m, interp, index, buf);
        if (!text.empty()) text += ' ';
        text += buf;
      }
    }
  }
  if (!value) Tcl_AppendResult(interp, text.c_str(), nullptr);
  return TCL_OK;
}

// ---- Operator command ----

// name sub-command ?arg ...?  or  name i ?j? ?k? ?= value?
static int matrix_operator(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  VxMatrix* m = static_cast<VxMatrix*>(cd);
  if (objc < 2) {
    Tcl_AppendResult(interp, "wrong # args, type: \"", Tcl_GetString(objv[0]),
                     " help\" for more info", nullptr);
    return TCL_ERROR;
  }
  const char* word = Tcl_GetString(objv[1]);
  for (const VxMatrixSub& sub : matrix_subs) {
    if (sub.exact ? strcmp(word, sub.name) != 0 : !abbreviates(word, sub.name)) continue;
    Tcl_Size words = objc - 2;
    if (words < sub.min_words || words > sub.max_words) {
      Tcl_AppendResult(interp, "wrong # args: should be \"", m->cmdName, " ", word, " ",
                       sub.args, "\"", nullptr);
      return TCL_ERROR;
    }
    return sub.proc(m, interp, objc, objv);
  }
  return matrix_index(m, interp, objc, objv);
}

// ---- Registration and lookup ----

int VxMatrixSetup(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "matrix", VxGuardedObjCmd<matrix_cmd>, nullptr, nullptr);
  Tcl_PkgProvide(interp, "Matrix", "0.1");
  return TCL_OK;
}

VxMatrix* VxMatrixLookup(Tcl_Interp* interp, const char* name) {
  VxMatrix* m = find_matrix(interp, name);
  if (!m) Tcl_AppendResult(interp, "No matrix operator named \"", name, "\"", nullptr);
  return m;
}

// ---- The matrix as the rest of the binding sees it ----

VxNumType VxMatrixNumType(const VxMatrix* m) {
  switch (m->elemType) {
    case VX_MATRIX_FLOAT:
      return VxNumType::kFloat32;
    case VX_MATRIX_DOUBLE:
      return VxNumType::kFloat64;
    default:
      return VxNumType::kInt32;
  }
}

void* VxMatrixData(const VxMatrix* m) {
  switch (m->elemType) {
    case VX_MATRIX_FLOAT:
      return m->floatData;
    case VX_MATRIX_DOUBLE:
      return m->doubleData;
    default:
      return m->intData;
  }
}

double VxMatrixValue(const VxMatrix* m, int i) { return elem_value(m, i); }

const float* VxMatrixFloats(const VxMatrix* m, std::vector<float>* scratch) {
  if (m->elemType != VX_MATRIX_DOUBLE) return m->floatData;
  scratch->resize(static_cast<size_t>(m->count));
  for (size_t i = 0; i < scratch->size(); i++) (*scratch)[i] = VxClampReal(m->doubleData[i]);
  return scratch->data();
}

int VxMatrixCheckName(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  if (Tcl_GetCommandInfo(interp, name, &info)) {
    Tcl_AppendResult(interp, "Matrix operator \"", name, "\" already in use", nullptr);
    return TCL_ERROR;
  }
  if (Tcl_GetVar(interp, name, 0) != nullptr) {
    Tcl_AppendResult(interp, "Illegal name for Matrix operator \"", name,
                     "\": local variable of same name is active", nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

VxMatrix* VxMatrixAdopt(Tcl_Interp* interp, const char* name, VxNumType type, int rank,
                        const int* extents, void* data, bool persist) {
  if (VxMatrixCheckName(interp, name) != TCL_OK) {
    free(data);
    return nullptr;
  }
  VxMatrix* m = new VxMatrix();
  m->interp = interp;
  m->cmdName = strdup(name);
  set_type(m, type == VxNumType::kFloat32   ? VX_MATRIX_FLOAT
              : type == VxNumType::kFloat64 ? VX_MATRIX_DOUBLE
                                            : VX_MATRIX_INT);
  m->rank = rank;
  m->count = 1;
  for (int d = 0; d < VX_MATRIX_MAX_RANK; d++) {
    m->extent[d] = d < rank ? extents[d] : 1;
    m->count *= m->extent[d];
  }
  set_data(m, data);
  if (register_matrix(interp, m, persist) != TCL_OK) return nullptr;
  return m;
}

VxMatrix* VxMatrixView(Tcl_Interp* interp, const char* name, VxMatrix* source) {
  if (VxMatrixCheckName(interp, name) != TCL_OK) return nullptr;
  VxMatrixShare* share = source->share;
  if (!share) share = new VxMatrixShare{VxMatrixData(source), 1};
  VxMatrix* m = new VxMatrix();
  m->interp = interp;
  m->cmdName = strdup(name);
  set_type(m, source->elemType);
  m->rank = source->rank;
  m->count = source->count;
  for (int d = 0; d < VX_MATRIX_MAX_RANK; d++) m->extent[d] = source->extent[d];
  set_data(m, share->data);
  source->share = m->share = share;
  share->users++;
  if (register_matrix(interp, m, true) != TCL_OK) return nullptr;
  return m;
}
