// Numeric and digit helpers shared by the date and duration cores.
// Free of R: they work on plain doubles, integers and byte buffers.
#ifndef KRONEL_NUMERIC_H
#define KRONEL_NUMERIC_H

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kronel {

// R's missing values, by bit pattern, so that the cores need no R headers.
constexpr int32_t naInteger = INT32_MIN;
constexpr uint64_t naRealBits = 0x7FF00000000007A2ULL;  // low word 1954

// Bits move between doubles and integers by copying only: arithmetic on a
// NaN pattern may change it.
inline uint64_t bitsOfDouble(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline double doubleOfBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

inline double naReal() { return doubleOfBits(naRealBits); }

// The same test as R's R_IsNA: a NaN whose low 32 bits hold 1954. Any other
// NaN is an ordinary invalid number.
inline bool isNAReal(double x) {
  return std::isnan(x) && static_cast<uint32_t>(bitsOfDouble(x)) == 1954U;
}

// Rounds half to even. Magnitudes of 2^52 and above are already whole, and
// std::trunc returns them unchanged. NaN and infinities give NaN.
inline double roundBankers(double x) {
#ifndef __FAST_MATH__
  // Below 2^52, adding 2^52 leaves no bits for a fraction, so the addition
  // itself rounds to the nearest whole number with ties to even (IEEE's
  // default mode), and the subtraction is exact: no branch on the fraction
  // and no library call. The sign goes back on afterwards, -0.0 included.
  constexpr double twoTo52 = 4503599627370496.0;
  const double a = std::fabs(x);
  if (a < twoTo52) return std::copysign((a + twoTo52) - twoTo52, x);
#endif
  const double t = std::trunc(x);
  const double d = std::fabs(x - t);
  if (d < 0.5) return t;
  if (d > 0.5) return std::signbit(x) ? t - 1.0 : t + 1.0;
  return t + std::fmod(t, 2.0);
}

// Takes a double that holds R's NA or a whole number within the 32-bit range
// (excluding INT32_MIN, which is R's NA integer). Leaves `out` untouched and
// returns false for everything else.
inline bool tryConvertToSafeInteger(double x, int32_t& out) {
  if (isNAReal(x)) {
    out = naInteger;
    return true;
  }
  if (std::fabs(x) <= 2147483647.0 && x == std::trunc(x)) {
    out = static_cast<int32_t>(x);
    return true;
  }
  return false;
}

inline bool isDigit(int c) { return static_cast<unsigned>(c - '0') <= 9U; }

// Writes exactly n digits, zero-padded on the left; no terminator.
inline void writeN(int32_t value, char* dest, int32_t n) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int32_t i = n - 1; i >= 0; --i) {
    dest[i] = static_cast<char>('0' + v % 10U);
    v /= 10U;
  }
}

// Reads exactly n digits; -1 when any of them is not a digit.
inline int32_t readN(const char* src, int32_t n) {
  int32_t value = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int c = static_cast<unsigned char>(src[i]);
    if (!isDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace kronel

#endif  // KRONEL_NUMERIC_H
