// Output files and families of numbered output files for the file drivers.
#ifndef VX_CORE_FILES_H
#define VX_CORE_FILES_H

#include "core/vxstream.h"

// The shortest buffer vxgfnam fills.
constexpr int VX_FILE_NAME_BUFFER = 80;

// Sets the output name (also -o and -display); an open output file is
// forgotten, not closed.
void vxsfnam(const char* fnam);
// Copies at most 79 characters of the name in use into fnam[80].
void vxgfnam(char* fnam);
// Family output: fam on/off, first member number, bytes per member; negative
// values leave a setting unchanged.
void vxsfam(int fam, int num, int bmax);
void vxgfam(int* fam, int* num, int* bmax);
// Starts the next family member at the next page.
void vxfamadv();

// For file drivers: fills in the family defaults (call first in init).
void vxP_family_init(VxStream* pls);
// Opens the output file, prompting on standard input for a missing name and
// building family member names. Ends the process after too many failures.
void vxP_open_output(VxStream* pls);
// For drivers that must not end the process over one file: with a name set
// (the family member name built as vxP_open_output builds it), one attempt
// to open it, or standard output for "-"; without a name, vxP_open_output.
// Returns whether the file is open; on failure errno tells why.
[[nodiscard]] bool vxP_try_open_output(VxStream* pls);
// Opens name for writing and reading back ("wb+") into *out. A new name, a
// regular file or a link in its place is written to a new file beside it
// that replaces it when closed complete (VxFile::adopt_replacing): an
// existing file's permissions are kept, a link is replaced, not followed.
// Devices and pipes, and links to them (/dev/stdout), are written in place.
// A regular file the process may not write is refused, as opening it would
// be. False with errno set on failure.
[[nodiscard]] bool vxP_open_replacing(const char* name, VxFile* out);
// At the start of a page: moves to the next family member when the current
// one is full or an advance was asked for.
void vxP_family_check(VxStream* pls);

// A malloc-ed copy of text; out of memory aborts and gives null.
char* vxP_strdup(const char* text);

#endif  // VX_CORE_FILES_H
