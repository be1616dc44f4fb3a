// Number words as the commands read them: the number the word begins with,
// as atoi and atof read it (0 when it begins with none), but defined for
// every word. An integer beyond an int's range is clamped to that range; a
// real beyond a float's becomes an infinity of its sign.
#ifndef VX_TCL_WORDS_H
#define VX_TCL_WORDS_H

#include "tcl/tcl_compat.h"

int VxWordInt(const char* word);
float VxWordReal(const char* word);

// The same, read from the text of a command's word.
inline int VxWordInt(Tcl_Obj* word) { return VxWordInt(Tcl_GetString(word)); }
inline float VxWordReal(Tcl_Obj* word) { return VxWordReal(Tcl_GetString(word)); }

// The same limits for numbers that are values already.
int VxClampInt(long long v);
float VxClampReal(double v);

// ---- Numbers as Tcl reads them ----
//
// Where a value must be a number (matrix elements, indices), the whole word
// is read as Tcl's expr reads it ("1e3", "0x10", " 7 ", "Inf"), and a word
// that is no number is refused rather than read as 0. NaN's text is a real
// too, as the elements of a matrix print it.

// A real; false when the word is not a number.
bool VxReadReal(const char* word, double* out);
bool VxReadReal(Tcl_Obj* word, double* out);

// The shortest text that reads back as the same double (or float), laid
// out as %g lays out numbers: plain digits for exponents from -4 to 16,
// else with an exponent ("1700000000", "0.1", "1e-05", "1e+20"). buf holds
// at least 32 bytes; returns the length.
int VxFormatReal(double v, char* buf);
int VxFormatReal(float v, char* buf);

#endif  // VX_TCL_WORDS_H
