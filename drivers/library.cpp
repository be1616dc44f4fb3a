/*
 * Collects both layers' hooks, then installs them together.
 */
#include "drivers/library.h"

#include "core/hooks.h"
#include "draw/fallbacks.h"
#include "drivers/devices.h"

void vxLibraryInit() {
  VxHooks hooks = {};
  vxP_draw_hooks(&hooks);
  // Stored uncalled; the first use builds the table.
  hooks.devices = vxP_device_table;
  vxP_install_hooks(hooks);
}
