// The device table: one row per device this library knows, filled by its
// driver. The core reaches the table through the hook table (core/hooks.h).
#ifndef VX_DRIVERS_DEVICES_H
#define VX_DRIVERS_DEVICES_H

#include "core/vxstream.h"

// Each driver fills its table entry. A row whose driver is not built into
// this program keeps its names and has no operations: it is listed but can
// not be selected.
using VxDeviceRegistrar = void (*)(VxDispatchTable*);
void vxP_dispatch_init_vxmeta(VxDispatchTable* pdt);
void vxP_dispatch_init_ps(VxDispatchTable* pdt);
void vxP_dispatch_init_psc(VxDispatchTable* pdt);
void vxP_dispatch_init_null(VxDispatchTable* pdt);
void vxP_dispatch_init_tkwin(VxDispatchTable* pdt);
void vxP_dispatch_init_pdf(VxDispatchTable* pdt);
void vxP_dispatch_init_svg(VxDispatchTable* pdt);
void vxP_dispatch_init_png(VxDispatchTable* pdt);
// The Tk window driver lives in the package; it installs its registrar here
// before the device table is built.
void vxP_set_tkwin_registrar(VxDeviceRegistrar registrar);

// The table, built on first use: *count rows sorted by sequence number.
VxDispatchTable* const* vxP_device_table(int* count);

#endif  // VX_DRIVERS_DEVICES_H
