// Tables of numbers as text: comma-separated (or any one separator) and
// blank-separated columns, as spreadsheets, loggers and other programs
// write them. A header line may name the columns; comment lines, blank
// lines, quoted fields, CRLF line ends and a byte-order mark are taken in
// their stride. The parse is one pass over bytes in memory that stores each
// value straight into the caller's column arrays; nothing of the whole
// table is built on the way.
#ifndef VX_DATA_TEXTTABLE_H
#define VX_DATA_TEXTTABLE_H

#include <cstddef>
#include <string>
#include <vector>

#include "data/numtypes.h"

struct VxTextOptions {
  char sep = 0;              // field separator; 0: runs of blanks and tabs
  char comment = '#';        // outside quotes it ends a line's fields; 0: none
  size_t skip = 0;           // lines passed over before anything is read
  bool missing_nan = false;  // empty, absent and non-numeric fields are NaN
                             // (else each is an error)
  // Reads a field that is not a plain decimal number ("0x1F"): true with *v
  // when the field is a number after all. May be null.
  bool (*number)(void* ctx, const char* text, size_t n, double* v) = nullptr;
  void* number_ctx = nullptr;
  // Told every few megabytes how far the parse has come, so that the owner
  // of the bytes may let go of those before the offset. May be null.
  void (*passed)(void* ctx, size_t offset) = nullptr;
  void* passed_ctx = nullptr;
  // Threads that read plain lines of a large table side by side; 0: one
  // for each processor. The result is the same for any number.
  unsigned threads = 0;
};

// Where a parse failed.
struct VxTextError {
  size_t line = 0;    // from 1, as editors count
  int column = -1;    // from 0; -1 when the fault is the whole line's
  std::string field;  // the field's text (unquoted)
  std::string what;   // "is not a number", "is empty", ...
};

// The array that takes one column's values (a matrix type: float32,
// float64 or int32), or data null for a column that is not kept. Row r
// goes to element r * stride: a stride above 1 fills one column of a
// row-major matrix.
struct VxTextColumn {
  void* data = nullptr;
  VxNumType type = VxNumType::kFloat64;
  size_t stride = 1;
};

class VxTextTable {
 public:
  VxTextTable(const char* bytes, size_t n, const VxTextOptions& options);

  // Passes the skipped lines and finds the header, if any, and the first
  // data line. A header is the first line that is neither blank nor a
  // comment when one of its fields is not a number. False (with *err) when
  // a quoted field is not closed.
  bool start(VxTextError* err);
  // The header's names (empty without a header).
  const std::vector<std::string>& names() const { return names_; }
  // Fields per row: the header's, or the first data line's.
  int columns() const { return columns_; }
  // At most this many data rows follow (their lines are counted).
  size_t row_bound() const;
  // Reads every data row, column k into sinks[k] (columns() of them) at
  // the row's index. *rows is the number of data rows. False (with *err)
  // at the first field that is not a number (without missing_nan), a
  // value a column's type can't hold, a line with more fields than
  // columns(), or an unclosed quote.
  bool read(const VxTextColumn* sinks, size_t* rows, VxTextError* err);

 private:
  struct Field {
    const char* begin;
    const char* end;
    bool quoted;   // the span is inside quotes
    bool escapes;  // and holds doubled quotes
  };
  // Splits the next line that holds a field; false at the end of the bytes
  // or at an unclosed quote (*bad set).
  bool next_line(bool* bad);
  bool fast_line(const VxTextColumn* sinks, size_t row);
  // Reads the next window of lines with threads, as many as fast_line
  // would read one by one; the rows read (0: none, read on alone).
  size_t fast_window(const VxTextColumn* sinks, size_t row);
  bool number(const Field& f, double* v) const;
  static std::string text(const Field& f);
  void report(size_t offset);

  const char* begin_;
  const char* p_;
  const char* end_;
  VxTextOptions options_;
  size_t line_ = 0;        // line of the fields in fields_
  size_t next_number_ = 1; // line number at p_
  std::vector<Field> fields_;
  std::vector<std::string> names_;
  int columns_ = 0;
  const char* data_ = nullptr;  // first data line
  size_t data_line_ = 1;
  size_t reported_ = 0;
  bool fast_ = true;  // lines of plain numbers may take the fast path
  size_t threads_;    // threads for the fast path's windows
};

#endif  // VX_DATA_TEXTTABLE_H
