/*
 * Plugs the stroked text, font and software hatch routines into the hook table; only measuring
 * needs an adapter, gathering three results in one struct.
 */
#include "draw/fallbacks.h"

#include "core/vxstream.h"

#include "draw/fill.h"
#include "draw/hershey.h"

static void stroke_extent(const char* text, VxTextExtent* out) {
  vxP_hershey_extent(text, &out->length, &out->above, &out->below);
}

void vxP_draw_hooks(VxHooks* hooks) {
  hooks->stroke_text = vxP_hershey_string;
  hooks->stroke_extent = stroke_extent;
  hooks->hatch = vxP_fill_soft;
  hooks->init_stream_fonts = vxP_hershey_init_stream;
  hooks->release_fonts = vxP_hershey_free;
}
