// The device table of the built-in devices.
#include "drivers/devices.h"

#include <algorithm>
#include <atomic>
#include <mutex>

// Registration functions of the built-in devices, in registration order.
static const VxDeviceRegistrar registrars[] = {
    vxP_dispatch_init_vxmeta, vxP_dispatch_init_ps,    vxP_dispatch_init_psc,
    vxP_dispatch_init_null,   vxP_dispatch_init_tkwin, vxP_dispatch_init_pdf,
    vxP_dispatch_init_svg,    vxP_dispatch_init_png,
};
static constexpr int VX_NUM_DEVICES = sizeof registrars / sizeof registrars[0];

// Built once, on first use, and read by every thread after that. The lock
// orders the build with a late registration of the window device.
static VxDispatchTable device_entries[VX_NUM_DEVICES];
static VxDispatchTable* device_table[VX_NUM_DEVICES];
static std::mutex device_table_lock;
static bool device_table_built = false;  // guarded by device_table_lock
static std::atomic<VxDeviceRegistrar> tkwin_registrar{nullptr};

void vxP_set_tkwin_registrar(VxDeviceRegistrar registrar) {
  std::lock_guard<std::mutex> hold(device_table_lock);
  tkwin_registrar = registrar;
  // A table built before (by the batch package, loaded first) gets the
  // window device's operations in its row. No stream can be using that row
  // yet: only a thread with Tk opens the window device, and its package
  // registers first.
  if (!device_table_built) return;
  for (int i = 0; i < VX_NUM_DEVICES; i++)
    if (registrars[i] == vxP_dispatch_init_tkwin) registrars[i](&device_entries[i]);
}

// The Tk window driver is part of the package, not of this library. Without
// it the row keeps its names and has no operations.
void vxP_dispatch_init_tkwin(VxDispatchTable* pdt) {
  if (VxDeviceRegistrar registrar = tkwin_registrar) {
    registrar(pdt);
    return;
  }
  *pdt = VxDispatchTable{"Vurdex Tk plotter", "tkwin", DEVICE_INTERACTIVE, 45,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

VxDispatchTable* const* vxP_device_table(int* count) {
  std::lock_guard<std::mutex> hold(device_table_lock);
  if (!device_table_built) {
    for (int i = 0; i < VX_NUM_DEVICES; i++) {
      registrars[i](&device_entries[i]);
      device_table[i] = &device_entries[i];
    }
    std::stable_sort(device_table, device_table + VX_NUM_DEVICES,
                     [](const VxDispatchTable* a, const VxDispatchTable* b) {
                       return a->sequence < b->sequence;
                     });
    device_table_built = true;
  }
  *count = VX_NUM_DEVICES;
  return device_table;
}
