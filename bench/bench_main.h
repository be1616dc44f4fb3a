// What the benchmark programs share: their main, which starts the library
// before the benchmarks run as any program built on it does, and a quiet
// vxinit.
#ifndef VX_BENCH_BENCH_MAIN_H
#define VX_BENCH_BENCH_MAIN_H

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// A scratch file of the benchmark named by tag, in TMPDIR.
inline std::string vx_bench_file(const char* tag) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/vx_" + tag + "_bench_" + std::to_string(getpid()) +
         ".ps";
}

// Times write(name), which writes one whole file, once per iteration; the
// file's size is reported as the counter file_bytes, and the file removed.
template <typename Write>
void vx_bench_whole_files(benchmark::State& state, const std::string& name, Write write) {
  long bytes = 0;
  for (auto _ : state) {
    write(name);
    state.PauseTiming();
    if (FILE* f = fopen(name.c_str(), "rb")) {
      fseek(f, 0, SEEK_END);
      bytes = ftell(f);
      fclose(f);
    }
    state.ResumeTiming();
  }
  remove(name.c_str());
  state.counters["file_bytes"] = static_cast<double>(bytes);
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
