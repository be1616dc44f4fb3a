/*
 * Converts arrays between ten stored element types, in either byte order and at any stride, and
 * the three types a matrix can have: int32, float32 and float64. Decoding goes through load, which
 * fetches one value and swaps its bytes if needed, and then store, which converts it with a range
 * check. Encoding reads a matrix value, converts it and writes it with put. Both directions pick a
 * template instance by the stored type, stop at the first value that can't be represented, and
 * return how many were converted. Where type, order and spacing already agree, the bytes are
 * copied whole.
 */
#include "data/numtypes.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

// The row with a null name ends the searches below, so it must stay last; its type is never
// returned.
const VxNumTypeInfo vx_num_types[] = {
    {VxNumType::kInt8, "int8", 'i', 1},       {VxNumType::kUInt8, "uint8", 'u', 1},
    {VxNumType::kInt16, "int16", 'i', 2},     {VxNumType::kUInt16, "uint16", 'u', 2},
    {VxNumType::kInt32, "int32", 'i', 4},     {VxNumType::kUInt32, "uint32", 'u', 4},
    {VxNumType::kInt64, "int64", 'i', 8},     {VxNumType::kUInt64, "uint64", 'u', 8},
    {VxNumType::kFloat32, "float32", 'f', 4}, {VxNumType::kFloat64, "float64", 'f', 8},
    {VxNumType::kInt8, nullptr, 0, 0},
};
static_assert(sizeof vx_num_types / sizeof vx_num_types[0] == VX_NUM_TYPE_COUNT + 1,
              "one row per element type and the end row");

// The match is exact and case-sensitive. out is left as it was when nothing matches.
bool vxP_num_type_by_name(const char* name, VxNumType* out) {
  for (const VxNumTypeInfo* t = vx_num_types; t->name; t++) {
    if (strcmp(t->name, name) == 0) {
      *out = t->type;
      return true;
    }
  }
  return false;
}

// Kind and size together pick the row: 'u' with 2 gives uint16, while 'f' with 2 matches nothing.
bool vxP_num_type_by_kind(char kind, int size, VxNumType* out) {
  for (const VxNumTypeInfo* t = vx_num_types; t->name; t++) {
    if (t->kind == kind && t->size == size) {
      *out = t->type;
      return true;
    }
  }
  return false;
}

// Looks at the first byte in memory of a 16-bit 1: it is 1 when the low byte is stored first and 0
// otherwise.
bool vxP_host_is_little() {
  const uint16_t one = 1;
  unsigned char first;
  memcpy(&first, &one, 1);
  return first == 1;
}

// Picks the matrix type for a stored type. Integers whose whole range fits an int32 become int32;
// uint32 and the 64-bit integers can exceed it and become float64, which is exact for uint32 but
// rounds 64-bit values that need more than 53 bits.
VxNumType vxP_num_matrix_type(VxNumType t) {
  switch (t) {
    case VxNumType::kFloat32:
      return VxNumType::kFloat32;
    case VxNumType::kFloat64:
    case VxNumType::kUInt32:
    case VxNumType::kInt64:
    case VxNumType::kUInt64:
      return VxNumType::kFloat64;
    default:
      return VxNumType::kInt32;
  }
}

// ---- One value ----

namespace {

// A double as the nearest float; beyond the float range an infinity of its
// sign (a plain conversion would be undefined there).
float to_float(double v) {
  // A NaN fails both comparisons and passes through the cast as a NaN.
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

// Drops the fraction towards zero. out is written only on success.
VxNumFault to_int(double v, int32_t* out) {
  if (std::isnan(v) || std::isinf(v)) return VxNumFault::kNotInteger;
  // The bounds are open and one beyond the int32 limits because the cast truncates: 2147483647.9
  // becomes 2147483647 and -2147483648.5 becomes -2147483648, both valid. Casting anything further
  // out would be undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return VxNumFault::kRange;
  *out = static_cast<int32_t>(v);
  return VxNumFault::kNone;
}

template <typename T>
VxNumFault int_to_int(T v, int32_t* out) {
  // Only types wider than an int32, or as wide and unsigned, can leave it.
  if constexpr (sizeof(T) > 4) {
    if constexpr (std::is_signed_v<T>) {
      // Compiled for signed types only; converted to an unsigned type, INT32_MIN would turn into a
      // huge positive number and the test would refuse nearly everything.
      if (v < static_cast<T>(INT32_MIN)) return VxNumFault::kRange;
    }
    if (v > static_cast<T>(INT32_MAX)) return VxNumFault::kRange;
  } else if constexpr (sizeof(T) == 4 && !std::is_signed_v<T>) {
    // A uint32 of 3000000000 is refused here, not wrapped to a negative number.
    if (v > static_cast<T>(INT32_MAX)) return VxNumFault::kRange;
  }
  *out = static_cast<int32_t>(v);
  return VxNumFault::kNone;
}

// Stores one source value into a matrix type.
template <typename T>
VxNumFault store(T v, void* dst, VxNumType to, size_t i) {
  // i counts elements of the destination type, not bytes. Every type other than the two floating
  // ones is stored as int32. On a fault the element is not written.
  switch (to) {
    case VxNumType::kFloat32:
      if constexpr (std::is_floating_point_v<T>)
        static_cast<float*>(dst)[i] = to_float(static_cast<double>(v));
      else
        static_cast<float*>(dst)[i] = static_cast<float>(v);
      return VxNumFault::kNone;
    case VxNumType::kFloat64:
      static_cast<double*>(dst)[i] = static_cast<double>(v);
      return VxNumFault::kNone;
    default:
      if constexpr (std::is_floating_point_v<T>)
        return to_int(static_cast<double>(v), static_cast<int32_t*>(dst) + i);
      else
        return int_to_int(v, static_cast<int32_t*>(dst) + i);
  }
}

template <typename U>
U load_bits(const unsigned char* p, bool swap) {
  U u;
  // Copying by memcpy lets p have any alignment, which matters for packed or strided data.
  memcpy(&u, p, sizeof u);
  if (swap) {
    if constexpr (sizeof(U) == 2) u = static_cast<U>(__builtin_bswap16(u));
    if constexpr (sizeof(U) == 4) u = __builtin_bswap32(u);
    if constexpr (sizeof(U) == 8) u = __builtin_bswap64(u);
  }
  return u;
}

template <typename T>
T load(const unsigned char* p, bool swap) {
  // One byte has no order, so swap is ignored.
  if constexpr (sizeof(T) == 1) {
    T v;
    memcpy(&v, p, 1);
    return v;
  } else {
    using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    // The swap is done on an unsigned integer of the same size, and only the finished bits are
    // copied into T. A float is thus never held with its bytes reversed, a pattern that could be
    // altered when loaded as a number.
    U u = load_bits<U>(p, swap);
    T v;
    memcpy(&v, &u, sizeof v);
    return v;
  }
}

// The reverse of load: takes the bits as an unsigned integer, swaps them there, and writes them to
// p at any alignment.
template <typename T>
void put(T v, unsigned char* p, bool swap) {
  if constexpr (sizeof(T) == 1) {
    memcpy(p, &v, 1);
  } else {
    using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    U u;
    memcpy(&u, &v, sizeof u);
    if (swap) {
      if constexpr (sizeof(U) == 2) u = static_cast<U>(__builtin_bswap16(u));
      if constexpr (sizeof(U) == 4) u = __builtin_bswap32(u);
      if constexpr (sizeof(U) == 8) u = __builtin_bswap64(u);
    }
    memcpy(p, &u, sizeof u);
  }
}

// stride is the distance in bytes between source elements, while the destination is filled without
// gaps.
template <typename T>
size_t decode_as(const unsigned char* src, size_t stride, size_t count, bool swap, void* dst,
                 VxNumType to, VxNumFault* fault) {
  for (size_t k = 0; k < count; k++) {
    VxNumFault f = store(load<T>(src + k * stride, swap), dst, to, k);
    if (f != VxNumFault::kNone) {
      *fault = f;
      // The index of the bad element is also the number converted before it; those stay in dst.
      // fault is written only here, so the caller must have cleared it.
      return k;
    }
  }
  return count;
}

// A value of a matrix type in the range of the integer type T.
template <typename T>
VxNumFault to_integer(double v, T* out) {
  if (std::isnan(v) || std::isinf(v)) return VxNumFault::kNotInteger;
  // The bounds are exact powers of two, so the comparisons are exact.
  const double lo = std::is_signed_v<T> ? -std::ldexp(1.0, 8 * sizeof(T) - 1) : 0.0;
  // The first value past the top, not the largest one: for int8 lo is -128 and hi is 128. The
  // largest 64-bit integers have no exact double, but 2^63 and 2^64 do.
  const double hi = std::ldexp(1.0, 8 * sizeof(T) - (std::is_signed_v<T> ? 1 : 0));
  double t = std::trunc(v);
  // Testing after truncation lets fractions just outside the limits through: for uint8, 255.9
  // gives 255 and -0.5 gives 0, while 256 is refused.
  if (t < lo || t >= hi) return VxNumFault::kRange;
  *out = static_cast<T>(t);
  return VxNumFault::kNone;
}

// Writes matrix elements out as T, stride bytes apart. Bytes between the elements are not touched.
// As in decode_as, a fault ends the loop and the return value is the index of the element that
// caused it.
template <typename T>
size_t encode_as(const void* src, VxNumType from, size_t count, bool swap, unsigned char* out,
                 size_t stride, VxNumFault* fault) {
  for (size_t k = 0; k < count; k++) {
    T v;
    if (from == VxNumType::kInt32) {
      int32_t iv = static_cast<const int32_t*>(src)[k];
      if constexpr (std::is_floating_point_v<T>) {
        // An int32 always fits the range of a float, but above 2^24 in size it may be rounded; a
        // double holds it exactly.
        v = static_cast<T>(iv);
      } else if (to_integer(static_cast<double>(iv), &v) != VxNumFault::kNone) {
        *fault = VxNumFault::kRange;
        return k;
      }
    } else {
      // Both floating matrix types are read as double, which holds every float exactly, so one
      // path serves them.
      double d = vxP_num_value(src, from, k);
      if constexpr (std::is_same_v<T, float>) {
        v = to_float(d);
      } else if constexpr (std::is_same_v<T, double>) {
        v = d;
      } else {
        // 300.0 into uint8 gives kRange, and a NaN into any integer type gives kNotInteger.
        // Floating targets keep NaN and infinity and never fault.
        VxNumFault f = to_integer(d, &v);
        if (f != VxNumFault::kNone) {
          *fault = f;
          return k;
        }
      }
    }
    put(v, out + k * stride, swap);
  }
  return count;
}

}  // namespace

// Stores through the same conversion as decoding. Only an int32 destination can return a fault; a
// float32 one takes an infinity for a value too large for it.
VxNumFault vxP_num_store(void* dst, VxNumType to, size_t index, double v) {
  return store(v, dst, to, index);
}

// data must really hold the given matrix type: any type but the two floating ones is read as
// int32, so a stored uint8 array can't be read through here.
double vxP_num_value(const void* data, VxNumType type, size_t i) {
  switch (type) {
    case VxNumType::kFloat32:
      return static_cast<const float*>(data)[i];
    case VxNumType::kFloat64:
      return static_cast<const double*>(data)[i];
    default:
      return static_cast<const int32_t*>(data)[i];
  }
}

size_t vxP_num_decode(const unsigned char* src, size_t stride, size_t count, VxNumType from,
                      bool big, void* dst, VxNumType to, VxNumFault* fault) {
  *fault = VxNumFault::kNone;
  // True when the data's order differs from the host's: big data on a little host (true == true)
  // or little data on a big host (false == false).
  const bool swap = big == vxP_host_is_little();
  const size_t size = static_cast<size_t>(vxP_num_size(from));
  // The same type in the host's order, side by side: the bytes as they are.
  if (from == to && !swap && stride == size) {
    // memcpy requires valid pointers even for zero bytes, and an empty array may have none.
    if (count) memcpy(dst, src, count * size);
    return count;
  }
  // The stored type chooses the instance here; the matrix type is settled for each value inside
  // store.
  switch (from) {
    case VxNumType::kInt8:
      return decode_as<int8_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kUInt8:
      return decode_as<uint8_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kInt16:
      return decode_as<int16_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kUInt16:
      return decode_as<uint16_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kInt32:
      return decode_as<int32_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kUInt32:
      return decode_as<uint32_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kInt64:
      return decode_as<int64_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kUInt64:
      return decode_as<uint64_t>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kFloat32:
      return decode_as<float>(src, stride, count, swap, dst, to, fault);
    case VxNumType::kFloat64:
      return decode_as<double>(src, stride, count, swap, dst, to, fault);
  }
  return 0;
}

// The mirror of vxP_num_decode: from is the matrix type and to the stored one. out must have room
// for the last element at (count - 1) * stride plus its size.
size_t vxP_num_encode(const void* src, VxNumType from, size_t count, VxNumType to, bool big,
                      unsigned char* out, size_t stride, VxNumFault* fault) {
  *fault = VxNumFault::kNone;
  const bool swap = big == vxP_host_is_little();
  const size_t size = static_cast<size_t>(vxP_num_size(to));
  // No value can fault on this path, since nothing is converted.
  if (from == to && !swap && stride == size) {
    if (count) memcpy(out, src, count * size);
    return count;
  }
  // Here the switch is on the destination type, because encode_as is instantiated by what it
  // writes and looks at the matrix type for each element.
  switch (to) {
    case VxNumType::kInt8:
      return encode_as<int8_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kUInt8:
      return encode_as<uint8_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kInt16:
      return encode_as<int16_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kUInt16:
      return encode_as<uint16_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kInt32:
      return encode_as<int32_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kUInt32:
      return encode_as<uint32_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kInt64:
      return encode_as<int64_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kUInt64:
      return encode_as<uint64_t>(src, from, count, swap, out, stride, fault);
    case VxNumType::kFloat32:
      return encode_as<float>(src, from, count, swap, out, stride, fault);
    case VxNumType::kFloat64:
      return encode_as<double>(src, from, count, swap, out, stride, fault);
  }
  return 0;
}
