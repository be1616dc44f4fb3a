#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"

// Answers to the file name prompt; at most this many characters are read.
static constexpr int PROMPT_LINE = 256;
// Empty answers accepted before the empty name is tried.
static constexpr int PROMPT_TRIES = 10;
// The attempt to open that ends the process.
static constexpr int OPEN_TRIES = 12;
static constexpr int DEFAULT_BYTEMAX = 1000000;

char* vxP_strdup(const char* text) {
  if (!text) return nullptr;
  char* copy = strdup(text);
  if (!copy) vxabort("Out of memory");
  return copy;
}

// ---- Names ----

static void set_name(VxStream* pls, const char* fnam) {
  // An open file is forgotten, not closed.
  static_cast<void>(pls->output_file.release());
  // Both copies are made before the old texts go: fnam may be one of them.
  char* name = vxP_strdup(fnam);
  char* base = vxP_strdup(fnam);
  pls->file_name = name;
  pls->base_name = base;
}

void vxsfnam(const char* fnam) {
  // A started stream's driver writes the file it opened: forgotten, the
  // file would be left unfinished and the driver write to none.
  if (vxsc->level > 0 && vxsc->output_file) {
    vxabort("vxsfnam: Must be called before vxinit");
    return;
  }
  set_name(vxsc, fnam);
}

void vxgfnam(char* fnam) {
  if (!fnam) {
    vxabort("filename string must be preallocated to >=80 bytes");
    return;
  }
  fnam[0] = '\0';
  if (vxsc->file_name) {
    strncpy(fnam, vxsc->file_name, VX_FILE_NAME_BUFFER - 1);
    fnam[VX_FILE_NAME_BUFFER - 1] = '\0';
  }
}

// file_name := base_name "." member, the member zero-padded to at least
// family_digits digits.
static void build_member_name(VxStream* pls) {
  char format[32];
  snprintf(format, sizeof format, "%s.%%0%1ii", "%s", pls->family_digits);
  int digits = pls->family_digits > 0 ? pls->family_digits : 0;
  size_t size = strlen(pls->base_name) + static_cast<size_t>(digits) + 16;
  char* name = static_cast<char*>(malloc(size));
  if (!name) {
    vxabort("Out of memory");
    return;
  }
  snprintf(name, size, format, pls->base_name.get(), pls->family_member);
  pls->file_name = name;
}

// ---- Families ----

void vxsfam(int fam, int num, int bmax) {
  if (vxsc->level > 0) vxwarn("vxsfam: Must be called before vxinit.");
  if (fam >= 0) vxsc->family_enabled = fam;
  if (num >= 0) vxsc->family_member = num;
  if (bmax >= 0) vxsc->family_bytemax = bmax;
}

void vxgfam(int* fam, int* num, int* bmax) {
  *fam = vxsc->family_enabled;
  *num = vxsc->family_member;
  *bmax = vxsc->family_bytemax;
}

void vxfamadv() { vxsc->family_advance = 1; }

void vxP_family_init(VxStream* pls) {
  if (!pls->family_enabled) return;
  pls->bytes_written = 0;
  if (pls->family_member == 0) pls->family_member = 1;
  if (pls->family_step == 0) pls->family_step = 1;
  if (pls->family_digits == 0) pls->family_digits = 1;
  if (pls->family_bytemax == 0) pls->family_bytemax = DEFAULT_BYTEMAX;
}

void vxP_family_check(VxStream* pls) {
  if (!pls->family_enabled) return;
  if (pls->bytes_written <= pls->family_bytemax && !pls->family_advance) return;
  // Called while a page begins: the restarted driver must not leave the page
  // looking ended, or an empty page would be begun twice.
  int page_status = pls->page_status;
  vxP_driver_tidy();
  pls->family_member += pls->family_step;
  pls->family_advance = 0;
  vxP_driver_init();
  pls->page_status = page_status;
  // The driver's init set its own resolution again. The first page of a
  // stream begins before vxinit has computed the aspect factor.
  float aspect = pls->char_aspect > 0 ? pls->char_aspect : 1.0f;
  vxP_set_pmm(pls->xpmm * aspect, pls->ypmm / aspect);
}

// ---- Replacing files ----

// Names of new files tried before giving up on a directory.
static constexpr int TEMP_TRIES = 100;
// The part of the target's name that the new file's name repeats.
static constexpr size_t TEMP_STEM = 64;

// A name for the new file beside target: hidden, after the target, with a
// suffix that differs from call to call and from process to process.
static std::string temp_name(const std::string& dir, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long mix = static_cast<unsigned long>(now.tv_nsec) * 2654435761u ^
                      static_cast<unsigned long>(getpid()) << 20 ^ counter++ * 40503u;
  char suffix[16];
  snprintf(suffix, sizeof suffix, ".%06lx", mix & 0xffffff);
  return dir + "/." + base.substr(0, TEMP_STEM) + suffix;
}

bool vxP_open_replacing(const char* name, VxFile* out) {
  if (!name || !*name) {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  bool exists = lstat(name, &st) == 0;
  if (!exists && errno != ENOENT) return false;
  // A link to a regular file, or to nothing, is replaced like a file; one
  // to a device or a pipe (/dev/stdout) leads to where the output goes.
  struct stat to;
  bool link = exists && S_ISLNK(st.st_mode);
  bool in_place = exists && !S_ISREG(st.st_mode) && !link;
  if (link && stat(name, &to) == 0 && !S_ISREG(to.st_mode)) in_place = true;
  if (in_place) {
    // A device or a pipe takes the output itself; a directory fails here.
    FILE* file = fopen(name, "wb+");
    if (!file) return false;
    out->adopt(file);
    return true;
  }
  bool regular = exists && S_ISREG(st.st_mode);
  if (regular && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return false;

  std::string target = name;
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) {
    errno = EISDIR;
    return false;
  }
  std::string temp;
  int fd = -1;
  for (int i = 0; i < TEMP_TRIES && fd < 0; i++) {
    temp = temp_name(dir, base);
    // A new file gets the permissions a new file gets (the umask applies);
    // one that replaces a file gets that file's.
    fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, regular ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  FILE* file = nullptr;
  if (!regular || fchmod(fd, st.st_mode & 07777) == 0) file = fdopen(fd, "wb+");
  if (!file) {
    int err = errno;
    close(fd);
    unlink(temp.c_str());
    errno = err;
    return false;
  }
  out->adopt_replacing(file, std::move(temp), std::move(target));
  return true;
}

// ---- Opening ----

// Asks for a name until one is given, PROMPT_TRIES times at most; the answer,
// possibly empty, becomes the output name.
static void prompt_for_name(VxStream* pls) {
  char line[PROMPT_LINE];
  for (int i = 0; i < PROMPT_TRIES; i++) {
    fputs("Enter graphics output file name: ", stdout);
    fflush(stdout);
    if (!fgets(line, sizeof line, stdin)) line[0] = '\0';
    size_t len = strlen(line);
    // A line that ends at end of input or at the length limit has no
    // newline; only a newline is dropped.
    if (len > 0 && line[len - 1] == '\n') line[len - 1] = '\0';
    if (line[0]) break;
  }
  set_name(pls, line);
}

// Standard output for the name "-".
static bool open_stdout(VxStream* pls) {
  if (!pls->file_name || strcmp(pls->file_name, "-") != 0) return false;
  pls->output_file = stdout;
  pls->output_is_stdout = 1;
  return true;
}

void vxP_open_output(VxStream* pls) {
  int attempts = 0;
  while (!pls->output_file) {
    if (pls->family_enabled && pls->base_name) build_member_name(pls);
    if (!pls->file_name) prompt_for_name(pls);
    if (open_stdout(pls)) return;
    if (pls->family_enabled && pls->base_name) build_member_name(pls);
    if (++attempts >= OPEN_TRIES) vxexit("Too many tries.");
    const char* name = pls->file_name ? pls->file_name.get() : "";
    if (vxP_open_replacing(name, &pls->output_file)) {
      pls->output_is_stdout = 0;
      fprintf(stderr, "Opened %s\n", name);
    } else {
      printf("Can't open %s.\n", name);
    }
  }
}

bool vxP_try_open_output(VxStream* pls) {
  if (pls->output_file) return true;
  if (pls->family_enabled && pls->base_name) build_member_name(pls);
  if (!pls->file_name) {
    vxP_open_output(pls);
    return pls->output_file != nullptr;
  }
  if (open_stdout(pls)) return true;
  if (!vxP_open_replacing(pls->file_name, &pls->output_file)) return false;
  pls->output_is_stdout = 0;
  fprintf(stderr, "Opened %s\n", pls->file_name.get());
  return true;
}
