/*
 * Converts between text and numbers in both directions. The word readers pass whatever strtol or
 * strtod finds at the start of a word through the clamps, while VxReadReal needs the whole word to
 * be a number: it tries from_chars first and leaves to Tcl what that declines. The formatters take
 * the shortest digits from to_chars and only rearrange them, so no second rounding occurs.
 */
#include "tcl/words.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

int VxClampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Converting a double outside float's range is undefined in C++, so 1e39 is caught before the
// cast. NaN fails both comparisons and passes through as NaN.
float VxClampReal(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

// Long holds more than an int; only its own overflow is clamped by strtol.
int VxWordInt(const char* word) { return word ? VxClampInt(strtol(word, nullptr, 10)) : 0; }

float VxWordReal(const char* word) { return word ? VxClampReal(strtod(word, nullptr)) : 0.0f; }

// ---- Numbers as Tcl reads them ----

namespace {

// A plain decimal that Tcl reads as from_chars does: digits, a point and an
// exponent, with a sign, and no leading zero before another digit (Tcl 8.6
// reads 010 as octal).
bool plain_decimal(const char* s, const char** end) {
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  if (p[0] == '0' && p[1] >= '0' && p[1] <= '9') return false;
  bool digits = false;
  while (*p >= '0' && *p <= '9') p++, digits = true;
  if (*p == '.') {
    p++;
    while (*p >= '0' && *p <= '9') p++, digits = true;
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    p++;
    if (*p == '+' || *p == '-') p++;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') p++;
  }
  *end = p;
  return *p == '\0';
}

bool is_nan_text(const char* s) {
  if (*s == '+' || *s == '-') s++;
  return (s[0] == 'n' || s[0] == 'N') && (s[1] == 'a' || s[1] == 'A') &&
         (s[2] == 'n' || s[2] == 'N') && s[3] == '\0';
}

}  // namespace

bool VxReadReal(const char* word, double* out) {
  const char* end = nullptr;
  if (plain_decimal(word, &end)) {
    // from_chars accepts a minus sign but not a plus.
    const char* digits = *word == '+' ? word + 1 : word;
    std::from_chars_result r = std::from_chars(digits, end, *out);
    // An out-of-range word such as 1e400 fails here and goes on to Tcl.
    if (r.ec == std::errc() && r.ptr == end) return true;
  }
  Tcl_Obj* obj = Tcl_NewStringObj(word, -1);
  // A new value has a count of zero; holding a reference lets the decrement below free it.
  Tcl_IncrRefCount(obj);
  bool ok = VxReadReal(obj, out);
  Tcl_DecrRefCount(obj);
  return ok;
}

bool VxReadReal(Tcl_Obj* word, double* out) {
  if (Tcl_GetDoubleFromObj(nullptr, word, out) == TCL_OK) return true;
  // Tcl_GetDoubleFromObj reports an error for NaN, so its text is matched separately.
  if (is_nan_text(Tcl_GetString(word))) {
    *out = NAN;
    return true;
  }
  return false;
}

// ---- Shortest texts ----

namespace {

// Lays out the shortest scientific form from to_chars ("-1.25e+03") as %g
// would.
int lay_out(const char* sci, int n, char* buf) {
  const char* e = static_cast<const char*>(memchr(sci, 'e', static_cast<size_t>(n)));
  if (!e) {  // inf, nan
    memcpy(buf, sci, static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
  }
  int exponent = atoi(e + 1);
  if (exponent < -4 || exponent >= 17) {
    memcpy(buf, sci, static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
  }
  char digits[32];
  int nd = 0;
  const char* p = sci;
  char* out = buf;
  if (*p == '-') *out++ = *p++;
  for (; p < e; p++)
    if (*p != '.') digits[nd++] = *p;
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    // 1.25e-03 has exponent -3: two zeros follow the point, then 125, giving 0.00125.
    for (int k = 0; k < -exponent - 1; k++) *out++ = '0';
    for (int k = 0; k < nd; k++) *out++ = digits[k];
  } else {
    // Zeros pad digits that run out: 1.25e+03 gives 1250 with no point, while 1.25e+01 gives 12,
    // then .5.
    for (int k = 0; k <= exponent; k++) *out++ = k < nd ? digits[k] : '0';
    if (nd > exponent + 1) {
      *out++ = '.';
      for (int k = exponent + 1; k < nd; k++) *out++ = digits[k];
    }
  }
  *out = '\0';
  return static_cast<int>(out - buf);
}

template <typename T>
int format_real(T v, char* buf) {
  char sci[40];
  // to_chars writes no terminator, so one byte is kept back for it.
  std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci - 1, v, std::chars_format::scientific);
  *r.ptr = '\0';
  return lay_out(sci, static_cast<int>(r.ptr - sci), buf);
}

}  // namespace

int VxFormatReal(double v, char* buf) { return format_real(v, buf); }
// Widening to double first would print 0.1f as 0.10000000149011612.
int VxFormatReal(float v, char* buf) { return format_real(v, buf); }
