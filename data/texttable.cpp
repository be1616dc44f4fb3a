#include "data/texttable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// How often the owner of the bytes hears how far the parse is.
constexpr size_t kReportEvery = size_t{4} << 20;
// Tables are read in windows of kReportEvery bytes, split among threads in
// pieces of at least kPieceBytes.
constexpr size_t kPieceBytes = size_t{256} << 10;
constexpr size_t kMaxThreads = 8;

bool is_blank(char c, char sep) { return (c == ' ' || c == '\t' || c == '\r') && c != sep; }

// The number of line ends in [p, q). With SSE2, sixteen bytes at a time:
// each comparison gives -1 in the bytes that hold a line end, which are
// summed in byte lanes for at most 255 rounds and then added up by psadbw.
// Without it, eight bytes at a time: each byte of x ^ 0x0A.. is zero where
// a line end was, and the sum below sets the top bit of exactly those bytes.
size_t count_newlines(const char* p, const char* q) {
  size_t n = 0;
#ifdef __SSE2__
  const __m128i newlines = _mm_set1_epi8('\n');
  while (q - p >= 16) {
    size_t rounds = std::min<size_t>(static_cast<size_t>(q - p) / 16, 255);
    __m128i counts = _mm_setzero_si128();
    for (size_t k = 0; k < rounds; k++, p += 16) {
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(w, newlines));
    }
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    n += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#else
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kNewlines = 0x0A0A0A0A0A0A0A0AULL;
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
#endif
  n += static_cast<size_t>(std::count(p, q, '\n'));
  return n;
}

// Whether the eight bytes of w are all decimal digits.
inline bool eight_digits(uint64_t w) {
  return ((w & 0xF0F0F0F0F0F0F0F0ULL) | (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ==
         0x3333333333333333ULL;
}

// The value of eight digits read little-endian, the first digit in the
// lowest byte: pairs, then quadruples, then the whole.
inline uint32_t eight_digit_value(uint64_t w) {
  w -= 0x3030303030303030ULL;
  w = (w * 10) + (w >> 8);
  w = (((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  return static_cast<uint32_t>(w);
}

// Appends the digits at [s, end) to m, eight at a time while eight are
// there; returns where the digits end. m wraps past 19 digits, which the
// caller tells by their count.
inline __attribute__((always_inline)) const char* read_digits(const char* s, const char* end, uint64_t* m) {
  uint64_t v = *m;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t w;
  while (end - s >= 8 && (memcpy(&w, s, 8), eight_digits(w))) {
    v = v * 100000000 + eight_digit_value(w);
    s += 8;
  }
#endif
  while (s < end && static_cast<unsigned>(*s - '0') < 10) v = v * 10 + static_cast<uint64_t>(*s++ - '0');
  *m = v;
  return s;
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
  s = read_digits(s, end, &m);
  ptrdiff_t digits = s - first;
  ptrdiff_t fraction = 0;
  if (s < end && *s == '.') {
    const char* f = ++s;
    s = read_digits(s, end, &m);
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
  threads_ = options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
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

namespace {

// Reads one line of plain numbers and separators straight into the sinks,
// as the general path would read it: each field a number from_chars reads
// whole, no quotes, comments or empty fields, exactly `columns` fields.
// Returns where the next line starts (past the line end, or end), or null,
// having stored nothing that counts, for any other line.
const char* fast_row(const char* p, const char* const end, const char sep, const size_t columns,
                     const VxTextColumn* sinks, const size_t row) {
  for (size_t c = 0; c < columns; c++) {
    while (p < end && (*p == ' ' || (*p == '\t' && sep != '\t'))) p++;
    if (p < end && *p == '+') {
      p++;
      if (p < end && *p == '-') return nullptr;
    }
    double v;
    const char* number_end = read_decimal(p, end, &v);
    if (!number_end || number_end == p) return nullptr;
    p = number_end;
    while (p < end && (*p == ' ' || *p == '\r' || (*p == '\t' && sep != '\t'))) p++;
    bool last = c + 1 == columns;
    if (last) {
      if (p < end && *p != '\n') return nullptr;
    } else if (sep) {
      if (p >= end || *p != sep) return nullptr;
      p++;
    } else if (p >= end || *p == '\n' || number_end == p) {
      // Blank-separated fields need a blank between them.
      return nullptr;
    }
    if (sinks[c].data) {
      if (sinks[c].type == VxNumType::kFloat64)
        static_cast<double*>(sinks[c].data)[row * sinks[c].stride] = v;
      else if (vxP_num_store(sinks[c].data, sinks[c].type, row * sinks[c].stride, v) !=
               VxNumFault::kNone)
        return nullptr;
    }
  }
  return p < end ? p + 1 : p;
}

// A piece of a window read by one thread: its lines, counted first, then
// read from its start until its end or the first line the fast path does
// not take.
struct Piece {
  const char* begin;
  const char* end;
  size_t lines = 0;       // line ends in the piece, and one for a last line without
  size_t first_row = 0;   // the row of its first line
  size_t rows = 0;        // lines read
  const char* stop = nullptr;  // where reading stopped
};

// Runs f(k) for k in [0, n) on n threads (the caller's among them).
template <typename F>
void run_pieces(size_t n, F f) {
  std::vector<std::thread> threads;
  threads.reserve(n - 1);
  for (size_t k = 1; k < n; k++) threads.emplace_back(f, k);
  f(0);
  for (std::thread& t : threads) t.join();
}

}  // namespace

bool VxTextTable::fast_line(const VxTextColumn* sinks, size_t row) {
  const char* next = fast_row(p_, end_, options_.sep, static_cast<size_t>(columns_), sinks, row);
  if (!next) return false;
  line_ = next_number_;
  if (next > p_ && next[-1] == '\n') next_number_++;
  p_ = next;
  return true;
}

size_t VxTextTable::fast_window(const VxTextColumn* sinks, size_t row) {
  // The window ends at a line end, so that no line is split between two.
  const char* stop = static_cast<size_t>(end_ - p_) > kReportEvery ? p_ + kReportEvery : end_;
  if (stop < end_) {
    const char* nl = static_cast<const char*>(memchr(stop, '\n', static_cast<size_t>(end_ - stop)));
    stop = nl ? nl + 1 : end_;
  }
  size_t bytes = static_cast<size_t>(stop - p_);
  size_t n = std::min<size_t>({threads_, kMaxThreads, bytes / kPieceBytes});
  if (n < 2) return 0;

  std::vector<Piece> pieces(n);
  const char* at = p_;
  for (size_t k = 0; k < n; k++) {
    const char* e = k + 1 == n ? stop : p_ + bytes * (k + 1) / n;
    if (e < at) e = at;
    if (k + 1 < n) {
      const char* nl = static_cast<const char*>(memchr(e, '\n', static_cast<size_t>(stop - e)));
      e = nl ? nl + 1 : stop;
    }
    pieces[k].begin = at;
    pieces[k].end = e;
    at = e;
  }
  run_pieces(n, [&](size_t k) {
    Piece& piece = pieces[k];
    piece.lines = count_newlines(piece.begin, piece.end);
    if (piece.end > piece.begin && piece.end[-1] != '\n') piece.lines++;
  });
  size_t first = row;
  for (Piece& piece : pieces) {
    piece.first_row = first;
    first += piece.lines;
  }
  const char sep = options_.sep;
  const size_t columns = static_cast<size_t>(columns_);
  run_pieces(n, [&](size_t k) {
    Piece& piece = pieces[k];
    const char* q = piece.begin;
    size_t r = piece.first_row;
    while (q < piece.end) {
      const char* next = fast_row(q, piece.end, sep, columns, sinks, r);
      if (!next) break;
      q = next;
      r++;
    }
    piece.stop = q;
    piece.rows = r - piece.first_row;
  });

  // The rows stand up to the first piece that stopped early; the serial
  // path reads on from there, and reads alone from then on, since a table
  // with such lines would stop every window.
  size_t rows = 0;
  for (const Piece& piece : pieces) {
    rows += piece.rows;
    p_ = piece.stop;
    if (piece.stop != piece.end) {
      threads_ = 1;
      break;
    }
  }
  if (rows) {
    line_ = next_number_ + rows - 1;
    next_number_ += rows;
    if (p_[-1] != '\n') next_number_--;
  }
  return rows;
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
    if (fast_ && threads_ > 1) {
      size_t rows_read = fast_window(sinks, row);
      if (rows_read) {
        row += rows_read;
        report(static_cast<size_t>(p_ - begin_));
        continue;
      }
    }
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
