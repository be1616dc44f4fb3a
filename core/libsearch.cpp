#include "core/libsearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/files.h"
#include "core/messages.h"
#include "data/pdf.h"

static std::mutex library_dir_lock;
static std::string library_dir;  // guarded by library_dir_lock

void vxP_set_library_dir(const char* dir) {
  std::lock_guard<std::mutex> hold(library_dir_lock);
  library_dir = dir ? dir : "";
}

std::string vxP_library_dir() {
  std::lock_guard<std::mutex> hold(library_dir_lock);
  return library_dir;
}

// ---- Paths ----

void vxP_make_path(const char* dir, const char* subdir, const char* file, char** path) {
  free(*path);
  *path = nullptr;
  const char* parts[3] = {dir, subdir, file};
  size_t size = 1;
  for (const char* part : parts)
    if (part) size += strlen(part) + 1;
  char* out = static_cast<char*>(malloc(size));
  if (!out) {
    vxabort("Out of memory");
    return;
  }
  size_t len = 0;
  for (const char* part : parts) {
    if (!part || !*part) continue;
    if (len > 0 && out[len - 1] != '/') out[len++] = '/';
    size_t n = strlen(part);
    memcpy(out + len, part, n);
    len += n;
  }
  out[len] = '\0';
  *path = out;
}

// ---- Library files ----

// Opens a library file for reading when it is a regular file. Anything else
// is passed over: a FIFO would block the open until a writer came, and a
// directory or a device holds no font or map.
static PdfStream* open_regular(const char* path) {
  if (!pdf_is_regular_file(path)) return nullptr;
  return pdf_open_channel(path, "rb");
}

// Opens dir/subdir/name for reading; null when it doesn't open.
static PdfStream* open_candidate(const char* dir, const char* subdir, const char* name) {
  char* path = nullptr;
  vxP_make_path(dir, subdir, name, &path);
  if (!path) return nullptr;
  PdfStream* stream = open_regular(path);
  free(path);
  return stream;
}

PdfStream* vxP_open_library_file(const char* name) {
  PdfStream* stream;
  if (const char* lib = getenv("VURDEX_LIB")) {
    if ((stream = open_candidate(lib, nullptr, name))) return stream;
    fprintf(stderr, "VURDEX_LIB=\"%s\"\n", lib);
  }
  if ((stream = open_regular(name))) return stream;
  if (const char* home = getenv("VURDEX_HOME")) {
    if ((stream = open_candidate(home, "lib", name))) return stream;
    fprintf(stderr, "VURDEX_HOME=\"%s\"\n", home);
  }
  if ((stream = open_candidate(VX_DEFAULT_LIB_DIR, nullptr, name))) return stream;
  std::string dir = vxP_library_dir();
  if (!dir.empty() && (stream = open_candidate(dir.c_str(), nullptr, name))) return stream;
  return nullptr;
}

// ---- Commands ----

// dir/subdir/name when that is an executable regular file, else null.
static char* command_candidate(const char* dir, const char* subdir, const char* name) {
  char* path = nullptr;
  vxP_make_path(dir, subdir, name, &path);
  if (!path) return nullptr;
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0) return path;
  free(path);
  return nullptr;
}

char* vxFindCommand(const char* name) {
  char* path;
  if (const char* bin = getenv("VURDEX_BIN")) {
    if ((path = command_candidate(bin, nullptr, name))) return path;
    fprintf(stderr, "VURDEX_BIN=\"%s\"\n", bin);
  }
  if ((path = command_candidate(".", nullptr, name))) return path;
  if (const char* home = getenv("VURDEX_HOME")) {
    if ((path = command_candidate(home, "bin", name))) return path;
    fprintf(stderr, "VURDEX_HOME=\"%s\"\n", home);
  }
  fprintf(stderr, "vxFindCommand: cannot locate command: %s\n", name);
  return nullptr;
}
