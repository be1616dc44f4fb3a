// Reading back the files a test wrote.
#ifndef VX_TESTS_TEXTFILE_H
#define VX_TESTS_TEXTFILE_H

#include <string>

// The whole file as bytes; empty when it can't be read.
std::string read_file(const std::string& path);
// Replaces the file's contents; false when it can't be written.
bool write_file(const std::string& path, const std::string& bytes);

#endif  // VX_TESTS_TEXTFILE_H
