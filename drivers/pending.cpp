// Device rows whose drivers are not part of this build yet: they keep their
// names in the device list and have no operations, so they can not be
// selected.
#include "core/driver.h"

static void names_only(VxDispatchTable* pdt, const char* menu, const char* name, int seq) {
  *pdt = VxDispatchTable{menu, name, DEVICE_FILE, seq, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr};
}

void vxP_dispatch_init_vxmeta(VxDispatchTable* pdt) {
  names_only(pdt, "Vurdex Native Meta-File", "vxmeta", 26);
}
