// The drawing layer's entries of the hook table (core/hooks.h): stroked
// text, the software hatch and the font set.
#ifndef VX_DRAW_FALLBACKS_H
#define VX_DRAW_FALLBACKS_H

#include "core/hooks.h"

// Fills the drawing entries of hooks; the others are left as they are.
void vxP_draw_hooks(VxHooks* hooks);

#endif  // VX_DRAW_FALLBACKS_H
