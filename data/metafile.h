// The metafile: the library's own portable record of a plot, written by the
// vxmeta device, and the reader that checks and prints it (the replay into
// a stream is drivers/metafile_replay.h).
//
// A metafile is a text-tagged header, the two colour-map records, CMD_INIT,
// the pages and CMD_CLOSE as its last byte, all in the portable encodings
// (little-endian shorts and longs, IEEE floats, newline-ended tag lines).
// Every page begins with a header that holds the offsets of the previous and
// the next page header; the header's "pages" value counts the pages begun.
// Output that can't seek (standard output) has 0 for all of these.
#ifndef VX_DATA_METAFILE_H
#define VX_DATA_METAFILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// ---- The format ----

constexpr const char* VXMETA_MAGIC = "VURDEX";
constexpr const char* VXMETA_VERSION = "1993c";
// The header's tag lines after those two: each followed by its value, five
// shorts and then two floats; an empty line ends the header.
constexpr const char* VXMETA_SHORT_TAGS[5] = {"pages", "xmin", "xmax", "ymin", "ymax"};
constexpr const char* VXMETA_FLOAT_TAGS[2] = {"pxlx", "pxly"};
// The header takes 68 bytes; its "pages" tag line begins at this offset.
constexpr long VXMETA_INDEX_OFFSET = 13;
// A page header: code, page number (short), the offsets of the previous and
// the next page header (longs, 0 for none); 11 bytes.
constexpr int VXMETA_NEXT_FIELD = 7;  // the next-page offset within a page header
// Device geometry of the vxmeta device.
constexpr int VXMETA_XMAX = 32767;
constexpr int VXMETA_YMAX = 24575;
constexpr float VXMETA_UNITS_PER_MM = 128.0f;
// Colour-map records count their colours in a byte (map 0) and a short (map 1).
constexpr int VXMETA_MAX_CMAP0 = 255;
// Page numbers and the page count are unsigned 16-bit: pages 1 to this.
constexpr int VXMETA_MAX_PAGES = 65535;
constexpr int VXMETA_MAX_CMAP1 = 65535;
// No previous point.
constexpr int VXMETA_UNDEFINED = -9999999;

// ---- Reading ----

struct VxMetaHeader {
  int pages;                    // pages begun; 0 when the writer could not seek
  int xmin, xmax, ymin, ymax;   // device extent
  float pxlx, pxly;             // device units per millimetre
};

// One record as read. Pointers point into the reader's own storage and are
// valid during the visitor call only.
struct VxMetaRecord {
  long offset;  // file offset of the command byte
  int code;     // CMD_ code
  int op;       // state or escape op
  // Page headers (CMD_BOP_FIRST, CMD_BOP).
  int page;
  long prev, next;
  // Points: two for CMD_LINE and CMD_LINETO (a line-to starts at the end of
  // the previous segment), n for CMD_POLYLINE and fills.
  int n;
  const short* x;
  const short* y;
  // State data: width, colour index or pattern; for a direct colour (index
  // 128 of STATE_COLOR0) its red, green and blue.
  int value;
  unsigned char rgb[3];
  // Colour maps: ncolours red, green, blue triples.
  int ncolours;
  const unsigned char* colours;
};

struct VxMetaVisitor {
  void (*header)(const VxMetaHeader& header, void* data);  // may be null
  void (*record)(const VxMetaRecord& record, void* data);  // may be null
  void* data;
};

// What a check found.
struct VxMetaSummary {
  VxMetaHeader header;
  int pages;      // page headers in the file
  int records;    // records after the header, CMD_CLOSE included
  long size;      // bytes
};

// Reads a metafile held in memory, checking every record against the bytes
// that are there and the page index against the page headers, and hands the
// header and then each record to the visitor. A truncated or corrupt file
// gives false and a message naming the offset; the visitor has then seen the
// records before the fault.
[[nodiscard]] bool vxmeta_parse(const unsigned char* data, size_t size,
                                const VxMetaVisitor* visitor, std::string* error);
[[nodiscard]] bool vxmeta_check(const unsigned char* data, size_t size, VxMetaSummary* summary,
                                std::string* error);
// Prints the header and one line per record; nothing is printed for a file
// that does not check.
[[nodiscard]] bool vxmeta_print(const unsigned char* data, size_t size, FILE* out,
                                std::string* error);
// Reads a whole file, or standard input for "-".
[[nodiscard]] bool vxmeta_load(const char* name, std::vector<unsigned char>* out,
                               std::string* error);

#endif  // VX_DATA_METAFILE_H
