// Binary numbers as instruments and other programs store them: the element
// types a raw dump or a .npy file holds, in either byte order, converted to
// and from the element types of the library's matrices (32-bit float,
// 64-bit float, 32-bit int). A value the target type can't hold is reported,
// never stored wrapped or clamped.
#ifndef VX_DATA_NUMTYPES_H
#define VX_DATA_NUMTYPES_H

#include <cstddef>
#include <cstdint>

enum class VxNumType {
  kInt8,
  kUInt8,
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,
  kInt64,
  kUInt64,
  kFloat32,
  kFloat64,
};

struct VxNumTypeInfo {
  VxNumType type;
  const char* name;  // "float32", the word scripts give
  char kind;         // .npy kind: 'i', 'u' or 'f'
  int size;          // bytes
};

// Every type, in the order of VxNumType; null-terminated by name.
extern const VxNumTypeInfo vx_num_types[];
constexpr int VX_NUM_TYPE_COUNT = 10;

inline const VxNumTypeInfo& vxP_num_info(VxNumType t) {
  return vx_num_types[static_cast<int>(t)];
}
inline int vxP_num_size(VxNumType t) { return vxP_num_info(t).size; }
inline bool vxP_num_is_float(VxNumType t) { return vxP_num_info(t).kind == 'f'; }

// The type of that name ("float32", "int16", ...); false for any other word.
bool vxP_num_type_by_name(const char* name, VxNumType* out);
// The type of a .npy kind and size ('f', 8 is float64); false if none.
bool vxP_num_type_by_kind(char kind, int size, VxNumType* out);

// True on hosts that store numbers least significant byte first.
bool vxP_host_is_little();

// The types a matrix holds its elements in: float32, float64 and int32.
// The matrix type that holds every value of t exactly, or where none does
// (64-bit integers) the nearest: float32 -> float32, float64 -> float64,
// integers of up to 16 bits and int32 -> int32, uint32 and 64-bit
// integers -> float64.
VxNumType vxP_num_matrix_type(VxNumType t);

// Why a value could not be stored.
enum class VxNumFault {
  kNone,
  kNotInteger,  // NaN or an infinity for an integer type
  kRange,       // beyond the integer type's range
};

// Stores v into element index of dst, an array of type to (a matrix type:
// float32, float64 or int32). A float32 takes the nearest float (values
// beyond its range become infinities, as IEEE conversion does); an int32
// takes v truncated toward zero, and refuses NaN, infinities and values
// outside its range.
VxNumFault vxP_num_store(void* dst, VxNumType to, size_t index, double v);

// Decodes count values of type from, the k-th at src + k * stride bytes,
// stored big-endian when big is set, into dst[0..count - 1] of type to (a
// matrix type). A 64-bit integer goes into a float64 as its nearest double.
// Returns count when every value was stored, else the index of the first
// value that was not (and *fault says why); the values before it are
// stored.
size_t vxP_num_decode(const unsigned char* src, size_t stride, size_t count, VxNumType from,
                      bool big, void* dst, VxNumType to, VxNumFault* fault);

// Encodes count values of src (an array of the matrix type from) as type to,
// big-endian when big is set, the k-th at out + k * stride bytes. Returns
// count, or the index of the first value type to can't hold (NaN or beyond
// the range of an integer type; an integer type takes values truncated
// toward zero), with *fault set; nothing is written from that value on.
size_t vxP_num_encode(const void* src, VxNumType from, size_t count, VxNumType to, bool big,
                      unsigned char* out, size_t stride, VxNumFault* fault);

// Element i of an array of a matrix type, as a double.
double vxP_num_value(const void* data, VxNumType type, size_t i);

#endif  // VX_DATA_NUMTYPES_H
