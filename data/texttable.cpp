#include "data/texttable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

// How often the owner of the bytes hears how far the parse is.
constexpr size_t kReportEvery = size_t{4} << 20;

bool is_blank(char c, char sep) { return (c == ' ' || c == '\t' || c == '\r') && c != sep; }

// The number of line ends in [p, q), eight bytes at a time: each byte of
// x ^ 0x0A.. is zero where a line end was, and the sum below sets the top
// bit of exactly those bytes.
size_t count_newlines(const char* p, const char* q) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kNewlines = 0x0A0A0A0A0A0A0A0AULL;
  size_t n = 0;
  while (q - p >= 8 * 255) {
    uint64_t flags = 0;
    for (int k = 0; k < 255; k++, p += 8) {
      uint64_t w;
      memcpy(&w, p, 8);
      uint64_t x = w ^ kNewlines;
      flags += (~(((x & kLow7) + kLow7) | x | kLow7)) >> 7;
    }
    // Each byte of flags holds a count of at most 255: add them in pairs
    // into 16-bit lanes, then the lanes.
    constexpr uint64_t kBytes = 0x00FF00FF00FF00FFULL;
    uint64_t lanes = (flags & kBytes) + ((flags >> 8) & kBytes);
    n += static_cast<size_t>((lanes * 0x0001000100010001ULL) >> 48);
  }
  n += static_cast<size_t>(std::count(p, q, '\n'));
  return n;
}

// Reads the decimal number at [p, end) as from_chars does. The common forms
// (at most 19 digits making an integer up to 2^53, a power of ten up to 22)
// are the exact product or quotient of two doubles, which rounds once and
// so gives the nearest double; anything else goes through from_chars. Null
// when no number starts at p.
const char* read_decimal(const char* p, const char* end, double* v) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* s = p;
  bool negative = s < end && *s == '-';
  if (negative) s++;
  // The digits wrap past 19 of them; the count sends such numbers to
  // from_chars.
  uint64_t m = 0;
  const char* first = s;
  while (s < end && static_cast<unsigned>(*s - '0') < 10) m = m * 10 + static_cast<uint64_t>(*s++ - '0');
  ptrdiff_t digits = s - first;
  ptrdiff_t fraction = 0;
  if (s < end && *s == '.') {
    const char* f = ++s;
    while (s < end && static_cast<unsigned>(*s - '0') < 10) m = m * 10 + static_cast<uint64_t>(*s++ - '0');
    fraction = s - f;
    digits += fraction;
  }
  if (digits > 0 && digits <= 19 && m <= (uint64_t{1} << 53)) {
    long exp10 = -static_cast<long>(fraction);
    if (s < end && (*s == 'e' || *s == 'E')) {
      const char* q = s + 1;
      bool eneg = q < end && *q == '-';
      if (q < end && (*q == '-' || *q == '+')) q++;
      if (q < end && static_cast<unsigned>(*q - '0') < 10) {
        long e = 0;
        for (; q < end && static_cast<unsigned>(*q - '0') < 10; q++)
          if (e < 100000) e = e * 10 + (*q - '0');
        exp10 += eneg ? -e : e;
        s = q;
      }
    }
    if (exp10 >= -22 && exp10 <= 22) {
      double x = static_cast<double>(m);
      x = exp10 >= 0 ? x * kPow10[exp10] : x / kPow10[-exp10];
      *v = negative ? -x : x;
      return s;
    }
  }
  std::from_chars_result r = std::from_chars(p, end, *v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond a double: strtod gives the infinity or the zero Tcl gives.
    std::string text(p, r.ptr);
    *v = strtod(text.c_str(), nullptr);
    return r.ptr;
  }
  return r.ec == std::errc() ? r.ptr : nullptr;
}

}  // namespace

VxTextTable::VxTextTable(const char* bytes, size_t n, const VxTextOptions& options)
    : begin_(bytes), p_(bytes), end_(bytes + n), options_(options) {
  // A separator of one blank is the blank-separated form.
  if (options_.sep == ' ') options_.sep = 0;
  // A byte-order mark, as some spreadsheets write, is not part of a field.
  if (n >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  // The fast path reads numbers up to the first character that is not one;
  // a separator or comment character a number may hold needs the general
  // path.
  auto in_numbers = [](char c) { return c && strchr("0123456789+-.eEnNaAiIfFtTyY()_x", c); };
  fast_ = !in_numbers(options_.sep) && !in_numbers(options_.comment);
}

std::string VxTextTable::text(const Field& f) {
  std::string s(f.begin, f.end);
  if (f.escapes) {
    // A doubled quote inside quotes stands for one.
    std::string out;
    for (size_t k = 0; k < s.size(); k++) {
      out += s[k];
      if (s[k] == '"' && k + 1 < s.size() && s[k + 1] == '"') k++;
    }
    return out;
  }
  return s;
}

bool VxTextTable::number(const Field& f, double* v) const {
  const char* b = f.begin;
  const char* e = f.end;
  if (f.escapes || b == e) return false;
  // from_chars reads neither a plus sign nor the blanks inside quotes.
  if (f.quoted) {
    while (b < e && (*b == ' ' || *b == '\t')) b++;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) e--;
  }
  const char* digits = b;
  if (digits < e && *digits == '+') {
    digits++;
    if (digits < e && *digits == '-') return false;
  }
  if (read_decimal(digits, e, v) == e) return true;
  return options_.number && options_.number(options_.number_ctx, b, static_cast<size_t>(e - b), v);
}

void VxTextTable::report(size_t offset) {
  if (options_.passed && offset >= reported_ + kReportEvery) {
    reported_ = offset;
    options_.passed(options_.passed_ctx, offset);
  }
}

bool VxTextTable::next_line(bool* bad) {
  const char sep = options_.sep;
  const char comment = options_.comment;
  const char* p = p_;
  const char* end = end_;
  auto at_line_end = [&](const char* q) {
    return q == end || *q == '\n' || (comment && *q == comment);
  };
  *bad = false;
  while (p < end) {
    fields_.clear();
    line_ = next_number_;
    bool after_sep = false;
    for (;;) {
      while (p < end && is_blank(*p, sep)) p++;
      if (at_line_end(p)) {
        if (after_sep) fields_.push_back({p, p, false, false});
        break;
      }
      if (sep && *p == sep) {
        fields_.push_back({p, p, false, false});
        p++;
        after_sep = true;
        continue;
      }
      Field f{p, p, false, false};
      if (*p == '"') {
        // A quoted field runs to the quote that is not doubled; it may hold
        // separators, comment characters and line ends.
        const char* q = ++p;
        for (;;) {
          q = static_cast<const char*>(memchr(q, '"', static_cast<size_t>(end - q)));
          if (!q) {
            *bad = true;
            p_ = end;
            return false;
          }
          if (q + 1 < end && q[1] == '"') {
            f.escapes = true;
            q += 2;
            continue;
          }
          break;
        }
        next_number_ += static_cast<size_t>(std::count(p, q, '\n'));
        f = {p, q, true, f.escapes};
        p = q + 1;
        // Anything between the closing quote and the separator is ignored.
        while (p < end && !at_line_end(p) && !(sep ? *p == sep : is_blank(*p, sep))) p++;
      } else if (sep) {
        while (p < end && *p != sep && *p != '\n' && !(comment && *p == comment)) p++;
        f.end = p;
        while (f.end > f.begin && is_blank(f.end[-1], sep)) f.end--;
      } else {
        while (p < end && !is_blank(*p, sep) && *p != '\n' && !(comment && *p == comment)) p++;
        f.end = p;
      }
      fields_.push_back(f);
      after_sep = false;
      if (!sep) continue;
      while (p < end && is_blank(*p, sep)) p++;
      if (p < end && *p == sep) {
        p++;
        after_sep = true;
      }
    }
    // Past the comment, if any, and the line end.
    if (p < end && *p != '\n') {
      const void* nl = memchr(p, '\n', static_cast<size_t>(end - p));
      p = nl ? static_cast<const char*>(nl) : end;
    }
    if (p < end) {
      p++;
      next_number_++;
    }
    if (!fields_.empty()) {
      p_ = p;
      return true;
    }
  }
  p_ = p;
  return false;
}

bool VxTextTable::start(VxTextError* err) {
  for (size_t k = 0; k < options_.skip && p_ < end_; k++) {
    const void* nl = memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    p_ = nl ? static_cast<const char*>(nl) + 1 : end_;
    next_number_++;
  }
  const char* line_start = p_;
  size_t line_number = next_number_;
  bool bad = false;
  // Blank and comment lines before the first line of fields go unread.
  if (next_line(&bad)) {
    bool header = false;
    double v;
    for (const Field& f : fields_)
      if (f.begin != f.end && !number(f, &v)) header = true;
    columns_ = static_cast<int>(fields_.size());
    if (header) {
      for (const Field& f : fields_) names_.push_back(text(f));
      data_ = p_;
      data_line_ = next_number_;
    } else {
      data_ = line_start;
      data_line_ = line_number;
    }
  } else {
    data_ = p_;
    data_line_ = next_number_;
  }
  if (bad) {
    *err = VxTextError();
    err->line = line_;
    err->what = "has a quote that is not closed";
    return false;
  }
  return true;
}

size_t VxTextTable::row_bound() const {
  // Counted a window at a time, so that the owner can let go of the bytes
  // counted before the parse comes back for them.
  size_t lines = 1;
  for (const char* p = data_; p < end_;) {
    const char* q = static_cast<size_t>(end_ - p) > kReportEvery ? p + kReportEvery : end_;
    lines += count_newlines(p, q);
    p = q;
    if (options_.passed) options_.passed(options_.passed_ctx, static_cast<size_t>(p - begin_));
  }
  return lines;
}

// Reads one line of plain numbers and separators straight into the sinks,
// as the general path would read it: each field a number from_chars reads
// whole, no quotes, comments or empty fields, exactly columns() fields.
// Returns false, having consumed nothing, for any other line.
bool VxTextTable::fast_line(const VxTextColumn* sinks, size_t row) {
  const char sep = options_.sep;
  const char* p = p_;
  const char* const end = end_;
  const size_t columns = static_cast<size_t>(columns_);
  for (size_t c = 0; c < columns; c++) {
    while (p < end && (*p == ' ' || (*p == '\t' && sep != '\t'))) p++;
    if (p < end && *p == '+') {
      p++;
      if (p < end && *p == '-') return false;
    }
    double v;
    const char* number_end = read_decimal(p, end, &v);
    if (!number_end || number_end == p) return false;
    p = number_end;
    while (p < end && (*p == ' ' || *p == '\r' || (*p == '\t' && sep != '\t'))) p++;
    bool last = c + 1 == columns;
    if (last) {
      if (p < end && *p != '\n') return false;
    } else if (sep) {
      if (p >= end || *p != sep) return false;
      p++;
    } else if (p >= end || *p == '\n' || number_end == p) {
      // Blank-separated fields need a blank between them.
      return false;
    }
    if (sinks[c].data) {
      if (sinks[c].type == VxNumType::kFloat64)
        static_cast<double*>(sinks[c].data)[row * sinks[c].stride] = v;
      else if (vxP_num_store(sinks[c].data, sinks[c].type, row * sinks[c].stride, v) !=
               VxNumFault::kNone)
        return false;
    }
  }
  line_ = next_number_;
  if (p < end) {
    p++;
    next_number_++;
  }
  p_ = p;
  return true;
}

bool VxTextTable::read(const VxTextColumn* sinks, size_t* rows, VxTextError* err) {
  p_ = data_;
  next_number_ = data_line_;
  const size_t bound = row_bound();
  const size_t columns = static_cast<size_t>(columns_);
  size_t row = 0;
  bool bad = false;
  auto fail = [&](int column, std::string field, std::string what) {
    *err = VxTextError();
    err->line = line_;
    err->column = column;
    err->field = std::move(field);
    err->what = std::move(what);
    *rows = row;
    return false;
  };
  while (row < bound) {
    if (fast_ && fast_line(sinks, row)) {
      row++;
      report(static_cast<size_t>(p_ - begin_));
      continue;
    }
    if (!next_line(&bad)) break;
    if (fields_.size() > columns)
      return fail(-1, "", "has " + std::to_string(fields_.size()) + " fields, the table " +
                              std::to_string(columns));
    for (size_t c = 0; c < columns; c++) {
      if (!sinks[c].data) continue;
      double v = NAN;
      if (c >= fields_.size()) {
        if (!options_.missing_nan)
          return fail(static_cast<int>(c), "",
                      "is missing (the line has " + std::to_string(fields_.size()) +
                          " fields of " + std::to_string(columns) + ")");
      } else {
        const Field& f = fields_[c];
        if (!number(f, &v)) {
          v = NAN;
          if (!options_.missing_nan)
            return fail(static_cast<int>(c), text(f),
                        f.begin == f.end ? "is empty" : "is not a number");
        }
      }
      VxNumFault fault = vxP_num_store(sinks[c].data, sinks[c].type, row * sinks[c].stride, v);
      if (fault != VxNumFault::kNone) {
        std::string field = c < fields_.size() ? text(fields_[c]) : "";
        return fail(static_cast<int>(c), field,
                    fault == VxNumFault::kRange ? "is beyond the range of an int matrix"
                                                : "can't be held by an int matrix");
      }
    }
    row++;
    report(static_cast<size_t>(p_ - begin_));
  }
  if (bad) return fail(-1, "", "has a quote that is not closed");
  *rows = row;
  return true;
}
