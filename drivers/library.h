// Start-up of the library: the layers above the core install what the core
// calls through its hook table (core/hooks.h).
#ifndef VX_DRIVERS_LIBRARY_H
#define VX_DRIVERS_LIBRARY_H

// Installs the drawing layer's stroked text, software hatch and font set,
// and the drivers' device table, into the core. Every program built on the
// library calls it once before its first stream is initialised: the Tcl
// package's init, the tools, the examples, the benchmarks and the test
// programs. The first call installs it; later ones, from any thread, find
// it installed.
void vxLibraryInit();

#endif  // VX_DRIVERS_LIBRARY_H
