#include "drivers/library.h"

#include "core/hooks.h"
#include "draw/fallbacks.h"
#include "drivers/devices.h"
#include "drivers/outline.h"

void vxLibraryInit() {
  VxHooks hooks = {};
  vxP_draw_hooks(&hooks);
  hooks.outline_extent = vxP_outline_extent;
  hooks.devices = vxP_device_table;
  vxP_install_hooks(hooks);
}
