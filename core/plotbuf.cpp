#include "core/plotbuf.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/coords.h"
#include "core/driver.h"
#include "core/fillmerge.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "core/vxstream.h"

// A fill's pattern as its record holds it.
struct FillPattern {
  int patt;
  int nlin;
  int inc[2];
  int del[2];
};

// A text record's fixed part; the family and the string follow it.
struct TextHead {
  int base;
  float just;
  float xform[4];
  int x, y, refx, refy;
  float chr_ht;  // the stream's text settings when it was drawn
  int clip[4];   // its clip box: xmin, xmax, ymin, ymax
  int font;
  int escape;
  int family_length;
  int string_length;
};
// A string longer than this can't be a record of ours: the buffer is damaged.
static constexpr int TEXT_LIMIT = 1 << 24;

// Set when a replay meets a record that can't be right; the replay stops.
static thread_local bool replay_damaged = false;
// Set while a replay passes over the strokes of a text the driver drew.
static thread_local bool skipping_strokes = false;

// Records are collected in a large stdio buffer of the file's own, so that
// a page that fits in it costs no write to the file until it is replayed
// (rewinding writes it out) and a page that doesn't is written in large
// blocks. The buffer belongs to the FILE, so a stream that shares the file
// (vxcpstrm) replays the same bytes.
static constexpr size_t BUFFER_BLOCK = 1 << 20;

// A write that fails (a full disk) ends the recording of the page: what is
// in the file stays, later records are dropped, one warning says so, and
// every replay of the page reports that it is incomplete.
static void writing_failed(int err) {
  if (vxsc->buffer_lost) return;
  vxsc->buffer_lost = 1;
  vxwarnf("vxbuf: Cannot write the plot buffer: %s; this page can't be drawn again in full",
          strerror(err ? err : EIO));
}

// Whether records of the page were lost, by this stream or by another that
// shares its file (a copy replays the widget's file): the file's error
// indicator stays set for every stream that uses it.
static bool page_lost() {
  return vxsc->buffer_lost || (vxsc->buffer_file && ferror_unlocked(vxsc->buffer_file));
}

// Whether the page is still recorded.
static bool writing() { return vxsc->buffer_file && !page_lost(); }

// Records of the buffer are in host order: it never leaves the process.
template <typename T>
static void put(const T& value) {
  if (writing() && fwrite_unlocked(&value, sizeof value, 1, vxsc->buffer_file) != 1)
    writing_failed(errno);
}

static void put_byte(int value) {
  if (writing() && putc_unlocked(value & 0xff, vxsc->buffer_file) == EOF) writing_failed(errno);
}

static void put_shorts(const short* v, int n) {
  if (writing() && fwrite_unlocked(v, sizeof(short), static_cast<size_t>(n), vxsc->buffer_file) !=
                       static_cast<size_t>(n))
    writing_failed(errno);
}

// The file outlives its pages: a new page writes over the last one from the
// start, which is about twice as fast as writing a new file, since the
// system keeps the file's blocks. So a replay reads up to the end of what
// this page wrote, never to the end of the file; outside a replay the
// file's position is always that end.
static thread_local off_t replay_left = 0;

// A page that took more than this leaves its blocks to the system.
static constexpr off_t REUSE_LIMIT = off_t(256) << 20;

[[nodiscard]] static bool get_bytes(void* out, size_t size) {
  if (static_cast<off_t>(size) > replay_left) {
    replay_left = 0;
    return false;
  }
  replay_left -= static_cast<off_t>(size);
  return fread_unlocked(out, 1, size, vxsc->buffer_file) == size;
}

[[nodiscard]] static bool get_byte(int* value) {
  if (replay_left <= 0) return false;
  replay_left--;
  int c = getc_unlocked(vxsc->buffer_file);
  if (c == EOF) return false;
  *value = c;
  return true;
}

// Reads a point count and its two arrays. Every record holds at most 256
// points; a count outside 0..256 means the buffer is damaged, and the replay
// stops rather than read past the arrays or take points for commands.
[[nodiscard]] static bool get_points(short* x, short* y, int* n) {
  if (!get_bytes(n, sizeof *n)) return false;
  if (*n < 0 || *n > VX_MAX_POINTS) {
    replay_damaged = true;
    return false;
  }
  size_t bytes = sizeof(short) * static_cast<size_t>(*n);
  return get_bytes(x, bytes) && get_bytes(y, bytes);
}

// Closes the page's file when the stream owns it; what is still buffered is
// dropped, not written: nothing reads the file again. A copy lets go of the
// file it borrowed.
static void close_buffer() { vxsc->buffer_file.close(); }

// ---- Recording ----

void vxbuf_init() {
  vxsc->buffer_replaying = 0;
  if (vxsc->buffer_file) vxsc->buffer_recording = 0;
}

// A new file in $TMPDIR (or /tmp), readable and writable by its owner only,
// made and opened in one step and unnamed at once: no name is left that
// another process could take over, and the file goes with the process.
static FILE* open_storage() {
  const char* dir = getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vxbufXXXXXX";
  int fd = mkstemp(&path[0]);
  if (fd < 0) return nullptr;
  unlink(path.c_str());
  FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
}

// Starts the page over in the stream's file when it has one that took no
// fault: the old records are dropped, buffered or not.
[[nodiscard]] static bool reuse_buffer() {
  FILE* file = vxsc->buffer_file;
  // A copy's borrowed file is the source's record: it is never written over.
  if (!file || !vxsc->buffer_file.owned() || page_lost()) return false;
  off_t used = ftello(file);
  __fpurge(file);
  if (used < 0 || fseeko(file, 0, SEEK_SET) != 0) return false;
  if (used > REUSE_LIMIT && ftruncate(fileno(file), 0) != 0) return false;
  return true;
}

void vxbuf_bop() {
  if (reuse_buffer()) {
    put_byte(CMD_BOP);
    vxbuf_state(STATE_COLOR0);
    vxbuf_state(STATE_PEN_WIDTH);
    return;
  }
  close_buffer();
  vxsc->buffer_lost = 0;
  FILE* file = open_storage();
  if (!file) {
    // The page has no records: a replay of it says so.
    vxsc->buffer_lost = 1;
    vxexit("vxbuf_init: Error opening plot data storage file.");
  }
  // Without the large buffer the file is still written, in small blocks.
  std::unique_ptr<char[]> block(new (std::nothrow) char[BUFFER_BLOCK]);
  if (block && setvbuf(file, block.get(), _IOFBF, BUFFER_BLOCK) != 0) block.reset();
  vxsc->buffer_file.adopt(file, std::move(block));
  put_byte(CMD_BOP);
  vxbuf_state(STATE_COLOR0);
  vxbuf_state(STATE_PEN_WIDTH);
}

void vxbuf_eop() {}

void vxbuf_tidy() { close_buffer(); }

void vxbuf_line(const short* x, const short* y) {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_LINE);
  short v[4] = {x[0], x[1], y[0], y[1]};
  put_shorts(v, 4);
}

void vxbuf_polyline(const short* x, const short* y, int n) {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_POLYLINE);
  put(n);
  put_shorts(x, n);
  put_shorts(y, n);
}

void vxbuf_state(int op) {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_STATE);
  put_byte(op);
  switch (op) {
    case STATE_PEN_WIDTH:
      put(vxsc->width);
      break;
    case STATE_COLOR0:
      put(vxsc->icol0);
      if (vxsc->icol0 == 128) {
        put_byte(vxsc->current_colour.r);
        put_byte(vxsc->current_colour.g);
        put_byte(vxsc->current_colour.b);
      }
      break;
    case STATE_COLOR1:
      put(vxsc->icol1);
      break;
    case STATE_FILL_PATTERN:
      put_byte(vxsc->patt);
      break;
    default:
      break;
  }
}

void vxbuf_esc(int op, void* arg) {
  if (!vxsc->buffer_file) return;
  // A window escape carries its record; without one there is nothing to
  // replay, and a record of it without its data would make the replay take
  // the next records for the window.
  if (op == ESC_SET_WINDOW && !arg) return;
  // Texts are recorded with their data by vxbuf_text.
  if (op == ESC_DRAW_TEXT) return;
  put_byte(CMD_ESCAPE);
  put_byte(op);
  if (op == ESC_FILL) {
    put(vxsc->esc_npts);
    put_shorts(vxsc->esc_x, vxsc->esc_npts);
    put_shorts(vxsc->esc_y, vxsc->esc_npts);
    // The pattern it is hatched with, lines and all (vxpat changes them
    // without a state record).
    put(FillPattern{vxsc->patt, vxsc->pat_nlin, {vxsc->pat_inc[0], vxsc->pat_inc[1]},
                    {vxsc->pat_del[0], vxsc->pat_del[1]}});
  } else if (op == ESC_SET_WINDOW) {
    put(*static_cast<VxWindowRecord*>(arg));
  } else if (op == ESC_TILES || op == ESC_BANDS) {
    put_byte(arg && *static_cast<const int*>(arg) ? 1 : 0);
  }
}

void vxbuf_symbols(const VxStamp* stamp, const short* x, const short* y, int n, const int* clip) {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_SYMBOLS);
  int head[8] = {stamp->filled, stamp->nstrokes, stamp->npoints, clip != nullptr, 0, 0, 0, 0};
  if (clip) std::memcpy(head + 4, clip, 4 * sizeof(int));
  put(head);
  put_shorts(stamp->len, stamp->nstrokes);
  put_shorts(stamp->dx, stamp->npoints);
  put_shorts(stamp->dy, stamp->npoints);
  put(n);
  put_shorts(x, n);
  put_shorts(y, n);
}

void vxbuf_text(const VxTextRecord& text) {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_ESCAPE);
  put_byte(ESC_DRAW_TEXT);
  const char* string = text.string ? text.string : "";
  TextHead head = {text.base,
                   text.just,
                   {text.xform[0], text.xform[1], text.xform[2], text.xform[3]},
                   text.x,
                   text.y,
                   text.refx,
                   text.refy,
                   vxsc->chr_ht,
                   {vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax},
                   vxsc->font,
                   vxsc->text_escape,
                   static_cast<int>(strnlen(vxsc->font_family, VX_MAX_FONT_FAMILY - 1)),
                   static_cast<int>(strnlen(string, TEXT_LIMIT))};
  put(head);
  if (writing() &&
      (fwrite_unlocked(vxsc->font_family, 1, head.family_length, vxsc->buffer_file) !=
           static_cast<size_t>(head.family_length) ||
       fwrite_unlocked(string, 1, head.string_length, vxsc->buffer_file) !=
           static_cast<size_t>(head.string_length)))
    writing_failed(errno);
}

void vxbuf_text_end() {
  if (!vxsc->buffer_file) return;
  put_byte(CMD_ESCAPE);
  put_byte(ESC_TEXT_END);
}

// ---- Replay ----

void vxbuf_replay() {
  if (!vxsc->buffer_file) {
    if (vxsc->buffer_lost) vxabort("vxreplot: This page was not recorded: its plot buffer could not be made");
    return;
  }
  FILE* file = vxsc->buffer_file;
  // What is still buffered goes to the file first. When it can't, it is
  // dropped, so that the records that did reach the file can be read.
  errno = 0;
  if (!page_lost() && fflush(file) != 0) {
    writing_failed(errno);
    __fpurge(file);
  }
  if (page_lost()) vxsc->buffer_lost = 1;
  off_t end = ftello(file);
  // Unlike rewind, a seek leaves the error indicator for the other streams.
  fseeko(file, 0, SEEK_SET);
  replay_left = end < 0 ? 0 : end;
  int saved = vxsc->buffer_recording;
  int saved_tiles = vxsc->fill_tiles, saved_bands = vxsc->fill_bands;
  vxsc->buffer_recording = 0;
  vxsc->buffer_replaying = 1;
  replay_damaged = false;
  skipping_strokes = false;
  int c;
  while (!replay_damaged && get_byte(&c)) vxbuf_control(c);
  if (vxsc->fill_batch) vxP_fill_batch_flush();
  vxsc->buffer_replaying = 0;
  vxsc->buffer_recording = saved;
  vxsc->fill_tiles = saved_tiles;
  vxsc->fill_bands = saved_bands;
  // Recording goes on at the end of the page.
  if (end >= 0) fseeko(file, end, SEEK_SET);
  replay_left = 0;
  if (vxsc->buffer_lost) vxabort(VXBUF_LOST);
}

bool vxbuf_complete() { return !page_lost(); }

static void replay_state() {
  int op;
  if (!get_byte(&op) || op < STATE_PEN_WIDTH || op > STATE_FILL_PATTERN) return;
  // Widths and colour indices are whole ints; the fill pattern is a byte.
  int value;
  bool got = op == STATE_FILL_PATTERN ? get_byte(&value) : get_bytes(&value, sizeof value);
  if (!got) return;
  switch (op) {
    case STATE_PEN_WIDTH:
      vxsc->width = value;
      break;
    case STATE_COLOR0:
      if (value == 128) {
        int r, g, b;
        if (!get_byte(&r) || !get_byte(&g) || !get_byte(&b)) return;
        vxsc->current_colour.r = static_cast<unsigned char>(r);
        vxsc->current_colour.g = static_cast<unsigned char>(g);
        vxsc->current_colour.b = static_cast<unsigned char>(b);
      } else {
        if (value < 0 || value >= vxsc->ncol0) {
          vxwarn("rdbuf_state: Color map 0 entry hosed");
          value = 1;
        }
        if (vxsc->cmap0 && value < vxsc->ncol0) {
          vxsc->current_colour.r = vxsc->cmap0[value].r;
          vxsc->current_colour.g = vxsc->cmap0[value].g;
          vxsc->current_colour.b = vxsc->cmap0[value].b;
        }
      }
      vxsc->icol0 = value;
      break;
    case STATE_COLOR1:
      vxsc->icol1 = value;
      if (vxsc->cmap1 && value >= 0 && value < vxsc->ncol1) {
        vxsc->current_colour.r = vxsc->cmap1[value].r;
        vxsc->current_colour.g = vxsc->cmap1[value].g;
        vxsc->current_colour.b = vxsc->cmap1[value].b;
      }
      break;
    case STATE_FILL_PATTERN:
      vxsc->patt = static_cast<signed char>(value);
      break;
  }
  vxP_driver_state(op);
}

// The stream's text settings as a text record holds them, for the time the
// record is replayed; the stream's own come back however the replay ends.
class RecordedTextSettings {
 public:
  RecordedTextSettings(const TextHead& h, const char* family)
      : height_(vxsc->chr_ht),
        clip_{vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax},
        font_(vxsc->font),
        escape_(vxsc->text_escape) {
    memcpy(family_, vxsc->font_family, sizeof family_);
    vxsc->chr_ht = h.chr_ht;
    vxP_set_clip(h.clip[0], h.clip[1], h.clip[2], h.clip[3]);
    vxsc->font = h.font;
    vxsc->text_escape = static_cast<char>(h.escape);
    memcpy(vxsc->font_family, family, sizeof vxsc->font_family);
  }
  ~RecordedTextSettings() {
    vxsc->chr_ht = height_;
    vxP_set_clip(clip_[0], clip_[1], clip_[2], clip_[3]);
    vxsc->font = font_;
    vxsc->text_escape = escape_;
    memcpy(vxsc->font_family, family_, sizeof family_);
  }
  RecordedTextSettings(const RecordedTextSettings&) = delete;
  RecordedTextSettings& operator=(const RecordedTextSettings&) = delete;

 private:
  float height_;
  int clip_[4];
  int font_;
  char escape_;
  char family_[VX_MAX_FONT_FAMILY];
};

// A text record: a driver that draws text draws it with the settings it
// was drawn with, and the strokes after it are passed over; otherwise the
// strokes draw it.
static void replay_text() {
  TextHead h;
  if (!get_bytes(&h, sizeof h)) return;
  if (h.family_length < 0 || h.family_length >= VX_MAX_FONT_FAMILY || h.string_length < 0 ||
      h.string_length > TEXT_LIMIT) {
    replay_damaged = true;
    return;
  }
  char family[VX_MAX_FONT_FAMILY] = {};
  std::string string(static_cast<size_t>(h.string_length), '\0');
  if (!get_bytes(family, static_cast<size_t>(h.family_length)) ||
      !get_bytes(&string[0], string.size()))
    return;
  RecordedTextSettings settings(h, family);
  if (vxP_text_drawn_by_driver()) {
    vxP_driver_text(h.base, h.just, h.xform, h.x, h.y, h.refx, h.refy, string.c_str());
    skipping_strokes = true;
  }
}

static void replay_escape() {
  int op;
  if (!get_byte(&op)) return;
  if (op == ESC_FILL) {
    short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
    int n;
    FillPattern p;
    if (!get_points(x, y, &n) || !get_bytes(&p, sizeof p)) return;
    if (p.nlin < 1 || p.nlin > 2) {
      replay_damaged = true;
      return;
    }
    vxsc->pat_nlin = p.nlin;
    for (int i = 0; i < 2; i++) {
      vxsc->pat_inc[i] = p.inc[i];
      vxsc->pat_del[i] = p.del[i];
    }
    // A driver that fills patterns itself keeps the pattern negated.
    if (std::llabs(p.patt) != std::llabs(vxsc->patt)) {
      vxsc->patt = p.patt;
      vxP_driver_state(STATE_FILL_PATTERN);
    }
    vxP_driver_fill(x, y, n);
  } else if (op == ESC_SET_WINDOW) {
    VxWindowRecord w;
    if (get_bytes(&w, sizeof w)) vxP_window_notify(&w);
  } else if (op == ESC_DRAW_TEXT) {
    replay_text();
  } else if (op == ESC_TEXT_END) {
    skipping_strokes = false;
  } else if (op == ESC_TILES) {
    int on;
    if (get_byte(&on)) vxsc->fill_tiles = on != 0;
  } else if (op == ESC_BANDS) {
    int on;
    if (get_byte(&on)) vxP_fill_bands(on != 0);
  }
}

// A symbols record: its stamp is checked as the recording made it (strokes
// of two points or more that add up to its points) before it is drawn.
static void replay_symbols() {
  int head[8];
  if (!get_bytes(head, sizeof head)) return;
  VxStamp stamp;
  vxP_stamp_clear(&stamp);
  stamp.filled = head[0];
  stamp.nstrokes = head[1];
  stamp.npoints = head[2];
  if (stamp.nstrokes < 0 || stamp.nstrokes > VX_STAMP_POINTS || stamp.npoints < 0 ||
      stamp.npoints > VX_STAMP_POINTS) {
    replay_damaged = true;
    return;
  }
  size_t points = sizeof(short) * static_cast<size_t>(stamp.npoints);
  if (!get_bytes(stamp.len, sizeof(short) * static_cast<size_t>(stamp.nstrokes)) ||
      !get_bytes(stamp.dx, points) || !get_bytes(stamp.dy, points))
    return;
  int total = 0;
  for (int i = 0; i < stamp.nstrokes; i++) {
    if (stamp.len[i] < 2) total = -1;
    if (total >= 0) total += stamp.len[i];
  }
  if (total != stamp.npoints) {
    replay_damaged = true;
    return;
  }
  for (int i = 0; i < stamp.npoints; i++) {
    stamp.xmin = i == 0 || stamp.dx[i] < stamp.xmin ? stamp.dx[i] : stamp.xmin;
    stamp.xmax = i == 0 || stamp.dx[i] > stamp.xmax ? stamp.dx[i] : stamp.xmax;
    stamp.ymin = i == 0 || stamp.dy[i] < stamp.ymin ? stamp.dy[i] : stamp.ymin;
    stamp.ymax = i == 0 || stamp.dy[i] > stamp.ymax ? stamp.dy[i] : stamp.ymax;
  }
  short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
  int n;
  if (get_points(x, y, &n) && !skipping_strokes)
    vxP_driver_symbols(&stamp, x, y, n, head[3] ? head + 4 : nullptr);
}

void vxbuf_control(int code) {
  switch (code) {
    case CMD_BOP:
      vxsc->window_count = 0;
      break;
    case CMD_LINE: {
      short v[4];
      if (!get_bytes(v, sizeof v)) return;
      short x[2] = {v[0], v[1]}, y[2] = {v[2], v[3]};
      if (!skipping_strokes) vxP_driver_line(x, y);
      break;
    }
    case CMD_POLYLINE: {
      short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
      int n;
      if (get_points(x, y, &n) && !skipping_strokes) vxP_driver_polyline(x, y, n);
      break;
    }
    case CMD_STATE:
      replay_state();
      break;
    case CMD_SYMBOLS:
      replay_symbols();
      break;
    case CMD_ESCAPE:
      replay_escape();
      break;
    default:  // CMD_INIT, CMD_EOP and unknown codes
      break;
  }
}
