// vxmread: checks, lists or replays metafiles written by the vxmeta device.
//
//   vxmread check FILE...                  check each file's structure
//   vxmread print FILE                     list the header and every record
//   vxmread replay FILE DEVICE OUTPUT      draw the file again on a file device
//
// FILE may be "-" for standard input. Exit status: 0 when every file is
// sound, 1 when one is not (or the replay failed), 2 for a usage error.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/files.h"
#include "core/libsearch.h"
#include "core/vxstream.h"
#include "data/metafile.h"
#include "drivers/metafile_replay.h"
#include "drivers/library.h"

static const char usage[] =
    "usage: vxmread check FILE...\n"
    "       vxmread print FILE\n"
    "       vxmread replay FILE DEVICE OUTPUT\n";

static int report(const char* name, const std::string& error) {
  fprintf(stderr, "vxmread: %s: %s\n", name, error.c_str());
  return 1;
}

// A device that this program can draw on: any but the interactive ones.
static bool usable_device(const char* name) {
  for (int i = 0; i < vxP_device_count(); i++) {
    const VxDispatchTable* d = vxP_device(i);
    if (strcmp(d->device_name, name) == 0) return d->init && d->kind != DEVICE_INTERACTIVE;
  }
  return false;
}

static void list_devices() {
  fputs("vxmread: devices:", stderr);
  for (int i = 0; i < vxP_device_count(); i++) {
    const VxDispatchTable* d = vxP_device(i);
    if (d->init && d->kind != DEVICE_INTERACTIVE) fprintf(stderr, " %s", d->device_name);
  }
  fputc('\n', stderr);
}

// The package directory that holds the font files: beside the program as
// installed (prefix/bin and the package's directory under prefix), or in the
// build tree (build/tools and build/lib), else the source tree.
static std::string font_directory() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    std::string prefix(exe);
    for (int up = 0; up < 2 && prefix.find('/') != std::string::npos; up++)
      prefix.erase(prefix.rfind('/'));
    for (const char* dir : {VX_INSTALLED_PACKAGE_DIR, VX_BUILD_PACKAGE_DIR}) {
      std::string candidate = prefix + "/" + dir;
      struct stat st;
      if (stat((candidate + "/vxstnd5.fnt").c_str(), &st) == 0) return candidate;
    }
  }
  return VX_SOURCE_LIBRARY_DIR;
}

int main(int argc, char** argv) {
  vxLibraryInit();
  if (argc < 3) {
    fputs(usage, stderr);
    return 2;
  }
  const char* command = argv[1];
  std::vector<unsigned char> data;
  std::string error;

  if (strcmp(command, "check") == 0) {
    int status = 0;
    for (int i = 2; i < argc; i++) {
      VxMetaSummary summary;
      if (!vxmeta_load(argv[i], &data, &error) ||
          !vxmeta_check(data.data(), data.size(), &summary, &error)) {
        status = report(argv[i], error);
        continue;
      }
      printf("%s: ok, %d page%s, %d records, %ld bytes\n", argv[i], summary.pages,
             summary.pages == 1 ? "" : "s", summary.records, summary.size);
    }
    return status;
  }

  if (strcmp(command, "print") == 0 && argc == 3) {
    if (!vxmeta_load(argv[2], &data, &error) ||
        !vxmeta_print(data.data(), data.size(), stdout, &error))
      return report(argv[2], error);
    return 0;
  }

  if (strcmp(command, "replay") == 0 && argc == 5) {
    if (!usable_device(argv[3])) {
      fprintf(stderr, "vxmread: no device \"%s\"\n", argv[3]);
      list_devices();
      return 2;
    }
    if (!vxmeta_load(argv[2], &data, &error)) return report(argv[2], error);
    // A failed write on the output is reported by the library as it
    // happens; the flag turns it into the exit status.
    int aborted = 0;
    vxP_set_abort_buffers(&aborted, nullptr);
    // vxinit loads the fonts, found in the package directory unless
    // VURDEX_LIB says otherwise; the replay itself draws no text.
    vxP_set_library_dir(font_directory().c_str());
    vxsdev(argv[3]);
    vxsfnam(argv[4]);
    bool ok = vxmeta_replay(data.data(), data.size(), &error);
    vxend();
    if (!ok) return report(argv[2], error);
    return aborted ? 1 : 0;
  }

  fputs(usage, stderr);
  return 2;
}
