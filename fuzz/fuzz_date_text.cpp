// Fuzzes the two date text readers on arbitrary bytes.
//
// Input: one control byte, then (for the reader with a separate day
// fraction, when bit 1 of the control byte is set) eight bytes of a raw
// double, then the text.
//   bit 0: 1 reads "YYYY-MM-DD[.F..]" (kronelFromDateFractionText),
//          0 reads "YYYY-MM-DD" with a day fraction (kronelFromDateText)
//   bit 1: the day fraction is the raw double; otherwise bits 2-4 pick one
//          from a table of edge values
//
// Invariants: the result equals that of a reference reader written here
// from the grammar alone (same value and same failure); the value is R's NA
// or a valid kronel; a failure carries NA and one of the readers' messages;
// only an NA day fraction gives NA without a failure; and every value read
// is written back with its fraction and reads again as itself.
#include <cmath>

#include "../src/date_core.h"
#include "check.h"

using namespace kronel;

namespace {

const char* const allowedMessages[] = {
    "`year` is outside [1000,2999] and date is not 3000-01-01.0.",
    "`month` must be 1 to 12 inclusive.",
    "`day_fraction` must be in the interval [0,1].",
    "`day` is less than 1.",
    "`day` must be 1 to M, where M is the number of days in the month.",
    "Blank kronel text (and blank_is_NA is FALSE).",
    "Invalid kronel text. Should be \"YYYY-MM-DD\" (no fractional part).",
    "Invalid kronel text. Should be \"YYYY-MM-DD\" (no fractional part) or "
    "\"\".",
    "Invalid kronel text. Should be \"YYYY-MM-DD[.F..]\", where \"[.F..]\" is "
    "an optional fraction with at least 1 digit.",
    "Invalid kronel text. Should be \"\" or \"YYYY-MM-DD[.F..]\", where "
    "\"[.F..]\" is an optional fraction with at least 1 digit.",
};

double fractionFromTable(unsigned i) {
  const double table[8] = {0.0, 0.5, 1.0, naReal(), std::nan(""), -0.0,
                           1.5, 0.0625};
  return table[i & 7U];
}

// Fixed-width field: the number, or -1 when any character is not a digit.
int32_t field(const char* p, int n) {
  int32_t v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

Built reference(const char* p, std::size_t n, bool withFractionText,
                 double dayFraction) {
  const int32_t na = naInteger;
  if (!withFractionText && isNAReal(dayFraction)) return {na, DateFailure::none};
  if (n == 0) return {na, DateFailure::blankText};
  const DateFailure malformed =
      withFractionText ? DateFailure::dateFractionText : DateFailure::dateText;
  if (withFractionText) {
    if (n < 10 || n == 11 || n > 100) return {na, malformed};
  } else if (n != 10) {
    return {na, malformed};
  }
  if (p[4] != '-' || p[7] != '-') return {na, malformed};
  double fraction = dayFraction;
  if (withFractionText) {
    fraction = 0.0;
    if (n >= 12) {
      if (p[10] != '.') return {na, malformed};
      double v = 0.0;
      for (std::size_t i = n; i-- > 11;) {
        if (p[i] < '0' || p[i] > '9') return {na, malformed};
        v = v / 10.0 + (p[i] - '0');
      }
      fraction = v / 10.0;
    }
  }
  return kronelFromYMDF(field(p, 4), field(p + 5, 2), field(p + 8, 2),
                        fraction);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const unsigned control = static_cast<unsigned>(fuzz::take(data, size, 1));
  const bool withFractionText = (control & 1U) != 0;
  double dayFraction = 0.0;
  if (!withFractionText) {
    if (control & 2U) {
      const uint64_t bits = fuzz::take(data, size, 8);
      std::memcpy(&dayFraction, &bits, sizeof dayFraction);
    } else {
      dayFraction = fractionFromTable(control >> 2);
    }
  }
  // The text ends where the input ends, so a read past it is an overflow
  // that AddressSanitizer reports.
  const char* text = reinterpret_cast<const char*>(data);
  const std::size_t n = size;

  const Built got = withFractionText
                        ? kronelFromDateFractionText(text, n)
                        : kronelFromDateText(text, n, dayFraction);
  const Built want = reference(text, n, withFractionText, dayFraction);

  FUZZ_REQUIRE(got.value == want.value, "value differs from the reference",
               got.value, want.value, text, n);
  FUZZ_REQUIRE(got.failure == want.failure,
               "failure differs from the reference",
               static_cast<int>(got.failure), static_cast<int>(want.failure),
               text, n);
  FUZZ_REQUIRE(got.value == naInteger || isValidKronel(got.value),
               "value is neither NA nor a valid kronel", got.value, 0, text,
               n);
  if (got.failure != DateFailure::none) {
    FUZZ_REQUIRE(got.value == naInteger, "a failure with a value", got.value,
                 0, text, n);
    FUZZ_REQUIRE(fuzz::oneOf(message(got.failure), allowedMessages,
                             sizeof allowedMessages / sizeof *allowedMessages),
                 "unknown message", static_cast<int>(got.failure), 0, text, n);
    FUZZ_REQUIRE(fuzz::oneOf(message(withBlankWording(got.failure)),
                             allowedMessages,
                             sizeof allowedMessages / sizeof *allowedMessages),
                 "unknown blank wording", static_cast<int>(got.failure), 0,
                 text, n);
  } else if (got.value == naInteger) {
    FUZZ_REQUIRE(!withFractionText && isNAReal(dayFraction),
                 "NA without a failure or an NA day fraction", 0, 0, text, n);
  } else {
    // Written back with its fraction, the value reads as itself.
    char* buffer = new char[dateTextBufferSize];
    char* end = buffer;
    writeValidKronel(got.value, true, end);
    const std::size_t len = static_cast<std::size_t>(end - buffer);
    const Built again = kronelFromDateFractionText(buffer, len);
    FUZZ_REQUIRE(again.value == got.value, "written text reads back differently",
                 got.value, again.value, buffer, len);
    delete[] buffer;
  }
  return 0;
}
