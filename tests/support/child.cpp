/*
 * Runs a function in a forked copy of the test process with descriptors 0, 1 and 2 bound to
 * temporary files, then collects the exit status and both outputs once the child has ended.
 */
#include "support/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Output goes to temporary files rather than pipes so that a chatty child
// can never block on a full pipe.
ChildResult run_in_child(const std::function<void()>& body, const std::string& input) {
  ChildResult result;
  FILE* in = tmpfile();
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  fwrite(input.data(), 1, input.size(), in);
  fflush(in);
  rewind(in);
  // Text still buffered here would be copied by fork and written again by the child.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(in), 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    clearerr(stdin);
    body();
    fflush(stdout);
    fflush(stderr);
    // _exit skips the exit handlers and static destructors inherited from the parent, and does not
    // flush, hence the two calls above.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  // The child shares these file offsets and leaves them at the end of its output.
  lseek(fileno(out), 0, SEEK_SET);
  lseek(fileno(err), 0, SEEK_SET);
  result.out = read_all(fileno(out));
  result.err = read_all(fileno(err));
  fclose(in);
  fclose(out);
  fclose(err);
  return result;
}
