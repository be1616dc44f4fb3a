// The main of the benchmark programs: the library is started before the
// benchmarks run, as in any program built on it.
#ifndef VX_BENCH_BENCH_MAIN_H
#define VX_BENCH_BENCH_MAIN_H

#include <benchmark/benchmark.h>

#include "drivers/library.h"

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
