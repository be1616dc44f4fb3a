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

#endif  // VX_TCL_WORDS_H
