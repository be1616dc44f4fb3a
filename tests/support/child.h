// Runs a piece of test code in a child process with its own standard
// streams, for code that ends the process or talks to the terminal.
#ifndef VX_TESTS_CHILD_H
#define VX_TESTS_CHILD_H

#include <functional>
#include <string>

struct ChildResult {
  int exit_status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;       // what the child wrote on standard output
  std::string err;       // what it wrote on standard error
};

// Forks, feeds input to the child's standard input, runs body and exits 0
// when body returns.
ChildResult run_in_child(const std::function<void()>& body, const std::string& input = "");

#endif  // VX_TESTS_CHILD_H
