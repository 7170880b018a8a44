// Intervals: two kronel ends packed into the 64 bits of one R double, the
// rules on one interval, and its text "[start, end)".
#ifndef KRONEL_INTERVAL_H
#define KRONEL_INTERVAL_H

#include <cstdint>
#include <cstring>

#include "date_core.h"

namespace kronel {

// XORed into the packed word so that the interval of two NA ends is exactly
// R's NA real: both halves hold R's NA integer, XORed with the NA real.
constexpr uint64_t naIntegerPair =
    (static_cast<uint64_t>(static_cast<uint32_t>(naInteger)) << 32) |
    static_cast<uint32_t>(naInteger);
constexpr uint64_t intervalMask = naIntegerPair ^ naRealBits;
static_assert(naIntegerPair == 0x8000000080000000ULL,
              "R's NA integer is INT32_MIN in each half");
static_assert(intervalMask == 0xFFF00000800007A2ULL,
              "the mask is the two NA halves XOR the NA real");

// The ends of an interval: start included, end excluded. Either may be any
// 32-bit value; only valid kronels make a present interval.
struct IntervalEnds {
  int32_t start;
  int32_t end;
};

// Signed halves come from unsigned ones by copying, never by conversion.
inline int32_t asSigned(uint32_t u) {
  int32_t s;
  std::memcpy(&s, &u, sizeof s);
  return s;
}

// The packed double of two ends, with no test of either.
inline double packInterval(int32_t start, int32_t end) {
  const uint64_t word = (static_cast<uint64_t>(static_cast<uint32_t>(start)) << 32) |
                        static_cast<uint64_t>(static_cast<uint32_t>(end));
  return doubleOfBits(word ^ intervalMask);
}

// Any double unpacks; the ends are not tested.
inline IntervalEnds unpackInterval(double x) {
  const uint64_t word = bitsOfDouble(x) ^ intervalMask;
  return {asSigned(static_cast<uint32_t>(word >> 32)),
          asSigned(static_cast<uint32_t>(word))};
}

// One missing end makes the NA interval; the other end is not kept. The
// order of the ends is not checked: a reversed interval is a present value.
inline double kronelInterval(int32_t start, int32_t end) {
  return isValidKronel(start) && isValidKronel(end)
             ? packInterval(start, end)
             : packInterval(naInteger, naInteger);
}

// ---- Rules on one interval (none of them is ever NA but the duration) ------

inline bool isMissingInterval(int32_t start, int32_t end) {
  return !isValidKronel(start) || !isValidKronel(end);
}

// Correctly ordered; start == end is proper although it holds no instant.
inline bool isProperInterval(int32_t start, int32_t end) {
  return !isMissingInterval(start, end) && start <= end;
}

// Holds no instant: missing, empty or reversed.
inline bool isCollapsedInterval(int32_t start, int32_t end) {
  return isMissingInterval(start, end) || start >= end;
}

inline bool intervalIncludes(int32_t start, int32_t end, int32_t k) {
  return !isMissingInterval(start, end) && isValidKronel(k) && start <= k &&
         k < end;
}

// The length in ticks (a spanel from 0 to 2000 years), or NA unless proper.
inline int32_t intervalDuration(int32_t start, int32_t end) {
  return isProperInterval(start, end) ? end - start : naInteger;
}

// The ends as the routines hand them out: both are R's NA for a missing
// interval, so that no bits of a missing double ever come out as a date
// (one valid half) or as an out-of-range value that is not NA.
inline IntervalEnds reportedEnds(double x) {
  const IntervalEnds e = unpackInterval(x);
  if (isMissingInterval(e.start, e.end)) return {naInteger, naInteger};
  return e;
}

// ---- Text ------------------------------------------------------------------

// "[YYYY-MM-DD.FFFF, YYYY-MM-DD.FFFF)" is 34 bytes; the rest is headroom.
constexpr int intervalTextBufferSize = 56;
static_assert(intervalTextBufferSize >= 2 * (dateTextBufferSize - 1) + 5,
              "two dates, \"[\", \", \", \")\" and the NUL fit");

// Writes the text of x with its terminating NUL into `buffer` (at least
// intervalTextBufferSize bytes) and returns its length, or -1 when x is a
// missing interval.
int writeIntervalText(double x, bool withFraction, char* buffer);

}  // namespace kronel

#endif  // KRONEL_INTERVAL_H
