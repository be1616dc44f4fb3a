#include "data/texttable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// How often the owner of the bytes hears how far the parse is.
constexpr size_t kReportEvery = size_t{16} << 20;

bool is_blank(char c, char sep) { return (c == ' ' || c == '\t' || c == '\r') && c != sep; }

}  // namespace

VxTextTable::VxTextTable(const char* bytes, size_t n, const VxTextOptions& options)
    : begin_(bytes), p_(bytes), end_(bytes + n), options_(options) {
  // A separator of one blank is the blank-separated form.
  if (options_.sep == ' ') options_.sep = 0;
  // A byte-order mark, as some spreadsheets write, is not part of a field.
  if (n >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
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
  std::from_chars_result r = std::from_chars(digits, e, *v);
  if (r.ptr == e && r.ec == std::errc()) return true;
  if (r.ptr == e && r.ec == std::errc::result_out_of_range) {
    // Beyond a double: strtod gives the infinity or the zero Tcl gives.
    std::string s(digits, e);
    *v = strtod(s.c_str(), nullptr);
    return true;
  }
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
  return static_cast<size_t>(std::count(data_, end_, '\n')) + 1;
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
  while (row < bound && next_line(&bad)) {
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
