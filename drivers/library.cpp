#include "drivers/library.h"

#include "core/hooks.h"
#include "draw/fallbacks.h"
#include "draw/hershey.h"
#include "drivers/devices.h"
#include "drivers/outline.h"

// The stroke fonts and the outline faces found so far go together.
static void release_fonts() {
  vxP_hershey_free();
  vxP_outline_release();
}

void vxLibraryInit() {
  VxHooks hooks = {};
  vxP_draw_hooks(&hooks);
  hooks.outline_extent = vxP_outline_extent;
  hooks.release_fonts = release_fonts;
  hooks.devices = vxP_device_table;
  vxP_install_hooks(hooks);
}
