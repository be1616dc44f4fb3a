// Named numeric arrays for Tcl scripts: the `matrix` command, the operator
// command each matrix gets, and the lookup the plotting commands use.
#ifndef VX_TCL_MATRIX_H
#define VX_TCL_MATRIX_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "tcl/cmdtable.h"

// Element types of a matrix.
enum { VX_MATRIX_FLOAT = 0, VX_MATRIX_INT = 1 };

// Largest number of dimensions a matrix can have.
constexpr int VX_MATRIX_MAX_RANK = 3;

struct VxMatrix;

// Stores one element from its text / formats one element into buf (at least
// VX_MATRIX_ELEM_TEXT bytes). The interpreter is passed for symmetry with the
// operator command; neither operation touches its result.
using VxMatrixSetElem = void (*)(VxMatrix* m, Tcl_Interp* interp, int index,
                                 const char* text);
using VxMatrixFormatElem = void (*)(VxMatrix* m, Tcl_Interp* interp, int index,
                                    char* buf);
constexpr int VX_MATRIX_ELEM_TEXT = 64;

// One matrix. Made by `matrix`, released by the operator command's delete
// procedure; the record stays plain so that callers can read it directly.
struct VxMatrix {
  int elemType;                      // VX_MATRIX_FLOAT or VX_MATRIX_INT
  int count;                         // number of elements, product of the extents
  int rank;                          // dimensions in use, 1..3
  int extent[VX_MATRIX_MAX_RANK];    // size of each dimension; 1 beyond rank
  int autoDelete;                    // tied to a variable by an unset trace
  char* cmdName;                     // malloc-ed: name, command and hash key
  float* floatData;                  // malloc-ed, count elements; null unless float
  int* intData;                      // malloc-ed, count elements; null unless int
  Tcl_Interp* interp;                // where the matrix was made
  VxMatrixSetElem setElem;           // float: atof, int: atoi
  VxMatrixFormatElem formatElem;     // float: "%.12g", int: "%d"
};

// Registers `matrix` in the interpreter and provides the package Matrix 0.1.
int VxMatrixSetup(Tcl_Interp* interp);

// The matrix of that name, or null. When no matrix has ever been made the
// result is left alone; an unknown name appends
// "No matrix operator named \"name\"" to it.
VxMatrix* VxMatrixLookup(Tcl_Interp* interp, const char* name);

// Usage lines of `matrix` and of the operator command's sub-commands (the
// operator named matrixName), for the manual.
std::vector<VxUsage> VxMatrixUsages();

#endif  // VX_TCL_MATRIX_H
