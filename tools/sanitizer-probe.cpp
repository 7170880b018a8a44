// A deliberate fault, compiled only into a throwaway copy of the package by
// `tools/sanitize.sh --probe` to show that the sanitizers are live in that
// build. It runs when R loads the library and picks its fault from
// KRONEL_PROBE_FAULT.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile double hugeDouble = 3.0e9;
volatile int32_t largeInt = 2147483647;
volatile int count = 4;

int probe() {
  const char* fault = std::getenv("KRONEL_PROBE_FAULT");
  if (fault == nullptr) return 0;
  if (std::strcmp(fault, "heap-overflow") == 0) {
    // The size is hidden from the compiler, so only ASan can catch this.
    int* p = new int[count];
    const int v = p[count];  // one past the end
    delete[] p;
    return v;
  }
  if (std::strcmp(fault, "float-cast") == 0) {
    return static_cast<int32_t>(hugeDouble);  // outside the 32-bit range
  }
  if (std::strcmp(fault, "signed-overflow") == 0) {
    return largeInt + 1;
  }
  return 0;
}

const int probed = probe();

}  // namespace

int kronelSanitizerProbeResult() { return probed; }
