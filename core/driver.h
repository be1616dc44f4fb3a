// The driver-interface layer and the choice of a device from the device
// table.
//
// The library never calls a driver directly: every call goes through these
// operations, which keep the page status, record the call in the plot buffer
// when the stream keeps one, apply the driver-interface transforms and clip
// to the device.
#ifndef VX_CORE_DRIVER_H
#define VX_CORE_DRIVER_H

#include "core/vxstream.h"

void vxP_driver_init();
// The end and the start of a page, and escapes, may run scripts that end or
// replace the stream (page scripts, the page wait). They return false when
// the stream did not survive; the caller then stops without touching it.
[[nodiscard]] bool vxP_driver_eop();
[[nodiscard]] bool vxP_driver_bop();
void vxP_driver_tidy();
void vxP_driver_state(int op);
bool vxP_driver_esc(int op, void* arg);
void vxP_driver_line(short* x, short* y);
void vxP_driver_polyline(short* x, short* y, int n);
void vxP_driver_fill(short* x, short* y, int n);
void vxP_driver_text(int base, float just, const float* xform, int x, int y,
                     int refx, int refy, const char* string);
// Whether the current stream draws its text in outline fonts: its driver
// can, and the stream has a font family.
bool vxP_outline_text();
// Whether the driver draws the stream's text itself (outline fonts, or the
// PostScript fonts of its text option) rather than the stroke fonts.
bool vxP_text_drawn_by_driver();
// The size of text as the current stream draws it: the outline font's
// metrics when it draws outline text, else the stroke fonts'. Everything
// that places text by its size asks here.
void vxP_text_extent(const char* text, VxTextExtent* out);
// The length of text in millimetres (the width of its extent).
float vxP_text_length(const char* text);
void vxP_window_notify(VxWindowRecord* record);
// Marks the fills that come now as a surface's tiles (on 1) or not (0):
// the stream's fill_tiles, kept in the plot buffer for its replays.
void vxP_fill_tiles(int on);
// Marks the fills that come as the bands of one plot, in order (1), or no
// longer (0), on the stream and in its plot buffer; the end of the bands
// draws what the merge of them holds (core/fillmerge.h).
void vxP_fill_bands(int on);
bool vxP_send_escape(int op, void* arg);

void vxtext();
void vxgra();
void vxflush();
void vxreplot();
void vxxormod(int mod, int* st);

// Rotates a device point by rot quarter turns inside the box.
void vxP_rotate_point(int rot, int xmin, int ymin, int xmax, int ymax, int* x, int* y);

// ---- Device table ----

// Takes the device table from the hook table, where the drivers build it on
// first use; later calls do nothing.
void vxP_build_device_table();
// Number of devices in the table and the entry at a 0-based position.
int vxP_device_count();
VxDispatchTable* vxP_device(int index);
// Chooses the device of the current stream, by name or by the prompt.
void vxSelectDev();
// Lists devices of the given kind (kind < 0: all) into caller arrays of
// capacity *n; both arrays end with a null entry.
void vxgdevlst(const char** menus, const char** names, int* n, int kind);
// The file devices only (the widget's save and print menus).
void vxgFileDevs(const char** menus, const char** names, int* n);

#endif  // VX_CORE_DRIVER_H
