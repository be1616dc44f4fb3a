/*
 * Decodes a metafile held in memory, checks it, and turns it into callbacks or a text listing.
 * Parser::run reads the header, then loops over command bytes; each record fills the shared rec_,
 * is checked against state kept from earlier ones (init_seen_, the page chain, the last drawn
 * point) and is passed on by emit(). The first fault stores a message and ends the run with false.
 * The check runs this parser without a visitor; printing checks first, then parses again with the
 * listing functions as visitor. vxmeta_load only gathers the bytes.
 */
#include "data/metafile.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "data/pdf.h"
#include "data/records.h"

// ---- Names of codes, for messages and listings ----

namespace {

struct CodeName {
  int code;
  const char* name;
};

// Must name every code that Parser::run accepts: print_record and the "before CMD_INIT" message
// pass the name straight to %s, with no test for null.
const CodeName command_names[] = {
    {CMD_INIT, "init"},         {CMD_CLOSE, "close"},       {CMD_EOP, "eop"},
    {CMD_BOP, "bop"},           {CMD_LINE, "line"},         {CMD_LINETO, "lineto"},
    {CMD_ESCAPE, "escape"},     {CMD_POLYLINE, "polyline"}, {CMD_STATE, "state"},
    {CMD_BOP_FIRST, "bop-first"},
};

const CodeName state_names[] = {
    {STATE_PEN_WIDTH, "width"},      {STATE_COLOR0, "colour0"}, {STATE_COLOR1, "colour1"},
    {STATE_FILL_PATTERN, "pattern"}, {STATE_CMAP0, "cmap0"},    {STATE_CMAP1, "cmap1"},
};

// An op left out here, or in state_names, is still listed: print_record falls back to its number.
const CodeName escape_names[] = {
    {ESC_EXPOSE, "expose"},       {ESC_RESIZE, "resize"},
    {ESC_REDRAW, "redraw"},       {ESC_TEXT_MODE, "text-mode"},
    {ESC_GRAPHICS_MODE, "graphics-mode"}, {ESC_FILL, "fill"},
    {ESC_TRANSFORM, "transform"}, {ESC_FLUSH, "flush"},
    {ESC_GET_CURSOR, "get-cursor"}, {ESC_SET_WINDOW, "set-window"},
    {ESC_XOR_MODE, "xor-mode"},   {ESC_DASH, "dash"},
    {ESC_DRAW_TEXT, "draw-text"},
};

// The array length is deduced, so a table can grow without a count to maintain. A code that is not
// in the table gives null.
template <size_t N>
const char* name_of(const CodeName (&table)[N], int code) {
  for (const CodeName& entry : table)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// ---- The parser ----

class Parser {
 public:
  // Keeps the pointers only, so the bytes, the visitor and the error string must outlive run().
  // The visitor and the error may both be null.
  Parser(const unsigned char* data, size_t size, const VxMetaVisitor* visitor,
         std::string* error)
      : size_(size), visitor_(visitor), error_(error) {
    // A memory stream over the caller's bytes, read only and never closed.
    in_.buffer = const_cast<unsigned char*>(data);
    // A size that does not fit an int is refused at the start of run(), before this capacity is
    // used by a read.
    in_.capacity = static_cast<int>(size);
  }

  bool run(VxMetaSummary* summary);

 private:
  // The format is argument 2, not 1, because the attribute counts the implicit this.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool truncated(const char* what);
  bool read_byte(int* value, const char* what);
  bool read_short(int* value, const char* what);
  bool read_long(long* value, const char* what);
  bool read_points(int n, const char* what);
  bool read_colours(int n, const char* what);
  bool read_tag(const char* tag);
  bool read_header();
  bool read_page_header();
  bool read_state();
  bool read_escape();
  bool finish();
  // Counts the record even when there is no visitor, so that a check and a parse arrive at the
  // same total.
  void emit() {
    records_++;
    if (visitor_ && visitor_->record) visitor_->record(rec_, visitor_->data);
  }

  // Starts zeroed: with file and channel null, the pdf_ read calls fall through to their memory
  // branch.
  PdfStream in_ = {};
  size_t size_;
  const VxMetaVisitor* visitor_;
  std::string* error_;

  VxMetaHeader header_ = {};
  VxMetaRecord rec_ = {};
  // Point storage reused by each record with points; read_points holds counts to this size. The
  // end of the last segment is kept apart in last_x_ and last_y_, since a fill overwrites these
  // arrays.
  short x_[VX_MAX_POINTS];
  short y_[VX_MAX_POINTS];
  std::vector<unsigned char> colours_;

  int records_ = 0;
  bool init_seen_ = false;
  bool have_last_ = false;  // a segment or polyline ended at last_x_, last_y_
  short last_x_ = 0, last_y_ = 0;
  int pages_ = 0;           // page headers read
  long page_offset_ = 0;    // the last page header's offset, next field, number
  long page_next_ = 0;
  int page_number_ = 0;
};

// Gives false in every case, so a caller can write "return fail(...)". A message longer than 255
// characters is cut.
bool Parser::fail(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error_) *error_ = text;
  return false;
}

// Reports where the record or header tag began, not where the bytes ran out: a line record at
// offset 100 that breaks off in its third short is still reported at 100.
bool Parser::truncated(const char* what) {
  return fail("truncated %s at offset %ld (the file ends after %zu bytes)", what, rec_.offset,
              size_);
}

bool Parser::read_byte(int* value, const char* what) {
  unsigned char b;
  if (pdf_rd_byte(&in_, &b) != PDF_OK) return truncated(what);
  *value = b;
  return true;
}

bool Parser::read_short(int* value, const char* what) {
  uint16_t v;
  if (pdf_rd_short(&in_, &v) != PDF_OK) return truncated(what);
  *value = v;
  return true;
}

bool Parser::read_long(long* value, const char* what) {
  uint32_t v;
  if (pdf_rd_long(&in_, &v) != PDF_OK) return truncated(what);
  *value = static_cast<long>(v);
  return true;
}

// n points, the x values first; counts beyond the 256 points of one driver
// call are refused before anything is read.
bool Parser::read_points(int n, const char* what) {
  // The count comes from an unsigned short, so it can be as high as 65535 but not negative.
  // Without this test the reads below would run past x_ and y_.
  if (n > VX_MAX_POINTS)
    return fail("%s at offset %ld holds %d points, more than %d", what, rec_.offset, n,
                VX_MAX_POINTS);
  // The values are stored through the unsigned type and later read as short, so the bytes ff ff
  // come out as -1. The points 1,2 and 3,4 are held in the order 1 3 2 4.
  if (pdf_rd_shorts(&in_, reinterpret_cast<uint16_t*>(x_), n) != PDF_OK ||
      pdf_rd_shorts(&in_, reinterpret_cast<uint16_t*>(y_), n) != PDF_OK)
    return truncated(what);
  rec_.n = n;
  rec_.x = x_;
  rec_.y = y_;
  return true;
}

bool Parser::read_colours(int n, const char* what) {
  size_t bytes = 3 * static_cast<size_t>(n);
  // Compared with what is left before anything is allocated, so a false count costs no memory. The
  // largest count, 65535, needs 196605 bytes, which fits the int passed to pdf_rdx.
  if (bytes > size_ - static_cast<size_t>(in_.position)) return truncated(what);
  colours_.resize(bytes);
  if (pdf_rdx(colours_.data(), static_cast<int>(bytes), &in_) != static_cast<int>(bytes))
    return truncated(what);
  // The record borrows colours_, whose block may move at the next resize; this is why the pointer
  // holds only during the visitor call.
  rec_.ncolours = n;
  rec_.colours = colours_.data();
  return true;
}

// Reads one line and requires it to equal the tag exactly. The message depends on where the
// mismatch is: at offset 0 the file is no metafile, at the version line it is an unknown version,
// and elsewhere the header is damaged.
bool Parser::read_tag(const char* tag) {
  rec_.offset = in_.position;
  // Room for the 79 characters pdf_rd_line takes at most, and the terminating zero.
  char line[80];
  if (pdf_rd_line(&in_, line) != PDF_OK) return truncated("header");
  if (strcmp(line, tag) == 0) return true;
  if (rec_.offset == 0) return fail("not a metafile: it does not begin with \"%s\"", tag);
  if (strcmp(tag, VXMETA_VERSION) == 0)
    return fail("unsupported metafile version \"%s\" (this reader knows \"%s\")", line, tag);
  return fail("header: expected the tag \"%s\" at offset %ld", tag, rec_.offset);
}

bool Parser::read_header() {
  if (!read_tag(VXMETA_MAGIC) || !read_tag(VXMETA_VERSION)) return false;
  // Shorts are read as the signed 16-bit values the writer gave; the page
  // count as the unsigned value it is.
  int* shorts[5] = {&header_.pages, &header_.xmin, &header_.xmax, &header_.ymin, &header_.ymax};
  for (int i = 0; i < 5; i++) {
    int v = 0;
    if (!read_tag(VXMETA_SHORT_TAGS[i]) || !read_short(&v, "header")) return false;
    *shorts[i] = i == 0 ? v : static_cast<int16_t>(v);
  }
  float* floats[2] = {&header_.pxlx, &header_.pxly};
  for (int i = 0; i < 2; i++) {
    if (!read_tag(VXMETA_FLOAT_TAGS[i])) return false;
    if (pdf_rd_ieeef(&in_, floats[i]) != PDF_OK) return truncated("header");
  }
  if (!read_tag("")) return false;
  // Extents must be strictly increasing, so a device one unit wide, such as 0..0, is refused as
  // well.
  if (header_.xmin >= header_.xmax || header_.ymin >= header_.ymax)
    return fail("header: the device extent %d..%d by %d..%d is empty", header_.xmin,
                header_.xmax, header_.ymin, header_.ymax);
  // Written as a negated "all good" test so that a NaN, for which every comparison is false, is
  // refused too.
  if (!(header_.pxlx > 0 && header_.pxly > 0 && std::isfinite(header_.pxlx) &&
        std::isfinite(header_.pxly)))
    return fail("header: the resolution %g by %g units per mm is not positive",
                static_cast<double>(header_.pxlx), static_cast<double>(header_.pxly));
  if (visitor_ && visitor_->header) visitor_->header(header_, visitor_->data);
  return true;
}

// Page headers form a chain: each holds the offset of the previous and of
// the next header. A file written without seeking holds zeros throughout.
// The previous-page field of the first page is not checked: in a family
// member it points into the member before.
bool Parser::read_page_header() {
  bool first = rec_.code == CMD_BOP_FIRST;
  if (!init_seen_) return fail("page header at offset %ld before CMD_INIT", rec_.offset);
  if (first && pages_ > 0)
    return fail("second first-page header (code %d) at offset %ld", CMD_BOP_FIRST, rec_.offset);
  if (!first && pages_ == 0)
    return fail("the first page header at offset %ld has code %d, not %d", rec_.offset,
                CMD_BOP, CMD_BOP_FIRST);
  if (!read_short(&rec_.page, "page header") || !read_long(&rec_.prev, "page header") ||
      !read_long(&rec_.next, "page header"))
    return false;

  // Each header is checked against what the one before it left in page_offset_ and page_next_. If
  // a header at 70 gives 200 as its next page, the following header must lie at 200 and give 70 as
  // its previous page.
  if (header_.pages == 0) {
    if (rec_.prev != 0 || rec_.next != 0)
      return fail("page header at offset %ld holds offsets %ld and %ld in a file without a "
                  "page index",
                  rec_.offset, rec_.prev, rec_.next);
  } else if (pages_ > 0) {
    if (page_next_ != rec_.offset)
      return fail("the page header at offset %ld gives %ld as the next page, not %ld",
                  page_offset_, page_next_, rec_.offset);
    if (rec_.prev != page_offset_)
      return fail("the page header at offset %ld gives %ld as the previous page, not %ld",
                  rec_.offset, rec_.prev, page_offset_);
  }
  // Numbers must rise by one, but the first page in the file may have any number.
  if (pages_ > 0 && rec_.page != page_number_ + 1)
    return fail("page %d at offset %ld follows page %d", rec_.page, rec_.offset, page_number_);
  pages_++;
  page_offset_ = rec_.offset;
  page_next_ = rec_.next;
  page_number_ = rec_.page;
  // A line-to can't continue a segment from the page before.
  have_last_ = false;
  return true;
}

bool Parser::read_state() {
  if (!read_byte(&rec_.op, "state record")) return false;
  switch (rec_.op) {
    case STATE_PEN_WIDTH:
    case STATE_COLOR1:
      return read_short(&rec_.value, "state record");
    case STATE_COLOR0:
      if (!read_byte(&rec_.value, "state record")) return false;
      // Index 128 marks a direct colour, and only then do three more bytes follow. Reading them
      // for another index would swallow the next records.
      if (rec_.value == 128) {
        for (unsigned char& c : rec_.rgb) {
          int v = 0;
          if (!read_byte(&v, "state record")) return false;
          c = static_cast<unsigned char>(v);
        }
      }
      return true;
    case STATE_FILL_PATTERN:
      if (!read_byte(&rec_.value, "state record")) return false;
      // The byte was read as 0 to 255; the cast restores its sign, so ff becomes -1.
      rec_.value = static_cast<signed char>(rec_.value);
      return true;
    case STATE_CMAP0:
      return read_byte(&rec_.value, "colour map 0 record") &&
             read_colours(rec_.value, "colour map 0 record");
    case STATE_CMAP1:
      return read_short(&rec_.value, "colour map 1 record") &&
             read_colours(rec_.value, "colour map 1 record");
    default:
      return true;  // no data
  }
}

bool Parser::read_escape() {
  if (!read_byte(&rec_.op, "escape record")) return false;
  // Only a fill carries data here; after any other op the next byte is taken as a new command.
  if (rec_.op != ESC_FILL) return true;
  int n = 0;
  if (!read_short(&n, "fill record") || !read_points(n, "fill record")) return false;
  // Needed for a fill of no points, which run() passes over when it updates the last point. With
  // points, run() clears the flag itself.
  have_last_ = false;
  return true;
}

bool Parser::finish() {
  // CMD_CLOSE must be the last byte, so the position after it has to equal the size.
  if (in_.position != static_cast<int>(size_))
    return fail("%zu bytes follow CMD_CLOSE at offset %ld",
                size_ - static_cast<size_t>(in_.position), rec_.offset);
  if (header_.pages != 0 && pages_ > 0) {
    if (page_next_ != 0)
      return fail("the last page header (at offset %ld) gives %ld as the next page",
                  page_offset_, page_next_);
    // Compared with the last page's number, not with the number of headers read: a file holding
    // pages 4, 5 and 6 needs a count of 6, though pages_ is 3.
    if (header_.pages != page_number_)
      return fail("the header counts %d pages, the last page is page %d", header_.pages,
                  page_number_);
  } else if (header_.pages != 0) {
    return fail("the header counts %d pages, the file holds none", header_.pages);
  }
  return true;
}

// The order matters: size, header, then records until CMD_CLOSE, the one way to succeed. The
// summary is written only then, so a failed check leaves the caller's copy as it was.
bool Parser::run(VxMetaSummary* summary) {
  if (size_ > 0x7fffffffu) return fail("file of %zu bytes is too large", size_);
  if (size_ == 0) return truncated("header");
  if (!read_header()) return false;
  for (;;) {
    // Clears what the last record left. The test of rec_.x after the switch relies on this to tell
    // records with points from those without.
    rec_ = VxMetaRecord{};
    rec_.offset = in_.position;
    if (static_cast<size_t>(rec_.offset) == size_)
      return fail("truncated: the file ends after %zu bytes without CMD_CLOSE", size_);
    if (!read_byte(&rec_.code, "record")) return false;
    // These records need CMD_INIT before them. State records do not, since the colour maps come
    // first; page headers make the same test in read_page_header.
    bool drawing = rec_.code == CMD_LINE || rec_.code == CMD_LINETO ||
                   rec_.code == CMD_POLYLINE || rec_.code == CMD_ESCAPE ||
                   rec_.code == CMD_EOP || rec_.code == CMD_CLOSE;
    if (drawing && !init_seen_)
      return fail("%s record at offset %ld before CMD_INIT", name_of(command_names, rec_.code),
                  rec_.offset);
    int v[4] = {0, 0, 0, 0};
    switch (rec_.code) {
      case CMD_INIT:
        if (init_seen_) return fail("second CMD_INIT at offset %ld", rec_.offset);
        init_seen_ = true;
        break;
      case CMD_CLOSE:
        // The page index is settled before the close record is emitted, so a visitor that sees
        // CMD_CLOSE has seen a consistent file.
        if (!finish()) return false;
        emit();
        if (summary) *summary = VxMetaSummary{header_, pages_, records_, static_cast<long>(size_)};
        return true;
      case CMD_EOP:
        break;
      case CMD_BOP:
      case CMD_BOP_FIRST:
        if (!read_page_header()) return false;
        break;
      case CMD_LINE:
      case CMD_LINETO: {
        bool to = rec_.code == CMD_LINETO;
        if (to && !have_last_)
          return fail("lineto record at offset %ld has no previous point", rec_.offset);
        // A line-to stores its end point only, so just v[2] and v[3] are read. After a segment
        // ending at 100,200, a stored 300,400 gives the visitor the points 100,200 and 300,400.
        int first = to ? 2 : 0;
        for (int i = first; i < 4; i++)
          if (!read_short(&v[i], "line record")) return false;
        x_[0] = to ? last_x_ : static_cast<short>(v[0]);
        y_[0] = to ? last_y_ : static_cast<short>(v[1]);
        x_[1] = static_cast<short>(v[2]);
        y_[1] = static_cast<short>(v[3]);
        rec_.n = 2;
        rec_.x = x_;
        rec_.y = y_;
        break;
      }
      case CMD_POLYLINE:
        if (!read_short(&rec_.n, "polyline record") || !read_points(rec_.n, "polyline record"))
          return false;
        break;
      case CMD_STATE:
        if (!read_state()) return false;
        break;
      case CMD_ESCAPE:
        if (!read_escape()) return false;
        break;
      default:
        return fail("unknown command code %d at offset %ld", rec_.code, rec_.offset);
    }
    // A polyline of no points leaves the previous end point in force.
    if (rec_.x && rec_.n > 0) {
      have_last_ = rec_.code != CMD_ESCAPE;
      last_x_ = rec_.x[rec_.n - 1];
      last_y_ = rec_.y[rec_.n - 1];
    }
    emit();
  }
}

// ---- Listing ----

void print_points(FILE* out, const VxMetaRecord& r) {
  for (int i = 0; i < r.n; i++) fprintf(out, " %d,%d", r.x[i], r.y[i]);
}

void print_header(const VxMetaHeader& h, void* data) {
  fprintf(static_cast<FILE*>(data), "%s %s: pages %d, x %d..%d, y %d..%d, %g x %g units per mm\n",
          VXMETA_MAGIC, VXMETA_VERSION, h.pages, h.xmin, h.xmax, h.ymin, h.ymax,
          static_cast<double>(h.pxlx), static_cast<double>(h.pxly));
}

void print_record(const VxMetaRecord& r, void* data) {
  FILE* out = static_cast<FILE*>(data);
  // The name can't be null, as run() refuses unknown codes before emitting.
  fprintf(out, "%8ld %s", r.offset, name_of(command_names, r.code));
  switch (r.code) {
    case CMD_BOP:
    case CMD_BOP_FIRST:
      fprintf(out, " page %d, previous %ld, next %ld", r.page, r.prev, r.next);
      break;
    case CMD_LINE:
      print_points(out, r);
      break;
    case CMD_LINETO:
      // Prints the stored end point; the start was supplied by the parser.
      fprintf(out, " %d,%d", r.x[1], r.y[1]);
      break;
    case CMD_POLYLINE:
      fprintf(out, " %d:", r.n);
      print_points(out, r);
      break;
    case CMD_STATE: {
      const char* name = name_of(state_names, r.op);
      if (name)
        fprintf(out, " %s %d", name, r.value);
      else
        fprintf(out, " %d", r.op);
      if (r.op == STATE_COLOR0 && r.value == 128)
        fprintf(out, " #%02x%02x%02x", r.rgb[0], r.rgb[1], r.rgb[2]);
      // Only colour-map records have colours. They are listed eight to a row, so nine colours take
      // two rows below the record's own line.
      for (int i = 0; r.colours && i < r.ncolours; i++) {
        fputs(i % 8 == 0 ? "\n        " : "", out);
        const unsigned char* c = r.colours + 3 * i;
        fprintf(out, " #%02x%02x%02x", c[0], c[1], c[2]);
      }
      break;
    }
    case CMD_ESCAPE: {
      const char* name = name_of(escape_names, r.op);
      if (name)
        fprintf(out, " %s", name);
      else
        fprintf(out, " %d", r.op);
      if (r.op == ESC_FILL) {
        fprintf(out, " %d:", r.n);
        print_points(out, r);
      }
      break;
    }
    default:
      break;
  }
  fputc('\n', out);
}

}  // namespace

// ---- Public operations ----

bool vxmeta_parse(const unsigned char* data, size_t size, const VxMetaVisitor* visitor,
                  std::string* error) {
  Parser parser(data, size, visitor, error);
  return parser.run(nullptr);
}

bool vxmeta_check(const unsigned char* data, size_t size, VxMetaSummary* summary,
                  std::string* error) {
  Parser parser(data, size, nullptr, error);
  return parser.run(summary);
}

bool vxmeta_print(const unsigned char* data, size_t size, FILE* out, std::string* error) {
  // A visitor gets records as they are read, ahead of any later fault, so a silent first pass is
  // what keeps a bad file from being half listed.
  if (!vxmeta_check(data, size, nullptr, error)) return false;
  const VxMetaVisitor printer = {print_header, print_record, out};
  return vxmeta_parse(data, size, &printer, error);
}

bool vxmeta_load(const char* name, std::vector<unsigned char>* out, std::string* error) {
  bool is_stdin = strcmp(name, "-") == 0;
  FILE* file = is_stdin ? stdin : fopen(name, "rb");
  if (!file) {
    if (error) *error = std::string("cannot open ") + name + ": " + strerror(errno);
    return false;
  }
  // Emptied only once the file is open: a failed open leaves the old contents, a failed read
  // leaves the part that arrived.
  out->clear();
  unsigned char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, file)) > 0) out->insert(out->end(), block, block + n);
  // fread gives 0 both at the end and on an error; ferror tells them apart. errno is saved at once
  // because fclose may change it.
  bool failed = ferror(file) != 0;
  int err = errno;
  if (!is_stdin) fclose(file);
  if (failed) {
    if (error) *error = std::string("cannot read ") + name + ": " + strerror(err);
    return false;
  }
  return true;
}
