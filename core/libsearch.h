// Finding the library's data files (fonts, maps) and external commands
// through the environment variables VURDEX_LIB, VURDEX_HOME and VURDEX_BIN,
// fixed directories and the package's library directory.
#ifndef VX_CORE_LIBSEARCH_H
#define VX_CORE_LIBSEARCH_H

#include <string>

struct PdfStream;

// The directory searched when no other candidate holds a library file.
constexpr const char* VX_DEFAULT_LIB_DIR = "/usr/local/vurdex/lib";

// Builds dir/subdir/file into a malloc-ed *path, releasing what *path held.
// Empty or null parts are left out; a slash is added between parts only
// where the text built so far does not end with one. Out of memory aborts
// and leaves *path null.
void vxP_make_path(const char* dir, const char* subdir, const char* file, char** path);

// Opens a library file for reading, trying in turn $VURDEX_LIB/name, name,
// $VURDEX_HOME/lib/name, /usr/local/vurdex/lib/name and the package's
// library directory/name. Only regular files are opened; others (a FIFO, a
// directory) are passed over. Null when none opens.
PdfStream* vxP_open_library_file(const char* name);

// The path of an executable command, tried as $VURDEX_BIN/name, ./name and
// $VURDEX_HOME/bin/name; malloc-ed, or null (with a message) when none is
// an executable file.
char* vxFindCommand(const char* name);

// The package's library directory (the Tcl variable vxlibrary); the setter
// keeps a copy, null clears it. Empty until set. Interpreters of several
// threads set it as they load the package: the getter hands out a copy.
void vxP_set_library_dir(const char* dir);
std::string vxP_library_dir();

#endif  // VX_CORE_LIBSEARCH_H
