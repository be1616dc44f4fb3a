/*
 * Moves bytes to and from one of three back ends (a stdio file, a channel reached through an
 * installed table of functions, or a memory block) and builds little-endian numbers, floats and
 * text lines on top. Typed operations go through write_all and read_all to pdf_wrx and pdf_rdx,
 * which pick the back end and advance the position; lines go byte by byte through pdf_putc and
 * pdf_getc. Two process-wide atomics hold the fatal handler and the channel table, and the table
 * must be installed before a channel is opened and stay while channel streams are in use. The grid
 * functions at the end share only pdf_fatal with the streams.
 */
#include "data/pdf.h"

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- Fatal faults ----

// Set as the library starts, by whichever thread starts it: atomic.
static std::atomic<PdfFatalHandler> g_fatal{nullptr};

void pdf_set_fatal_handler(PdfFatalHandler handler) { g_fatal = handler; }

void pdf_fatal(const char* message) {
  // The handler is loaded once into a local, so a change by another thread can't turn it null
  // between the test and the call.
  if (PdfFatalHandler handler = g_fatal) handler(message);
  // Without a handler, or when it returns: the report the library gives.
  fprintf(stderr, "\n*** VURDEX ERROR ***\n%s\nProgram aborted\n", message);
  fflush(stdout);
  exit(1);
}


// Memory streams grow by this much whenever they are full.
static constexpr int PDF_GROW = 512;
static constexpr int PDF_DEFAULT_BUFFER = 2048;
// The longest text line, without its newline.
static constexpr int PDF_LINE_MAX = 79;

// Streams don't keep the table they were opened with: each operation loads this pointer again, so
// a newly installed table also serves channels that are already open.
static std::atomic<const PdfChannelOps*> g_channel_ops{nullptr};

void pdf_set_channel_ops(const PdfChannelOps* ops) { g_channel_ops = ops; }

const PdfChannelOps* pdf_channel_ops() { return g_channel_ops; }

// ---- Opening and closing ----

static PdfStream* new_stream() {
  // Zero-filled memory matters here: the back end is recognised by which pointer is non-null, and
  // position has to start at 0.
  return static_cast<PdfStream*>(calloc(1, sizeof(PdfStream)));
}

PdfStream* pdf_open_channel(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const PdfChannelOps* ops = g_channel_ops;
  if (!ops) {
    FILE* file = fopen(name, mode);
    if (!file) return nullptr;
    PdfStream* stream = pdf_attach_file(file);
    // A failed attach has not taken the file over, so it is closed here.
    if (!stream) fclose(file);
    return stream;
  }
  PdfStream* stream = new_stream();
  if (!stream) return nullptr;
  char plain[16];
  size_t len = 0;
  bool binary = false;
  // Copies the mode without its 'b' letters, so "wb+" becomes "w+" with binary set. The bound
  // keeps one place of the array for the terminator.
  for (const char* p = mode; *p && len + 1 < sizeof plain; p++) {
    if (*p == 'b')
      binary = true;
    else
      plain[len++] = *p;
  }
  plain[len] = '\0';
  stream->channel = ops->open(name, plain);
  if (!stream->channel) {
    free(stream);
    return nullptr;
  }
  if (binary) ops->set_option(stream->channel, "-translation", "binary");
  return stream;
}

bool pdf_is_regular_file(const char* name) {
  if (!name) return false;
  // A table may leave is_regular null; the question then goes to stat, as it does without a table.
  if (g_channel_ops && g_channel_ops.load()->is_regular) return g_channel_ops.load()->is_regular(name) != 0;
  struct stat st;
  return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

PdfStream* pdf_open_buffer(unsigned char* buffer, int size) {
  PdfStream* stream = new_stream();
  if (!stream) return nullptr;
  // The wrapped block becomes the stream's own only on success; when new_stream failed above, the
  // caller still has to free it. A negative size counts as no valid bytes.
  if (buffer) {
    stream->buffer = buffer;
    stream->capacity = size > 0 ? size : 0;
    return stream;
  }
  int capacity = size > 0 ? size : PDF_DEFAULT_BUFFER;
  stream->buffer = static_cast<unsigned char*>(malloc(capacity));
  if (!stream->buffer) {
    free(stream);
    return nullptr;
  }
  stream->capacity = capacity;
  return stream;
}

// On a null return the file is still open and still the caller's.
PdfStream* pdf_attach_file(FILE* file) {
  PdfStream* stream = new_stream();
  if (!stream) return nullptr;
  stream->file = file;
  return stream;
}

PdfStream* pdf_lend_file(FILE* file) {
  PdfStream* stream = pdf_attach_file(file);
  if (stream) stream->file_lent = 1;
  return stream;
}

int pdf_close_stream(PdfStream* stream) {
  if (!stream) return 0;
  if (stream->file) {
    // The process's own streams outlive any one plot.
    if (stream->file_lent || stream->file == stdout || stream->file == stderr)
      fflush(stream->file);
    else
      fclose(stream->file);
  } else if (stream->channel) {
    if (g_channel_ops) g_channel_ops.load()->close(stream->channel);
  } else {
    // Reached for memory streams, and harmless for a stream with no back end, since free accepts
    // null.
    free(stream->buffer);
  }
  free(stream);
  return 0;
}

// ---- Memory back end ----

// Makes room for `need` more bytes at the write position, growing in steps of
// PDF_GROW. On failure the buffer is left as it was.
[[nodiscard]] static bool buffer_reserve(PdfStream* stream, int need) {
  // The sum is formed in long before it is compared with the int capacity. With capacity 2048,
  // position 2047 and need 4, wanted is 2051 and the buffer grows to 2560.
  long wanted = static_cast<long>(stream->position) + need;
  if (wanted <= stream->capacity) return true;
  long capacity = stream->capacity;
  while (capacity < wanted) capacity += PDF_GROW;
  // Capacity and position are ints in PdfStream, so a larger block could not be described.
  if (capacity > 0x7fffffffL) return false;
  // The result goes to a separate pointer because realloc leaves the old block allocated when it
  // fails, and the stream must still own it. Growing may move the block, so pointers into the
  // buffer don't survive a write.
  void* grown = realloc(stream->buffer, capacity);
  if (!grown) return false;
  stream->buffer = static_cast<unsigned char*>(grown);
  stream->capacity = static_cast<int>(capacity);
  return true;
}

// ---- Bytes and blocks ----

int pdf_putc(int c, PdfStream* stream) {
  // Narrowing first makes the result 0..255 for any c, so a written 0xff is returned as 255 and
  // can't be confused with the -1 of a failure.
  unsigned char byte = static_cast<unsigned char>(c);
  if (stream->file) {
    int result = putc(byte, stream->file);
    if (result == EOF) return -1;
    stream->position++;
    return result;
  }
  if (stream->channel) {
    if (g_channel_ops.load()->write(stream->channel, reinterpret_cast<char*>(&byte), 1) != 1)
      return -1;
    stream->position++;
    return byte;
  }
  if (stream->buffer) {
    if (!buffer_reserve(stream, 1)) return -1;
    stream->buffer[stream->position++] = byte;
    return byte;
  }
  pdf_fatal("pdf_putc: Illegal operation");
}

int pdf_getc(PdfStream* stream) {
  if (stream->file) {
    int c = getc(stream->file);
    if (c == EOF) return -1;
    stream->position++;
    return c;
  }
  if (stream->channel) {
    char byte;
    if (g_channel_ops.load()->read(stream->channel, &byte, 1) != 1) return -1;
    stream->position++;
    // Plain char may be signed; without the cast a byte of 0xff would be returned as -1, the
    // end-of-data value.
    return static_cast<unsigned char>(byte);
  }
  if (stream->buffer) {
    if (stream->position >= stream->capacity) return -1;
    return stream->buffer[stream->position++];
  }
  pdf_fatal("pdf_getc: Illegal operation");
}

int pdf_ungetc(int c, PdfStream* stream) {
  if (stream->file) {
    int result = ungetc(c, stream->file);
    if (result != EOF && stream->position > 0) stream->position--;
    return result == EOF ? -1 : result;
  }
  if (stream->channel) {
    char byte = static_cast<char>(c);
    if (g_channel_ops.load()->ungets(stream->channel, &byte, 1) < 0) return -1;
    if (stream->position > 0) stream->position--;
    return static_cast<unsigned char>(byte);
  }
  if (stream->buffer) {
    if (stream->position <= 0) return -1;
    stream->position--;
    // The byte is stored, not just stepped back over, so pushing back a different character
    // changes the buffer itself.
    stream->buffer[stream->position] = static_cast<unsigned char>(c);
    return c;
  }
  pdf_fatal("pdf_ungetc: Illegal operation");
}

int pdf_wrx(const unsigned char* bytes, int n, PdfStream* stream) {
  if (n <= 0) return 0;
  int done = 0;
  if (stream->file) {
    done = static_cast<int>(fwrite(bytes, 1, n, stream->file));
  } else if (stream->channel) {
    done = g_channel_ops.load()->write(stream->channel, reinterpret_cast<const char*>(bytes), n);
    // Returning before the shared addition keeps a negative error code from moving the position
    // backwards.
    if (done < 0) return done;
  } else if (stream->buffer) {
    // Memory writes are all or nothing: when the buffer can't grow, no byte is copied and the
    // position stays put.
    if (!buffer_reserve(stream, n)) return 0;
    memcpy(stream->buffer + stream->position, bytes, n);
    done = n;
  }
  stream->position += done;
  return done;
}

int pdf_rdx(unsigned char* bytes, int n, PdfStream* stream) {
  if (n <= 0) return 0;
  int done = 0;
  if (stream->file) {
    done = static_cast<int>(fread(bytes, 1, n, stream->file));
  } else if (stream->channel) {
    done = g_channel_ops.load()->read(stream->channel, reinterpret_cast<char*>(bytes), n);
    if (done < 0) return done;
  } else if (stream->buffer) {
    int left = stream->capacity - stream->position;
    // Gives the smaller of n and what is left, never below 0, so a read at the end of the buffer
    // returns 0.
    done = left < n ? (left > 0 ? left : 0) : n;
    memcpy(bytes, stream->buffer + stream->position, done);
  }
  stream->position += done;
  return done;
}

// ---- Typed operations ----

[[nodiscard]] static int write_all(PdfStream* stream, const unsigned char* bytes, int n) {
  return pdf_wrx(bytes, n, stream) == n ? PDF_OK : PDF_WRITE_ERROR;
}

// A short read is an error, but the bytes it did get stay consumed; the position is not set back.
[[nodiscard]] static int read_all(PdfStream* stream, unsigned char* bytes, int n) {
  return pdf_rdx(bytes, n, stream) == n ? PDF_OK : PDF_READ_ERROR;
}

int pdf_wr_byte(PdfStream* stream, unsigned char value) {
  return write_all(stream, &value, 1);
}

int pdf_rd_byte(PdfStream* stream, unsigned char* value) {
  return read_all(stream, value, 1);
}

int pdf_wr_short(PdfStream* stream, uint16_t value) {
  unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xff),
                            static_cast<unsigned char>(value >> 8)};
  return write_all(stream, bytes, 2);
}

int pdf_rd_short(PdfStream* stream, uint16_t* value) {
  unsigned char bytes[2];
  int status = read_all(stream, bytes, 2);
  if (status == PDF_OK) *value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return status;
}

int pdf_wr_shorts(PdfStream* stream, const uint16_t* values, int n) {
  // Encoded in blocks: the bytes are those of one short after another.
  unsigned char block[512];
  int i = 0;
  while (i < n) {
    int count = 0;
    // The test for two free bytes keeps each short whole within a block. A block takes 256 values,
    // so 300 values go out as 512 bytes and then 88.
    for (; i < n && count + 2 <= static_cast<int>(sizeof block); i++) {
      block[count++] = static_cast<unsigned char>(values[i] & 0xff);
      block[count++] = static_cast<unsigned char>(values[i] >> 8);
    }
    int status = write_all(stream, block, count);
    if (status != PDF_OK) return status;
  }
  return PDF_OK;
}

int pdf_rd_shorts(PdfStream* stream, uint16_t* values, int n) {
  for (int i = 0; i < n; i++) {
    // On an error the values read before it remain stored in the array.
    int status = pdf_rd_short(stream, &values[i]);
    if (status != PDF_OK) return status;
  }
  return PDF_OK;
}

int pdf_wr_long(PdfStream* stream, uint32_t value) {
  unsigned char bytes[4] = {
      static_cast<unsigned char>(value & 0xff), static_cast<unsigned char>(value >> 8 & 0xff),
      static_cast<unsigned char>(value >> 16 & 0xff), static_cast<unsigned char>(value >> 24)};
  return write_all(stream, bytes, 4);
}

int pdf_rd_long(PdfStream* stream, uint32_t* value) {
  unsigned char bytes[4];
  int status = read_all(stream, bytes, 4);
  if (status == PDF_OK)
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return status;
}

// ---- Floats ----
//
// The IEEE 754 single-precision pattern is assembled from the value's
// mantissa and exponent, never read out of memory, so the bytes are the same
// on every host.

static constexpr int FLOAT_BIAS = 127;
static constexpr double MANTISSA_SCALE = 8388608.0;  // 2^23

// Zero of either sign gives the pattern 0, so the sign of -0.0 is not kept. For 5.0, frexp gives
// 0.625 and 3, which become f = 1.25 and e = 2; the fraction 0.25 gives mantissa 0x200000, the
// biased exponent is 129, and the result is 0x40a00000.
uint32_t pdf_float_to_bits(float value) {
  if (value == 0.0f) return 0;
  uint32_t sign = std::signbit(value) ? 0x80000000u : 0u;
  // Infinities and NaNs have no mantissa and exponent to split.
  if (std::isinf(value)) return sign | 0x7f800000u;
  if (std::isnan(value)) return sign | 0x7fc00000u;
  int e;
  double m = frexp(static_cast<double>(value), &e);
  // frexp returns a magnitude in [0.5, 1); doubling it and lowering e by one gives the 1.x form
  // whose leading 1 the pattern leaves out.
  double f = 2.0 * fabs(m);
  e -= 1;
  float fraction;
  int biased;
  // Below 2^-126 the value is subnormal: the exponent field is 0 and the leading 1 is not implied,
  // so f is scaled down and kept whole. For 2^-127, f = 1 is scaled to 0.5 and the mantissa
  // becomes 0x400000.
  if (e < 1 - FLOAT_BIAS) {
    fraction = static_cast<float>(ldexp(f, e - (1 - FLOAT_BIAS)));
    biased = 0;
  } else {
    fraction = static_cast<float>(f - 1.0);
    biased = e + FLOAT_BIAS;
  }
  uint32_t mantissa = static_cast<uint32_t>(fraction * MANTISSA_SCALE);
  if (biased > 255) biased = 255;
  return sign | static_cast<uint32_t>(biased) << 23 | mantissa;
}

// Reverses pdf_float_to_bits: 0x40a00000 splits into exponent 129 and fraction 0.25, giving 1.25 *
// 2^2 = 5.
float pdf_bits_to_float(uint32_t bits) {
  bool negative = bits >> 31;
  int biased = static_cast<int>(bits >> 23 & 0xff);
  uint32_t mantissa = bits & 0x7fffffu;
  double fraction = mantissa / MANTISSA_SCALE;
  float value;
  if (biased == 0) {
    // An exponent field of 0 means no implied 1 and a fixed scale of 2^-126; a zero mantissa then
    // yields zero.
    value = static_cast<float>(ldexp(fraction, 1 - FLOAT_BIAS));
  } else if (biased == 255) {
    value = mantissa ? NAN : HUGE_VALF;
  } else {
    value = static_cast<float>(ldexp(1.0 + fraction, biased - FLOAT_BIAS));
  }
  return negative ? -value : value;
}

int pdf_wr_ieeef(PdfStream* stream, float value) {
  return pdf_wr_long(stream, pdf_float_to_bits(value));
}

int pdf_rd_ieeef(PdfStream* stream, float* value) {
  uint32_t bits;
  int status = pdf_rd_long(stream, &bits);
  if (status == PDF_OK) *value = pdf_bits_to_float(bits);
  return status;
}

// ---- Lines ----

int pdf_wr_line(PdfStream* stream, const char* text) {
  for (int i = 0; i < PDF_LINE_MAX && text[i]; i++)
    if (pdf_putc(static_cast<unsigned char>(text[i]), stream) == -1) return PDF_WRITE_ERROR;
  if (pdf_putc('\n', stream) == -1) return PDF_WRITE_ERROR;
  return PDF_OK;
}

int pdf_rd_line(PdfStream* stream, char* buffer) {
  int i = 0;
  while (i < PDF_LINE_MAX) {
    int c = pdf_getc(stream);
    if (c == -1) {
      // The text is terminated on failure too, so a last line without a newline is in the buffer
      // although the status is PDF_READ_ERROR.
      buffer[i] = '\0';
      return PDF_READ_ERROR;
    }
    if (c == '\n') break;
    buffer[i++] = static_cast<char>(c);
  }
  buffer[i] = '\0';
  return PDF_OK;
}

// ---- Float grids ----

void vxAlloc2dGrid(float*** grid, int nx, int ny) {
  size_t rows = nx > 0 ? static_cast<size_t>(nx) : 0;
  size_t cols = ny > 0 ? static_cast<size_t>(ny) : 0;
  // At least one element each, so that an empty grid is still a valid block.
  float** array = static_cast<float**>(calloc(rows ? rows : 1, sizeof(float*)));
  if (!array) pdf_fatal("Memory allocation error in \"vxAlloc2dGrid\"");
  for (size_t i = 0; i < rows; i++) {
    // Each row is a block of its own, so rows are not contiguous and the grid can't be handled as
    // one nx * ny array.
    array[i] = static_cast<float*>(calloc(cols ? cols : 1, sizeof(float)));
    if (!array[i]) pdf_fatal("Memory allocation error in \"vxAlloc2dGrid\"");
  }
  *grid = array;
}

// nx must be the count given to vxAlloc2dGrid, since it decides how many rows are freed; ny is not
// used.
void vxFree2dGrid(float** grid, int nx, int ny) {
  if (!grid) return;
  for (int i = 0; i < nx; i++) free(grid[i]);
  free(grid);
}

void vxMinMax2dGrid(float** grid, int nx, int ny, float* max, float* min) {
  if (nx <= 0 || ny <= 0) {
    *max = *min = 0.0f;
    return;
  }
  // Starting from an element instead of 0 keeps the maximum right for all-negative data: -3 and -1
  // give -1 and -3.
  float hi = grid[0][0], lo = grid[0][0];
  for (int i = 0; i < nx; i++) {
    for (int j = 0; j < ny; j++) {
      float v = grid[i][j];
      if (v > hi) hi = v;
      if (!(v >= lo)) lo = v;
    }
  }
  *max = hi;
  *min = lo;
}
