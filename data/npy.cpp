/*
 * Reads and writes the preamble that comes before the array data in a .npy file. Reading checks
 * the magic, takes the header length from a field whose width depends on the major version, and
 * passes exactly that many bytes to parse_dict, which walks them with a Literal cursor and hands
 * the element type to parse_descr. The element count is then worked out from the shape and
 * compared with the bytes that remain. Problems travel back as message strings, with an empty
 * string for success. Writing builds the dict text first, because its length decides both the
 * version and the padding.
 */
#include "data/npy.h"

#include <cstdint>
#include <cstring>

namespace {

const char kMagic[] = "\x93NUMPY";
// Leaves out the terminating null of kMagic, which is not part of the format.
constexpr size_t kMagicLength = 6;

// A cursor over the header's dict literal; every read stays inside it.
class Literal {
 public:
  Literal(const char* p, const char* end) : p_(p), end_(end) {}

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) p_++;
  }
  // Consumes c only on a match. On a mismatch just the white space is gone, so the caller can try
  // another token at the same place.
  bool take(char c) {
    skip_space();
    if (p_ < end_ && *p_ == c) {
      p_++;
      return true;
    }
    return false;
  }
  bool at(char c) {
    skip_space();
    return p_ < end_ && *p_ == c;
  }
  // A quoted string, without escapes ('descr' values and keys need none).
  bool string(std::string* out) {
    skip_space();
    if (p_ >= end_ || (*p_ != '\'' && *p_ != '"')) return false;
    char quote = *p_++;
    const char* start = p_;
    while (p_ < end_ && *p_ != quote) p_++;
    // The text ended before the closing quote; out is left untouched.
    if (p_ >= end_) return false;
    out->assign(start, p_);
    p_++;
    return true;
  }
  bool word(const char* w) {
    skip_space();
    size_t n = strlen(w);
    // The length test has to come first, since the header text has no terminating null to stop
    // strncmp.
    if (static_cast<size_t>(end_ - p_) < n || strncmp(p_, w, n) != 0) return false;
    p_ += n;
    return true;
  }
  bool number(size_t* out) {
    skip_space();
    if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
    size_t v = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      size_t digit = static_cast<size_t>(*p_ - '0');
      // Tests before multiplying, so v * 10 + digit can't wrap: it passes only when the result is
      // at most SIZE_MAX.
      if (v > (SIZE_MAX - digit) / 10) return false;
      v = v * 10 + digit;
      p_++;
    }
    // Python 2 wrote long integers with an L.
    if (p_ < end_ && *p_ == 'L') p_++;
    *out = v;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// Splits a descr into order, kind and size: "<f8" gives '<', 'f' and 8. Sets only type and big in
// out.
std::string parse_descr(const std::string& descr, VxNpyHeader* out) {
  std::string bad = "unsupported element type '" + descr + "'";
  if (descr.size() < 3) return bad;
  char order = descr[0];
  char kind = descr[1];
  if (order != '<' && order != '>' && order != '|' && order != '=') return bad;
  size_t size = 0;
  for (size_t k = 2; k < descr.size(); k++) {
    if (descr[k] < '0' || descr[k] > '9') return bad;
    size = size * 10 + static_cast<size_t>(descr[k] - '0');
    // Stopping here keeps size small however many digits follow, so it can't overflow and fits the
    // int cast below.
    if (size > 16) return bad;
  }
  // Booleans are one byte of 0 or 1.
  if (kind == 'b' && size == 1) kind = 'u';
  VxNumType type;
  if (!vxP_num_type_by_kind(kind, static_cast<int>(size), &type)) return bad;
  out->type = type;
  // '=' means the host's own order, so it is big only on a big-endian host. '|' counts as little.
  out->big = order == '>' || (order == '=' && !vxP_host_is_little());
  return "";
}

// Accepts the three keys in any order and requires all of them; an unknown key is an error. When a
// key is repeated the last value stands. Text after the closing brace is not looked at, and out
// may be partly filled when a problem is returned.
std::string parse_dict(const char* text, size_t n, VxNpyHeader* out) {
  const std::string bad = "damaged header";
  Literal lit(text, text + n);
  bool have_descr = false, have_order = false, have_shape = false;
  if (!lit.take('{')) return bad;
  while (!lit.take('}')) {
    std::string key;
    if (!lit.string(&key) || !lit.take(':')) return bad;
    if (key == "descr") {
      std::string descr;
      if (!lit.string(&descr)) {
        // A failed string() has not moved past a '[', so the list that describes a structured type
        // can still be seen here and gets its own message.
        if (lit.at('[')) return "unsupported element type: a record of fields";
        return bad;
      }
      std::string problem = parse_descr(descr, out);
      if (!problem.empty()) return problem;
      have_descr = true;
    } else if (key == "fortran_order") {
      if (lit.word("True"))
        out->fortran = true;
      else if (lit.word("False"))
        out->fortran = false;
      else
        return bad;
      have_order = true;
    } else if (key == "shape") {
      if (!lit.take('(')) return bad;
      out->shape.clear();
      while (!lit.take(')')) {
        size_t d;
        if (!lit.number(&d)) return bad;
        out->shape.push_back(d);
        // A comma may come before the closing bracket: "(3,)" reads 3, takes the comma, and the
        // loop then ends on ')'. "()" leaves the shape empty.
        if (!lit.take(',') && !lit.at(')')) return bad;
      }
      have_shape = true;
    } else {
      return bad;
    }
    if (!lit.take(',') && !lit.at('}')) return bad;
  }
  if (!have_descr || !have_order || !have_shape) return bad;
  return "";
}

uint32_t little_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::string vxP_npy_read_header(const unsigned char* bytes, size_t n, VxNpyHeader* out) {
  *out = VxNpyHeader();
  if (n < kMagicLength + 2 || memcmp(bytes, kMagic, kMagicLength) != 0) return "not a .npy file";
  int major = bytes[6];
  size_t length_at = kMagicLength + 2;
  size_t header_length = 0;
  size_t start = 0;
  if (major == 1) {
    if (n < length_at + 2) return "truncated header";
    header_length = static_cast<size_t>(bytes[length_at]) | static_cast<size_t>(bytes[length_at + 1]) << 8;
    start = length_at + 2;
  } else if (major == 2 || major == 3) {
    if (n < length_at + 4) return "truncated header";
    header_length = little_u32(bytes + length_at);
    start = length_at + 4;
  } else {
    return "unsupported .npy version " + std::to_string(major) + "." +
           std::to_string(bytes[7]);
  }
  // start is at most n after the checks above, so the subtraction can't wrap.
  if (header_length > n - start) return "truncated header";
  std::string problem =
      parse_dict(reinterpret_cast<const char*>(bytes + start), header_length, out);
  if (!problem.empty()) return problem;
  out->data_offset = start + header_length;
  // An empty shape leaves the count at 1, a single value.
  size_t count = 1;
  for (size_t d : out->shape) {
    if (d != 0 && count > SIZE_MAX / d) return "damaged header: the shape is too large";
    count *= d;
  }
  out->count = count;
  size_t size = static_cast<size_t>(vxP_num_size(out->type));
  size_t have = n - out->data_offset;
  // Dividing avoids the overflow that count * size could have. With 96 bytes and 8-byte elements
  // there is room for 12, so a count of 100 is refused. Extra bytes after the data are accepted.
  if (count > have / size)
    return "truncated: " + std::to_string(have) + " bytes of data, the header needs " +
           std::to_string(count) + " x " + std::to_string(size);
  return "";
}

std::string vxP_npy_make_header(VxNumType type, bool big, const std::vector<size_t>& shape) {
  const VxNumTypeInfo& info = vxP_num_info(type);
  std::string descr;
  // A single byte has no byte order, so big is ignored for it.
  descr += info.size == 1 ? '|' : big ? '>' : '<';
  descr += info.kind;
  descr += std::to_string(info.size);
  std::string dims;
  for (size_t k = 0; k < shape.size(); k++) {
    if (k) dims += ", ";
    dims += std::to_string(shape[k]);
  }
  // Python needs the comma to tell the one-element tuple (3,) from a bracketed number.
  if (shape.size() == 1) dims += ',';
  std::string dict = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': (" + dims +
                     "), }";
  // The whole preamble is padded with spaces to a multiple of 64 bytes and
  // ends in a newline.
  bool v2 = kMagicLength + 2 + 2 + dict.size() + 1 > 65535;
  size_t fixed = kMagicLength + 2 + (v2 ? 4 : 2);
  size_t total = fixed + dict.size() + 1;
  // For '<f8' and shape (3,) the dict has 57 characters: 10 + 57 + 1 = 68 rounds up to 128, so
  // header_length is 118 and 60 spaces are added before the newline.
  total = (total + 63) / 64 * 64;
  size_t header_length = total - fixed;
  dict.append(header_length - dict.size() - 1, ' ');
  dict += '\n';
  std::string out(kMagic, kMagicLength);
  out += static_cast<char>(v2 ? 2 : 1);
  out += '\0';
  for (int k = 0; k < (v2 ? 4 : 2); k++)
    out += static_cast<char>((header_length >> (8 * k)) & 0xff);
  out += dict;
  return out;
}
