// The rows of the plotting-command table and the generic callers behind
// them. Shared by the table (cmdtable.cpp) and the dispatcher (dispatch.cpp).
//
// A row says everything about a command: its name, its usage string, how
// many words it takes, the argument code of each word and the library
// operation. The operation is reached through a caller generated from its
// prototype, so one routine runs the calling convention for every row; a
// compile-time check holds the codes of each row against the prototype.
#ifndef VX_TCL_CMDTABLE_P_H
#define VX_TCL_CMDTABLE_P_H

#include "tcl/tcl_compat.h"

#include <cstddef>
#include <utility>

// Most words a generated command takes after its name.
constexpr int VX_MAX_WORDS = 12;
// Size of the buffer a command's returned text or number is formatted into.
constexpr int VX_VALUE_SIZE = 200;

// ---- Argument codes ----

enum VxCode {
  VX_CODE_INT,            // "i"    atoi of the word
  VX_CODE_COUNT,          // "i#"   atoi; the element count of the row's matrices
  VX_CODE_REAL,           // "r"    atof, narrowed to float
  VX_CODE_STRING,         // "s"    the word itself
  VX_CODE_CHAR,           // "c"    the word's first character
  VX_CODE_FLOATS,         // "F"    float matrix of at least count elements
  VX_CODE_INTS,           // "I"    int matrix of at least count elements
  VX_CODE_INTS_OR_NONE,   // "I?"   as "I"; a float matrix passes no data
  VX_CODE_INTS_LESS_ONE,  // "I-1"  int matrix of at least count - 1 elements
  VX_CODE_OUT_REAL,       // "o%f"  returned real
  VX_CODE_INOUT_REAL,     // "io%f" real handed in and returned
  VX_CODE_OUT_INT,        // "o%d"  returned integer
  VX_CODE_OUT_CHAR,       // "o%c"  returned character
  VX_CODE_OUT_TEXT,       // "ot"   returned text, at most 199 characters
  VX_CODE_BAD,
};

struct VxCodeInfo {
  const char* text;
  VxCode code;
  char kind;  // the parameter kind the code feeds (see VxParam)
};

constexpr VxCodeInfo vx_code_info[] = {
    {"i", VX_CODE_INT, 'i'},
    {"i#", VX_CODE_COUNT, 'i'},
    {"r", VX_CODE_REAL, 'r'},
    {"s", VX_CODE_STRING, 's'},
    {"c", VX_CODE_CHAR, 'c'},
    {"F", VX_CODE_FLOATS, 'F'},
    {"I", VX_CODE_INTS, 'I'},
    {"I?", VX_CODE_INTS_OR_NONE, 'I'},
    {"I-1", VX_CODE_INTS_LESS_ONE, 'I'},
    {"o%f", VX_CODE_OUT_REAL, 'f'},
    {"io%f", VX_CODE_INOUT_REAL, 'f'},
    {"o%d", VX_CODE_OUT_INT, 'd'},
    {"o%c", VX_CODE_OUT_CHAR, 't'},
    {"ot", VX_CODE_OUT_TEXT, 't'},
};

constexpr bool vx_is_matrix(VxCode c) {
  return c == VX_CODE_FLOATS || c == VX_CODE_INTS || c == VX_CODE_INTS_OR_NONE ||
         c == VX_CODE_INTS_LESS_ONE;
}

constexpr bool vx_is_output(VxCode c) {
  return c == VX_CODE_OUT_REAL || c == VX_CODE_INOUT_REAL || c == VX_CODE_OUT_INT ||
         c == VX_CODE_OUT_CHAR || c == VX_CODE_OUT_TEXT;
}

// The codes of a row, parsed from their space-separated text.
struct VxCodeList {
  int n = 0;           // -1: a code is not known or there are too many
  VxCode code[VX_MAX_WORDS] = {};
  char kind[VX_MAX_WORDS + 1] = {};
};

constexpr bool vx_token_is(const char* token, int len, const char* text) {
  int i = 0;
  for (; i < len; i++)
    if (text[i] != token[i]) return false;
  return text[i] == '\0';
}

constexpr VxCodeList vx_parse_codes(const char* codes) {
  VxCodeList list;
  const char* p = codes;
  while (*p) {
    while (*p == ' ') p++;
    if (!*p) break;
    int len = 0;
    while (p[len] && p[len] != ' ') len++;
    VxCode code = VX_CODE_BAD;
    char kind = '?';
    for (const VxCodeInfo& info : vx_code_info)
      if (vx_token_is(p, len, info.text)) code = info.code, kind = info.kind;
    if (code == VX_CODE_BAD || list.n == VX_MAX_WORDS) {
      list.n = -1;
      return list;
    }
    list.code[list.n] = code;
    list.kind[list.n] = kind;
    list.n++;
    p += len;
  }
  return list;
}

// ---- Generic callers ----

// One converted word, as the library operation's parameter takes it.
union VxArg {
  int i;
  float r;
  const char* s;
  char c;
  const float* fdata;
  const int* idata;
  float* out_r;
  int* out_i;
  char* out_text;
};

using VxCaller = void (*)(const VxArg* args);

// The parameter types a plotting operation may have, each with its kind
// letter and the union member it is read from.
template <typename T> struct VxParam;
#define VX_PARAM(Type, letter, member)                       \
  template <> struct VxParam<Type> {                         \
    static constexpr char kind = letter;                     \
    static Type get(const VxArg& a) { return a.member; }     \
  };
VX_PARAM(int, 'i', i)
VX_PARAM(float, 'r', r)
VX_PARAM(const char*, 's', s)
VX_PARAM(char, 'c', c)
VX_PARAM(const float*, 'F', fdata)
VX_PARAM(const int*, 'I', idata)
VX_PARAM(float*, 'f', out_r)
VX_PARAM(int*, 'd', out_i)
VX_PARAM(char*, 't', out_text)
#undef VX_PARAM

// The caller of one library operation and the kinds of its parameters.
template <auto Op> struct VxOp;
template <typename... P, void (*Op)(P...)> struct VxOp<Op> {
  static constexpr char kinds[sizeof...(P) + 1] = {VxParam<P>::kind..., '\0'};
  static void call(const VxArg* args) { invoke(args, std::index_sequence_for<P...>{}); }
  template <std::size_t... K>
  static void invoke([[maybe_unused]] const VxArg* args, std::index_sequence<K...>) {
    Op(VxParam<P>::get(args[K])...);
  }
};

struct VxOpRef {
  VxCaller call = nullptr;
  const char* kinds = nullptr;
};

// vx_op<vxline> names the generated caller of vxline in a row.
template <auto Op> constexpr VxOpRef vx_op = {VxOp<Op>::call, VxOp<Op>::kinds};

// ---- Rows ----

// How many words after the name a generated command accepts.
enum VxWords {
  VX_ARGS_OWN,      // a hand-written command (proc) that checks its words itself
  VX_ARGS_FIXED,    // one word per code
  VX_ARGS_OR_NONE,  // none (the values go to the result) or one per code
  VX_ARGS_ANY,      // any number: missing words take their defaults, extra
                    // words are ignored
};

// A hand-written command of the table; objv[0] is its name.
using VxCmdProc = int (*)(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

struct VxCmdRow {
  const char* name;
  const char* usage;       // quoted by the syntax and "wrong # args" messages
  VxWords words;
  const char* codes;       // one argument code per word, space-separated
  VxOpRef op;              // the library operation; empty for VX_ARGS_OWN rows
  const char* defaults = nullptr;  // words standing in for missing ones; "0" when absent
  VxCmdProc proc = nullptr;        // the command of a VX_ARGS_OWN row
};

extern const VxCmdRow vxP_cmd_table[];
extern const int vxP_cmd_count;

// Hand-written commands of the table.
int vxP_loopback_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
int vxP_setopt_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

// The common end of a plotting command, once the library has been called:
// TCL_OK after a flush of the current stream, or TCL_ERROR with the abort
// message when the library aborted.
int vxP_finish_command(Tcl_Interp* interp);

#endif  // VX_TCL_CMDTABLE_P_H
