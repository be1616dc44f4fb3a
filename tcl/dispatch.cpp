// The dispatcher of the plotting commands, `loopback`, and the calling
// convention every generated command follows: help request, word count,
// conversion of the words, matrix lookup, the library call, returned values,
// and the error check and flush.
#include "tcl/cmdtable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "tcl/cmdtable_p.h"
#include "tcl/fatal.h"
#include "tcl/matrix.h"
#include "tcl/words.h"

// ---- State ----

// vxabort reports here while a command runs: a flag and the message. One
// block a thread, as each thread runs its own commands on its own streams;
// made by the thread's first command, inside its boundary.
struct CommandError {
  int code = 0;
  char message[VX_ABORT_MESSAGE_SIZE] = {};
};
static thread_local std::unique_ptr<CommandError> thread_error;

static CommandError& command_error() {
  if (!thread_error) thread_error.reset(new CommandError);
  return *thread_error;
}

static void report_aborts_here() {
  CommandError& e = command_error();
  vxP_set_abort_buffers(&e.code, e.message);
}

// Command name -> its row; built once, on first use, and only read after.
static Tcl_HashTable command_table;
static std::once_flag command_table_built;

// Clears the error and points the current stream's abort reporting at it.
// Done for every command, so that an abort becomes the command's error on
// whichever stream the command runs.
static void begin_command() {
  CommandError& e = command_error();
  e.code = 0;
  e.message[0] = '\0';
  report_aborts_here();
}

static void build_command_table() {
  report_aborts_here();
  std::call_once(command_table_built, [] {
    Tcl_InitHashTable(&command_table, TCL_STRING_KEYS);
    for (int i = 0; i < vxP_cmd_count; i++) {
      int is_new = 0;
      Tcl_HashEntry* entry = Tcl_CreateHashEntry(&command_table, vxP_cmd_table[i].name, &is_new);
      if (is_new) Tcl_SetHashValue(entry, const_cast<VxCmdRow*>(&vxP_cmd_table[i]));
    }
  });
}

static const VxCmdRow* find_row(const char* name) {
  Tcl_HashEntry* entry = Tcl_FindHashEntry(&command_table, name);
  return entry ? static_cast<const VxCmdRow*>(Tcl_GetHashValue(entry)) : nullptr;
}

void VxListCommands(Tcl_Interp* interp) {
  // Sorted once, by whichever thread lists first.
  static const std::vector<const char*> sorted = [] {
    std::vector<const char*> names;
    for (int i = 0; i < vxP_cmd_count; i++) names.push_back(vxP_cmd_table[i].name);
    std::sort(names.begin(), names.end(),
              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    return names;
  }();
  for (const char* name : sorted) Tcl_AppendResult(interp, " ", name, nullptr);
}

const char* VxCommandCodes(const char* name) {
  build_command_table();
  const VxCmdRow* row = find_row(name);
  if (!row) return nullptr;
  return row->words == VX_ARGS_OWN ? "own" : row->codes;
}

std::vector<VxUsage> VxCommandUsages() {
  std::vector<VxUsage> out;
  for (int i = 0; i < vxP_cmd_count; i++) {
    std::string usage = vxP_cmd_table[i].usage;
    while (!usage.empty() && usage.back() == ' ') usage.pop_back();
    out.push_back({vxP_cmd_table[i].name, usage});
  }
  return out;
}

// ---- Words ----

// Copies word `index` of a space-separated text into buf; null when the text
// has fewer words.
static const char* nth_word(const char* text, int index, char* buf, size_t size) {
  const char* p = text ? text : "";
  for (int i = 0;; i++) {
    while (*p == ' ') p++;
    size_t len = strcspn(p, " ");
    if (len == 0) return nullptr;
    if (i == index) {
      snprintf(buf, size, "%.*s", static_cast<int>(len), p);
      return buf;
    }
    p += len;
  }
}

// "-", "-h", "-he", ... "-help" and the empty word ask for the usage.
static bool is_help_request(const char* word) {
  return strncmp(word, "-help", strlen(word)) == 0;
}

// ---- Matrix arguments ----

// Resolves a matrix word. On success *sized is the matrix whose element
// count the row's count must fit, or null when nothing is read from it. A
// command that takes floats reads a double matrix's elements as floats,
// rounded into *floats; an int matrix is refused.
[[nodiscard]] static int matrix_argument(const VxCmdRow& row, Tcl_Interp* interp,
                                         const char* name, VxCode code, VxArg* arg,
                                         const VxMatrix** sized, std::vector<float>* floats) {
  *sized = nullptr;
  VxMatrix* m = VxMatrixLookup(interp, name);
  if (!m) return TCL_ERROR;
  bool is_float = m->elemType != VX_MATRIX_INT;
  if (code == VX_CODE_INTS_OR_NONE && is_float) {
    arg->idata = nullptr;
    return TCL_OK;
  }
  bool want_float = code == VX_CODE_FLOATS;
  if (want_float != is_float) {
    const char* holds = m->elemType == VX_MATRIX_INT ? "int"
                        : m->elemType == VX_MATRIX_DOUBLE ? "double"
                                                          : "float";
    Tcl_AppendResult(interp, row.name, ": matrix \"", name, "\" holds ", holds, " values, ",
                     want_float ? "a float" : "an int", " matrix is needed", nullptr);
    return TCL_ERROR;
  }
  if (want_float)
    arg->fdata = VxMatrixFloats(m, floats);
  else
    arg->idata = m->intData;
  *sized = m;
  return TCL_OK;
}

// Refuses a count that would make the library read past a matrix.
[[nodiscard]] static int check_sizes(const VxCmdRow& row, Tcl_Interp* interp,
                                     const VxCodeList& codes, Tcl_Obj* const objv[],
                                     const VxMatrix* const* sized, int count, int count_at) {
  for (int k = 0; k < codes.n; k++) {
    if (!sized[k]) continue;
    int need = codes.code[k] == VX_CODE_INTS_LESS_ONE ? count - 1 : count;
    if (need <= sized[k]->count) continue;
    char count_name[VX_VALUE_SIZE];
    if (!nth_word(row.usage, count_at + 1, count_name, sizeof count_name))
      snprintf(count_name, sizeof count_name, "count");
    char text[3 * VX_VALUE_SIZE];
    snprintf(text, sizeof text, "%s: %s = %d needs %d elements of matrix \"%s\", which has %d",
             row.name, count_name, count, need, Tcl_GetString(objv[1 + k]), sized[k]->count);
    Tcl_AppendResult(interp, text, nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// ---- The calling convention ----

// Storage behind the returned values of one command.
struct VxSlot {
  float r;
  int i;
  char text[VX_VALUE_SIZE];
  std::vector<float> floats;  // a double matrix's elements as floats
};

static void format_value(VxCode code, VxSlot& slot, char* value) {
  switch (code) {
    case VX_CODE_OUT_REAL:
    case VX_CODE_INOUT_REAL:
      snprintf(value, VX_VALUE_SIZE, "%f", static_cast<double>(slot.r));
      break;
    case VX_CODE_OUT_INT:
      snprintf(value, VX_VALUE_SIZE, "%d", slot.i);
      break;
    case VX_CODE_OUT_CHAR:
      snprintf(value, VX_VALUE_SIZE, "%c", slot.text[0]);
      break;
    default:
      slot.text[VX_VALUE_SIZE - 1] = '\0';
      snprintf(value, VX_VALUE_SIZE, "%s", slot.text);
      break;
  }
}

static int run_generated(const VxCmdRow& row, Tcl_Interp* interp, Tcl_Size objc,
                         Tcl_Obj* const objv[]) {
  begin_command();
  if (objc == 2 && is_help_request(Tcl_GetString(objv[1]))) {
    Tcl_AppendResult(interp, "command syntax: \"", row.usage, "\"", nullptr);
    return TCL_ERROR;
  }
  VxCodeList codes = vx_parse_codes(row.codes);
  Tcl_Size words = objc - 1;
  bool words_ok = row.words == VX_ARGS_ANY || words == codes.n ||
                  (row.words == VX_ARGS_OR_NONE && words == 0);
  if (!words_ok) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", row.usage, "\"", nullptr);
    return TCL_ERROR;
  }

  VxArg args[VX_MAX_WORDS] = {};
  VxSlot slots[VX_MAX_WORDS];
  const VxMatrix* sized[VX_MAX_WORDS] = {};
  int count = 0, count_at = -1;
  for (int k = 0; k < codes.n; k++) {
    VxSlot& slot = slots[k];
    const char* word = k < words ? Tcl_GetString(objv[1 + k]) : nullptr;
    if (!word) word = nth_word(row.defaults, k, slot.text, sizeof slot.text);
    if (!word) word = "0";
    switch (codes.code[k]) {
      case VX_CODE_INT:
        args[k].i = VxWordInt(word);
        break;
      case VX_CODE_COUNT:
        // A count below zero counts nothing, whatever its size; it is
        // taken as -1, so that the commands' n - 1 stays an int.
        args[k].i = count = std::max(-1, VxWordInt(word));
        count_at = k;
        break;
      case VX_CODE_REAL:
        args[k].r = VxWordReal(word);
        break;
      case VX_CODE_STRING:
        args[k].s = word;
        break;
      case VX_CODE_CHAR:
        args[k].c = word[0];
        break;
      case VX_CODE_FLOATS:
      case VX_CODE_INTS:
      case VX_CODE_INTS_OR_NONE:
      case VX_CODE_INTS_LESS_ONE:
        if (matrix_argument(row, interp, word, codes.code[k], &args[k], &sized[k],
                            &slot.floats) != TCL_OK)
          return TCL_ERROR;
        break;
      case VX_CODE_INOUT_REAL: {
        // The value handed in is the variable's when it exists.
        const char* value = words > 0 ? Tcl_GetVar(interp, word, 0) : nullptr;
        if (!value) value = nth_word(row.defaults, k, slot.text, sizeof slot.text);
        slot.r = VxWordReal(value ? value : "0");
        args[k].out_r = &slot.r;
        break;
      }
      case VX_CODE_OUT_REAL:
        slot.r = 0;
        args[k].out_r = &slot.r;
        break;
      case VX_CODE_OUT_INT:
        slot.i = 0;
        args[k].out_i = &slot.i;
        break;
      default:  // returned character or text
        slot.text[0] = '\0';
        args[k].out_text = slot.text;
        break;
    }
  }
  if (check_sizes(row, interp, codes, objv, sized, count, count_at) != TCL_OK) return TCL_ERROR;

  row.op.call(args);

  // Returned values: into the result without words, else into the
  // variables the words name.
  bool first = true;
  for (int k = 0; k < codes.n; k++) {
    if (!vx_is_output(codes.code[k])) continue;
    char value[VX_VALUE_SIZE];
    format_value(codes.code[k], slots[k], value);
    if (words > 0) {
      Tcl_SetVar(interp, Tcl_GetString(objv[1 + k]), value, 0);
    } else {
      Tcl_AppendResult(interp, first ? "" : " ", value, nullptr);
      first = false;
    }
  }

  return vxP_finish_command(interp);
}

int vxP_finish_command(Tcl_Interp* interp) {
  // The command may have made another stream current (vxmkstrm, vxsstrm,
  // vxend1); its flush reports the same way.
  report_aborts_here();
  CommandError& e = command_error();
  if (e.code == 0) {
    vxflush();
    return TCL_OK;
  }
  Tcl_AppendResult(interp, e.message, nullptr);
  return TCL_ERROR;
}

// A fatal library error during the command makes it fail with the message.
static int run_row(const VxCmdRow& row, Tcl_Interp* interp, Tcl_Size objc,
                   Tcl_Obj* const objv[]) {
  return VxGuardNamedCommand(interp, row.name, [&] {
    if (row.words == VX_ARGS_OWN) return row.proc(interp, objc, objv);
    return run_generated(row, interp, objc, objv);
  });
}

// ---- Entry points ----

static int dispatch(const char* cmdlist, Tcl_Interp* interp, Tcl_Size objc,
                    Tcl_Obj* const objv[]) {
  if (!cmdlist) cmdlist = "";
  begin_command();
  build_command_table();
  if (objc == 0) {
    Tcl_AppendResult(interp, cmdlist, nullptr);
    VxListCommands(interp);
    return TCL_OK;
  }
  const char* name = Tcl_GetString(objv[0]);
  const VxCmdRow* row = find_row(name);
  if (!row) {
    Tcl_AppendResult(interp, "bad option \"", name, "\" to \"cmd\": must be one of ", cmdlist,
                     nullptr);
    VxListCommands(interp);
    return TCL_ERROR;
  }
  int status = run_row(*row, interp, objc, objv);
  CommandError& e = command_error();
  if (status == TCL_OK && e.code != 0) {
    Tcl_AppendResult(interp, e.message, nullptr);
    return TCL_ERROR;
  }
  return status;
}

int VxCmdDispatch(const char* cmdlist, Tcl_Interp* interp, Tcl_Size objc,
                  Tcl_Obj* const objv[]) {
  // A boundary of its own: the thread's first command makes its streams and
  // its error block, which may find no memory.
  return VxGuardCommand(interp, [&] { return dispatch(cmdlist, interp, objc, objv); });
}

// loopback cmd ?command word ...?
int vxP_loopback_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  objc--;
  objv++;
  if (objc == 0 || strcmp(Tcl_GetString(objv[0]), "cmd") != 0) {
    Tcl_AppendResult(interp, "bad option to \"loopback\": must be ", "\"cmd ?options?\" ",
                     nullptr);
    return TCL_ERROR;
  }
  build_command_table();
  objc--;
  objv++;
  if (objc == 0) {
    VxListCommands(interp);
    return TCL_OK;
  }
  const VxCmdRow* row = find_row(Tcl_GetString(objv[0]));
  if (!row) {
    Tcl_AppendResult(interp, "bad option to \"loopback cmd\": must be one of ", nullptr);
    VxListCommands(interp);
    return TCL_ERROR;
  }
  return run_row(*row, interp, objc, objv);
}
