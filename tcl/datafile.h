// The bytes of a data file as one span, and files written whole or not at
// all: what vurdex::load and vurdex::save stand on.
#ifndef VX_TCL_DATAFILE_H
#define VX_TCL_DATAFILE_H

#include "tcl/tcl_compat.h"
#include "core/handles.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A file's bytes, read-only. A file of the native file system is mapped
// into memory (nothing is copied, and pages the reader has passed can be
// let go); a file that only Tcl's file systems reach is read through a
// channel into memory.
class VxFileBytes {
 public:
  VxFileBytes() = default;
  VxFileBytes(const VxFileBytes&) = delete;
  VxFileBytes& operator=(const VxFileBytes&) = delete;
  ~VxFileBytes();

  // Opens the file the path names (as Tcl names files); on failure leaves
  // "couldn't open "name": no such file or directory" (Tcl's wording) in
  // *error.
  [[nodiscard]] bool open(Tcl_Obj* path, std::string* error);
  const unsigned char* data() const { return data_; }
  // Copies n bytes from offset into dst with read(2), as fast as the bytes
  // come; false when the file was read through a channel (use data()).
  [[nodiscard]] bool read_at(size_t offset, void* dst, size_t n) const;
  size_t size() const { return size_; }
  // Tells the system that the bytes before offset won't be read again, so
  // that a large file read front to back needs little memory.
  void release_before(size_t offset);

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;            // the mapping, when mapped
  int fd_ = -1;                    // the file, when mapped
  size_t released_ = 0;            // bytes already let go
  std::vector<unsigned char> copy_;  // the bytes, when read through a channel
};

// Asks the system to back a large array with huge pages where it can: a
// matrix of hundreds of megabytes is then filled without a page fault for
// every 4 KB. Does nothing for small arrays.
void VxAdviseHugePages(void* data, size_t bytes);

// A file written beside its target and renamed onto it when complete, so
// that a failed write leaves the old file (or none) rather than part of a
// new one.
class VxFileWriter {
 public:
  VxFileWriter() = default;
  VxFileWriter(const VxFileWriter&) = delete;
  VxFileWriter& operator=(const VxFileWriter&) = delete;
  ~VxFileWriter() = default;  // an unfinished file is removed, the target kept

  [[nodiscard]] bool open(Tcl_Obj* path, std::string* error);
  // Buffered; the first failure sticks and is reported by finish.
  void write(const void* bytes, size_t n);
  // Flushes, closes and renames; false with *error on any failure.
  [[nodiscard]] bool finish(std::string* error);

 private:
  std::unique_ptr<char[]> buffer_;  // the file's stdio buffer: declared
                                    // first, so it outlives the file
  VxFile file_;                     // the new file, renamed over the target
  std::string target_;              // the name, for messages
  int errno_ = 0;                  // first failure
};

#endif  // VX_TCL_DATAFILE_H
