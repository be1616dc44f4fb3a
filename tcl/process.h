// What the package sets up in the process and the threads that load it:
// the files of its streams are finished when the program or the thread
// exits, wherever it exits from (a page wait, a page script), and a file
// that grows past the process's size limit fails its write instead of
// ending the process.
#ifndef VX_TCL_PROCESS_H
#define VX_TCL_PROCESS_H

// Call from every interpreter's initialisation; the process's part runs
// once, each thread's once in that thread.
void VxProcessSetup();

// Ignores SIGXFSZ, so that a write past the file-size limit fails with
// EFBIG, unless the host handles or ignores the signal itself.
void VxIgnoreFileSizeSignal();

#endif  // VX_TCL_PROCESS_H
