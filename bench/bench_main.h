// What the benchmark programs share: their main, which starts the library
// before the benchmarks run as any program built on it does, and a quiet
// vxinit.
#ifndef VX_BENCH_BENCH_MAIN_H
#define VX_BENCH_BENCH_MAIN_H

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/vxstream.h"
#include "drivers/library.h"

// vxinit with standard error sent to /dev/null, which keeps a file
// driver's "Opened ..." line off the report.
inline void vx_bench_quiet_init() {
  fflush(stderr);
  int saved = dup(2), null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  vxinit();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(null);
}

#define VX_BENCHMARK_MAIN()                                               \
  int main(int argc, char** argv) {                                       \
    vxLibraryInit();                                                      \
    benchmark::Initialize(&argc, argv);                                   \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;     \
    benchmark::RunSpecifiedBenchmarks();                                  \
    benchmark::Shutdown();                                                \
    return 0;                                                             \
  }

#endif  // VX_BENCH_BENCH_MAIN_H
