// NumPy's .npy format: a magic string, a version, and a header that is a
// Python dict literal giving the element type, the order and the shape,
// followed by the array's bytes. Versions 1.0, 2.0 and 3.0 are read;
// version 1.0 is written (2.0 when the header is too long for it).
#ifndef VX_DATA_NPY_H
#define VX_DATA_NPY_H

#include <cstddef>
#include <string>
#include <vector>

#include "data/numtypes.h"

struct VxNpyHeader {
  VxNumType type = VxNumType::kFloat64;
  bool big = false;                // big-endian elements
  bool fortran = false;            // column-major order
  std::vector<size_t> shape;       // empty for a single value
  size_t data_offset = 0;          // bytes before the first element
  size_t count = 1;                // product of the shape
};

// Reads the header of the n bytes of a .npy file. Returns an empty string
// on success; otherwise what is wrong ("not a .npy file", "unsupported
// element type '<c16'", "truncated: 96 bytes of data, the header needs 800").
// Checks that the file holds every element the header promises, and never
// reads past the n bytes.
std::string vxP_npy_read_header(const unsigned char* bytes, size_t n, VxNpyHeader* out);

// The bytes a .npy file of that element type, byte order and shape
// (C order) begins with, up to its first element.
std::string vxP_npy_make_header(VxNumType type, bool big, const std::vector<size_t>& shape);

#endif  // VX_DATA_NPY_H
