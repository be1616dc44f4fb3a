// Named numeric arrays for Tcl scripts: the `matrix` command, the operator
// command each matrix gets, and the lookup the plotting commands use.
#ifndef VX_TCL_MATRIX_H
#define VX_TCL_MATRIX_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "data/numtypes.h"
#include "tcl/cmdtable.h"

// Element types of a matrix.
enum { VX_MATRIX_FLOAT = 0, VX_MATRIX_INT = 1, VX_MATRIX_DOUBLE = 2 };

// Largest number of dimensions a matrix can have.
constexpr int VX_MATRIX_MAX_RANK = 3;

struct VxMatrix;
struct VxMatrixShare;

// Stores one element from its text, read as Tcl reads numbers; a word that
// is not a number, or one an int matrix can't hold, is refused with TCL_ERROR
// and a message naming the word in the result, the element unchanged.
// Formats one element into buf (at least VX_MATRIX_ELEM_TEXT bytes).
using VxMatrixSetElem = int (*)(VxMatrix* m, Tcl_Interp* interp, int index,
                                const char* text);
using VxMatrixFormatElem = void (*)(VxMatrix* m, Tcl_Interp* interp, int index,
                                    char* buf);
constexpr int VX_MATRIX_ELEM_TEXT = 64;

// One matrix. Made by `matrix` (or a loader), released by the operator
// command's delete procedure; the record stays plain so that callers can
// read it directly. Exactly one of the data arrays is set.
struct VxMatrix {
  int elemType;                      // VX_MATRIX_FLOAT, VX_MATRIX_INT or VX_MATRIX_DOUBLE
  int count;                         // number of elements, product of the extents
  int rank;                          // dimensions in use, 1..3
  int extent[VX_MATRIX_MAX_RANK];    // size of each dimension; 1 beyond rank
  int autoDelete;                    // tied to a variable by an unset trace
  char* cmdName;                     // malloc-ed: name, command and hash key
  float* floatData;                  // malloc-ed, count elements; null unless float
  int* intData;                      // malloc-ed, count elements; null unless int
  Tcl_Interp* interp;                // where the matrix was made
  VxMatrixSetElem setElem;           // reads the text as Tcl reads numbers
  VxMatrixFormatElem formatElem;     // float: "%.12g", int: "%d", double: shortest exact
  double* doubleData;                // malloc-ed, count elements; null unless double
  VxMatrixShare* share;              // null: the array is this matrix's own; else
                                     // shared with views, freed with its last user
};

// Registers `matrix` in the interpreter and provides the package Matrix 0.1.
int VxMatrixSetup(Tcl_Interp* interp);

// The matrix of that name, or null. When no matrix has ever been made the
// result is left alone; an unknown name appends
// "No matrix operator named \"name\"" to it.
VxMatrix* VxMatrixLookup(Tcl_Interp* interp, const char* name);

// The element type as the data readers name it (float32, int32, float64)
// and the element array, whichever type it is.
VxNumType VxMatrixNumType(const VxMatrix* m);
void* VxMatrixData(const VxMatrix* m);
// Element i as a double.
double VxMatrixValue(const VxMatrix* m, int i);

// The elements of a float or double matrix as floats: a float matrix's own
// array, or a double matrix's elements rounded into *scratch. The
// plotting commands, which compute in floats, read double matrices so.
const float* VxMatrixFloats(const VxMatrix* m, std::vector<float>* scratch);

// TCL_OK when a matrix of that name could be made in the current scope;
// otherwise TCL_ERROR with the message `matrix` gives ("Matrix operator
// "x" already in use", "Illegal name for Matrix operator ...").
int VxMatrixCheckName(Tcl_Interp* interp, const char* name);

// Makes a matrix of that name, element type (float32, float64 or int32)
// and extents that takes over data (malloc-ed, the product of the extents
// elements), tied to a variable of the current scope unless persist is
// set, as `matrix` makes one. Null on failure, with the message in the
// result; data is freed then.
VxMatrix* VxMatrixAdopt(Tcl_Interp* interp, const char* name, VxNumType type, int rank,
                        const int* extents, void* data, bool persist);

// Makes a matrix of that name that views the elements of source: the same
// array, the same type and extents, made persistent. Both read and write
// the one array; it lives until the last of them is deleted, so a view
// outlives its source. A view or source given a new length by redim takes
// a copy of its own first. Null on failure, with the message in the result.
VxMatrix* VxMatrixView(Tcl_Interp* interp, const char* name, VxMatrix* source);

// Usage lines of `matrix` and of the operator command's sub-commands (the
// operator named matrixName), for the manual.
std::vector<VxUsage> VxMatrixUsages();

#endif  // VX_TCL_MATRIX_H
