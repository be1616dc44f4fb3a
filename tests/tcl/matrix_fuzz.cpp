// Random and malformed input for the matrix command: creation words,
// initializer lists, index words and sub-commands, all decoded from a byte
// string. The entry serves libFuzzer (a clang build with VX_FUZZ) as well as
// the seeded run CTest does (fuzz_main.cpp). Every command goes in as a list
// of words, so nothing but matrix commands can run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tcl/matrix.h"
#include "tcl/tcl_compat.h"

int vxtest_init_stubs(Tcl_Interp* interp);

namespace {

// Reads the input one byte at a time; an exhausted input reads as zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned next() {
    if (size_ == 0) return 0;
    size_--;
    return *data_++;
  }
  bool done() const { return size_ == 0; }

 private:
  const uint8_t* data_;
  size_t size_;
};

template <size_t N> const char* pick(Bytes& in, const char* const (&words)[N]) {
  return words[in.next() % N];
}

// Words for elements and indices: numbers, edge values, stars, list
// syntax out of place.
const char* const value_words[] = {
    "0", "1", "2", "3", "-1", "-2", "*", "=", "", "abc", "1e40", "-1e40", "nan",
    "2147483647", "-2147483648", "99999999999", "1.5", "{", "}", "\\", "\"", "{}",
    "7x", " ", "{1 2", "1 2}", "{{}}"};
// Extents stay small so that every matrix fits in memory.
const char* const extent_words[] = {"1", "2", "3", "4", "7", "40", "2", "3",
                                    "0", "-1", "abc", "=", "2x"};
const char* const type_words[] = {"float", "int", "f", "i", "fl", "double", "", "-persist"};
const char* const length_words[] = {"0", "1", "2", "3", "5", "10", "-1", "-7", "abc", "", "2147483647"};
const char* const sub_words[] = {"max", "min", "m", "mi", "info", "help", "redim", "scale", "filter", "sc"};

// A nested list of value words, now and then with a brace left open.
std::string nested_list(Bytes& in, int depth) {
  std::string text;
  int items = static_cast<int>(in.next() % 7);
  for (int i = 0; i < items; i++) {
    if (i) text += ' ';
    unsigned c = in.next();
    if (depth < 4 && (c & 1))
      text += "{" + nested_list(in, depth + 1) + ((c & 0x30) == 0x30 ? "" : "}");
    else
      text += pick(in, value_words);
  }
  return text;
}

Tcl_Interp* fuzz_interp() {
  static Tcl_Interp* interp = nullptr;
  if (!interp) {
    Tcl_FindExecutable(nullptr);
    interp = Tcl_CreateInterp();
    if (vxtest_init_stubs(interp) != TCL_OK || VxMatrixSetup(interp) != TCL_OK) abort();
  }
  return interp;
}

int run(Tcl_Interp* interp, const std::vector<std::string>& words) {
  std::vector<Tcl_Obj*> objv;
  for (const std::string& w : words) {
    Tcl_Obj* obj = Tcl_NewStringObj(w.data(), static_cast<Tcl_Size>(w.size()));
    Tcl_IncrRefCount(obj);
    objv.push_back(obj);
  }
  int code = Tcl_EvalObjv(interp, static_cast<Tcl_Size>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* obj : objv) Tcl_DecrRefCount(obj);
  return code;
}

// The matrix's element count must match its extents and what reading every
// element returns.
void check_consistent(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, name, &info)) return;
  const VxMatrix* m = static_cast<const VxMatrix*>(info.objClientData);
  long product = 1;
  for (int d = 0; d < VX_MATRIX_MAX_RANK; d++) product *= m->extent[d];
  if (m->rank < 1 || m->rank > VX_MATRIX_MAX_RANK || product != m->count) abort();
  std::vector<std::string> words{name};
  for (int d = 0; d < m->rank; d++) words.push_back("*");
  if (run(interp, words) != TCL_OK) abort();
  Tcl_Size n = 0;
  if (Tcl_ListObjLength(nullptr, Tcl_GetObjResult(interp), &n) != TCL_OK || n != m->count)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tcl_Interp* interp = fuzz_interp();
  Bytes in(data, size);
  const char* name = "fz";

  std::vector<std::string> create{"matrix"};
  if (in.next() & 1) create.push_back("-persist");
  create.push_back(name);
  create.push_back(pick(in, type_words));
  unsigned rank = in.next() % 8;
  int dims = rank == 0 ? 0 : rank == 7 ? 4 : static_cast<int>(1 + rank % 3);
  for (int d = 0; d < dims; d++) create.push_back(pick(in, extent_words));
  if (in.next() & 1) {
    create.push_back("=");
    create.push_back(nested_list(in, 0));
  }
  run(interp, create);
  check_consistent(interp, name);

  for (int op = 0; op < 8 && !in.done(); op++) {
    std::vector<std::string> words{name};
    unsigned kind = in.next() % 4;
    if (kind == 0 || kind == 1) {
      // Index words, then maybe an assignment.
      int n = static_cast<int>(in.next() % 5);
      for (int i = 0; i < n; i++) words.push_back(pick(in, value_words));
      if (kind == 1) {
        words.push_back("=");
        int values = static_cast<int>(in.next() % 3);
        for (int i = 0; i < values; i++) words.push_back(pick(in, value_words));
      }
    } else {
      const char* sub = pick(in, sub_words);
      words.push_back(sub);
      if (in.next() & 1) words.push_back(pick(in, length_words));
      // Passes and redim lengths are kept small: the work grows with them.
      if ((words.back() == "2147483647") && (words[1] == "filter" || words[1] == "redim"))
        words.back() = "4";
    }
    run(interp, words);
    check_consistent(interp, name);
  }

  // The matrix goes through one of its three ends.
  Tcl_CmdInfo info;
  if (Tcl_GetCommandInfo(interp, name, &info)) {
    switch (in.next() % 3) {
      case 0: run(interp, {name, "delete"}); break;
      case 1: run(interp, {"rename", name, ""}); break;
      default:
        if (run(interp, {"unset", name}) != TCL_OK) run(interp, {name, "delete"});
        break;
    }
  }
  if (Tcl_GetCommandInfo(interp, name, &info)) abort();
  Tcl_ResetResult(interp);
  return 0;
}
