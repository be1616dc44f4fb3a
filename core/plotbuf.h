// The plot buffer: every driver-interface call of the current page,
// recorded in a temporary file so that the page can be drawn again.
#ifndef VX_CORE_PLOTBUF_H
#define VX_CORE_PLOTBUF_H

#include "core/vxstream.h"
#include "data/records.h"

void vxbuf_init();
void vxbuf_bop();
void vxbuf_eop();
void vxbuf_tidy();
void vxbuf_line(const short* x, const short* y);
void vxbuf_polyline(const short* x, const short* y, int n);
void vxbuf_state(int op);
void vxbuf_esc(int op, void* arg);
struct VxStamp;
// Symbols of one stamp: the stamp, every centre and the rectangle that cuts
// them (none: null).
void vxbuf_symbols(const VxStamp* stamp, const short* x, const short* y, int n, const int* clip);
// A text of a stream with a font family: the record as the driver gets it,
// with the stream's text settings, and the end of the strokes that follow
// it for devices that draw no text.
void vxbuf_text(const VxTextRecord& text);
void vxbuf_text_end();
void vxbuf_replay();
// Whether the current stream's page is recorded whole: false when writing
// its plot buffer failed, and a replay then aborts with VXBUF_LOST.
bool vxbuf_complete();
constexpr const char* VXBUF_LOST =
    "vxreplot: Records of this page were lost: its plot buffer could not be written";
void vxbuf_control(int code);

#endif  // VX_CORE_PLOTBUF_H
