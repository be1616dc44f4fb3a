// The stream table and the life of a stream: selection, creation, copying,
// initialisation and shutdown, and the small setters and getters.
#include "core/vxstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/hooks.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/transform.h"

// ---- The thread's table ----

namespace {

// A thread's streams. Threads plot side by side without sharing a stream:
// each has its own slots, its own stream 0 and its own current stream. The
// table is made on the thread's first call into the library and goes with
// the thread (Tcl's thread exit has finished its files by then).
struct StreamTable {
  VxStream stream0{};  // never released; ending it resets it
  VxStream* slots[VX_MAX_STREAMS] = {};
  int current = 0;
  // Serial numbers of the records; each record, and stream 0 each time it
  // is ended, takes the next one.
  unsigned last_serial = 0;

  StreamTable() { slots[0] = &stream0; }
  ~StreamTable() {
    for (int i = 1; i < VX_MAX_STREAMS; i++) delete slots[i];
    vxP_current_record = nullptr;
  }
  StreamTable(const StreamTable&) = delete;
  StreamTable& operator=(const StreamTable&) = delete;
};

thread_local std::unique_ptr<StreamTable> thread_table;

StreamTable& table() {
  if (!thread_table) {
    thread_table.reset(new StreamTable);
    vxP_current_record = &thread_table->stream0;
  }
  return *thread_table;
}

}  // namespace

__thread VxStream* vxP_current_record = nullptr;

VxStream* vxP_first_use() {
  StreamTable& t = table();
  return t.slots[t.current];
}

VxStream* vxP_current_stream() { return vxsc; }

VxStream* vxP_stream(int strm) {
  if (strm < 0 || strm >= VX_MAX_STREAMS) return nullptr;
  return table().slots[strm];
}

int vxP_current_stream_number() { return table().current; }

VxStreamRef vxP_current_ref() {
  VxStream* s = vxsc;
  return VxStreamRef{table().current, s, s->serial};
}

bool vxP_stream_alive(const VxStreamRef& ref) {
  VxStream* s = vxP_stream(ref.number);
  return s && s == ref.record && s->serial == ref.serial;
}

// ---- Selecting, creating and copying streams ----

void vxsstrm(int strm) {
  if (strm < 0 || strm >= VX_MAX_STREAMS) {
    fprintf(stderr, "vxsstrm: Illegal stream number %d, must be in [0, %d]\n", strm,
            VX_MAX_STREAMS - 1);
    return;
  }
  StreamTable& t = table();
  t.current = strm;
  if (!t.slots[strm]) {
    t.slots[strm] = new (std::nothrow) VxStream{};
    if (!t.slots[strm]) vxexit("vxsstrm: Out of memory.");
    t.slots[strm]->serial = ++t.last_serial;
  }
  vxP_current_record = t.slots[strm];
  vxP_current_record->stream_number = strm;
}

void vxgstrm(int* strm) { *strm = table().current; }

void vxmkstrm(int* strm) {
  StreamTable& t = table();
  int slot = -1;
  for (int i = 1; i < VX_MAX_STREAMS; i++) {
    if (!t.slots[i]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    fputs("vxmkstrm: Cannot create new stream\n", stderr);
    *strm = -1;
  } else {
    *strm = slot;
    vxsstrm(slot);
  }
  vxP_colour_maps_ready();
}

// Replaces dst's map by a zeroed copy of src's colours (names are not copied).
static void copy_colour_map(VxMallocPtr<VxColour>* dst, const VxColour* src, int n) {
  if (src == dst->get()) return;
  dst->reset();
  if (n <= 0 || !src) return;
  VxColour* map = static_cast<VxColour*>(calloc(static_cast<size_t>(n), sizeof(VxColour)));
  if (!map) vxexit("vxcpstrm: Out of memory.");
  *dst = map;
  for (int i = 0; i < n; i++) {
    map[i].r = src[i].r;
    map[i].g = src[i].g;
    map[i].b = src[i].b;
  }
}

void vxcpstrm(int source, int flags) {
  VxStream* src = vxP_stream(source);
  if (!src) {
    fprintf(stderr, "vxcpstrm: stream %d not in use\n", source);
    return;
  }
  vxsc->debug = src->debug;
  vxsc->unbatched = src->unbatched;
  // The copy reads the source's plot buffer without owning it: the source
  // closes it, and the copy's reference is cleared then.
  if (src != vxsc) vxsc->buffer_file.borrow(src->buffer_file);
  vxsc->buffer_lost = src->buffer_lost;

  if (src->di_flags & DI_PLOT_WINDOW)
    vxsdiplt(src->pw_xmin, src->pw_ymin, src->pw_xmax, src->pw_ymax);
  if (src->di_flags & DI_DEVICE_WINDOW)
    vxsdidev(src->dev_mar, src->dev_aspect, src->dev_jx, src->dev_jy);
  if (src->di_flags & DI_ROTATE) vxsdiori(src->ori_rot);

  if (!(flags & 1)) {
    vxP_debug("vxcpstrm", "mapping parameters: %d %d %d %d %f %f\n", src->phy_xmin,
              src->phy_xmax, src->phy_ymin, src->phy_ymax, src->xpmm, src->ypmm);
    vxsdimap(src->phy_xmin, src->phy_xmax, src->phy_ymin, src->phy_ymax, src->xpmm,
             src->ypmm);
  }

  memcpy(vxsc->font_family, src->font_family, sizeof vxsc->font_family);

  vxsc->current_colour.r = src->current_colour.r;
  vxsc->current_colour.g = src->current_colour.g;
  vxsc->current_colour.b = src->current_colour.b;

  vxsc->icol0 = src->icol0;
  vxsc->ncol0 = src->ncol0;
  copy_colour_map(&vxsc->cmap0, src->cmap0, src->ncol0);
  vxsc->icol1 = src->icol1;
  vxsc->ncol1 = src->ncol1;
  copy_colour_map(&vxsc->cmap1, src->cmap1, src->ncol1);

  if (vxsc->level == 0) vxinit();
}

// ---- Initialisation and shutdown ----

// False when the page's end ended the stream (its page wait ran a script
// that did): the record is gone.
[[nodiscard]] static bool end_driver() {
  if (!vxP_driver_eop()) return false;
  vxP_driver_tidy();
  vxsc->level = 0;
  return true;
}

// The character aspect factor: 1 unless an aspect is forced on the device
// (its device window, or a free aspect turned a quarter turn), from the
// device's own resolution.
static float char_aspect_factor() {
  float lx = vxsc->phy_xlen / vxsc->xpmm;
  float ly = vxsc->phy_ylen / vxsc->ypmm;
  if (vxsc->dev_aspect > 0) return std::sqrt((lx / ly) / vxsc->dev_aspect);
  if (vxsc->free_aspect && std::fabs(std::cos(vxsc->ori_rot * M_PI / 2)) <= 0.00001)
    return std::sqrt((lx / ly) / (ly / lx));
  return 1.0f;
}

// The device's aspect from its own resolution, the transforms, and the
// resolution scaled by the aspect factor.
static void apply_resolution() {
  vxsc->device_aspect = (vxsc->phy_xlen / vxsc->xpmm) / (vxsc->phy_ylen / vxsc->ypmm);
  vxP_calc_di();
  vxP_set_pmm(vxsc->xpmm * vxsc->char_aspect, vxsc->ypmm / vxsc->char_aspect);
}

void vxP_device_resolution(float xpmm, float ypmm) {
  vxP_set_pmm(xpmm, ypmm);
  if (vxsc->level <= 0) return;
  vxsc->char_aspect = char_aspect_factor();
  apply_resolution();
}

double vxP_window_page(int units_x, int units_y, int w, int h, int scale) {
  constexpr double PAGE_MM_X = 256, PAGE_MM_Y = 192;
  double aspect = w > 1 && h > 1 ? static_cast<double>(w) / h : PAGE_MM_X / PAGE_MM_Y;
  double mm_x = PAGE_MM_X, mm_y = PAGE_MM_Y;
  if (aspect >= mm_x / mm_y)
    mm_y = mm_x / aspect;
  else
    mm_x = mm_y * aspect;
  if (scale < 1) scale = 1;
  mm_x /= scale;
  mm_y /= scale;
  vxsc->size_scale = scale;
  vxP_device_resolution(static_cast<float>(units_x / mm_x), static_cast<float>(units_y / mm_y));
  return mm_x;
}

void vxinit() {
  vxP_build_device_table();
  // An initialised stream is ended first: its page and driver, not the
  // record, so that it starts again on the same stream with its settings.
  // Its output name is one: the driver's end forgets the name in use, and
  // a file device would then ask for one on standard input.
  if (vxsc->level != 0) {
    if (!end_driver()) return;
    if (!vxsc->file_name && vxsc->base_name) vxsc->file_name = vxP_strdup(vxsc->base_name);
  }
  vxsc->stream_number = table().current;

  if (!vxsc->device_ready) {
    vxsc->device_ready = 1;
    vxSelectDev();
    vxsc->dispatch = vxP_device(vxsc->device_number - 1);
  }

  vxP_colour_maps_ready();
  vxP_driver_init();
  // The first page's script may end the stream.
  if (!vxP_driver_bop()) return;
  vxsc->level = 1;

  vxsc->char_aspect = char_aspect_factor();

  vxP_set_default_sizes();
  if (vxsc->xdigmax == 0) vxsc->xdigmax = 4;
  if (vxsc->ydigmax == 0) vxsc->ydigmax = 4;
  if (vxsc->zdigmax == 0) vxsc->zdigmax = 3;

  vxgra();
  vxcol0(1);
  vxstyl(0, nullptr, nullptr);
  int inc = 0, del = 2000;
  vxpat(1, &inc, &del);

  vxsc->clp_xmin = vxsc->phy_xmin;
  vxsc->clp_xmax = vxsc->phy_xmax;
  vxsc->clp_ymin = vxsc->phy_ymin;
  vxsc->clp_ymax = vxsc->phy_ymax;

  apply_resolution();

  // Last: a font file that fails is a fatal error, and a host that goes on
  // after one finds the stream otherwise ready.
  if (auto fonts = vxP_hooks().init_stream_fonts) fonts();
}

void vxP_release_driver_data(VxStream* s) {
  if (s->driver_data) {
    if (s->driver_data_free)
      s->driver_data_free(s->driver_data);
    else
      free(s->driver_data);
  }
  s->driver_data = nullptr;
  s->driver_data_free = nullptr;
}

// The record's owners release its texts, colour maps and files; the
// driver's private record goes through the driver's own release.
void vxend1() {
  if (vxsc->level > 0 && !end_driver()) return;
  vxP_release_driver_data(vxsc);
  StreamTable& t = table();
  if (t.current > 0) {
    delete t.slots[t.current];
    t.slots[t.current] = nullptr;
    vxsstrm(0);
  } else {
    t.stream0 = VxStream{};
    t.stream0.serial = ++t.last_serial;
  }
}

void vxend() {
  StreamTable& t = table();
  for (int i = VX_MAX_STREAMS - 1; i >= 0; i--) {
    if (t.slots[i]) {
      vxsstrm(i);
      vxend1();
    }
  }
  if (auto release = vxP_hooks().release_fonts) release();
  vxsstrm(0);
}

void vxP_finish_file_streams() {
  StreamTable& t = table();
  int current = t.current;
  for (int i = VX_MAX_STREAMS - 1; i >= 0; i--) {
    VxStream* s = t.slots[i];
    if (!s || s->level <= 0 || !s->dispatch || s->dispatch->kind != DEVICE_FILE) continue;
    vxsstrm(i);
    // Nothing waits at the page's end on the way out.
    vxsc->no_pause = 1;
    vxend1();
  }
  vxsstrm(t.slots[current] ? current : 0);
}

// ---- Small setters and getters ----

void vxglevel(int* level) { *level = vxsc->level; }

void vxsdev(const char* devnam) {
  if (vxsc->level > 0) {
    vxwarn("vxsdev: Must be called before vxinit.");
    return;
  }
  if (!devnam) return;
  strncpy(vxsc->device_name, devnam, sizeof vxsc->device_name - 1);
  vxsc->device_name[sizeof vxsc->device_name - 1] = '\0';
}

void vxgdev(char* devnam) { strcpy(devnam, vxsc->device_name); }

void vxspause(int paus) { vxsc->no_pause = !paus; }

void vxsesc(char esc) {
  static const char accepted[] = "!#$%&*@^~";
  if (esc == '\0' || !strchr(accepted, esc)) {
    vxwarn("vxsesc: Invalid escape character, ignoring.");
    return;
  }
  vxsc->text_escape = esc;
}

void vxsfontfam(const char* family) {
  if (!family || strcmp(family, VX_STROKE_FONTS) == 0) family = "";
  if (strlen(family) >= sizeof vxsc->font_family) {
    vxabortf("vxsfontfam: Font family name longer than %d bytes",
             static_cast<int>(sizeof vxsc->font_family) - 1);
    return;
  }
  strcpy(vxsc->font_family, family);
}

void vxgfontfam(char* family) {
  strcpy(family, vxsc->font_family[0] ? vxsc->font_family : VX_STROKE_FONTS);
}

void vxgesc(char* esc) {
  if (vxsc->text_escape == '\0') vxsc->text_escape = '#';
  *esc = vxsc->text_escape;
}

void vxgver(char* ver) { strcpy(ver, VX_VERSION); }

void vxprec(int setp, int prec) {
  vxsc->prec_fixed = setp;
  vxsc->prec = prec;
}

void vxgprec(int* setp, int* prec) {
  *setp = vxsc->prec_fixed;
  *prec = vxsc->prec;
}

void vxsxax(int digmax, int digits) {
  vxsc->xdigmax = digmax;
  vxsc->xdigits = digits;
}
void vxsyax(int digmax, int digits) {
  vxsc->ydigmax = digmax;
  vxsc->ydigits = digits;
}
void vxszax(int digmax, int digits) {
  vxsc->zdigmax = digmax;
  vxsc->zdigits = digits;
}
void vxgxax(int* digmax, int* digits) {
  *digmax = vxsc->xdigmax;
  *digits = vxsc->xdigits;
}
void vxgyax(int* digmax, int* digits) {
  *digmax = vxsc->ydigmax;
  *digits = vxsc->ydigits;
}
void vxgzax(int* digmax, int* digits) {
  *digmax = vxsc->zdigmax;
  *digits = vxsc->zdigits;
}

void vxspage(float xp, float yp, int xleng, int yleng, int xoff, int yoff) {
  if (xp != 0) vxsc->page_xdpi = xp;
  if (yp != 0) vxsc->page_ydpi = yp;
  if (xleng != 0) vxsc->page_xlen = xleng;
  if (yleng != 0) vxsc->page_ylen = yleng;
  if (xoff != 0) vxsc->page_xoff = xoff;
  if (yoff != 0) vxsc->page_yoff = yoff;
  vxsc->page_set = 1;
}

void vxgpage(float* xp, float* yp, int* xleng, int* yleng, int* xoff, int* yoff) {
  *xp = vxsc->page_xdpi;
  *yp = vxsc->page_ydpi;
  *xleng = vxsc->page_xlen;
  *yleng = vxsc->page_ylen;
  *xoff = vxsc->page_xoff;
  *yoff = vxsc->page_yoff;
}

void vxwid(int width) {
  if (width == vxsc->width || width < 0) return;
  vxsc->width = width;
  if (vxsc->level > 0 && !vxsc->width_locked) vxP_driver_state(STATE_PEN_WIDTH);
}

void vxP_set_window_id(int id) { vxsc->window_id = id; }
void vxP_set_output_file(FILE* file) { vxsc->output_file.adopt(file); }
void vxP_set_output_file(VxFile&& file) { vxsc->output_file = std::move(file); }

void vxP_set_compression(int compression) {
  if (vxsc->level <= 0) vxsc->compression = compression;
}

void vxP_set_abort_buffers(int* flag, char* message) {
  if (flag) vxsc->abort_flag = flag;
  if (message) vxsc->abort_message = message;
}
