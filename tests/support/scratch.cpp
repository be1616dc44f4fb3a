/*
 * Gives a test its own directory and reads back what was written there. The constructor creates
 * the directory and keeps its path, from which the other members build names and listings, and the
 * destructor removes the whole tree. Listing and reading report failure only as an empty result.
 */
#include "support/scratch.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// mkdtemp makes the directory with a fresh name in one step.
ScratchDir::ScratchDir() {
  // An empty TMPDIR counts as unset.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxtest-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable buffer ending in a null character.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  EXPECT_NE(mkdtemp(name.data()), nullptr) << pattern;
  path_ = name.data();
}

ScratchDir::~ScratchDir() {
  std::string command = "rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::string ScratchDir::file(const std::string& name) const { return path_ + "/" + name; }

std::vector<std::string> ScratchDir::names() const { return dir_names(path_); }

std::vector<std::string> dir_names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
  }
  // readdir gives no fixed order; sorting lets tests compare whole lists.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    unsigned char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    fclose(f);
  }
  return bytes;
}

std::string read_text(const std::string& path) {
  std::vector<unsigned char> bytes = read_bytes(path);
  // Built from the byte range, so null bytes inside the file are kept.
  return std::string(bytes.begin(), bytes.end());
}
