#include "tcl/datafile.h"

#include "core/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kWriteBuffer = size_t{1} << 20;
constexpr size_t kPopulate = size_t{64} << 20;

std::string open_error(Tcl_Obj* path, int err) {
  std::string msg = "couldn't open \"";
  msg += Tcl_GetString(path);
  msg += "\": ";
  msg += Tcl_ErrnoMsg(err);
  return msg;
}

}  // namespace

// ---- Reading ----

VxFileBytes::~VxFileBytes() {
  if (map_) munmap(map_, size_);
  if (fd_ >= 0) close(fd_);
}

bool VxFileBytes::read_at(size_t offset, void* dst, size_t n) const {
  if (fd_ < 0) return false;
  char* out = static_cast<char*>(dst);
  while (n > 0) {
    ssize_t got = pread(fd_, out, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<size_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool VxFileBytes::open(Tcl_Obj* path, std::string* error) {
  const char* native = static_cast<const char*>(Tcl_FSGetNativePath(path));
  if (native) {
    int fd = ::open(native, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = open_error(path, errno);
      return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      close(fd);
      *error = open_error(path, err ? err : EINVAL);
      return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    if (size_ > 0) {
      // A file of a few tens of megabytes is mapped whole at once, which
      // costs less than a fault for every page; a larger one page by page
      // as it is read, and let go behind the reader.
      int populate = size_ <= kPopulate ? MAP_POPULATE : 0;
      void* map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | populate, fd, 0);
      if (map == MAP_FAILED) {
        int err = errno;
        close(fd);
        *error = open_error(path, err);
        return false;
      }
      madvise(map, size_, MADV_SEQUENTIAL);
      map_ = map;
      data_ = static_cast<const unsigned char*>(map);
    }
    fd_ = fd;
    return true;
  }
  // Only Tcl's file systems know the file: read it through a channel.
  Tcl_Channel chan = Tcl_FSOpenFileChannel(nullptr, path, "r", 0);
  if (!chan) {
    *error = open_error(path, Tcl_GetErrno());
    return false;
  }
  Tcl_SetChannelOption(nullptr, chan, "-translation", "binary");
  char block[65536];
  for (;;) {
    Tcl_Size n = Tcl_Read(chan, block, sizeof block);
    if (n < 0) {
      *error = open_error(path, Tcl_GetErrno());
      Tcl_Close(nullptr, chan);
      return false;
    }
    if (n == 0) break;
    copy_.insert(copy_.end(), block, block + n);
  }
  Tcl_Close(nullptr, chan);
  data_ = copy_.data();
  size_ = copy_.size();
  return true;
}

void VxFileBytes::release_before(size_t offset) {
  if (!map_) return;
  long page = sysconf(_SC_PAGESIZE);
  size_t upto = offset / static_cast<size_t>(page) * static_cast<size_t>(page);
  // An offset behind the last one starts a new pass over the bytes.
  if (offset < released_) released_ = 0;
  if (upto <= released_) return;
  // The mapping is private and never written: dropped pages read back from
  // the file if they are touched again.
  madvise(static_cast<char*>(map_) + released_, upto - released_, MADV_DONTNEED);
  released_ = upto;
}

void VxAdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr size_t kHuge = size_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  // Only the whole huge pages inside the array.
  uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// ---- Writing ----

bool VxFileWriter::open(Tcl_Obj* path, std::string* error) {
  const char* native = static_cast<const char*>(Tcl_FSGetNativePath(path));
  if (!native) {
    *error = open_error(path, ENOTSUP);
    return false;
  }
  target_ = native;
  // The library's one way of replacing a file: a new file beside the
  // target, renamed over it when complete, its permissions kept, a link in
  // its place replaced rather than followed, a device written in place.
  if (!vxP_open_replacing(native, &file_)) {
    *error = open_error(path, errno);
    return false;
  }
  buffer_.reset(new char[kWriteBuffer]);
  setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
  return true;
}

void VxFileWriter::write(const void* bytes, size_t n) {
  if (errno_ || n == 0) return;
  if (fwrite(bytes, 1, n, file_) != n) errno_ = errno ? errno : EIO;
}

bool VxFileWriter::finish(std::string* error) {
  if (errno_) file_.fail();
  if (file_.close() != 0 && !errno_) errno_ = errno ? errno : EIO;
  if (errno_) {
    *error = "error writing \"" + target_ + "\": " + Tcl_ErrnoMsg(errno_);
    return false;
  }
  return true;
}
