// The library of the package Vurdexter::batch: its entry, prefix
// Vurdexterbatch. Everything else is in the package library it needs, which
// the dynamic linker finds beside it, or shares when Vurdexter loaded it.
#include "tcl/batch.h"

extern "C" DLLEXPORT int Vurdexterbatch_Init(Tcl_Interp* interp) { return VxBatchInit(interp); }
