// Replay of a metafile into the current stream: the records the reader
// hands on reach the stream's driver through the driver interface.
#include "drivers/metafile_replay.h"

#include <cstring>
#include <vector>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "data/metafile.h"

namespace {

// ---- Replay ----
//
// Records reach the current stream's driver through the driver interface,
// as the writer's driver received them; the device map set from the file's
// extent carries the coordinates onto the stream's own device.

struct Replay {
  bool first_page = true;
};

void replay_header(const VxMetaHeader& h, void*) {
  vxsdimap(h.xmin, h.xmax, h.ymin, h.ymax, h.pxlx, h.pxly);
}

void set_pen(const VxColour* map, int n, int index) {
  if (!map || index < 0 || index >= n) return;  // the pen keeps its colour
  vxsc->current_colour.r = map[index].r;
  vxsc->current_colour.g = map[index].g;
  vxsc->current_colour.b = map[index].b;
}

void replay_map(const VxMetaRecord& r) {
  if (r.ncolours <= 0) return;
  std::vector<int> rgb(3 * static_cast<size_t>(r.ncolours));
  int n = r.ncolours;
  for (int i = 0; i < n; i++) {
    rgb[i] = r.colours[3 * i];
    rgb[n + i] = r.colours[3 * i + 1];
    rgb[2 * n + i] = r.colours[3 * i + 2];
  }
  if (r.op == STATE_CMAP0)
    vxscmap0(&rgb[0], &rgb[n], &rgb[2 * n], n);
  else
    vxscmap1(&rgb[0], &rgb[n], &rgb[2 * n], n);
}

void replay_state(const VxMetaRecord& r) {
  bool started = vxsc->level > 0;
  switch (r.op) {
    case STATE_PEN_WIDTH:
      vxsc->width = r.value;
      break;
    case STATE_COLOR0:
      vxsc->icol0 = r.value;
      vxsc->current_map = 0;
      if (r.value == 128) {
        vxsc->current_colour.r = r.rgb[0];
        vxsc->current_colour.g = r.rgb[1];
        vxsc->current_colour.b = r.rgb[2];
      } else {
        set_pen(vxsc->cmap0, vxsc->ncol0, r.value);
      }
      break;
    case STATE_COLOR1:
      vxsc->icol1 = r.value;
      vxsc->current_map = 1;
      set_pen(vxsc->cmap1, vxsc->ncol1, r.value);
      break;
    case STATE_FILL_PATTERN: {
      // Through vxpsty, so that a hatch drawn in software gets its lines.
      int patt = r.value < 0 ? -r.value : r.value;
      if (started && patt <= 8) {
        vxpsty(patt);
      } else {
        vxsc->patt = r.value;
      }
      return;
    }
    case STATE_CMAP0:
    case STATE_CMAP1:
      replay_map(r);  // tells the driver itself once started
      return;
    default:
      return;
  }
  if (started) vxP_driver_state(r.op);
}

// A hatch drawn in software takes its line spacing from the device's
// resolution and its clip from the device's limits, so it is drawn from the
// points already on the stream's device, with the transforms off for the
// time of the fill.
void replay_fill(short* x, short* y, int n) {
  if (vxsc->patt <= 0 || vxsc->drv_pattern_fill || vxsc->di_flags == 0) {
    vxP_driver_fill(x, y, n);
    return;
  }
  int ix[VX_MAX_POINTS], iy[VX_MAX_POINTS];
  for (int i = 0; i < n; i++) {
    ix[i] = x[i];
    iy[i] = y[i];
  }
  int xmin, xmax, ymin, ymax;
  vxP_di_filter(ix, iy, n, &xmin, &xmax, &ymin, &ymax);
  for (int i = 0; i < n; i++) {
    x[i] = static_cast<short>(ix[i]);
    y[i] = static_cast<short>(iy[i]);
  }
  int flags = vxsc->di_flags;
  int cx0, cx1, cy0, cy1;
  vxP_get_clip(&cx0, &cx1, &cy0, &cy1);
  vxsc->di_flags = 0;
  vxP_set_clip(xmin, xmax, ymin, ymax);
  vxP_driver_fill(x, y, n);
  vxP_set_clip(cx0, cx1, cy0, cy1);
  vxsc->di_flags = flags;
}

void replay_record(const VxMetaRecord& r, void* data) {
  Replay* replay = static_cast<Replay*>(data);
  short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
  if (r.x) {
    memcpy(x, r.x, sizeof(short) * static_cast<size_t>(r.n));
    memcpy(y, r.y, sizeof(short) * static_cast<size_t>(r.n));
  }
  switch (r.code) {
    case CMD_INIT:
      vxinit();
      break;
    // The file devices a file is replayed on run no page scripts, so the
    // stream outlives its pages.
    case CMD_BOP_FIRST:
      // vxinit has begun the stream's first page.
      if (!replay->first_page) static_cast<void>(vxP_driver_bop());
      replay->first_page = false;
      break;
    case CMD_BOP:
      static_cast<void>(vxP_driver_bop());
      break;
    case CMD_EOP:
      static_cast<void>(vxP_driver_eop());
      break;
    case CMD_LINE:
    case CMD_LINETO:
      vxP_driver_line(x, y);
      break;
    case CMD_POLYLINE:
      if (r.n > 0) vxP_driver_polyline(x, y, r.n);
      break;
    case CMD_STATE:
      replay_state(r);
      break;
    case CMD_ESCAPE:
      if (r.op == ESC_FILL && r.n > 0)
        replay_fill(x, y, r.n);
      else if (r.op == ESC_TEXT_MODE || r.op == ESC_GRAPHICS_MODE)
        vxP_driver_esc(r.op, nullptr);
      // Other escapes belong to the device that wrote the file.
      break;
    default:
      break;
  }
}

}  // namespace

bool vxmeta_replay(const unsigned char* data, size_t size, std::string* error) {
  if (vxsc->level != 0) {
    if (error) *error = "the stream to replay into is already initialised";
    return false;
  }
  if (!vxmeta_check(data, size, nullptr, error)) return false;
  Replay replay;
  const VxMetaVisitor player = {replay_header, replay_record, &replay};
  return vxmeta_parse(data, size, &player, error);
}

