#include "core/handles.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>

VxBufferFile::Open::~Open() {
  __fpurge(file);
  fclose(file);
}

void VxFile::adopt_replacing(FILE* file, std::string temp, std::string target) {
  adopt(file);
  if (!file) return;
  temp_ = std::move(temp);
  target_ = std::move(target);
}

FILE* VxFile::release() {
  FILE* file = file_;
  if (!temp_.empty()) unlink(temp_.c_str());
  file_ = nullptr;
  owned_ = false;
  failed_ = false;
  temp_.clear();
  target_.clear();
  return file;
}

int VxFile::close() {
  FILE* file = file_;
  bool owned = owned_, failed = failed_;
  std::string temp = std::move(temp_), target = std::move(target_);
  file_ = nullptr;
  owned_ = false;
  failed_ = false;
  temp_.clear();
  target_.clear();
  if (!owned) return 0;
  if (temp.empty()) return std::fclose(file);

  // Everything written has to be on the disk before the new file takes the
  // target's name, or a crash could leave the name on an empty file.
  errno = 0;
  bool complete = !failed && std::fflush(file) == 0 && !std::ferror(file) &&
                  fsync(fileno(file)) == 0;
  int err = failed ? EIO : errno;
  if (std::fclose(file) != 0 && complete) {
    complete = false;
    err = errno;
  }
  if (complete && std::rename(temp.c_str(), target.c_str()) == 0) return 0;
  if (complete) err = errno;
  unlink(temp.c_str());
  errno = err ? err : EIO;
  return EOF;
}
