// Symbols in the Tk window's Xlib mode, drawn as stamps (tk/tkstamp.h).
#include "tk/tkstamp.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/transform.h"
#include "core/vxstream.h"
#include "data/records.h"

namespace {

constexpr int kShorts = 65536;       // coordinates a device point can have
constexpr int kClassLimit = 256;     // classes of an axis a stamp may have
constexpr int kPictureLimit = 8191;  // pictures of one stamp
constexpr int kPictureSide = 512;    // pixels a side of the largest picture kept
constexpr int kStampCache = 8;       // stamps kept with their pictures
constexpr int kScratchWidth = 2048;  // the bitmap pictures are drawn into, pixels across
constexpr int kTileRows = 16;        // rows of a tile of the run's bitmap: a cache line

int index_of(int v) { return v + kShorts / 2; }

// Where the pictures of the stamps hold: the driver-interface transforms
// and the driver's pixel map. Pictures and classes are kept while it
// stays the same.
struct MapKey {
  int flags;
  float coefficients[12];
  double xscale, yscale;
  int extent_y;
  bool operator==(const MapKey& o) const {
    return flags == o.flags && std::memcmp(coefficients, o.coefficients, sizeof coefficients) == 0 &&
           xscale == o.xscale && yscale == o.yscale && extent_y == o.extent_y;
  }
};

MapKey current_key(const TkwStampTarget& t) {
  const VxStream* s = vxsc;
  MapKey k;
  std::memset(&k, 0, sizeof k);
  k.flags = s->di_flags;
  const float c[12] = {s->map_xscale, s->map_xoffset, s->map_yscale, s->map_yoffset,
                       s->pw_xscale,  s->pw_xoffset,  s->pw_yscale,  s->pw_yoffset,
                       s->dev_xscale, s->dev_xoffset, s->dev_yscale, s->dev_yoffset};
  std::memcpy(k.coefficients, c, sizeof c);
  k.xscale = t.xscale;
  k.yscale = t.yscale;
  k.extent_y = t.extent_y;
  return k;
}

// One axis of a stamp: its distinct offsets, and for each coordinate of a
// centre the class of the pixels its vertices land on.
struct AxisClasses {
  std::vector<int> offsets;               // ascending
  std::vector<int16_t> of;                // by coordinate: class, -1 not known yet
  std::vector<std::vector<int>> vectors;  // by class: pixel of (v + offset) - pixel of v
};

// The picture of one class pair: the pixels the symbol covers, relative to
// its centre's pixel.
struct Picture {
  int cx = 0, cy = 0;  // its classes along x and y
  int x0 = 0, y0 = 0;  // its first column and row
  int w = 0, h = 0;
  int words = 0;       // 32-bit words a row
  bool drawable = false;  // drawn and small enough to keep
  std::vector<uint32_t> bits;
};

// What one coordinate of a centre gives along an axis, packed in a word
// so that a symbol's placing reads one word an axis: bit 31 not known yet;
// bits 24-25 where the symbol lands along the axis (Lands); bits 16-23 the
// class, kNoClass when the axis has too many; bits 0-15 the centre's pixel.
constexpr uint32_t kUnknown = 0x80000000u;
constexpr uint32_t kNoClass = 0xFFu;

struct StampEntry {
  VxStamp stamp;
  uint64_t hash;
  int line_width;
  AxisClasses ax, ay;
  std::vector<uint32_t> cell_x, cell_y;  // by coordinate, as above
  std::vector<int> vertex_x, vertex_y;  // each vertex's offset, as an index into the axis's
  std::vector<int> picture_of;          // class x * kClassLimit + class y: picture + 1, 0 none
  std::vector<Picture> pictures;
};

// A symbol of the call waiting for its picture to be drawn.
struct Placed {
  int x, y;     // its centre's pixel
  int picture;
  int index;    // in the call
};

}  // namespace

struct TkwStamps {
  MapKey key;
  bool maps_ready = false;
  // By coordinate of an untransformed device point: its transformed
  // coordinate and its pixel.
  std::vector<int> device_x, device_y, pixel_x, pixel_y;
  int clip[4] = {0, 0, 0, 0};  // the driver-interface clip box
  bool transformed = false;    // the transforms are on: symbols may land across it
  std::vector<std::unique_ptr<StampEntry>> cache;
  // The run: a bitmap of the window (1 = covered), and the box it covers.
  // A symbol repeating one of the run at its pixel with the same picture
  // sets no new bit: the run draws each pixel once. The bitmap is kept in
  // tiles of 32 columns by kTileRows rows, a word a row, so that a small
  // symbol touches a few cache lines rather than one a row; a column of
  // tiles beyond the last takes what a picture's last word carries. It is
  // copied out row by row (flat) to be sent.
  int width = 0, height = 0, tiles_x = 0, words = 0;
  std::vector<uint32_t> bits, flat;
  bool pending = false;
  int box[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 inclusive
  // Server resources: the mask of the run and the bitmap pictures are
  // drawn into, each with a graphics context.
  Pixmap mask = None;
  GC mask_gc = nullptr;
  int mask_w = 0, mask_h = 0;
  Pixmap scratch = None;
  GC scratch_gc = nullptr;
  int scratch_h = 0;
};

void tkwDrawLine(Display* xd, Drawable d, GC gc, XPoint* points, int n, int line_width) {
  bool dot = n > 0;
  for (int i = 1; i < n && dot; i++) dot = points[i].x == points[0].x && points[i].y == points[0].y;
  if (!dot) {
    XDrawLines(xd, d, gc, points, n, CoordModeOrigin);
  } else if (line_width <= 1) {
    XDrawPoint(xd, d, gc, points[0].x, points[0].y);
  } else {
    unsigned w = static_cast<unsigned>(line_width);
    XFillArc(xd, d, gc, points[0].x - line_width / 2, points[0].y - line_width / 2, w, w, 0,
             360 * 64);
  }
}

namespace {

bool host_little_endian() {
  const uint32_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

void make_maps(TkwStamps* s, const TkwStampTarget& t) {
  s->device_x.resize(kShorts);
  s->device_y.resize(kShorts);
  s->pixel_x.resize(kShorts);
  s->pixel_y.resize(kShorts);
  std::vector<int> other(kShorts, 0);
  for (int i = 0; i < kShorts; i++) s->device_x[i] = s->device_y[i] = i - kShorts / 2;
  s->clip[0] = vxsc->phy_xmin, s->clip[1] = vxsc->phy_xmax;
  s->clip[2] = vxsc->phy_ymin, s->clip[3] = vxsc->phy_ymax;
  s->transformed = vxsc->di_flags != 0;
  if (vxsc->di_flags) {
    // The transforms keep the axes apart (the core sends stamps only
    // then): each coordinate maps on its own.
    vxP_di_filter(s->device_x.data(), other.data(), kShorts, &s->clip[0], &s->clip[1],
                  &s->clip[2], &s->clip[3]);
    std::fill(other.begin(), other.end(), 0);
    int unused[4];
    vxP_di_filter(other.data(), s->device_y.data(), kShorts, &unused[0], &unused[1], &unused[2],
                  &unused[3]);
  }
  // As the driver converts points (tk/tkwin.cpp): products truncated, y
  // counted down from the top.
  for (int i = 0; i < kShorts; i++) {
    s->pixel_x[i] = static_cast<int>(s->device_x[i] * t.xscale);
    s->pixel_y[i] = static_cast<int>((t.extent_y - s->device_y[i]) * t.yscale);
  }
  s->key = current_key(t);
  s->maps_ready = true;
  s->cache.clear();
}

void add_offsets(AxisClasses* a, const short* d, int n, std::vector<int>* vertex) {
  a->offsets.assign(d, d + n);
  std::sort(a->offsets.begin(), a->offsets.end());
  a->offsets.erase(std::unique(a->offsets.begin(), a->offsets.end()), a->offsets.end());
  for (int i = 0; i < n; i++)
    vertex->push_back(static_cast<int>(
        std::lower_bound(a->offsets.begin(), a->offsets.end(), d[i]) - a->offsets.begin()));
  a->of.assign(kShorts, -1);
}

StampEntry* entry_for(TkwStamps* s, const VxStamp& stamp, int line_width) {
  uint64_t hash = vxP_stamp_hash(stamp);
  for (size_t i = 0; i < s->cache.size(); i++) {
    StampEntry* e = s->cache[i].get();
    if (e->hash == hash && e->line_width == line_width && vxP_stamp_equal(e->stamp, stamp))
      return e;
  }
  std::unique_ptr<StampEntry> e(new StampEntry());
  e->stamp = stamp;
  e->hash = hash;
  e->line_width = line_width;
  add_offsets(&e->ax, stamp.dx, stamp.npoints, &e->vertex_x);
  add_offsets(&e->ay, stamp.dy, stamp.npoints, &e->vertex_y);
  e->picture_of.assign(static_cast<size_t>(kClassLimit) * kClassLimit, 0);
  e->cell_x.assign(kShorts, kUnknown);
  e->cell_y.assign(kShorts, kUnknown);
  // The oldest goes; a run that holds its symbols is drawn before.
  if (static_cast<int>(s->cache.size()) == kStampCache) s->cache.erase(s->cache.begin());
  s->cache.push_back(std::move(e));
  return s->cache.back().get();
}

// The class of a centre's coordinate v along an axis; -1 when it has too
// many classes.
inline int class_of(AxisClasses* a, const std::vector<int>& pixel, int v) {
  int16_t& known = a->of[static_cast<size_t>(index_of(v))];
  if (known >= 0) return known;
  int d[VX_STAMP_POINTS];
  size_t n = a->offsets.size();
  int base = pixel[static_cast<size_t>(index_of(v))];
  for (size_t k = 0; k < n; k++)
    d[k] = pixel[static_cast<size_t>(index_of(v + a->offsets[k]))] - base;
  for (size_t c = 0; c < a->vectors.size(); c++)
    if (std::equal(d, d + n, a->vectors[c].begin())) return known = static_cast<int16_t>(c);
  if (static_cast<int>(a->vectors.size()) >= kClassLimit) return -1;
  a->vectors.emplace_back(d, d + n);
  return known = static_cast<int16_t>(a->vectors.size() - 1);
}

// Where a symbol lands once transformed, against the device's clip box:
// wholly inside, where clipping leaves it whole, wholly beyond one of its
// edges, where clipping leaves nothing, or across. The box is a product of
// the axes' ranges and the transforms keep the axes apart, so each axis
// tells on its own: inside if both are, beyond if either is.
enum Lands : uint32_t { kInside = 0, kBeyond = 1, kAcross = 2 };

// Along one axis, for a centre at v with the stamp's vertices from v + lo
// to v + hi, device the axis's transformed coordinates and clip its range.
Lands lands_along(const std::vector<int>& device, const int* clip, bool transformed, int v, int lo,
                  int hi) {
  if (!transformed) return kInside;
  if (v + lo < -kShorts / 2 || v + hi >= kShorts / 2) return kAcross;
  int a = device[static_cast<size_t>(index_of(v + lo))];
  int b = device[static_cast<size_t>(index_of(v + hi))];
  int low = std::min(a, b), high = std::max(a, b);
  if (low >= clip[0] && high <= clip[1]) return kInside;
  if (high < clip[0] || low > clip[1]) return kBeyond;
  return kAcross;
}

// The packed word of coordinate v along an axis, worked out on its first use.
inline uint32_t cell_of(std::vector<uint32_t>* cells, AxisClasses* a, const std::vector<int>& device,
                        const std::vector<int>& pixel, const int* clip, bool transformed, int v,
                        int lo, int hi) {
  uint32_t& known = (*cells)[static_cast<size_t>(index_of(v))];
  if (!(known & kUnknown)) return known;
  Lands where = lands_along(device, clip, transformed, v, lo, hi);
  uint32_t c = kNoClass, p = 0;
  if (where == kInside) {
    int k = class_of(a, pixel, v);
    if (k >= 0 && k < static_cast<int>(kNoClass)) c = static_cast<uint32_t>(k);
    p = static_cast<uint16_t>(pixel[static_cast<size_t>(index_of(v))]);
  }
  return known = static_cast<uint32_t>(where) << 24 | c << 16 | p;
}

// ---- Pictures ----

// The vertices of a picture, pixels relative to the centre's.
void picture_points(const StampEntry& e, int cx, int cy, std::vector<XPoint>* out) {
  const std::vector<int>& vx = e.ax.vectors[static_cast<size_t>(cx)];
  const std::vector<int>& vy = e.ay.vectors[static_cast<size_t>(cy)];
  out->resize(static_cast<size_t>(e.stamp.npoints));
  for (int i = 0; i < e.stamp.npoints; i++) {
    (*out)[static_cast<size_t>(i)].x = static_cast<short>(vx[static_cast<size_t>(e.vertex_x[static_cast<size_t>(i)])]);
    (*out)[static_cast<size_t>(i)].y = static_cast<short>(vy[static_cast<size_t>(e.vertex_y[static_cast<size_t>(i)])]);
  }
}

// Makes the scratch bitmap at least h rows high, with a context that draws
// as the pen does.
bool scratch_for(TkwStamps* s, const TkwStampTarget& t, int h) {
  Display* xd = t.xdisplay;
  if (s->scratch != None && s->scratch_h >= h) return true;
  if (s->scratch != None) XFreePixmap(xd, s->scratch);
  if (s->scratch_gc) XFreeGC(xd, s->scratch_gc);
  s->scratch_gc = nullptr;
  s->scratch_h = std::max(h, 64);
  Drawable root = DefaultRootWindow(xd);
  s->scratch = XCreatePixmap(xd, root, kScratchWidth, static_cast<unsigned>(s->scratch_h), 1);
  s->scratch_gc = XCreateGC(xd, s->scratch, 0, nullptr);
  return s->scratch != None && s->scratch_gc;
}

// Draws the pictures not drawn yet, side by side into the scratch bitmap
// with the pen's line attributes, and reads them back in one request.
void draw_pictures(TkwStamps* s, const TkwStampTarget& t, StampEntry* e,
                   const std::vector<int>& wanted) {
  if (wanted.empty()) return;
  Display* xd = t.xdisplay;
  XGCValues pen;
  XGetGCValues(xd, t.gc, GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCFillRule, &pen);
  // Lay the pictures out in rows of the scratch's width.
  struct Spot {
    int picture, x, y;
  };
  std::vector<Spot> spots;
  int x = 0, y = 0, row_h = 0;
  for (int p : wanted) {
    const Picture& pic = e->pictures[static_cast<size_t>(p)];
    if (x + pic.w > kScratchWidth) {
      x = 0;
      y += row_h;
      row_h = 0;
    }
    spots.push_back({p, x, y});
    x += pic.w;
    row_h = std::max(row_h, pic.h);
  }
  int total_h = y + row_h;
  if (!scratch_for(s, t, total_h)) return;
  GC gc = s->scratch_gc;
  XGCValues v;
  v.foreground = 0;
  v.line_width = pen.line_width;
  v.line_style = pen.line_style;
  v.cap_style = pen.cap_style;
  v.join_style = pen.join_style;
  v.fill_rule = pen.fill_rule;
  XChangeGC(xd, gc, GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCFillRule,
            &v);
  XFillRectangle(xd, s->scratch, gc, 0, 0, kScratchWidth, static_cast<unsigned>(total_h));
  XSetForeground(xd, gc, 1);
  std::vector<XPoint> points;
  for (const Spot& spot : spots) {
    const Picture& pic = e->pictures[static_cast<size_t>(spot.picture)];
    picture_points(*e, pic.cx, pic.cy, &points);
    for (XPoint& p : points) {
      p.x = static_cast<short>(p.x - pic.x0 + spot.x);
      p.y = static_cast<short>(p.y - pic.y0 + spot.y);
    }
    int at = 0;
    if (e->stamp.filled)
      XFillPolygon(xd, s->scratch, gc, points.data(), e->stamp.len[0], Nonconvex, CoordModeOrigin);
    for (int k = 0; k < e->stamp.nstrokes; k++) {
      tkwDrawLine(xd, s->scratch, gc, points.data() + at, e->stamp.len[k], e->line_width);
      at += e->stamp.len[k];
    }
  }
  XImage* img = XGetImage(xd, s->scratch, 0, 0, kScratchWidth, static_cast<unsigned>(total_h), 1,
                          XYPixmap);
  if (!img) return;
  for (const Spot& spot : spots) {
    Picture& pic = e->pictures[static_cast<size_t>(spot.picture)];
    // The picture keeps the box of its ink.
    int c0 = pic.w, c1 = -1, r0 = pic.h, r1 = -1;
    for (int r = 0; r < pic.h; r++)
      for (int c = 0; c < pic.w; c++)
        if (XGetPixel(img, spot.x + c, spot.y + r) & 1) {
          c0 = std::min(c0, c), c1 = std::max(c1, c);
          r0 = std::min(r0, r), r1 = std::max(r1, r);
        }
    if (c1 < 0) c0 = c1 = r0 = r1 = 0;
    int w = c1 - c0 + 1, h = r1 - r0 + 1;
    pic.words = (w + 31) / 32;
    pic.bits.assign(static_cast<size_t>(pic.words) * static_cast<size_t>(h), 0);
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++)
        if (XGetPixel(img, spot.x + c0 + c, spot.y + r0 + r) & 1)
          pic.bits[static_cast<size_t>(r * pic.words + c / 32)] |= 1u << (c % 32);
    pic.x0 += c0;
    pic.y0 += r0;
    pic.w = w;
    pic.h = h;
    pic.drawable = true;
  }
  XDestroyImage(img);
}

// The picture of a class pair, made (not drawn) when it is new; -1 when it
// would be too large or the stamp has too many.
int picture_for(StampEntry* e, int cx, int cy, std::vector<int>* wanted) {
  int& p = e->picture_of[static_cast<size_t>(cx * kClassLimit + cy)];
  if (p > 0) return e->pictures[static_cast<size_t>(p - 1)].drawable ||
                        std::find(wanted->begin(), wanted->end(), p - 1) != wanted->end()
                    ? p - 1
                    : -1;
  if (p < 0) return -1;
  if (static_cast<int>(e->pictures.size()) >= kPictureLimit) return -1;
  const std::vector<int>& vx = e->ax.vectors[static_cast<size_t>(cx)];
  const std::vector<int>& vy = e->ay.vectors[static_cast<size_t>(cy)];
  int x0 = *std::min_element(vx.begin(), vx.end()), x1 = *std::max_element(vx.begin(), vx.end());
  int y0 = *std::min_element(vy.begin(), vy.end()), y1 = *std::max_element(vy.begin(), vy.end());
  // Room for the pen's half width and its corners around the vertices.
  int margin = e->line_width / 2 + 2;
  Picture pic;
  pic.cx = cx;
  pic.cy = cy;
  pic.x0 = x0 - margin;
  pic.y0 = y0 - margin;
  pic.w = x1 - x0 + 2 * margin + 1;
  pic.h = y1 - y0 + 2 * margin + 1;
  if (pic.w > kPictureSide || pic.h > kPictureSide) {
    p = -1;
    return -1;
  }
  e->pictures.push_back(pic);
  p = static_cast<int>(e->pictures.size());
  wanted->push_back(p - 1);
  return p - 1;
}

// ---- The run ----

void size_run(TkwStamps* s, const TkwStampTarget& t) {
  if (s->width == t.width && s->height == t.height) return;
  if (s->pending) tkwStampsFlush(s, t);
  s->width = std::max(t.width, 1);
  s->height = std::max(t.height, 1);
  s->words = (s->width + 31) / 32;
  s->tiles_x = s->words + 1;
  size_t tiles_y = static_cast<size_t>((s->height + kTileRows - 1) / kTileRows);
  s->bits.assign(static_cast<size_t>(s->tiles_x) * tiles_y * kTileRows, 0);
  s->flat.assign(static_cast<size_t>(s->words) * static_cast<size_t>(s->height), 0);
}

// The run's word of row y and 32-column word c.
inline size_t word_at(const TkwStamps* s, int y, int c) {
  return (static_cast<size_t>(y / kTileRows) * static_cast<size_t>(s->tiles_x) +
          static_cast<size_t>(c)) * kTileRows + static_cast<size_t>(y % kTileRows);
}

inline void widen_box(TkwStamps* s, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, s->width - 1);
  y1 = std::min(y1, s->height - 1);
  if (x0 > x1 || y0 > y1) return;
  if (!s->pending) {
    s->box[0] = x0, s->box[1] = y0, s->box[2] = x1, s->box[3] = y1;
    s->pending = true;
    return;
  }
  s->box[0] = std::min(s->box[0], x0);
  s->box[1] = std::min(s->box[1], y0);
  s->box[2] = std::max(s->box[2], x1);
  s->box[3] = std::max(s->box[3], y1);
}

// ORs a picture into the run with its centre on pixel (x, y); the caller
// widens the run's box.
inline __attribute__((always_inline)) void place(TkwStamps* s, const Picture& pic, int x, int y) {
  int left = x + pic.x0, top = y + pic.y0;
  bool whole = left >= 0 && top >= 0 && left + pic.w <= s->width && top + pic.h <= s->height;
  if (whole) {
    // A word of the picture's row lands on two words of the run's, the
    // second in the next tile along.
    int shift = left % 32, c0 = left / 32;
    uint32_t* bits = s->bits.data();
    const uint32_t* src = pic.bits.data();
    if (pic.words == 1) {
      // Down the rows of a tile, then on to the tile below.
      uint32_t* at = bits + word_at(s, top, c0);
      int row = top % kTileRows;
      size_t next = static_cast<size_t>(s->tiles_x - 1) * kTileRows;
      for (int r = 0; r < pic.h; r++, at++) {
        uint64_t v = static_cast<uint64_t>(src[r]) << shift;
        at[0] |= static_cast<uint32_t>(v);
        at[kTileRows] |= static_cast<uint32_t>(v >> 32);
        if (++row == kTileRows) {
          row = 0;
          at += next;
        }
      }
      return;
    }
    for (int r = 0; r < pic.h; r++, src += pic.words) {
      for (int k = 0; k < pic.words; k++) {
        uint64_t v = static_cast<uint64_t>(src[k]) << shift;
        size_t at = word_at(s, top + r, c0 + k);
        bits[at] |= static_cast<uint32_t>(v);
        bits[at + kTileRows] |= static_cast<uint32_t>(v >> 32);
      }
    }
    return;
  }
  for (int r = 0; r < pic.h; r++) {
    int row = top + r;
    if (row < 0 || row >= s->height) continue;
    for (int c = 0; c < pic.w; c++) {
      int col = left + c;
      if (col < 0 || col >= s->width) continue;
      if (pic.bits[static_cast<size_t>(r * pic.words + c / 32)] >> (c % 32) & 1)
        s->bits[word_at(s, row, col / 32)] |= 1u << (col % 32);
    }
  }
}

bool make_mask(TkwStamps* s, const TkwStampTarget& t) {
  Display* xd = t.xdisplay;
  if (s->mask != None && s->mask_w == s->width && s->mask_h == s->height) return true;
  if (s->mask != None) XFreePixmap(xd, s->mask);
  if (s->mask_gc) XFreeGC(xd, s->mask_gc);
  s->mask_gc = nullptr;
  s->mask = XCreatePixmap(xd, DefaultRootWindow(xd), static_cast<unsigned>(s->width),
                          static_cast<unsigned>(s->height), 1);
  if (s->mask == None) return false;
  XGCValues v;
  v.foreground = 1;
  v.background = 0;
  s->mask_gc = XCreateGC(xd, s->mask, GCForeground | GCBackground, &v);
  s->mask_w = s->width;
  s->mask_h = s->height;
  return s->mask_gc != nullptr;
}

}  // namespace

void tkwStampsAdd(TkwStamps** stamps, const TkwStampTarget& t, const VxSymbols& symbols,
                  void (*expand)(const VxSymbols& symbols, int i, void* data), void* data) {
  if (!*stamps) *stamps = new TkwStamps();
  TkwStamps* s = *stamps;
  size_run(s, t);
  if (!s->maps_ready || !(s->key == current_key(t))) {
    if (s->pending) tkwStampsFlush(s, t);
    make_maps(s, t);
  }
  const VxStamp& stamp = *symbols.stamp;
  StampEntry* e = entry_for(s, stamp, t.line_width);
  // Symbols of pictures not drawn yet wait for them; the rest are placed
  // at once. The run is a union, so the order they are placed in is
  // immaterial.
  std::vector<Placed> waiting;
  std::vector<int> wanted;
  // A batch at a time, in passes: the packed words of every centre first,
  // then their pictures, then the placing. The tables are larger than the
  // caches nearest the core, and loads that depend on nothing before them
  // are waited for together rather than one after another.
  const uint32_t* cells_x = e->cell_x.data() + kShorts / 2;
  const uint32_t* cells_y = e->cell_y.data() + kShorts / 2;
  constexpr int kBatch = VX_MAX_POINTS;
  uint32_t cx_of[kBatch], cy_of[kBatch];
  int pic_of[kBatch], at_x[kBatch], at_y[kBatch];
  for (int base = 0; base < symbols.n; base += kBatch) {
    int m = std::min(kBatch, symbols.n - base);
    const short* xs = symbols.x + base;
    const short* ys = symbols.y + base;
    for (int i = 0; i < m; i++) {
      cx_of[i] = cells_x[xs[i]];
      cy_of[i] = cells_y[ys[i]];
    }
    int placed = 0;
    for (int i = 0; i < m; i++) {
      uint32_t cx = cx_of[i], cy = cy_of[i];
      if (cx & kUnknown)
        cx = cell_of(&e->cell_x, &e->ax, s->device_x, s->pixel_x, &s->clip[0], s->transformed,
                     xs[i], stamp.xmin, stamp.xmax);
      if (cy & kUnknown)
        cy = cell_of(&e->cell_y, &e->ay, s->device_y, s->pixel_y, &s->clip[2], s->transformed,
                     ys[i], stamp.ymin, stamp.ymax);
      uint32_t where = (cx | cy) >> 24;
      if (where & kBeyond) continue;
      uint32_t kx = cx >> 16 & 0xFF, ky = cy >> 16 & 0xFF;
      if (where || kx == kNoClass || ky == kNoClass) {
        expand(symbols, base + i, data);
        continue;
      }
      int px = static_cast<int16_t>(cx & 0xFFFF), py = static_cast<int16_t>(cy & 0xFFFF);
      int p = e->picture_of[kx * kClassLimit + ky] - 1;
      if (p >= 0 && e->pictures[static_cast<size_t>(p)].drawable) {
        pic_of[placed] = p;
        at_x[placed] = px;
        at_y[placed++] = py;
        continue;
      }
      p = picture_for(e, static_cast<int>(kx), static_cast<int>(ky), &wanted);
      if (p < 0) {
        expand(symbols, base + i, data);
        continue;
      }
      waiting.push_back({px, py, p, base + i});
    }
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int k = 0; k < placed; k++) {
      const Picture& pic = e->pictures[static_cast<size_t>(pic_of[k])];
      int left = at_x[k] + pic.x0, top = at_y[k] + pic.y0;
      box[0] = std::min(box[0], left);
      box[1] = std::min(box[1], top);
      box[2] = std::max(box[2], left + pic.w - 1);
      box[3] = std::max(box[3], top + pic.h - 1);
      place(s, pic, at_x[k], at_y[k]);
    }
    if (placed) widen_box(s, box[0], box[1], box[2], box[3]);
  }
  draw_pictures(s, t, e, wanted);
  for (const Placed& p : waiting) {
    const Picture& pic = e->pictures[static_cast<size_t>(p.picture)];
    if (pic.drawable) {
      place(s, pic, p.x, p.y);
      widen_box(s, p.x + pic.x0, p.y + pic.y0, p.x + pic.x0 + pic.w - 1, p.y + pic.y0 + pic.h - 1);
    } else
      expand(symbols, p.index, data);
  }
}

void tkwStampsFlush(TkwStamps* s, const TkwStampTarget& t) {
  if (!s || !s->pending) return;
  s->pending = false;
  int x0 = s->box[0], y0 = s->box[1], x1 = s->box[2], y1 = s->box[3];
  unsigned w = static_cast<unsigned>(x1 - x0 + 1), h = static_cast<unsigned>(y1 - y0 + 1);
  Display* xd = t.xdisplay;
  if (make_mask(s, t)) {
    // The box's words, row by row, for the image.
    for (int r = y0; r <= y1; r++)
      for (int c = x0 / 32; c <= x1 / 32; c++)
        s->flat[static_cast<size_t>(r) * static_cast<size_t>(s->words) + static_cast<size_t>(c)] =
            s->bits[word_at(s, r, c)];
    XImage* img = XCreateImage(xd, DefaultVisual(xd, DefaultScreen(xd)), 1, XYBitmap, 0,
                               reinterpret_cast<char*>(s->flat.data()),
                               static_cast<unsigned>(s->words * 32),
                               static_cast<unsigned>(s->height), 32, s->words * 4);
    if (img) {
      img->byte_order = host_little_endian() ? LSBFirst : MSBFirst;
      img->bitmap_bit_order = LSBFirst;
      XPutImage(xd, s->mask, s->mask_gc, img, x0, y0, x0, y0, w, h);
      img->data = nullptr;
      XDestroyImage(img);
      XSetClipMask(xd, t.gc, s->mask);
      XSetClipOrigin(xd, t.gc, 0, 0);
      if (t.window != None) XFillRectangle(xd, t.window, t.gc, x0, y0, w, h);
      if (t.pixmap != None) XFillRectangle(xd, t.pixmap, t.gc, x0, y0, w, h);
      XSetClipMask(xd, t.gc, None);
    }
  }
  for (int r = y0; r <= y1; r++)
    for (int c = x0 / 32; c <= x1 / 32 + 1 && c < s->tiles_x; c++) s->bits[word_at(s, r, c)] = 0;
}

void tkwStampsFree(TkwStamps* s, Display* xd) {
  if (!s) return;
  if (xd) {
    if (s->mask != None) XFreePixmap(xd, s->mask);
    if (s->mask_gc) XFreeGC(xd, s->mask_gc);
    if (s->scratch != None) XFreePixmap(xd, s->scratch);
    if (s->scratch_gc) XFreeGC(xd, s->scratch_gc);
  }
  delete s;
}
