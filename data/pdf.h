// Portable data: a byte stream over a stdio file, a growing memory buffer or
// a Tcl channel, with typed little-endian reads and writes that give the same
// bytes on every host; and the float grids stored as arrays of row pointers.
#ifndef VX_DATA_PDF_H
#define VX_DATA_PDF_H

#include <cstdint>
#include <cstdio>

// Status codes of the typed operations.
enum { PDF_OK = 0, PDF_READ_ERROR = 6, PDF_WRITE_ERROR = 7 };

// Exactly one back end is set. Operations try them in the order file,
// channel, buffer.
struct PdfStream {
  FILE* file;              // stdio back end; closed by pdf_close_stream unless lent
  int file_lent;           // the file is the caller's: pdf_close_stream only flushes it
  unsigned char* buffer;   // memory back end; owned
  void* channel;           // channel back end (a Tcl_Channel), see below
  int position;            // bytes transferred; memory: index of the next byte
  int capacity;            // memory: bytes allocated (writing) or valid (reading)
};

// ---- Channel back end ----
//
// The core does not know Tcl. The package installs these operations (see
// tcl/pdf_channel.cpp); until it does, pdf_open_channel opens a stdio file
// instead, so that library files can be read without an interpreter.
struct PdfChannelOps {
  // Opens a channel on a file; mode as for Tcl_OpenFileChannel. Null on failure.
  void* (*open)(const char* name, const char* mode);
  // Tcl_Read / Tcl_Write / Tcl_Ungets semantics: byte counts, -1 on error.
  int (*read)(void* channel, char* bytes, int n);
  int (*write)(void* channel, const char* bytes, int n);
  int (*ungets)(void* channel, const char* bytes, int n);
  // 0 on success.
  int (*close)(void* channel);
  int (*set_option)(void* channel, const char* name, const char* value);
  // 1 when the name is a regular file, as open would find it; may be null.
  int (*is_regular)(const char* name);
};

// Installs the channel operations (null removes them). The table must
// outlive every channel stream opened through it.
void pdf_set_channel_ops(const PdfChannelOps* ops);
const PdfChannelOps* pdf_channel_ops();

// ---- Fatal faults ----
//
// An operation on a stream without a back end, or a grid that can't be
// allocated, ends the process. The core installs its vxexit here, so that
// every stream is ended first; without a handler (or when it returns) the
// message and "Program aborted" go to standard error and the process ends
// with status 1.
using PdfFatalHandler = void (*)(const char* message);
void pdf_set_fatal_handler(PdfFatalHandler handler);
[[noreturn]] void pdf_fatal(const char* message);

// ---- Opening and closing ----

// Opens a file for the given mode ("rb", "wb+", ...). With channel
// operations installed the file becomes a channel (every "b" is stripped from
// the mode and, when there was one, the channel is made binary); otherwise a
// stdio file. Null when the file can't be opened.
PdfStream* pdf_open_channel(const char* name, const char* mode);
// Whether name is a regular file: through the channel operations when they
// are installed and say, else through the file system.
bool pdf_is_regular_file(const char* name);
// A null buffer makes a memory stream for writing of size bytes (2048 when
// size <= 0); a buffer is wrapped for reading, size valid bytes. The stream
// owns the buffer either way: it must come from malloc and pdf_close_stream
// frees it.
PdfStream* pdf_open_buffer(unsigned char* buffer, int size);
// Wraps a stdio file the caller opened; pdf_close_stream closes it.
PdfStream* pdf_attach_file(FILE* file);
// Wraps a stdio file that the caller keeps and closes itself.
PdfStream* pdf_lend_file(FILE* file);
// Closes the back end and frees the stream. Null is allowed. Standard output
// and standard error are flushed, not closed.
int pdf_close_stream(PdfStream* stream);

// ---- Bytes and blocks ----

// The byte written or read as 0..255, or -1.
int pdf_putc(int c, PdfStream* stream);
int pdf_getc(PdfStream* stream);
int pdf_ungetc(int c, PdfStream* stream);
// Byte counts transferred.
int pdf_wrx(const unsigned char* bytes, int n, PdfStream* stream);
int pdf_rdx(unsigned char* bytes, int n, PdfStream* stream);

// ---- Typed operations: PDF_OK or an error code ----

[[nodiscard]] int pdf_wr_byte(PdfStream* stream, unsigned char value);
[[nodiscard]] int pdf_rd_byte(PdfStream* stream, unsigned char* value);
[[nodiscard]] int pdf_wr_short(PdfStream* stream, uint16_t value);
[[nodiscard]] int pdf_rd_short(PdfStream* stream, uint16_t* value);
[[nodiscard]] int pdf_wr_shorts(PdfStream* stream, const uint16_t* values, int n);
[[nodiscard]] int pdf_rd_shorts(PdfStream* stream, uint16_t* values, int n);
[[nodiscard]] int pdf_wr_long(PdfStream* stream, uint32_t value);
[[nodiscard]] int pdf_rd_long(PdfStream* stream, uint32_t* value);
[[nodiscard]] int pdf_wr_ieeef(PdfStream* stream, float value);
[[nodiscard]] int pdf_rd_ieeef(PdfStream* stream, float* value);
// At most 79 characters of text, then a newline.
[[nodiscard]] int pdf_wr_line(PdfStream* stream, const char* text);
// Reads up to a newline or 79 characters into buffer[80]; the newline is
// dropped and the text terminated.
[[nodiscard]] int pdf_rd_line(PdfStream* stream, char* buffer);

// The bit pattern pdf_wr_ieeef writes for a float, and the float pdf_rd_ieeef
// makes of a pattern; computed arithmetically, whatever the host's layout.
uint32_t pdf_float_to_bits(float value);
float pdf_bits_to_float(uint32_t bits);

// ---- Float grids ----

// nx zero-filled rows of ny floats; ends the process when memory runs out.
void vxAlloc2dGrid(float*** grid, int nx, int ny);
void vxFree2dGrid(float** grid, int nx, int ny);
// Largest and smallest value; an empty grid gives 0 for both.
void vxMinMax2dGrid(float** grid, int nx, int ny, float* max, float* min);

#endif  // VX_DATA_PDF_H
