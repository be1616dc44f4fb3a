// Feeds a fuzz entry seeded random byte strings: fuzz_main ?seed? ?runs?
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  unsigned seed = argc > 1 ? static_cast<unsigned>(strtoul(argv[1], nullptr, 10)) : 1;
  long runs = argc > 2 ? strtol(argv[2], nullptr, 10) : 10000;
  // The standard fixes this generator's sequence, so a seed and run count repeat the same inputs.
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes;
  for (long i = 0; i < runs; i++) {
    // Lengths run from 0 to 199, so empty input occurs too; a draw of 405 gives 5 bytes.
    bytes.resize(rng() % 200);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  printf("%ld inputs, seed %u\n", runs, seed);
  return 0;
}
