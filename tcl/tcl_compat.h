// One source for Tcl 8.6 and 9.0: the size type and the size helpers of
// Tcl 9.0 where 8.6 lacks them, and the stub version range the package
// accepts. Every file of the binding and the package includes Tcl through
// this header.
#ifndef VX_TCL_TCL_COMPAT_H
#define VX_TCL_TCL_COMPAT_H

#include <tcl.h>

#include <climits>

// Counts of words, list items and bytes: int in 8.6, ptrdiff_t in 9.0.
#ifndef TCL_SIZE_MAX
typedef int Tcl_Size;
#define TCL_SIZE_MAX INT_MAX
#define TCL_SIZE_MODIFIER ""
#endif

// A count read from a value and a count made into one, at the width of
// Tcl_Size. 8.6's Tcl_GetIntFromObj takes values up to 2^32 - 1 and wraps
// them to negative ints; a count beyond an int is refused instead.
#if TCL_MAJOR_VERSION < 9
inline int VxGetSizeIntFromObj(Tcl_Interp* interp, Tcl_Obj* obj, Tcl_Size* size) {
  Tcl_WideInt value = 0;
  if (Tcl_GetWideIntFromObj(interp, obj, &value) != TCL_OK) return TCL_ERROR;
  if (value < INT_MIN || value > INT_MAX) {
    if (interp) {
      Tcl_SetObjResult(interp, Tcl_NewStringObj("integer value too large to represent", -1));
      Tcl_SetErrorCode(interp, "ARITH", "IOVERFLOW", "integer value too large to represent",
                       static_cast<char*>(nullptr));
    }
    return TCL_ERROR;
  }
  *size = static_cast<Tcl_Size>(value);
  return TCL_OK;
}
#define Tcl_GetSizeIntFromObj VxGetSizeIntFromObj
#endif
#ifndef Tcl_NewSizeIntObj
#if TCL_MAJOR_VERSION < 9
#define Tcl_NewSizeIntObj(value) Tcl_NewIntObj(static_cast<int>(value))
#else
#define Tcl_NewSizeIntObj(value) Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value))
#endif
#endif

// The block a free procedure (Tcl_EventuallyFree) is handed: char* in 8.6,
// void* in 9.0.
template <typename F> struct VxFreeProcArg;
template <typename A> struct VxFreeProcArg<void(A)> { using type = A; };
using VxFreeBlock = VxFreeProcArg<Tcl_FreeProc>::type;

// "No index", as the offsets of an option table say "not in the record".
#ifndef TCL_INDEX_NONE
#define TCL_INDEX_NONE (-1)
#endif

// Whether a value has its text made already; 8.6 has no call for it.
#if TCL_MAJOR_VERSION < 9
inline int Tcl_HasStringRep(Tcl_Obj* obj) { return obj->bytes != nullptr; }
#endif

// Appends the text to the result as a list element. (Tcl 9's
// Tcl_AppendElement braces every element that begins with #; a list value
// braces only a first one, as both versions read it.)
inline void VxAppendElement(Tcl_Interp* interp, const char* text) {
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  if (Tcl_IsShared(result)) {
    result = Tcl_DuplicateObj(result);
    Tcl_SetObjResult(interp, result);
  }
  Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(text, -1));
}

// The Tcl versions the stub tables are asked for: any 8.6 or 9.x.
#define VX_TCL_VERSIONS "8.6-10"

#endif  // VX_TCL_TCL_COMPAT_H
