// Shared by the fuzz targets: a failed invariant prints what broke and the
// input, then aborts, which libFuzzer reports as a crash with the input kept.
#ifndef KRONEL_FUZZ_CHECK_H
#define KRONEL_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline void printBytes(const char* label, const char* p, std::size_t n) {
  std::fprintf(stderr, "%s (%zu bytes): \"", label, n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fputs("\"\n", stderr);
}

[[noreturn]] inline void failed(const char* what, long long a, long long b,
                                const char* text, std::size_t n) {
  std::fprintf(stderr, "INVARIANT BROKEN: %s (%lld vs %lld)\n", what, a, b);
  if (text != nullptr) printBytes("text", text, n);
  std::abort();
}

#define FUZZ_REQUIRE(cond, what, a, b, text, n)                         \
  do {                                                                  \
    if (!(cond)) ::fuzz::failed(what, static_cast<long long>(a),        \
                                static_cast<long long>(b), text, n);    \
  } while (0)

// True when `m` is one of the `count` texts in `allowed`.
inline bool oneOf(const char* m, const char* const* allowed,
                  std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(m, allowed[i]) == 0) return true;
  }
  return false;
}

// Reads a little-endian value of `size` bytes from the front of the input,
// or zero bytes where the input has run out.
inline uint64_t take(const uint8_t*& data, std::size_t& size,
                     std::size_t bytes) {
  uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const uint64_t b = size > 0 ? *data : 0U;
    if (size > 0) {
      ++data;
      --size;
    }
    v |= b << (8U * i);
  }
  return v;
}

}  // namespace fuzz

#endif  // KRONEL_FUZZ_CHECK_H
