// Data in and out of matrices: vurdex::load reads text tables, raw binary
// and .npy files (or bytes) into matrices, vurdex::save writes matrices to
// such files, and vurdex::bytes gives a matrix's elements as a byte array.
#ifndef VX_TCL_DATAIO_H
#define VX_TCL_DATAIO_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "tcl/cmdtable.h"

// Registers vurdex::load, vurdex::save and vurdex::bytes.
int VxDataSetup(Tcl_Interp* interp);

// Their usage lines and options, for the manual.
std::vector<VxUsage> VxDataUsages();

// Makes the matrix name (persistent, as vurdex::load -persist makes it) from
// an array in the caller's memory, read in place: rank (1..3) extents, the
// element of indices (i, j, k) at data + i * strides[0] + j * strides[1] +
// k * strides[2] bytes, of the type named as vurdex::load -type names them
// (float32, int16, ...) in the host's byte order; held as the matrix type
// as ("float", "double" or "int"; null or empty: the type vurdex::load
// chooses). The conversions, checks and messages are those of vurdex::load
// -data. TCL_OK, or TCL_ERROR with the message copied into message (of
// message_size bytes, cut to fit); the interpreter's result is left empty.
//
// This is the entry another language's binding calls through its foreign
// function interface (the Python package, with ctypes), in the thread of
// the interpreter, so that an array reaches a matrix with one copy; scripts
// pass bytes to vurdex::load -data instead.
extern "C" DLLEXPORT int Vurdex_MatrixFromMemory(Tcl_Interp* interp, const char* name,
                                                 const char* type, const char* as, int rank,
                                                 const long long* extents,
                                                 const long long* strides, const void* data,
                                                 char* message, int message_size);

#endif  // VX_TCL_DATAIO_H
