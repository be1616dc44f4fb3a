#include "drivers/library.h"

#include <mutex>

#include "core/hooks.h"
#include "draw/fallbacks.h"
#include "drivers/devices.h"
#include "drivers/outline.h"

void vxLibraryInit() {
  // Interpreters of several threads load the package: the table is
  // installed once, before any of them reads it.
  static std::once_flag installed;
  std::call_once(installed, [] {
    VxHooks hooks = {};
    vxP_draw_hooks(&hooks);
    hooks.outline_extent = vxP_outline_extent;
    hooks.devices = vxP_device_table;
    vxP_install_hooks(hooks);
  });
}
