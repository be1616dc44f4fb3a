// A scratch directory per test, and whole files
// read back as bytes.
#ifndef VX_TESTS_SCRATCH_H
#define VX_TESTS_SCRATCH_H

#include <string>
#include <vector>

// Makes a fresh, empty directory under $TMPDIR (or /tmp); removes it and
// what it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // What the directory holds (dir_names).
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// The names of what a directory holds, hidden ones too, sorted.
std::vector<std::string> dir_names(const std::string& dir);

// The bytes of a file; empty when it can't be read.
std::vector<unsigned char> read_bytes(const std::string& path);
std::string read_text(const std::string& path);

#endif  // VX_TESTS_SCRATCH_H
