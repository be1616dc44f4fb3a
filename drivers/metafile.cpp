// The vxmeta device: writes the library's own metafile (see data/metafile.h
// for the layout), a portable record of every driver call.
//
// The page index is kept up to date while the file is written: each page
// start patches the previous page header's next-page field and the header's
// "pages" value, then seeks back to the end. Output that can't seek gets
// zeros there instead.
#include "core/driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coords.h"
#include "core/files.h"
#include "core/messages.h"
#include "data/metafile.h"
#include "data/pdf.h"
#include "core/plotbuf.h"
#include "drivers/devices.h"

struct MetaDriverState {
  float res_x, res_y;        // device units per millimetre
  int last_x, last_y;        // end of the last segment or polyline; VXMETA_UNDEFINED
  int dev_xmin, dev_xmax;
  int dev_ymin, dev_ymax;
  long page_header_offset;   // header of the page being written; 0 before the first
  long index_offset;         // the "pages" tag line; 0 when the output can't seek
  int first_page_written;
  int can_seek;              // the output is a file that can be patched
  int write_failed;          // a write failed: reported once, nothing more written
  int full;                  // the format's last page is written: later pages are not
};

static MetaDriverState* state_of(VxStream* pls) {
  return static_cast<MetaDriverState*>(pls->driver_data);
}

// ---- Output ----
//
// A failed write is reported once through vxabort and the file is written no
// more, so that it never holds records after a gap; it ends without
// CMD_CLOSE, which marks it as incomplete to any reader.

// The reason is the C library's, taken at once, before anything else runs.
static void write_failed(MetaDriverState* st) {
  int err = errno ? errno : EIO;
  if (st->write_failed) return;
  st->write_failed = 1;
  vxabortf("Unable to write to MetaFile: %s", strerror(err));
}

// Records are written until a write fails, and no page past the last one
// the format numbers.
static bool writing(const MetaDriverState* st) { return !st->write_failed && !st->full; }

static void check(MetaDriverState* st, int status) {
  if (status != PDF_OK) write_failed(st);
}

static void put_byte(VxStream* pls, MetaDriverState* st, int v) {
  if (writing(st)) check(st, pdf_wr_byte(pls->pdf_stream, static_cast<unsigned char>(v)));
}

static void put_short(VxStream* pls, MetaDriverState* st, int v) {
  if (writing(st)) check(st, pdf_wr_short(pls->pdf_stream, static_cast<uint16_t>(v)));
}

static void put_long(VxStream* pls, MetaDriverState* st, long v) {
  if (writing(st)) check(st, pdf_wr_long(pls->pdf_stream, static_cast<uint32_t>(v)));
}

static void put_float(VxStream* pls, MetaDriverState* st, float v) {
  if (writing(st)) check(st, pdf_wr_ieeef(pls->pdf_stream, v));
}

static void put_line(VxStream* pls, MetaDriverState* st, const char* text) {
  if (writing(st)) check(st, pdf_wr_line(pls->pdf_stream, text));
}

static void put_shorts(VxStream* pls, MetaDriverState* st, const short* v, int n) {
  if (writing(st) && n > 0)
    check(st, pdf_wr_shorts(pls->pdf_stream, reinterpret_cast<const uint16_t*>(v), n));
}

static void put_colours(VxStream* pls, MetaDriverState* st, const VxColour* map, int n) {
  for (int i = 0; i < n && writing(st); i++) {
    const unsigned char rgb[3] = {map[i].r, map[i].g, map[i].b};
    if (pdf_wrx(rgb, 3, pls->pdf_stream) != 3) write_failed(st);
  }
}

// Buffered bytes reach the file, so that its position is final and a full
// disk shows.
static void flush_output(VxStream* pls, MetaDriverState* st) {
  if (!st->write_failed && fflush(pls->output_file) != 0) write_failed(st);
}

// A position that can't be taken or reached leaves the file in an unknown
// state: nothing more is written to it and the program ends.
[[noreturn]] static void seek_failed(MetaDriverState* st, const char* message) {
  st->write_failed = 1;
  vxexit(message);
}

static long position(VxStream* pls, MetaDriverState* st, const char* message) {
  long p = ftell(pls->output_file);
  if (p < 0) seek_failed(st, message);
  return p;
}

static void seek_to(VxStream* pls, MetaDriverState* st, long offset, const char* format) {
  if (fseek(pls->output_file, offset, SEEK_SET) == 0) return;
  char message[160];
  snprintf(message, sizeof message, format, static_cast<int>(offset));
  seek_failed(st, message);
}

// ---- State records ----

// A colour map: its count (a byte for map 0, a short for map 1) and its
// colours. A map larger than the count can say is cut to what it counts,
// so that the record stays readable.
static void write_map(VxStream* pls, MetaDriverState* st, const VxColour* map, int ncol,
                      int most) {
  int n = map ? ncol : 0;
  if (n > most) n = most;
  if (most == VXMETA_MAX_CMAP0)
    put_byte(pls, st, n);
  else
    put_short(pls, st, n);
  put_colours(pls, st, map, n);
}

static void write_state(VxStream* pls, MetaDriverState* st, int op) {
  put_byte(pls, st, CMD_STATE);
  put_byte(pls, st, op);
  switch (op) {
    case STATE_PEN_WIDTH:
      put_short(pls, st, pls->width);
      break;
    case STATE_COLOR0:
      put_byte(pls, st, pls->icol0);
      if (pls->icol0 == 128) {
        put_byte(pls, st, pls->current_colour.r);
        put_byte(pls, st, pls->current_colour.g);
        put_byte(pls, st, pls->current_colour.b);
      }
      break;
    case STATE_COLOR1:
      put_short(pls, st, pls->icol1);
      break;
    case STATE_FILL_PATTERN:
      put_byte(pls, st, pls->patt);
      break;
    case STATE_CMAP0:
      write_map(pls, st, pls->cmap0, pls->ncol0, VXMETA_MAX_CMAP0);
      break;
    case STATE_CMAP1:
      write_map(pls, st, pls->cmap1, pls->ncol1, VXMETA_MAX_CMAP1);
      break;
    default:
      break;
  }
}

// ---- Initialisation ----

static void write_file_header(VxStream* pls, MetaDriverState* st) {
  put_line(pls, st, VXMETA_MAGIC);
  put_line(pls, st, VXMETA_VERSION);
  if (st->can_seek) st->index_offset = position(pls, st, "WriteFileHeader: fgetpos call failed");
  const int shorts[5] = {0, st->dev_xmin, st->dev_xmax, st->dev_ymin, st->dev_ymax};
  for (int i = 0; i < 5; i++) {
    put_line(pls, st, VXMETA_SHORT_TAGS[i]);
    put_short(pls, st, shorts[i]);
  }
  const float floats[2] = {st->res_x, st->res_y};
  for (int i = 0; i < 2; i++) {
    put_line(pls, st, VXMETA_FLOAT_TAGS[i]);
    put_float(pls, st, floats[i]);
  }
  put_line(pls, st, "");
}

static void vxD_init_vxm(VxStream* pls) {
  // Every fill, solid or hatched, reaches the driver as ESC_FILL; the
  // pattern is recorded with STATE_FILL_PATTERN.
  pls->colour_output = 1;
  pls->drv_solid_fill = 1;
  pls->drv_pattern_fill = 1;

  vxP_family_init(pls);
  vxP_open_output(pls);

  // The portable-data stream writes to the file the stream record owns,
  // which closes it (and so finishes a file that replaces another).
  pls->pdf_stream = pdf_lend_file(pls->output_file);
  vxP_release_driver_data(pls);
  auto* st = static_cast<MetaDriverState*>(calloc(1, sizeof(MetaDriverState)));
  pls->driver_data = st;
  if (!st || !pls->pdf_stream) vxexit("vxD_init_vxm: Out of memory.");

  st->last_x = st->last_y = VXMETA_UNDEFINED;
  st->dev_xmin = 0;
  st->dev_xmax = VXMETA_XMAX;
  st->dev_ymin = 0;
  st->dev_ymax = VXMETA_YMAX;
  st->res_x = st->res_y = VXMETA_UNITS_PER_MM;
  // Output that can't seek (standard output, a pipe) is written without
  // the page index.
  st->can_seek = !pls->output_is_stdout && ftell(pls->output_file) >= 0;
  vxP_set_pmm(st->res_x, st->res_y);
  vxP_setphy(st->dev_xmin, st->dev_xmax, st->dev_ymin, st->dev_ymax);

  write_file_header(pls, st);
  write_state(pls, st, STATE_CMAP0);
  write_state(pls, st, STATE_CMAP1);
  put_byte(pls, st, CMD_INIT);
}

// ---- Lines ----

static void vxD_line_vxm(VxStream* pls, short x1, short y1, short x2, short y2) {
  MetaDriverState* st = state_of(pls);
  if (x1 == st->last_x && y1 == st->last_y) {
    put_byte(pls, st, CMD_LINETO);
    const short v[2] = {x2, y2};
    put_shorts(pls, st, v, 2);
  } else {
    put_byte(pls, st, CMD_LINE);
    const short v[4] = {x1, y1, x2, y2};
    put_shorts(pls, st, v, 4);
  }
  st->last_x = x2;
  st->last_y = y2;
}

static void vxD_polyline_vxm(VxStream* pls, short* x, short* y, int n) {
  MetaDriverState* st = state_of(pls);
  if (n <= 0) return;
  put_byte(pls, st, CMD_POLYLINE);
  put_short(pls, st, n);
  put_shorts(pls, st, x, n);
  put_shorts(pls, st, y, n);
  st->last_x = x[n - 1];
  st->last_y = y[n - 1];
}

// ---- Pages ----

static void vxD_eop_vxm(VxStream* pls) { put_byte(pls, state_of(pls), CMD_EOP); }

// The previous page header learns where this page begins.
static void update_prev_pagehdr(VxStream* pls, MetaDriverState* st) {
  flush_output(pls, st);
  if (st->write_failed) return;
  long p = position(pls, st, "vxD_bop_vxm: fgetpos call failed");
  if (st->page_header_offset <= 0) return;
  seek_to(pls, st, st->page_header_offset + VXMETA_NEXT_FIELD,
          "UpdatePrevPagehdr (vxmeta): fsetpos to fwbyte_offset (%d) failed");
  put_long(pls, st, p);
  flush_output(pls, st);
  seek_to(pls, st, p, "UpdatePrevPagehdr (vxmeta): fsetpos to cp_offset (%d) failed");
}

// The header's "pages" value becomes the current page number.
static void update_index(VxStream* pls, MetaDriverState* st, long p) {
  if (st->index_offset < 1) return;
  seek_to(pls, st, st->index_offset, "UpdateIndex (vxmeta): fsetpos to index_offset (%d) failed");
  put_line(pls, st, VXMETA_SHORT_TAGS[0]);
  put_short(pls, st, pls->page_number);
  seek_to(pls, st, p, "UpdateIndex (vxmeta): fsetpos to cp_offset (%d) failed");
}

static void write_page_info(VxStream* pls, MetaDriverState* st, long prev) {
  long p = 0;
  if (st->can_seek && !st->write_failed) {
    p = position(pls, st, "WritePageInfo (vxmeta): fgetpos call failed");
    update_index(pls, st, p);
  }
  put_byte(pls, st, st->first_page_written ? CMD_BOP : CMD_BOP_FIRST);
  st->first_page_written = 1;
  put_short(pls, st, pls->page_number);
  put_long(pls, st, prev);
  put_long(pls, st, 0);
  st->page_header_offset = p;
  write_state(pls, st, STATE_COLOR0);
}

// The family check comes before the previous page header is patched: when
// it starts a new member, the last page of the member just closed keeps 0 as
// its next page instead of an offset that member never reaches.
static void vxD_bop_vxm(VxStream* pls) {
  MetaDriverState* st = state_of(pls);
  // A page the format can't number is not begun: the file ends with the
  // last page it can hold, and its reader takes it whole.
  if (pls->page_number >= VXMETA_MAX_PAGES) {
    pls->page_number++;
    if (st->full) return;
    st->full = 1;
    vxabortf("vxmeta: A metafile holds pages 1 to %d; page %d and later are not written",
             VXMETA_MAX_PAGES, pls->page_number);
    return;
  }
  long prev = st->page_header_offset;
  st->last_x = st->last_y = VXMETA_UNDEFINED;

  pls->bytes_written = pls->pdf_stream->position;
  vxP_family_check(pls);
  st = state_of(pls);  // a new family member has a new driver state
  if (st->can_seek) update_prev_pagehdr(pls, st);

  pls->page_number++;
  write_page_info(pls, st, prev);
}

static void vxD_tidy_vxm(VxStream* pls) {
  MetaDriverState* st = state_of(pls);
  if (!st || !pls->pdf_stream) return;
  st->full = 0;  // the end follows the last page written
  put_byte(pls, st, CMD_CLOSE);
  flush_output(pls, st);
  pdf_close_stream(pls->pdf_stream);
  pls->pdf_stream = nullptr;
  // A file that missed records does not replace the one it was to replace.
  if (st->write_failed) pls->output_file.fail();
  errno = 0;
  if (pls->output_file.close() != 0 && !st->write_failed) write_failed(st);
  vxP_release_driver_data(pls);
}

// ---- States and escapes ----

static void vxD_state_vxm(VxStream* pls, int op) { write_state(pls, state_of(pls), op); }

static void vxD_esc_vxm(VxStream* pls, int op, void* arg) {
  MetaDriverState* st = state_of(pls);
  put_byte(pls, st, CMD_ESCAPE);
  put_byte(pls, st, op);
  if (op == ESC_FILL) {
    put_short(pls, st, pls->esc_npts);
    put_shorts(pls, st, pls->esc_x, pls->esc_npts);
    put_shorts(pls, st, pls->esc_y, pls->esc_npts);
    st->last_x = st->last_y = VXMETA_UNDEFINED;
  }
}

// ---- Device table row ----

static const VxDispatchTable vxmeta_table = {
    "Vurdex Native Meta-File", "vxmeta", DEVICE_FILE, 26,
    vxD_init_vxm,      // init
    vxD_line_vxm,      // line
    vxD_polyline_vxm,  // polyline
    vxD_eop_vxm,       // eop
    vxD_bop_vxm,       // bop
    vxD_tidy_vxm,      // tidy
    vxD_state_vxm,     // state
    vxD_esc_vxm,       // escape
};

void vxP_dispatch_init_vxmeta(VxDispatchTable* pdt) { *pdt = vxmeta_table; }
