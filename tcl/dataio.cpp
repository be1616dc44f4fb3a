/*
 * Moves numbers between Tcl matrices and files, byte strings or another language's memory, as text
 * tables, raw binary or NumPy arrays. A load runs from load_cmd through parse_load, which settles
 * every option in a LoadRequest, to the reader of its format; the reader picks columns and names,
 * decodes into Pending buffers and ends in make_all. Matrices are made there, after all the input
 * has been decoded, so a fault in the data leaves no matrix behind. Saving goes the other way:
 * save_cmd and bytes_cmd look the matrices up, check them and then encode. A failing step leaves
 * its message as the interpreter's result and its caller just returns.
 */
#include "tcl/dataio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/npy.h"
#include "data/numtypes.h"
#include "data/texttable.h"
#include "tcl/datafile.h"
#include "tcl/fatal.h"
#include "tcl/matrix.h"
#include "tcl/words.h"

namespace {

// ---- Options ----

enum Format { kCsv, kText, kRaw, kNpy };
// In the order of Format: the index Tcl finds here is cast straight to the enum, and messages
// index this array by it.
const char* const format_names[] = {"csv", "text", "raw", "npy", nullptr};

// The formats an option applies to.
enum : unsigned { kTextFormats = 1, kRawFormat = 2, kNpyFormat = 4, kAll = 7 };

// The name must stay the first member, because Tcl_GetIndexFromObjStruct reads a string pointer at
// the start of each row, stepping by sizeof(OptionRow).
struct OptionRow {
  const char* name;
  const char* arg;   // the value's name in the usage; null for a flag
  unsigned formats;  // where the option means something
};

// vurdex::load's options, in the order of their enum.
enum LoadOption {
  // Each value is both the row of load_options and the bit of LoadRequest::given for that option.
  // The sixteen of them fit an unsigned; a new one goes in at the same place in the enum and in
  // the table.
  kOptAs,
  kOptByteorder,
  kOptColumns,
  kOptComment,
  kOptCount,
  kOptData,
  kOptFormat,
  kOptMatrix,
  kOptMissing,
  kOptNames,
  kOptOffset,
  kOptPersist,
  kOptSep,
  kOptSkip,
  kOptStride,
  kOptType,
  kLoadOptionCount
};

// The closing row of nulls ends Tcl's search and the loop of option_usage. A row with a null arg
// is a flag, which parse_load treats as -persist without looking at the index.
const OptionRow load_options[] = {
    {"-as", "float|double|int", kAll},
    {"-byteorder", "little|big", kRawFormat},
    {"-columns", "list", kAll},
    {"-comment", "char", kTextFormats},
    {"-count", "n", kRawFormat},
    {"-data", "bytes", kAll},
    {"-format", "csv|text|raw|npy", kAll},
    {"-matrix", "name", kAll},
    {"-missing", "nan|error", kTextFormats},
    {"-names", "list", kAll},
    {"-offset", "bytes", kRawFormat},
    {"-persist", nullptr, kAll},
    {"-sep", "char", kTextFormats},
    {"-skip", "n", kTextFormats},
    {"-stride", "n", kRawFormat},
    {"-type", "type", kRawFormat},
    {nullptr, nullptr, 0},
};
// Catches a row too many or too few, not a swapped pair: with two rows exchanged the code compiles
// and runs the wrong case.
static_assert(sizeof load_options / sizeof load_options[0] == kLoadOptionCount + 1,
              "one row per load option");

// vurdex::save's options.
enum SaveOption { kSaveByteorder, kSaveFormat, kSaveHeader, kSaveSep, kSaveType, kSaveOptionCount };

// Every row here takes a value, which save_cmd relies on when it steps over its options two words
// at a time.
const OptionRow save_options[] = {
    {"-byteorder", "little|big", kRawFormat | kNpyFormat},
    {"-format", "csv|text|raw|npy", kAll},
    {"-header", "boolean", kTextFormats},
    {"-sep", "char", kTextFormats},
    {"-type", "type", kRawFormat | kNpyFormat},
    {nullptr, nullptr, 0},
};
static_assert(sizeof save_options / sizeof save_options[0] == kSaveOptionCount + 1,
              "one row per save option");

// Parallel to matrix_types below: the index found for a name picks the type at the same place.
const char* const matrix_type_names[] = {"float", "double", "int", nullptr};
const VxNumType matrix_types[] = {VxNumType::kFloat32, VxNumType::kFloat64, VxNumType::kInt32};
// The callers test for index 1 to mean big-endian, so the order matters; likewise index 0 of
// missing_names means nan.
const char* const byteorder_names[] = {"little", "big", nullptr};
const char* const missing_names[] = {"nan", "error", nullptr};

// These lines serve both the wrong-arguments errors and the manual entries of VxDataUsages.
const char* const load_usage = "FILE ?-option value ...?";
const char* const load_data_usage = "-data BYTES ?-option value ...?";
const char* const save_usage = "FILE ?-option value ...? MATRIX ?MATRIX ...?";
const char* const bytes_usage = "MATRIX ?-type type? ?-byteorder little|big?";

// Joins the rows with blanks, each in question marks: a row with a value gives "?-skip n?", a flag
// gives "?-persist?".
std::string option_usage(const OptionRow* rows) {
  std::string out;
  for (const OptionRow* r = rows; r->name; r++) {
    if (!out.empty()) out += ' ';
    out += std::string("?") + r->name + (r->arg ? std::string(" ") + r->arg : "") + "?";
  }
  return out;
}

// Replaces the interpreter's result with the message and returns TCL_ERROR, so that a command can
// return the call itself. Helpers that return bool call it for its message and return false. A
// caller that wants to quote the current result must copy it first.
int fail(Tcl_Interp* interp, const char* cmd, const std::string& message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj((std::string(cmd) + ": " + message).c_str(), -1));
  return TCL_ERROR;
}

// The names of the element types, for messages.
std::string type_list() {
  // Puts commas between the names and " or " before the last: three names a, b and c would read
  // "a, b or c".
  std::string out;
  for (int k = 0; k < VX_NUM_TYPE_COUNT; k++) {
    if (k) out += k + 1 == VX_NUM_TYPE_COUNT ? " or " : ", ";
    out += vx_num_types[k].name;
  }
  return out;
}

// Shared by the -type options and by load_memory, so that a bad type is reported in the same words
// everywhere.
[[nodiscard]] bool element_type(Tcl_Interp* interp, const char* cmd, Tcl_Obj* word,
                                VxNumType* out) {
  if (vxP_num_type_by_name(Tcl_GetString(word), out)) return true;
  fail(interp, cmd,
       "bad type \"" + std::string(Tcl_GetString(word)) + "\": must be " + type_list());
  return false;
}

// Reads the value of -sep or -comment. The length is in bytes of UTF-8, so a character outside
// ASCII fails by its length; the double quote and the newline are refused as well, while a tab
// passes. An empty word is stored as 0 where empty_ok allows it.
[[nodiscard]] bool one_char(Tcl_Interp* interp, const char* cmd, const char* option,
                            Tcl_Obj* word, bool empty_ok, char* out) {
  Tcl_Size n = 0;
  const char* s = Tcl_GetStringFromObj(word, &n);
  if (n == 0 && empty_ok) {
    *out = 0;
    return true;
  }
  if (n != 1 || static_cast<unsigned char>(s[0]) >= 0x80 || s[0] == '"' || s[0] == '\n') {
    fail(interp, cmd,
         std::string(option) + " must be one character" + (empty_ok ? " or empty" : "") +
             ", not \"" + s + "\"");
    return false;
  }
  *out = s[0];
  return true;
}

// Accepts integers from lo upwards, lo included: -offset takes 0, -count starts at 1.
[[nodiscard]] bool count_word(Tcl_Interp* interp, const char* cmd, const char* option,
                              Tcl_Obj* word, long long lo, long long* out) {
  Tcl_WideInt v = 0;
  // With no interpreter given Tcl leaves no message of its own, and the one below covers both a
  // word that is no integer and one that is too small.
  if (Tcl_GetWideIntFromObj(nullptr, word, &v) != TCL_OK || v < lo) {
    fail(interp, cmd,
         std::string(option) + " must be an integer of at least " + std::to_string(lo) +
             ", not \"" + Tcl_GetString(word) + "\"");
    return false;
  }
  *out = v;
  return true;
}

// The root of a file's name, without folders or the last extension: the
// default names of what it holds.
std::string root_name(Tcl_Obj* path) {
  // Folders go first, so that a dot in a folder's name isn't taken for the extension: "v1.2/run"
  // gives "run", and "run.tar.gz" gives "run.tar".
  std::string s = Tcl_GetString(path);
  size_t slash = s.find_last_of('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.find_last_of('.');
  // A dot in first place is part of the name: ".csv" stays whole and so has no extension.
  if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  return s;
}

// Takes what follows the root name and its dot, in lower case: for "data.CSV" the root has 4
// characters, and the text from the 5th on gives "csv". A name that ends in its dot gives the
// empty string.
std::string extension(Tcl_Obj* path) {
  std::string s = root_name(path);
  std::string full = Tcl_GetString(path);
  size_t slash = full.find_last_of('/');
  if (slash != std::string::npos) full = full.substr(slash + 1);
  if (full.size() <= s.size() + 1) return "";
  std::string ext = full.substr(s.size() + 1);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The format a file's extension implies: .csv and .tsv are separated by
// commas and tabs, .npy is NumPy's, .raw, .bin and the type-named
// extensions are raw binary, and anything else is a blank-separated table.
Format format_of(Tcl_Obj* path, char* sep) {
  // Writes *sep for the two separated forms and leaves it alone otherwise; both callers set it to
  // 0 beforehand and read 0 as "the name implies no separator".
  std::string ext = extension(path);
  if (ext == "csv") {
    *sep = ',';
    return kCsv;
  }
  if (ext == "tsv") {
    *sep = '\t';
    return kCsv;
  }
  if (ext == "npy") return kNpy;
  if (ext == "raw" || ext == "bin" || ext == "f32" || ext == "f64") return kRaw;
  return kText;
}

// CSV and blank-separated text share one bit, so an option row can't apply to one of them without
// the other.
unsigned format_bit(Format f) {
  return f == kRaw ? kRawFormat : f == kNpy ? kNpyFormat : kTextFormats;
}

// ---- Matrices being made ----

// One matrix read but not yet made: it owns its data until it is handed
// to the matrix command.
struct Pending {
  // Also the matrix's command name, which make_all checks once more before creating anything.
  std::string name;
  VxNumType type = VxNumType::kFloat64;
  int rank = 1;
  // Unused dimensions stay 1, so that count() is right for every rank.
  int extent[3] = {1, 1, 1};
  // From malloc, and freed by the destructor unless make_all has set it to null to hand the block
  // over.
  void* data = nullptr;

  Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  // The members start from their defaults, so the swap inside the assignment leaves the source
  // with a null pointer and the block with one owner.
  Pending(Pending&& o) noexcept { *this = std::move(o); }
  // The target's old block goes to the source and is freed with it. The block itself doesn't move,
  // so pointers into it, such as the sinks of load_text, stay good.
  Pending& operator=(Pending&& o) noexcept {
    std::swap(name, o.name);
    type = o.type;
    rank = o.rank;
    std::copy(o.extent, o.extent + 3, extent);
    std::swap(data, o.data);
    return *this;
  }
  ~Pending() { free(data); }

  // Multiplied as size_t, since the product of the int extents could overflow an int.
  size_t count() const {
    return static_cast<size_t>(extent[0]) * static_cast<size_t>(extent[1]) *
           static_cast<size_t>(extent[2]);
  }
  // The type must be set first, as it gives the element size. At least one element is asked for,
  // because malloc(0) may return null, which would look like a lack of memory. The contents are
  // not initialised.
  [[nodiscard]] bool allocate(size_t elements) {
    size_t bytes = std::max<size_t>(elements, 1) * static_cast<size_t>(vxP_num_size(type));
    data = malloc(bytes);
    if (data) VxAdviseHugePages(data, bytes);
    return data != nullptr;
  }
  // Gives back what a smaller final size doesn't need.
  void shrink() {
    // The final extents must be set by now. For 1000 rows of doubles allocated and 600 read, 8000
    // bytes become 4800. When realloc fails the old block is still valid and is kept. Its size is
    // not 0 here, since fits has refused an empty table.
    void* smaller = realloc(data, count() * static_cast<size_t>(vxP_num_size(type)));
    if (smaller) data = smaller;
  }
};

// What one load asked for.
struct LoadRequest {
  // The Tcl objects in this record are borrowed from the command's words without a reference of
  // their own, so it must not outlive the command. After parse_load exactly one of file and data
  // is set; load_memory leaves both null.
  Tcl_Obj* file = nullptr;
  Tcl_Obj* data = nullptr;
  Format format = kText;
  bool format_given = false;
  bool as_given = false;
  VxNumType as = VxNumType::kFloat64;
  bool big = false;
  Tcl_Obj* columns = nullptr;
  char comment = '#';
  // -1 when not given: load_raw then takes all the records there are and insists that they fill
  // the data.
  long long count = -1;
  std::string matrix;
  bool missing_nan = false;
  Tcl_Obj* names = nullptr;
  long long offset = 0;
  bool persist = false;
  // Stays 0 for a blank-separated table without -sep.
  char sep = 0;
  bool sep_given = false;
  long long skip = 0;
  // 0 when not given; load_raw then works it out from the number of names.
  long long stride = 0;
  bool type_given = false;
  VxNumType type = VxNumType::kFloat32;
  unsigned given = 0;  // options given, one bit each
  std::string label;   // the file's name (or "-data") for messages
};

const char* kLoad = "vurdex::load";

// The words of a list option, as strings.
[[nodiscard]] bool list_words(Tcl_Interp* interp, Tcl_Obj* list, std::vector<std::string>* out) {
  // Appends to *out without clearing it. The words are copied, so the result doesn't depend on the
  // list object afterwards.
  Tcl_Size n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, list, &n, &items) != TCL_OK) return false;
  for (Tcl_Size k = 0; k < n; k++) out->push_back(Tcl_GetString(items[k]));
  return true;
}

// Checks every name, before anything is read, so that a load that can't
// make its matrices fails at once. A refusal of a name the file chose (a
// header's "time" is a Tcl command) says how to choose others.
[[nodiscard]] bool names_free(Tcl_Interp* interp, const std::vector<std::string>& names,
                              bool named_by_file = false) {
  // Each name is compared with those before it, as two new names that are equal would both pass
  // the check against the existing commands.
  for (size_t k = 0; k < names.size(); k++) {
    for (size_t j = 0; j < k; j++) {
      if (names[j] == names[k]) {
        fail(interp, kLoad, "the name \"" + names[k] + "\" is given twice");
        return false;
      }
    }
    if (VxMatrixCheckName(interp, names[k].c_str()) != TCL_OK) {
      // Copied before fail replaces the result it came from.
      std::string why = Tcl_GetStringResult(interp);
      if (named_by_file) why += " (a name from the file: give the matrices names with -names)";
      fail(interp, kLoad, why);
      return false;
    }
  }
  return true;
}

// Makes the matrices; either all of them or, after a failure, none.
int make_all(Tcl_Interp* interp, std::vector<Pending>& made, bool persist) {
  // The callers have checked these names before reading; this second look comes right before the
  // commands are created.
  std::vector<std::string> names;
  for (const Pending& p : made) names.push_back(p.name);
  if (!names_free(interp, names)) return TCL_ERROR;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  // The reference keeps the list ours until the end: dropping it frees the list after a failure,
  // and after success the interpreter holds a reference of its own.
  Tcl_IncrRefCount(result);
  for (size_t k = 0; k < made.size(); k++) {
    Pending& p = made[k];
    void* data = p.data;
    // Ownership is given up before the call, whatever its outcome, so that the destructor of
    // Pending can't free a block the matrix command has taken.
    p.data = nullptr;
    if (!VxMatrixAdopt(interp, p.name.c_str(), p.type, p.rank, p.extent, data, persist)) {
      std::string why = Tcl_GetStringResult(interp);
      // Undoes the matrices made so far: when the third fails, k is 2 and the first two commands
      // are deleted.
      for (size_t j = 0; j < k; j++) Tcl_DeleteCommand(interp, made[j].name.c_str());
      Tcl_DecrRefCount(result);
      return fail(interp, kLoad, why);
    }
    Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(p.name.c_str(), -1));
  }
  Tcl_SetObjResult(interp, result);
  Tcl_DecrRefCount(result);
  return TCL_OK;
}

// The columns chosen by -columns (indices from 0 or header names), or all
// of them.
[[nodiscard]] bool choose_columns(Tcl_Interp* interp, const LoadRequest& req, int available,
                                  const std::vector<std::string>& header,
                                  std::vector<int>* out) {
  // Gives column indices in the order asked for. Raw and NumPy data pass an empty header, so their
  // columns can be chosen by index alone.
  out->clear();
  if (!req.columns) {
    for (int c = 0; c < available; c++) out->push_back(c);
    return true;
  }
  Tcl_Size n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, req.columns, &n, &items) != TCL_OK) return false;
  if (n == 0) {
    fail(interp, kLoad, "-columns names no column");
    return false;
  }
  for (Tcl_Size k = 0; k < n; k++) {
    int index = -1;
    // The integer reading comes first, so a header column called "3" can't be reached by that
    // name: 3 means the fourth column. The null interpreter keeps Tcl from leaving an error for a
    // word that is a name.
    if (Tcl_GetIntFromObj(nullptr, items[k], &index) == TCL_OK) {
      if (index < 0 || index >= available) {
        fail(interp, kLoad,
             req.label + " has " + std::to_string(available) + " column" +
                 (available == 1 ? "" : "s") + ", no column " + Tcl_GetString(items[k]));
        return false;
      }
    } else {
      std::string want = Tcl_GetString(items[k]);
      // When a header repeats a name, the first column of that name is taken.
      auto it = std::find(header.begin(), header.end(), want);
      if (it == header.end()) {
        std::string names;
        for (const std::string& h : header) names += (names.empty() ? "" : " ") + h;
        fail(interp, kLoad,
             req.label + " has no column named \"" + want + "\"" +
                 (header.empty() ? " (it has no header line)" : " (its columns: " + names + ")"));
        return false;
      }
      index = static_cast<int>(it - header.begin());
    }
    // A repeated column is passed on as it is: load_text refuses it, because a column of text has
    // one destination, while the binary readers simply decode it again.
    out->push_back(index);
  }
  return true;
}

// The names of the matrices of the chosen columns: -names, else the
// header's, else the file's root name and the column number.
[[nodiscard]] bool column_names(Tcl_Interp* interp, const LoadRequest& req,
                                const std::vector<int>& chosen,
                                const std::vector<std::string>& header,
                                std::vector<std::string>* out) {
  // Gives one name for each chosen column, in the same order, which the readers rely on when they
  // index both lists with one k.
  out->clear();
  if (req.names) {
    if (!list_words(interp, req.names, out)) return false;
    if (out->size() != chosen.size()) {
      fail(interp, kLoad,
           std::to_string(out->size()) + " name" + (out->size() == 1 ? "" : "s") + " for " +
               std::to_string(chosen.size()) + " column" + (chosen.size() == 1 ? "" : "s"));
      return false;
    }
    return true;
  }
  // Without a file there is no root name to build the default names from.
  if (!req.file) {
    fail(interp, kLoad, "-data needs -names or -matrix");
    return false;
  }
  std::string root = root_name(req.file);
  for (int c : chosen) {
    // The header may be shorter than the table or hold an empty name. The number is the column's
    // own index, not its place in the choice: columns 2 and 5 of "run.txt" without a header become
    // run_2 and run_5.
    if (c < static_cast<int>(header.size()) && !header[static_cast<size_t>(c)].empty())
      out->push_back(header[static_cast<size_t>(c)]);
    else
      out->push_back(root + "_" + std::to_string(c));
  }
  return true;
}

// A count of rows or elements must fit a matrix, whose counts are ints.
[[nodiscard]] bool fits(Tcl_Interp* interp, const LoadRequest& req, size_t rows, size_t columns) {
  // Guards the casts of row counts to int in the callers. The limit covers the chosen columns
  // together, even when each becomes a matrix of its own.
  if (rows == 0) {
    fail(interp, kLoad, req.label + " holds no data");
    return false;
  }
  // Dividing avoids a product that could overflow: with 3 columns up to 715827882 rows pass. The
  // max keeps a column count of 0 from being a divisor.
  if (rows > static_cast<size_t>(INT_MAX) / std::max<size_t>(columns, 1)) {
    fail(interp, kLoad, req.label + " holds too many values for a matrix");
    return false;
  }
  return true;
}

// ---- Text tables ----

// A field that is not a plain decimal, read as Tcl reads numbers
// ("0x1F", "0b101").
bool tcl_number(void*, const char* text, size_t n, double* v) {
  // The field is given by its length within a larger text, so it is copied into an object for Tcl
  // to parse. No interpreter is passed: a failure is reported by text_fault with its line and
  // column.
  Tcl_Obj* word = Tcl_NewStringObj(text, static_cast<Tcl_Size>(n));
  Tcl_IncrRefCount(word);
  bool ok = Tcl_GetDoubleFromObj(nullptr, word, v) == TCL_OK;
  Tcl_DecrRefCount(word);
  return ok;
}

// Adapts VxFileBytes::release_before to the callback of the text reader; ctx is the file that
// load_text put in passed_ctx.
void release_bytes(void* ctx, size_t offset) {
  static_cast<VxFileBytes*>(ctx)->release_before(offset);
}

std::string text_fault(const LoadRequest& req, const VxTextError& e,
                       const std::vector<std::string>& header) {
  std::string where = req.label + ": line " + std::to_string(e.line);
  if (e.column < 0) return where + " " + e.what;
  where += ", column " + std::to_string(e.column);
  if (e.column < static_cast<int>(header.size()) && !header[static_cast<size_t>(e.column)].empty())
    where += " (" + header[static_cast<size_t>(e.column)] + ")";
  if (e.field.empty()) return where + " " + e.what;
  return where + ": \"" + e.field + "\" " + e.what;
}

// Columns and names are settled from the table's start, before its rows are read. Buffers are then
// allocated for the greatest number of rows, filled in one pass and cut to the rows found.
int load_text(Tcl_Interp* interp, const LoadRequest& req, const char* bytes, size_t n,
              VxFileBytes* file) {
  VxTextOptions opts;
  opts.sep = req.sep;
  opts.comment = req.comment;
  opts.skip = static_cast<size_t>(req.skip);
  opts.missing_nan = req.missing_nan;
  opts.number = tcl_number;
  // Only a file has pages to let go behind the reader; the bytes of -data belong to a Tcl object.
  if (file) {
    opts.passed = release_bytes;
    opts.passed_ctx = file;
  }
  VxTextTable table(bytes, n, opts);
  VxTextError err;
  // No header is known yet at this point, so the fault is reported without a column name.
  if (!table.start(&err)) return fail(interp, kLoad, text_fault(req, err, {}));
  const std::vector<std::string>& header = table.names();
  std::vector<int> chosen;
  if (!choose_columns(interp, req, table.columns(), header, &chosen)) return TCL_ERROR;
  // Without -columns an empty table leaves chosen empty and gets past choose_columns. Stopping
  // here also keeps chosen.size() from being 0 in the division below.
  if (table.columns() == 0) return fail(interp, kLoad, req.label + " holds no data");
  VxNumType type = req.as_given ? req.as : VxNumType::kFloat64;

  std::vector<Pending> made;
  std::vector<std::string> names;
  if (req.matrix.empty()) {
    // The advice to use -names is added when the names were not given by the caller.
    if (!column_names(interp, req, chosen, header, &names) ||
        !names_free(interp, names, req.names == nullptr))
      return TCL_ERROR;
  } else if (!names_free(interp, {req.matrix})) {
    return TCL_ERROR;
  }
  // An upper limit on the rows, needed before reading because the sinks hold plain pointers into
  // buffers that can't grow meanwhile.
  size_t bound = table.row_bound();
  // One sink for each column of the table, not for each chosen one; those left without data belong
  // to columns that were not asked for.
  std::vector<VxTextColumn> sinks(static_cast<size_t>(table.columns()));
  if (req.matrix.empty()) {
    for (size_t k = 0; k < chosen.size(); k++) {
      Pending p;
      p.name = names[k];
      p.type = type;
      if (!p.allocate(bound)) return fail(interp, kLoad, "not enough memory for " + req.label);
      VxTextColumn& sink = sinks[static_cast<size_t>(chosen[k])];
      // A sink that already has data means that the same column was chosen before.
      if (sink.data) return fail(interp, kLoad, "-columns names a column twice");
      // The last member is the distance between rows in elements: 1 for a vector, the number of
      // chosen columns for a matrix.
      sink = {p.data, type, 1};
      made.push_back(std::move(p));
    }
  } else {
    Pending p;
    p.name = req.matrix;
    p.type = type;
    // The division tests the product of rows and columns for overflow before it is formed.
    if (bound > SIZE_MAX / chosen.size() || !p.allocate(bound * chosen.size()))
      return fail(interp, kLoad, "not enough memory for " + req.label);
    size_t esize = static_cast<size_t>(vxP_num_size(type));
    for (size_t k = 0; k < chosen.size(); k++) {
      VxTextColumn& sink = sinks[static_cast<size_t>(chosen[k])];
      if (sink.data) return fail(interp, kLoad, "-columns names a column twice");
      // Columns are interleaved by row in the order chosen. For -columns {4 1} as doubles, column
      // 4 starts at byte 0 and column 1 at byte 8, and both advance by 2 elements, or 16 bytes, a
      // row.
      sink = {static_cast<char*>(p.data) + k * esize, type, chosen.size()};
    }
    made.push_back(std::move(p));
  }
  size_t rows = 0;
  if (!table.read(sinks.data(), &rows, &err)) return fail(interp, kLoad, text_fault(req, err, header));
  // Comes after the read because the true number of rows is known only now, and before the casts
  // to int below.
  if (!fits(interp, req, rows, chosen.size())) return TCL_ERROR;
  for (Pending& p : made) {
    p.extent[0] = static_cast<int>(rows);
    // One chosen column gives a vector even with -matrix.
    if (!req.matrix.empty() && chosen.size() > 1) {
      p.rank = 2;
      p.extent[1] = static_cast<int>(chosen.size());
    }
    p.shrink();
  }
  return make_all(interp, made, req.persist);
}

// ---- Binary ----

std::string value_fault(const char* what, size_t index, VxNumFault fault, VxNumType to) {
  // Words the fault of a value that was not decoded, for example "record 12 is beyond the range of
  // an int matrix".
  std::string kind = to == VxNumType::kInt32 ? "an int matrix" : "the matrix";
  return std::string(what) + " " + std::to_string(index) +
         (fault == VxNumFault::kRange ? " is beyond the range of " : " can't be held by ") + kind;
}

// Decodes n values, the k-th at src + k * stride, into element k * step of
// the pending matrix's data from element first on.
[[nodiscard]] bool decode_into(Tcl_Interp* interp, const LoadRequest& req, const unsigned char* src,
                               size_t stride, size_t n, VxNumType from, bool big, Pending* p,
                               size_t first, size_t step, const char* what) {
  // Set by the decoder when it stops early, and read in that case alone. The number of values done
  // is then also the index of the one that failed.
  VxNumFault fault;
  size_t esize = static_cast<size_t>(vxP_num_size(p->type));
  char* base = static_cast<char*>(p->data) + first * esize;
  if (step == 1) {
    size_t done = vxP_num_decode(src, stride, n, from, big, base, p->type, &fault);
    if (done == n) return true;
    fail(interp, kLoad, req.label + ": " + value_fault(what, done, fault, p->type));
    return false;
  }
  // Scattered into the rows of a matrix: through a block at a time.
  constexpr size_t kBlock = 4096;
  // The decoder writes its values side by side, so a column of a matrix is decoded into this block
  // first and then spread out. 10000 values take blocks of 4096, 4096 and 1808.
  std::vector<unsigned char> block(kBlock * esize);
  for (size_t at = 0; at < n; at += kBlock) {
    size_t m = std::min(kBlock, n - at);
    size_t done = vxP_num_decode(src + at * stride, stride, m, from, big, block.data(), p->type,
                                 &fault);
    if (done != m) {
      // done counts within the block; adding at gives the index within the whole column.
      fail(interp, kLoad, req.label + ": " + value_fault(what, at + done, fault, p->type));
      return false;
    }
    // Value k of the column lands in element first + k * step: for column 1 of a matrix 3 wide,
    // elements 1, 4, 7 and so on.
    for (size_t k = 0; k < m; k++)
      memcpy(base + (at + k) * step * esize, block.data() + k * esize, esize);
  }
  return true;
}

// Values that are the matrix's elements byte for byte (the same type in the
// host's order, side by side) are read from the file straight into the
// matrix, as fast as read(2) delivers them; false when that can't be done.
bool read_direct(const VxFileBytes* file, const LoadRequest& req, size_t offset, Pending* p) {
  // The last test finds a difference in byte order: big-endian data on a little-endian host makes
  // both sides true, little-endian data on a big-endian host makes both false. Callers must
  // already know that the values lie side by side.
  if (!file || p->type != req.type || req.big == vxP_host_is_little()) return false;
  // The length comes from the extents, which must be set by now. After a false return the caller
  // decodes the same values from the mapped bytes, overwriting whatever a partial read left.
  return file->read_at(offset, p->data, p->count() * static_cast<size_t>(vxP_num_size(p->type)));
}

// Treats the data after -offset as records of stride values each, a column being one place in the
// record. All the sizes are checked against the bytes there are before anything is allocated or
// read.
int load_raw(Tcl_Interp* interp, const LoadRequest& req, const unsigned char* bytes, size_t n,
             const VxFileBytes* file) {
  if (!req.type_given)
    return fail(interp, kLoad, "raw data needs -type (" + type_list() + ")");
  const size_t esize = static_cast<size_t>(vxP_num_size(req.type));
  std::vector<std::string> given_names;
  if (req.names && !list_words(interp, req.names, &given_names)) return TCL_ERROR;
  // A record holds stride values: the number of names by default.
  long long stride = req.stride;
  // With -names {x y z} and no -stride a record holds 3 values; with neither, each value is a
  // record.
  if (stride == 0) stride = given_names.empty() ? 1 : static_cast<long long>(given_names.size());
  // choose_columns takes the number of columns as an int.
  if (stride > INT_MAX) return fail(interp, kLoad, "-stride is too large");
  std::vector<int> chosen;
  if (!choose_columns(interp, req, static_cast<int>(stride), {}, &chosen)) return TCL_ERROR;
  // Names may cover just the front of a record: -stride 4 with two names and no -columns reads
  // columns 0 and 1 and skips the other two.
  if (!req.columns && !given_names.empty() && given_names.size() < chosen.size())
    chosen.resize(given_names.size());
  const size_t record = static_cast<size_t>(stride) * esize;
  // An offset equal to the size passes here and is refused further down, as no record is left.
  if (static_cast<unsigned long long>(req.offset) > n)
    return fail(interp, kLoad,
                req.label + ": -offset " + std::to_string(req.offset) + " is beyond its " +
                    std::to_string(n) + " bytes");
  const size_t avail = n - static_cast<size_t>(req.offset);
  size_t records = 0;
  if (req.count >= 0) {
    records = static_cast<size_t>(req.count);
    // Compared by division, so that a huge -count can't overflow. With -count given, bytes after
    // the last record are ignored.
    if (records > avail / record)
      return fail(interp, kLoad,
                  req.label + " is truncated: " + std::to_string(records) + " records of " +
                      std::to_string(record) + " bytes after offset " +
                      std::to_string(req.offset) + " need " +
                      std::to_string(static_cast<unsigned long long>(records) * record) +
                      " bytes, it has " + std::to_string(avail));
  } else {
    records = avail / record;
    // Without -count a remainder is an error: 100 bytes in 12-byte records are 8 records and 4
    // bytes over.
    if (avail % record)
      return fail(interp, kLoad,
                  req.label + " is truncated: " + std::to_string(avail) + " bytes after offset " +
                      std::to_string(req.offset) + " are not a whole number of " +
                      std::to_string(record) + "-byte records");
  }
  if (!fits(interp, req, records, chosen.size())) return TCL_ERROR;
  // Without -as the element type of the file decides which matrix type is used.
  const VxNumType type = req.as_given ? req.as : vxP_num_matrix_type(req.type);
  const unsigned char* src = bytes + req.offset;

  std::vector<Pending> made;
  if (req.matrix.empty()) {
    std::vector<std::string> names;
    if (!column_names(interp, req, chosen, {}, &names) || !names_free(interp, names))
      return TCL_ERROR;
    for (size_t k = 0; k < chosen.size(); k++) {
      Pending p;
      p.name = names[k];
      p.type = type;
      p.extent[0] = static_cast<int>(records);
      if (!p.allocate(records)) return fail(interp, kLoad, "not enough memory for " + req.label);
      // Counted from the start of the file, offset included, since read_at takes such a position;
      // the decoder uses the same one within bytes.
      size_t at = static_cast<size_t>(req.offset) + static_cast<size_t>(chosen[k]) * esize;
      // A record of one value means that the values are side by side, which read_direct needs.
      // Otherwise the decoder steps a whole record from one value to the next.
      if (!(record == esize && read_direct(file, req, at, &p)) &&
          !decode_into(interp, req, bytes + at, record, records, req.type, req.big, &p, 0, 1,
                       "record"))
        return TCL_ERROR;
      made.push_back(std::move(p));
    }
  } else {
    if (!names_free(interp, {req.matrix})) return TCL_ERROR;
    Pending p;
    p.name = req.matrix;
    p.type = type;
    p.extent[0] = static_cast<int>(records);
    if (chosen.size() > 1) {
      p.rank = 2;
      p.extent[1] = static_cast<int>(chosen.size());
    }
    if (!p.allocate(p.count())) return fail(interp, kLoad, "not enough memory for " + req.label);
    // Whole records side by side are one run of values.
    bool whole = static_cast<size_t>(stride) == chosen.size();
    // Holds when the choice is 0, 1, 2 and so on up to the stride. The columns {1 0} of a 2-value
    // record have the right number but the wrong order, and take the path by column.
    for (size_t k = 0; whole && k < chosen.size(); k++) whole = chosen[k] == static_cast<int>(k);
    if (whole) {
      // A fault is counted in values here, not in records: with 3 columns, value 7 is column 1 of
      // record 2.
      if (!read_direct(file, req, static_cast<size_t>(req.offset), &p) &&
          !decode_into(interp, req, src, esize, p.count(), req.type, req.big, &p, 0, 1, "value"))
        return TCL_ERROR;
    } else {
      // One pass over the records for each column, column k filling every chosen.size()-th element
      // from element k on.
      for (size_t k = 0; k < chosen.size(); k++)
        if (!decode_into(interp, req, src + static_cast<size_t>(chosen[k]) * esize, record,
                         records, req.type, req.big, &p, k, chosen.size(), "record"))
          return TCL_ERROR;
    }
    made.push_back(std::move(p));
  }
  return make_all(interp, made, req.persist);
}

// Reads an array of shape (count elements in all) into the one matrix name,
// element (i, j, k) from src + i * step[0] + j * step[1] + k * step[2]
// bytes, of type from, big-endian when big is set.
int load_whole(Tcl_Interp* interp, const LoadRequest& req, const std::string& name,
               const unsigned char* src, const std::vector<size_t>& shape, const size_t* step,
               size_t count, VxNumType from, bool big) {
  // The callers have made sure of one to three dimensions, extents that fit an int and a count
  // above 0; the division by the last extent below depends on that.
  if (!names_free(interp, {name})) return TCL_ERROR;
  const size_t esize = static_cast<size_t>(vxP_num_size(from));
  Pending p;
  p.name = name;
  p.type = req.as_given ? req.as : vxP_num_matrix_type(from);
  p.rank = static_cast<int>(shape.size());
  for (size_t k = 0; k < shape.size(); k++) p.extent[k] = static_cast<int>(shape[k]);
  if (!p.allocate(count)) return fail(interp, kLoad, "not enough memory for " + req.label);
  // Elements side by side in row order are read in one run; otherwise each
  // row of the matrix (its last index running) with the stride of that index.
  size_t last = shape.size() - 1;
  bool side_by_side = true;
  size_t along = esize;
  // Walks from the last dimension to the first, comparing each step with that of a packed array.
  // Doubles of shape 2x3 are packed with steps 24 and 8; in Fortran order the steps are 8 and 16,
  // and the last one already differs. A dimension of length 1 can have any step, as it is not
  // walked.
  for (size_t k = shape.size(); k-- > 0;) {
    if (shape[k] > 1 && step[k] != along) side_by_side = false;
    along *= shape[k];
  }
  size_t run = shape[last];
  // Each run is one line along the last dimension: a shape of 2x3x4 has 6 runs of 4.
  size_t runs = count / run;
  if (side_by_side) {
    if (!decode_into(interp, req, src, esize, count, from, big, &p, 0, 1, "value"))
      return TCL_ERROR;
  } else {
    for (size_t r = 0; r < runs; r++) {
      // The indices of the run's first element: r spells them out in C order.
      size_t rest = r, offset = 0;
      // Takes the indices off r from the last but one dimension upwards. For shape 2x3x4, r = 4
      // gives 4 % 3 = 1 for the middle index and then 1 for the first, so the run starts at
      // element (1, 1, 0).
      for (size_t k = last; k-- > 0;) {
        offset += (rest % shape[k]) * step[k];
        rest /= shape[k];
      }
      // The matrix is filled in row order, so run r goes to element r * run whatever the order of
      // the source.
      if (!decode_into(interp, req, src + offset, step[last], run, from, big, &p, r * run, 1,
                       "value"))
        return TCL_ERROR;
    }
  }
  std::vector<Pending> made;
  made.push_back(std::move(p));
  return make_all(interp, made, req.persist);
}

int load_npy(Tcl_Interp* interp, const LoadRequest& req, const unsigned char* bytes, size_t n) {
  VxNpyHeader h;
  // An empty string means success; otherwise it says what is wrong with the header.
  std::string problem = vxP_npy_read_header(bytes, n, &h);
  if (!problem.empty()) return fail(interp, kLoad, req.label + ": " + problem);
  std::vector<size_t> shape = h.shape;
  // An array without dimensions is a single number and becomes a vector of one element.
  if (shape.empty()) shape.push_back(1);
  if (shape.size() > 3)
    return fail(interp, kLoad,
                req.label + " holds an array of " + std::to_string(shape.size()) +
                    " dimensions, a matrix has at most 3");
  // Must come before load_whole, which divides by the last extent.
  if (h.count == 0) return fail(interp, kLoad, req.label + " holds no data");
  for (size_t d : shape)
    if (d > static_cast<size_t>(INT_MAX) || h.count > static_cast<size_t>(INT_MAX))
      return fail(interp, kLoad, req.label + " holds too many values for a matrix");
  const VxNumType type = req.as_given ? req.as : vxP_num_matrix_type(h.type);
  const size_t esize = static_cast<size_t>(vxP_num_size(h.type));
  const unsigned char* src = bytes + h.data_offset;
  // The byte distance between neighbours along each dimension.
  size_t step[3] = {0, 0, 0};
  size_t along = esize;
  // Starts with the dimension whose neighbours are adjacent, the first in Fortran order and the
  // last in C order. Doubles of shape 2x3 get steps 24 and 8 in C order, 8 and 16 in Fortran
  // order.
  for (size_t k = 0; k < shape.size(); k++) {
    size_t d = h.fortran ? k : shape.size() - 1 - k;
    step[d] = along;
    along *= shape[d];
  }

  std::vector<Pending> made;
  bool split = req.names || req.columns;
  if (split && shape.size() != 1 && shape.size() != 2)
    return fail(interp, kLoad,
                req.label + " holds an array of 3 dimensions: it is read whole, with -matrix");
  if (split && req.matrix.empty()) {
    // One matrix per column of a table (the one column of a vector).
    size_t rows = shape[0];
    // For a vector just column 0 is accepted, and step[1] is 0, so the offset below is 0 too.
    int columns = shape.size() == 2 ? static_cast<int>(shape[1]) : 1;
    std::vector<int> chosen;
    std::vector<std::string> names;
    if (!choose_columns(interp, req, columns, {}, &chosen) ||
        !column_names(interp, req, chosen, {}, &names) || !names_free(interp, names))
      return TCL_ERROR;
    for (size_t k = 0; k < chosen.size(); k++) {
      Pending p;
      p.name = names[k];
      p.type = type;
      p.extent[0] = static_cast<int>(rows);
      if (!p.allocate(rows)) return fail(interp, kLoad, "not enough memory for " + req.label);
      // Column c starts c * step[1] bytes in, and its rows are step[0] apart, which holds for both
      // storage orders.
      if (!decode_into(interp, req, src + static_cast<size_t>(chosen[k]) * step[1], step[0], rows,
                       h.type, h.big, &p, 0, 1, "row"))
        return TCL_ERROR;
      made.push_back(std::move(p));
    }
    return make_all(interp, made, req.persist);
  }
  // A file gives its root name when -matrix is missing: "out/field.npy" makes the matrix field.
  // Bytes given with -data have no name to fall back on.
  std::string name = req.matrix.empty() ? (req.file ? root_name(req.file) : "") : req.matrix;
  if (name.empty()) return fail(interp, kLoad, "-data needs -names or -matrix");
  return load_whole(interp, req, name, src, shape, step, h.count, h.type, h.big);
}

// ---- vurdex::load ----

[[nodiscard]] bool parse_load(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                              LoadRequest* req) {
  Tcl_Size k = 1;
  // A first word that starts with a dash is read as an option, so such a file has to be named with
  // a folder, as in "./-x".
  if (objc >= 2 && Tcl_GetString(objv[1])[0] != '-') req->file = objv[k++];
  for (; k < objc; k += 2) {
    int index = 0;
    // With flags 0 Tcl accepts an abbreviation that fits one option: -mat is -matrix, while -m is
    // ambiguous with -missing.
    if (Tcl_GetIndexFromObjStruct(interp, objv[k], load_options, sizeof(OptionRow), "option", 0,
                                  &index) != TCL_OK)
      return false;
    const OptionRow& row = load_options[index];
    // Kept for the check of formats at the end. An option given twice sets the same bit, and its
    // later value wins.
    req->given |= 1u << index;
    if (!row.arg) {
      // A flag has no value, so this takes back one of the two words by which the loop advances.
      k--;
      req->persist = true;
      continue;
    }
    if (k + 1 >= objc) {
      fail(interp, kLoad, std::string("value for \"") + row.name + "\" missing");
      return false;
    }
    Tcl_Obj* v = objv[k + 1];
    int choice = 0;
    switch (index) {
      case kOptAs:
        if (Tcl_GetIndexFromObj(interp, v, matrix_type_names, "matrix type", 0, &choice) != TCL_OK)
          return false;
        req->as = matrix_types[choice];
        req->as_given = true;
        break;
      case kOptByteorder:
        if (Tcl_GetIndexFromObj(interp, v, byteorder_names, "byte order", 0, &choice) != TCL_OK)
          return false;
        req->big = choice == 1;
        break;
      case kOptColumns:
        req->columns = v;
        break;
      case kOptComment:
        if (!one_char(interp, kLoad, "-comment", v, true, &req->comment)) return false;
        break;
      case kOptCount:
        if (!count_word(interp, kLoad, "-count", v, 1, &req->count)) return false;
        break;
      case kOptData:
        req->data = v;
        break;
      case kOptFormat:
        if (Tcl_GetIndexFromObj(interp, v, format_names, "format", 0, &choice) != TCL_OK)
          return false;
        req->format = static_cast<Format>(choice);
        req->format_given = true;
        break;
      case kOptMatrix:
        req->matrix = Tcl_GetString(v);
        break;
      case kOptMissing:
        if (Tcl_GetIndexFromObj(interp, v, missing_names, "missing mode", 0, &choice) != TCL_OK)
          return false;
        req->missing_nan = choice == 0;
        break;
      case kOptNames:
        req->names = v;
        break;
      case kOptOffset:
        if (!count_word(interp, kLoad, "-offset", v, 0, &req->offset)) return false;
        break;
      case kOptSep:
        if (!one_char(interp, kLoad, "-sep", v, false, &req->sep)) return false;
        req->sep_given = true;
        break;
      case kOptSkip:
        if (!count_word(interp, kLoad, "-skip", v, 0, &req->skip)) return false;
        break;
      case kOptStride:
        if (!count_word(interp, kLoad, "-stride", v, 1, &req->stride)) return false;
        break;
      case kOptType:
        if (!element_type(interp, kLoad, v, &req->type)) return false;
        req->type_given = true;
        break;
    }
  }
  // True when both are missing and when both are given; either way the usage is the answer, in its
  // two forms.
  if (!req->file == !req->data) {
    Tcl_WrongNumArgs(interp, 1, objv, load_usage);
    Tcl_AppendResult(interp, " or \"", Tcl_GetString(objv[0]), " ", load_data_usage, "\"",
                     nullptr);
    return false;
  }
  if (req->names && !req->matrix.empty()) {
    fail(interp, kLoad, "-names and -matrix exclude each other");
    return false;
  }
  char sep = 0;
  // Bytes given with -data have no extension, so they count as raw unless -format says otherwise.
  Format implied = req->file ? format_of(req->file, &sep) : kRaw;
  if (!req->format_given) req->format = implied;
  // An explicit -sep wins. Otherwise "a.tsv" read as csv keeps its tab, "a.txt" with -format csv
  // gets a comma, and "a.csv" with -format text gets 0.
  if (!req->sep_given) req->sep = req->format == kCsv ? (implied == kCsv ? sep : ',') : 0;
  // Waits until all the words are read, because -format may come after the options it rules out:
  // "-skip 2 -format raw" is refused in either order.
  for (int o = 0; o < kLoadOptionCount; o++) {
    if ((req->given & (1u << o)) && !(load_options[o].formats & format_bit(req->format))) {
      fail(interp, kLoad,
           std::string(load_options[o].name) + " does not apply to " +
               format_names[req->format] + " data");
      return false;
    }
  }
  req->label = req->file ? Tcl_GetString(req->file) : "-data";
  return true;
}

int load_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  LoadRequest req;
  if (!parse_load(interp, objc, objv, &req)) return TCL_ERROR;
  const unsigned char* bytes = nullptr;
  size_t n = 0;
  // Declared here so that the mapping lasts until the reader returns, as bytes points into it.
  VxFileBytes file;
  if (req.data) {
    Tcl_Size len = 0;
    // Text formats take the string form of -data, while the binary ones need the bytes of a byte
    // array.
    if (req.format == kCsv || req.format == kText) {
      bytes = reinterpret_cast<const unsigned char*>(Tcl_GetStringFromObj(req.data, &len));
    } else {
      bytes = Tcl_GetByteArrayFromObj(req.data, &len);
      if (!bytes) return fail(interp, kLoad, "-data is not a byte array");
    }
    n = static_cast<size_t>(len);
  } else {
    std::string error;
    if (!file.open(req.file, &error)) return fail(interp, kLoad, error);
    bytes = file.data();
    n = file.size();
  }
  switch (req.format) {
    case kCsv:
    case kText:
      return load_text(interp, req, reinterpret_cast<const char*>(bytes), n,
                       req.data ? nullptr : &file);
    case kRaw:
      return load_raw(interp, req, bytes, n, req.data ? nullptr : &file);
    case kNpy:
      return load_npy(interp, req, bytes, n);
  }
  return TCL_ERROR;
}

// ---- Out ----

const char* kSave = "vurdex::save";
const char* kBytes = "vurdex::bytes";

[[nodiscard]] bool lookup(Tcl_Interp* interp, const char* cmd, Tcl_Obj* name, VxMatrix** out) {
  // Cleared so that the test for an empty result below sees what this search left and not
  // something older.
  Tcl_ResetResult(interp);
  *out = VxMatrixLookup(interp, Tcl_GetString(name));
  if (*out) return true;
  std::string why = Tcl_GetStringResult(interp);
  if (why.empty()) why = std::string("No matrix operator named \"") + Tcl_GetString(name) + "\"";
  fail(interp, cmd, why);
  return false;
}

std::string encode_fault(const char* cmd, const VxMatrix* m, size_t index, VxNumFault fault,
                         VxNumType to) {
  return std::string("element ") + std::to_string(index) + " of matrix \"" + m->cmdName +
         "\" (" + [&] {
           // The value is worked out in a lambda so that its buffer stays local; 17 significant
           // digits are enough to tell any two doubles apart.
           char buf[40];
           double v = vxP_num_value(VxMatrixData(m), VxMatrixNumType(m), index);
           snprintf(buf, sizeof buf, "%.17g", v);
           return std::string(buf);
         }() + ") " + (fault == VxNumFault::kRange ? "is beyond the range of " : "can't be stored as ") +
         vxP_num_info(to).name;
}

// A value as text that reads back as the same element: the shortest form
// for floats and doubles.
size_t format_value(const VxMatrix* m, size_t i, char* buf) {
  // Returns the length of the text. An int is written with a limit of 32 bytes, so buf must have
  // at least that many.
  switch (VxMatrixNumType(m)) {
    case VxNumType::kFloat32:
      return static_cast<size_t>(VxFormatReal(m->floatData[i], buf));
    case VxNumType::kFloat64:
      return static_cast<size_t>(VxFormatReal(m->doubleData[i], buf));
    default:
      return static_cast<size_t>(snprintf(buf, 32, "%d", m->intData[i]));
  }
}

// Goes through options, matrices and shapes before it opens the output, so that a wrong word or an
// unknown matrix leaves the target file untouched.
int save_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 3) {
    Tcl_WrongNumArgs(interp, 1, objv, save_usage);
    return TCL_ERROR;
  }
  Tcl_Obj* path = objv[1];
  char sep = 0;
  Format format = format_of(path, &sep);
  bool format_given = false, sep_given = false, header = true, big = false, type_given = false;
  VxNumType type = VxNumType::kFloat64;
  unsigned given = 0;
  Tcl_Size k = 2;
  // An option needs a word after it, so the last word is taken as a matrix name even if it starts
  // with a dash. The first word without a dash ends the options.
  for (; k + 1 < objc && Tcl_GetString(objv[k])[0] == '-'; k += 2) {
    int index = 0, choice = 0;
    if (Tcl_GetIndexFromObjStruct(interp, objv[k], save_options, sizeof(OptionRow), "option", 0,
                                  &index) != TCL_OK)
      return TCL_ERROR;
    given |= 1u << index;
    Tcl_Obj* v = objv[k + 1];
    switch (index) {
      case kSaveByteorder:
        if (Tcl_GetIndexFromObj(interp, v, byteorder_names, "byte order", 0, &choice) != TCL_OK)
          return TCL_ERROR;
        big = choice == 1;
        break;
      case kSaveFormat:
        if (Tcl_GetIndexFromObj(interp, v, format_names, "format", 0, &choice) != TCL_OK)
          return TCL_ERROR;
        format = static_cast<Format>(choice);
        format_given = true;
        break;
      case kSaveHeader: {
        int b = 0;
        if (Tcl_GetBooleanFromObj(interp, v, &b) != TCL_OK) return TCL_ERROR;
        header = b != 0;
        break;
      }
      case kSaveSep:
        if (!one_char(interp, kSave, "-sep", v, false, &sep)) return TCL_ERROR;
        sep_given = true;
        break;
      case kSaveType:
        if (!element_type(interp, kSave, v, &type)) return TCL_ERROR;
        type_given = true;
        break;
    }
  }
  // Reached when the options used up all the words and no matrix was named.
  if (k >= objc) {
    Tcl_WrongNumArgs(interp, 1, objv, save_usage);
    return TCL_ERROR;
  }
  // With -format csv the separator of a .csv or .tsv name is kept and any other name gets a comma.
  // The next line gives plain text a blank, as a 0 can't be written between the fields.
  if (format_given && !sep_given) sep = format == kCsv ? (sep ? sep : ',') : 0;
  if (format == kText && !sep_given) sep = ' ';
  for (int o = 0; o < kSaveOptionCount; o++)
    if ((given & (1u << o)) && !(save_options[o].formats & format_bit(format)))
      return fail(interp, kSave,
                  std::string(save_options[o].name) + " does not apply to " +
                      format_names[format] + " data");

  std::vector<VxMatrix*> ms;
  for (; k < objc; k++) {
    VxMatrix* m = nullptr;
    if (!lookup(interp, kSave, objv[k], &m)) return TCL_ERROR;
    ms.push_back(m);
  }
  // Several matrices are the columns of a table: one dimension each, all
  // of one length. One matrix is written with its own shape.
  size_t rows = static_cast<size_t>(ms[0]->extent[0]);
  size_t columns = ms.size();
  if (ms.size() > 1) {
    for (VxMatrix* m : ms) {
      // The length test below compares counts with the first matrix's first extent, which is its
      // full length once its rank is known to be 1.
      if (m->rank != 1)
        return fail(interp, kSave,
                    std::string("matrix \"") + m->cmdName + "\" has " + std::to_string(m->rank) +
                        " dimensions; the columns of a table have one");
      if (static_cast<size_t>(m->count) != rows)
        return fail(interp, kSave,
                    std::string("matrices \"") + ms[0]->cmdName + "\" (" + std::to_string(rows) +
                        ") and \"" + m->cmdName + "\" (" + std::to_string(m->count) +
                        ") differ in length");
    }
  } else if (format == kCsv || format == kText) {
    if (ms[0]->rank > 2)
      return fail(interp, kSave,
                  std::string("matrix \"") + ms[0]->cmdName +
                      "\" has 3 dimensions; a table has at most 2");
    columns = ms[0]->rank == 2 ? static_cast<size_t>(ms[0]->extent[1]) : 1;
  } else {
    // Binary output of one matrix is a single run of its elements; its shape matters just for the
    // .npy header, which reads the extents itself.
    rows = static_cast<size_t>(ms[0]->count);
    columns = 1;
  }
  VxFileWriter out;
  std::string error;
  // From here on every early return drops the unfinished file and keeps the old one, since the
  // replacement takes place in finish.
  if (!out.open(path, &error)) return fail(interp, kSave, error);

  if (format == kCsv || format == kText) {
    // A lone matrix of two dimensions has one name for many columns, so it gets no header line.
    if (header && (ms.size() > 1 || ms[0]->rank == 1)) {
      std::string line;
      for (size_t c = 0; c < ms.size(); c++) {
        if (c) line += sep;
        line += ms[c]->cmdName;
      }
      line += '\n';
      out.write(line.data(), line.size());
    }
    std::string line;
    char buf[64];
    for (size_t r = 0; r < rows; r++) {
      line.clear();
      for (size_t c = 0; c < columns; c++) {
        if (c) line += sep;
        const VxMatrix* m = ms.size() > 1 ? ms[c] : ms[0];
        // A matrix is stored by rows: with 3 columns, row 2 and column 1 is element 7. With
        // several matrices each one is a column and the row is the index.
        size_t index = ms.size() > 1 ? r : r * columns + c;
        line.append(buf, format_value(m, index, buf));
      }
      line += '\n';
      out.write(line.data(), line.size());
    }
  } else {
    // Binary: each column in its own type unless -type says one for all;
    // a .npy array has one type, float64 when the columns differ.
    std::vector<VxNumType> types;
    for (VxMatrix* m : ms) types.push_back(type_given ? type : VxMatrixNumType(m));
    if (format == kNpy) {
      // One differing type turns them all into float64, so float and int columns side by side are
      // both stored as doubles. The break must follow at once, because t refers into the list just
      // overwritten.
      for (VxNumType& t : types)
        if (t != types[0]) {
          for (VxNumType& u : types) u = VxNumType::kFloat64;
          break;
        }
      std::vector<size_t> shape;
      if (ms.size() > 1) {
        shape = {rows, columns};
      } else {
        for (int d = 0; d < ms[0]->rank; d++) shape.push_back(static_cast<size_t>(ms[0]->extent[d]));
      }
      std::string h = vxP_npy_make_header(types[0], big, shape);
      out.write(h.data(), h.size());
    }
    size_t record = 0;
    // The bytes of one row over all the columns: a double and an int column make records of 12.
    for (VxNumType t : types) record += static_cast<size_t>(vxP_num_size(t));
    constexpr size_t kBlockRows = 8192;
    // Rows are encoded in blocks, so the memory needed depends on the width of a row and not on
    // the length of the matrices.
    std::vector<unsigned char> block(kBlockRows * record);
    for (size_t r0 = 0; r0 < rows; r0 += kBlockRows) {
      size_t m = std::min(kBlockRows, rows - r0);
      size_t at = 0;
      for (size_t c = 0; c < ms.size(); c++) {
        VxNumFault fault;
        // Steps through the matrix by the size of its own elements, which can differ from the size
        // written.
        const char* src = static_cast<const char*>(VxMatrixData(ms[c])) +
                          r0 * static_cast<size_t>(vxP_num_size(VxMatrixNumType(ms[c])));
        // Writing with the record as stride interleaves the columns: in 12-byte records a second
        // column that starts at byte 8 has its next value at byte 20.
        size_t done = vxP_num_encode(src, VxMatrixNumType(ms[c]), m, types[c], big,
                                     block.data() + at, record, &fault);
        // Blocks already written don't matter, as the file is abandoned before finish.
        if (done != m) return fail(interp, kSave, encode_fault(kSave, ms[c], r0 + done, fault, types[c]));
        at += static_cast<size_t>(vxP_num_size(types[c]));
      }
      out.write(block.data(), m * record);
    }
  }
  // Failures of the writes above show up here, as write itself reports nothing.
  if (!out.finish(&error)) return fail(interp, kSave, error);
  return TCL_OK;
}

// vurdex::bytes MATRIX ?-type type? ?-byteorder little|big?
int bytes_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The command, the matrix and pairs of words make an even count, so an option without its value
  // is refused here and the loop can read k + 1 freely.
  if (objc < 2 || objc % 2 != 0) {
    Tcl_WrongNumArgs(interp, 1, objv, bytes_usage);
    return TCL_ERROR;
  }
  VxMatrix* m = nullptr;
  if (!lookup(interp, kBytes, objv[1], &m)) return TCL_ERROR;
  VxNumType type = VxMatrixNumType(m);
  bool big = false;
  static const OptionRow bytes_options[] = {
      {"-byteorder", "little|big", kAll}, {"-type", "type", kAll}, {nullptr, nullptr, 0}};
  for (Tcl_Size k = 2; k < objc; k += 2) {
    int index = 0, choice = 0;
    if (Tcl_GetIndexFromObjStruct(interp, objv[k], bytes_options, sizeof(OptionRow), "option", 0,
                                  &index) != TCL_OK)
      return TCL_ERROR;
    // Index 0 is -byteorder and 1 is -type, by the order of the table above.
    if (index == 0) {
      if (Tcl_GetIndexFromObj(interp, objv[k + 1], byteorder_names, "byte order", 0, &choice) !=
          TCL_OK)
        return TCL_ERROR;
      big = choice == 1;
    } else if (!element_type(interp, kBytes, objv[k + 1], &type)) {
      return TCL_ERROR;
    }
  }
  size_t count = static_cast<size_t>(m->count);
  size_t size = count * static_cast<size_t>(vxP_num_size(type));
  // Tested before the cast to Tcl_Size, which could not hold a larger number.
  if (size > static_cast<size_t>(TCL_SIZE_MAX))
    return fail(interp, kBytes, std::string("matrix \"") + m->cmdName + "\" is too large for a byte array");
  Tcl_Obj* result = Tcl_NewByteArrayObj(nullptr, 0);
  // The elements are encoded straight into the object's own storage, sized beforehand, so no
  // second buffer is needed.
  unsigned char* out = Tcl_SetByteArrayLength(result, static_cast<Tcl_Size>(size));
  VxNumFault fault;
  size_t done = vxP_num_encode(VxMatrixData(m), VxMatrixNumType(m), count, type, big, out,
                               static_cast<size_t>(vxP_num_size(type)), &fault);
  if (done != count) {
    // The new object has not been handed to anyone, so dropping it frees it.
    Tcl_DecrRefCount(result);
    return fail(interp, kBytes, encode_fault(kBytes, m, done, fault, type));
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// ---- Arrays in the memory of another language ----

// The matrix from an array of the caller, read in place (see dataio.h).
int load_memory(Tcl_Interp* interp, const char* name, const char* type, const char* as, int rank,
                const long long* extents, const long long* strides, const void* data) {
  // There is no script behind this call: the persist flag is set here, and "-data" stands for the
  // source in messages.
  LoadRequest req;
  req.label = "-data";
  req.persist = true;
  VxNumType from;
  // Wrapped in an object so that the same check and message as for -type can be used; the
  // reference is dropped right after, on success and failure alike.
  Tcl_Obj* type_word = Tcl_NewStringObj(type ? type : "", -1);
  Tcl_IncrRefCount(type_word);
  bool type_ok = element_type(interp, kLoad, type_word, &from);
  Tcl_DecrRefCount(type_word);
  if (!type_ok) return TCL_ERROR;
  // A null or empty type name leaves the choice to the element type of the source.
  if (as && *as) {
    Tcl_Obj* word = Tcl_NewStringObj(as, -1);
    Tcl_IncrRefCount(word);
    int choice = 0;
    int status = Tcl_GetIndexFromObj(interp, word, matrix_type_names, "matrix type", 0, &choice);
    Tcl_DecrRefCount(word);
    if (status != TCL_OK) return TCL_ERROR;
    req.as = matrix_types[choice];
    req.as_given = true;
  }
  if (rank < 1 || rank > 3)
    return fail(interp, kLoad,
                req.label + " holds an array of " + std::to_string(rank) +
                    " dimensions, a matrix has at most 3");
  std::vector<size_t> shape;
  size_t step[3] = {0, 0, 0};
  size_t count = 1;
  for (int k = 0; k < rank; k++) {
    // Refused before the casts, which would turn a negative number into a huge one.
    if (extents[k] < 0 || strides[k] < 0)
      return fail(interp, kLoad, req.label + " has a negative extent or stride");
    shape.push_back(static_cast<size_t>(extents[k]));
    step[k] = static_cast<size_t>(strides[k]);
    // Keeps the running product within an int without forming it first. An extent of 0 skips the
    // division and makes the count 0, which is refused after the loop.
    if (shape.back() > static_cast<size_t>(INT_MAX) ||
        (shape.back() && count > static_cast<size_t>(INT_MAX) / shape.back()))
      return fail(interp, kLoad, req.label + " holds too many values for a matrix");
    count *= shape.back();
  }
  if (count == 0) return fail(interp, kLoad, req.label + " holds no data");
  // Another program's memory is in the host's byte order, so big is set exactly when the host is
  // not little-endian. The strides are distances in bytes, as load_whole expects.
  return load_whole(interp, req, name ? name : "", static_cast<const unsigned char*>(data), shape,
                    step, count, from, !vxP_host_is_little());
}

}  // namespace

// The commands are registered under their full names and without client data; what they need comes
// from their words and the interpreter.
int VxDataSetup(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "::vurdex::load", VxGuardedObjCmd<load_cmd>, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::save", VxGuardedObjCmd<save_cmd>, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::bytes", VxGuardedObjCmd<bytes_cmd>, nullptr, nullptr);
  return TCL_OK;
}

// The option lines of load and save are built from the tables the parsers use, so a new row shows
// up here by itself. The options of vurdex::bytes are spelled out in bytes_usage and have to be
// kept in step by hand.
std::vector<VxUsage> VxDataUsages() {
  return {
      {"vurdex::load", std::string("vurdex::load ") + load_usage},
      {"vurdex::load", std::string("vurdex::load ") + load_data_usage},
      {"vurdex::load", "options: " + option_usage(load_options)},
      {"vurdex::save", std::string("vurdex::save ") + save_usage},
      {"vurdex::save", "options: " + option_usage(save_options)},
      {"vurdex::bytes", std::string("vurdex::bytes ") + bytes_usage},
  };
}

// The entry for callers in C or another language: the same loader, with its error as text in the
// caller's buffer. Extents and strides hold rank values each, and strides are in bytes.
extern "C" DLLEXPORT int Vurdex_MatrixFromMemory(Tcl_Interp* interp, const char* name,
                                                 const char* type, const char* as, int rank,
                                                 const long long* extents,
                                                 const long long* strides, const void* data,
                                                 char* message, int message_size) {
  int status = VxGuardCommand(
      interp, [&] { return load_memory(interp, name, type, as, rank, extents, strides, data); });
  // The message is copied before the reset below wipes it, and is cut to the buffer with its
  // closing zero. On success the buffer is left as it was.
  if (status != TCL_OK && message && message_size > 0)
    snprintf(message, static_cast<size_t>(message_size), "%s", Tcl_GetStringResult(interp));
  // The caller gets the status alone: the list of names that a load leaves as its result is
  // cleared too.
  Tcl_ResetResult(interp);
  return status;
}
