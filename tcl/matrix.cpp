#include "tcl/matrix.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tcl/words.h"

// Every matrix of the process, by name; shared by all interpreters.
static Tcl_HashTable matrix_table;
static int matrix_table_ready = 0;

// ---- Elements ----

static void set_float(VxMatrix* m, Tcl_Interp*, int index, const char* text) {
  m->floatData[index] = VxWordReal(text);
}

static void set_int(VxMatrix* m, Tcl_Interp*, int index, const char* text) {
  m->intData[index] = VxWordInt(text);
}

static void format_float(VxMatrix* m, Tcl_Interp*, int index, char* buf) {
  snprintf(buf, VX_MATRIX_ELEM_TEXT, "%.12g", static_cast<double>(m->floatData[index]));
}

static void format_int(VxMatrix* m, Tcl_Interp*, int index, char* buf) {
  snprintf(buf, VX_MATRIX_ELEM_TEXT, "%d", m->intData[index]);
}

static double elem_value(const VxMatrix* m, int index) {
  return m->elemType == VX_MATRIX_FLOAT ? m->floatData[index] : m->intData[index];
}

// Truncates toward zero; values outside the int range stick to its ends.
static int trunc_to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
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
  if (matrix_table_ready && m->cmdName) {
    // The entry may belong to a namesake made in another interpreter.
    Tcl_HashEntry* entry = Tcl_FindHashEntry(&matrix_table, m->cmdName);
    if (entry && Tcl_GetHashValue(entry) == m) Tcl_DeleteHashEntry(entry);
  }
  free(m->floatData);
  free(m->intData);
  m->floatData = nullptr;
  m->intData = nullptr;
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

// Tcl's number and list types, looked up once: initializer items that are
// numbers without a string are read from their value.
static const Tcl_ObjType* int_type = nullptr;
static const Tcl_ObjType* double_type = nullptr;
static const Tcl_ObjType* list_type = nullptr;

static void find_obj_types() {
  if (list_type) return;
  int_type = Tcl_GetObjType("int");
  double_type = Tcl_GetObjType("double");
  list_type = Tcl_GetObjType("list");
}

// Stores one initializer item. An item that is a number and nothing else (a
// result of expr, say) is read from its value; that is the value its text
// would give, so every item ends as setElem would store it from its text.
// Any other item is read from its text by setElem.
static void store_item(VxMatrix* m, Tcl_Interp* interp, int index, Tcl_Obj* item) {
  if (!Tcl_HasStringRep(item)) {
    double d = 0;
    Tcl_WideInt w = 0;
    bool is_double = item->typePtr == double_type;
    bool is_int = item->typePtr == int_type;
    if (m->elemType == VX_MATRIX_FLOAT) {
      // A double's text is the shortest that reads back as the same double,
      // and an integer's text reads as the nearest double.
      if (is_double && Tcl_GetDoubleFromObj(nullptr, item, &d) == TCL_OK) {
        m->floatData[index] = VxClampReal(d);
        return;
      }
      if (is_int && Tcl_GetWideIntFromObj(nullptr, item, &w) == TCL_OK) {
        m->floatData[index] = VxClampReal(static_cast<double>(w));
        return;
      }
    } else if (is_int && Tcl_GetWideIntFromObj(nullptr, item, &w) == TCL_OK) {
      // Beyond an int the text is clamped, and so is the value.
      m->intData[index] = VxClampInt(w);
      return;
    }
  }
  m->setElem(m, interp, index, Tcl_GetString(item));
}

// An item given as text (a word of a list split from its text).
static void store_item(VxMatrix* m, Tcl_Interp* interp, int index, const char* item) {
  m->setElem(m, interp, index, item);
}

template <typename Word>
static bool fill_level(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Size n,
                       Word const* words);

// Fills the next level from one word of this one, split from its text.
// Returns false when the word is not a list.
static bool fill_word(Tcl_Interp* interp, VxMatrix* m, int level, int offset, const char* word) {
  Tcl_Size n = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(nullptr, word, &n, &items) != TCL_OK) {
    Tcl_AppendResult(interp, "bad matrix initializer list form: ", word, nullptr);
    return false;
  }
  bool ok = fill_level(interp, m, level, offset, n, items);
  Tcl_Free(reinterpret_cast<char*>(items));
  return ok;
}

// The same from a word given as an object: a list already hands on its
// items as they are; any other word is split from its text, as a list read
// from a file is, without making an object of each item.
static bool fill_word(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Obj* word) {
  if (word->typePtr == list_type) {
    Tcl_Size n = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, word, &n, &items) == TCL_OK)
      return fill_level(interp, m, level, offset, n, items);
  }
  return fill_word(interp, m, level, offset, Tcl_GetString(word));
}

// Fills the matrix from the words of one level of a nested list. Items beyond
// the extent of their dimension are ignored. Returns false when some word was
// not a list; the other words are still used.
template <typename Word>
static bool fill_level(Tcl_Interp* interp, VxMatrix* m, int level, int offset, Tcl_Size n,
                       Word const* words) {
  // The words of level 0 are the initializer alone; at level L >= 1 a
  // word's position is its index in dimension L - 1.
  int limit = level == 0 ? 1 : m->extent[level - 1];
  int used = n < limit ? static_cast<int>(n) : limit;
  if (level == m->rank) {
    for (int p = 0; p < used; p++) store_item(m, interp, offset * limit + p, words[p]);
    return true;
  }
  bool ok = true;
  for (int p = 0; p < used; p++) {
    int next = level == 0 ? 0 : offset * limit + p;
    if (!fill_word(interp, m, level + 1, next, words[p])) ok = false;
  }
  return ok;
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
  if (!Tcl_HasStringRep(word) && word->typePtr == list_type &&
      Tcl_ListObjLength(nullptr, word, &n) == TCL_OK && n > 8)
    return nullptr;
  return Tcl_GetString(word);
}

static bool is_word(const char* text, const char* word) {
  return text && strcmp(text, word) == 0;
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
  if (!matrix_table_ready) {
    Tcl_InitHashTable(&matrix_table, TCL_STRING_KEYS);
    matrix_table_ready = 1;
  }
  find_obj_types();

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

  Tcl_CmdInfo info;
  if (Tcl_GetCommandInfo(interp, name, &info)) {
    Tcl_AppendResult(interp, "Matrix operator \"", name, "\" already in use", nullptr);
    delete m;
    return TCL_ERROR;
  }
  if (Tcl_GetVar(interp, name, 0) != nullptr) {
    Tcl_AppendResult(interp, "Illegal name for Matrix operator \"", name,
                     "\": local variable of same name is active", nullptr);
    delete m;
    return TCL_ERROR;
  }
  m->cmdName = strdup(name);

  const char* type = words.size() > 2 ? text(2) : "";
  if (abbreviates(type, "float")) {
    m->elemType = VX_MATRIX_FLOAT;
    m->setElem = set_float;
    m->formatElem = format_float;
  } else if (abbreviates(type, "int")) {
    m->elemType = VX_MATRIX_INT;
    m->setElem = set_int;
    m->formatElem = format_int;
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

  size_t count = static_cast<size_t>(m->count);
  if (m->elemType == VX_MATRIX_FLOAT)
    m->floatData = static_cast<float*>(calloc(count, sizeof(float)));
  else
    m->intData = static_cast<int*>(calloc(count, sizeof(int)));
  if (!m->floatData && !m->intData) {
    Tcl_AppendResult(interp, "unable to allocate Matrix operator \"", name, "\"", nullptr);
    return creation_failed(m);
  }

  // A malformed initializer leaves the elements it did not reach at 0; the
  // creation goes on and its message is replaced below.
  if (initializer) (void)fill_level(interp, m, 0, 0, 1, &initializer);

  if (!persist) {
    if (Tcl_SetVar(interp, name, "old_bogus_syntax_please_upgrade", 0) == nullptr) {
      Tcl_AppendResult(interp, "unable to schedule Matrix operator \"", name,
                       "\" for automatic deletion", nullptr);
      return creation_failed(m);
    }
    m->autoDelete = 1;
    Tcl_TraceVar(interp, name, TCL_TRACE_UNSETS, matrix_unset_trace, m);
  }

  Tcl_CreateObjCommand(interp, name, matrix_operator, m, matrix_release);

  int is_new = 0;
  Tcl_HashEntry* entry = Tcl_CreateHashEntry(&matrix_table, name, &is_new);
  if (!is_new) {
    Tcl_AppendResult(interp, "Unable to create hash table entry for Matrix operator \"", name,
                     "\"", nullptr);
    return TCL_ERROR;
  }
  Tcl_SetHashValue(entry, m);
  Tcl_SetResult(interp, const_cast<char*>(name), TCL_VOLATILE);
  return TCL_OK;
}

// ---- Operator sub-commands ----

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

// Each pass smooths with the weights 1/4, 1/2, 1/4, repeating the end values.
static int sub_filter(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  if (m->rank != 1 || m->elemType != VX_MATRIX_FLOAT) {
    Tcl_AppendResult(interp, "can only filter a 1d float matrix", nullptr);
    return TCL_ERROR;
  }
  int passes = VxWordInt(objv[2]);
  int n = m->count;
  std::vector<float> work(static_cast<size_t>(n) + 2);
  float* v = m->floatData;
  for (int pass = 0; pass < passes; pass++) {
    work[0] = v[0];
    for (int i = 0; i < n; i++) work[i + 1] = v[i];
    work[n + 1] = v[n - 1];
    for (int i = 0; i < n; i++)
      v[i] = static_cast<float>((2 * work[i + 1] + work[i] + work[i + 2]) * 0.25);
  }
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
  int length = objc == 3 ? VxWordInt(objv[2]) : m->count;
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
    snprintf(buf, sizeof buf, "%d", m->intData[best]);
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
  // Both element types are four bytes wide.
  bool is_float = m->elemType == VX_MATRIX_FLOAT;
  void* old = is_float ? static_cast<void*>(m->floatData) : static_cast<void*>(m->intData);
  char* grown = static_cast<char*>(realloc(old, static_cast<size_t>(length) * 4));
  if (!grown) {
    Tcl_AppendResult(interp, "redim failed!", nullptr);
    return TCL_ERROR;
  }
  if (length > m->count)
    memset(grown + static_cast<size_t>(m->count) * 4, 0,
           static_cast<size_t>(length - m->count) * 4);
  if (is_float)
    m->floatData = reinterpret_cast<float*>(grown);
  else
    m->intData = reinterpret_cast<int*>(grown);
  m->count = m->extent[0] = length;
  return TCL_OK;
}

static int sub_scale(VxMatrix* m, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const objv[]) {
  if (m->rank != 1) {
    Tcl_AppendResult(interp, "can only scale a 1d matrix", nullptr);
    return TCL_ERROR;
  }
  float factor = VxWordReal(objv[2]);
  for (int i = 0; i < m->count; i++) {
    if (m->elemType == VX_MATRIX_FLOAT)
      m->floatData[i] *= factor;
    else
      m->intData[i] = trunc_to_int(m->intData[i] * factor);
  }
  return TCL_OK;
}

// The sub-commands in the order their abbreviations are tried. The word
// counts are those after the sub-command word; args is the usage tail of
// the "wrong # args" message (null: any words are accepted and ignored).
struct VxMatrixSub {
  const char* name;
  const char* args;
  int min_words, max_words;
  int (*proc)(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
};

static const VxMatrixSub matrix_subs[] = {
    {"dump", nullptr, 0, INT_MAX, sub_dump},
    {"delete", nullptr, 0, INT_MAX, sub_delete},
    {"filter", "num-passes", 1, 1, sub_filter},
    {"help", nullptr, 0, INT_MAX, sub_help},
    {"info", nullptr, 0, INT_MAX, sub_info},
    {"max", "?length?", 0, 1, sub_max},
    {"min", "?length?", 0, 1, sub_min},
    {"redim", "length", 1, 1, sub_redim},
    {"scale", "scale-factor", 1, 1, sub_scale},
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

// name i ?j? ?k? ?= value?   with * for a whole dimension (index_usage)
static int matrix_index(VxMatrix* m, Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc - 1 < m->rank) {
    Tcl_AppendResult(interp, "not enough dimensions specified for \"", m->cmdName, nullptr);
    return TCL_ERROR;
  }
  int lo[VX_MATRIX_MAX_RANK] = {0, 0, 0};
  int hi[VX_MATRIX_MAX_RANK] = {0, 0, 0};
  for (int d = 0; d < m->rank; d++) {
    const char* word = Tcl_GetString(objv[1 + d]);
    if (strcmp(word, "*") == 0) {
      hi[d] = m->extent[d] - 1;
      continue;
    }
    int index = VxWordInt(word);
    if (index < 0 || index > m->extent[d] - 1) {
      Tcl_SetObjResult(interp, Tcl_ObjPrintf("Array index %d out of bounds: %s; max: %d\n", d,
                                             word, m->extent[d] - 1));
      return TCL_ERROR;
    }
    lo[d] = hi[d] = index;
  }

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
  for (int i = lo[0]; i <= hi[0]; i++) {
    for (int j = lo[1]; j <= hi[1]; j++) {
      for (int k = lo[2]; k <= hi[2]; k++) {
        int index = (i * m->extent[1] + j) * m->extent[2] + k;
        if (value) {
          if (first < 0) {
            m->setElem(m, interp, index, value);
            first = index;
          } else if (m->elemType == VX_MATRIX_FLOAT) {
            m->floatData[index] = m->floatData[first];
          } else {
            m->intData[index] = m->intData[first];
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
    if (!abbreviates(word, sub.name)) continue;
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
  Tcl_CreateObjCommand(interp, "matrix", matrix_cmd, nullptr, nullptr);
  Tcl_PkgProvide(interp, "Matrix", "0.1");
  return TCL_OK;
}

VxMatrix* VxMatrixLookup(Tcl_Interp* interp, const char* name) {
  // Before the first matrix the table is empty; the failure says so too.
  Tcl_HashEntry* entry = matrix_table_ready ? Tcl_FindHashEntry(&matrix_table, name) : nullptr;
  if (!entry) {
    Tcl_AppendResult(interp, "No matrix operator named \"", name, "\"", nullptr);
    return nullptr;
  }
  return static_cast<VxMatrix*>(Tcl_GetHashValue(entry));
}
