// Fuzzes the writers: any kronel and any spanel value, any flags, any unit.
//
// Input: a control byte, four bytes of a kronel, four bytes of a spanel,
// then the unit's bytes (at most 24 are used).
//   bit 0: the kronel is taken as is; otherwise it is folded into the valid
//          range, so that most inputs reach the writer
//   bit 1: the same for the spanel
//   bit 2: `with_fraction`; bits 3, 4: `plus_sign`, `unicode_minus`
//
// Invariants: only valid values are written; the date text has the fixed
// layout, 10 characters without the fraction and 12 to 15 with it, with no
// trailing zero but in ".0"; read back it gives the same kronel (with the
// fraction) or the start of its day (without); the duration text has its
// sign as the flags ask, at most 35 bytes, and reads back with the same unit
// as the same spanel.
#include "../src/spanel.h"
#include "check.h"

using namespace kronel;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

void dateRoundTrip(int32_t k, bool withFraction) {
  if (!isValidKronel(k)) return;  // written as R's NA string, never as text
  // A buffer of exactly the documented size, so that a longer write is an
  // overflow that AddressSanitizer reports.
  char* buffer = new char[dateTextBufferSize];
  char* end = buffer;
  writeValidKronel(k, withFraction, end);
  const std::size_t n = static_cast<std::size_t>(end - buffer);
  FUZZ_REQUIRE(*end == '\0', "no terminator at the cursor", k, 0, buffer, n);
  FUZZ_REQUIRE(withFraction ? n >= 12 && n <= 15 : n == 10, "text length", n,
               k, buffer, n);
  for (std::size_t i = 0; i < n; ++i) {
    const char want = i == 4 || i == 7 ? '-' : i == 10 ? '.' : '0';
    FUZZ_REQUIRE(want == '0' ? digit(buffer[i]) : buffer[i] == want,
                 "text layout", i, k, buffer, n);
  }
  if (withFraction) {
    FUZZ_REQUIRE(n == 12 || buffer[n - 1] != '0', "trailing zero", n, k,
                 buffer, n);
  }
  const YMDF f = kronelToYMDF(k);
  if (withFraction) {
    const Built back = kronelFromDateFractionText(buffer, n);
    FUZZ_REQUIRE(back.value == k && back.failure == DateFailure::none,
                 "date text reads back differently", k, back.value, buffer, n);
  } else {
    const int32_t dayStart = kronelFromYMDF(f.year, f.month, f.day, 0.0).value;
    const Built plain = kronelFromDateFractionText(buffer, n);
    FUZZ_REQUIRE(plain.value == dayStart, "date reads back as another day", k,
                 plain.value, buffer, n);
    // With its exact fraction given apart, the date is the value again.
    const Built apart = kronelFromDateText(buffer, n, f.fraction);
    FUZZ_REQUIRE(apart.value == k, "date with its fraction reads differently",
                 k, apart.value, buffer, n);
  }
  delete[] buffer;
}

void spanelRoundTrip(int32_t s, bool plusSign, bool unicodeMinus,
                     const YearUnit& unit) {
  char* buffer = new char[spanelTextBufferSize];
  const int len = writeSpanelText(s, plusSign, unicodeMinus, unit, buffer);
  if (!isValidSpanel(s)) {
    FUZZ_REQUIRE(len == -1, "an invalid spanel was written", s, len, nullptr, 0);
    delete[] buffer;
    return;
  }
  const std::size_t n = static_cast<std::size_t>(len);
  FUZZ_REQUIRE(len > 0 && len <= 35, "text length", len, s, buffer,
               len > 0 ? n : 0);
  // The sign: none for zero, "+" only when asked, "-" or U+2212.
  const char* p = buffer;
  if (s < 0) {
    if (unicodeMinus) {
      FUZZ_REQUIRE(std::memcmp(p, "\xE2\x88\x92", 3) == 0, "minus sign", s, 0,
                   buffer, n);
      p += 3;
    } else {
      FUZZ_REQUIRE(*p == '-', "minus sign", s, 0, buffer, n);
      ++p;
    }
  } else if (s > 0 && plusSign) {
    FUZZ_REQUIRE(*p == '+', "plus sign", s, 0, buffer, n);
    ++p;
  }
  FUZZ_REQUIRE(digit(*p), "digit after the sign", s, 0, buffer, n);
  const BuiltSpanel back = spanelFromText(buffer, n, unit);
  FUZZ_REQUIRE(back.value == s && back.failure == SpanelFailure::none,
               "duration text reads back differently", s, back.value, buffer, n);
  delete[] buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const unsigned control = static_cast<unsigned>(fuzz::take(data, size, 1));
  const uint32_t kBits = static_cast<uint32_t>(fuzz::take(data, size, 4));
  const uint32_t sBits = static_cast<uint32_t>(fuzz::take(data, size, 4));
  int32_t k;
  std::memcpy(&k, &kBits, sizeof k);
  int32_t s;
  std::memcpy(&s, &sBits, sizeof s);
  if (!(control & 1U)) {
    k = minKronel + static_cast<int32_t>(kBits % (maxKronel - minKronel + 1U));
  }
  if (!(control & 2U)) {
    s = static_cast<int32_t>(sBits % (2U * maxSpanel + 1U)) - maxSpanel;
  }
  dateRoundTrip(k, (control & 4U) != 0);

  YearUnit unit{};
  const std::size_t unitSize = size < 24 ? size : 24;
  if (checkYearUnit(reinterpret_cast<const char*>(data), unitSize, unit) !=
      YearUnitFailure::none) {
    unit.size = 0;
  }
  spanelRoundTrip(s, (control & 8U) != 0, (control & 16U) != 0, unit);
  return 0;
}
