// Fuzzes the duration text reader and the year-unit check on arbitrary
// bytes.
//
// Input: one control byte, then the unit, then the text.
//   bit 7 set: the unit is the next (control & 31) raw bytes, checked like a
//              year_unit argument; otherwise bits 0-2 pick a unit from a table
//   bits 5-6: the sign flags used to write a value read back
//
// Invariants: the unit check and the reader agree with reference versions
// written here from the grammar alone (same value, same failure); the value
// is R's NA or a valid spanel; a failure carries NA and one of the documented
// messages; and every value read is written back with the same unit, under
// both sign flags, and reads again as itself.
#include <algorithm>
#include <cmath>

#include "../src/spanel.h"
#include "check.h"

using namespace kronel;

namespace {

const char* const allowedMessages[] = {
    "Invalid spanel text. Text is too long.",
    "Invalid spanel text. Missing year digit.",
    "Invalid spanel text. Cannot be more than 2000 years.",
    "Invalid spanel text. Missing digit after decimal point ('.').",
    "Invalid spanel text. Space missing between amount and year unit.",
    "Invalid spanel text. Missing or mismatched year unit.",
    "Invalid spanel text. Unrecognised character.",
};
const char* const unitMessages[] = {
    "`year_unit` cannot exceed 20 UTF-8 bytes.",
    "`year_unit` cannot contain control characters.",
};

YearUnitFailure referenceUnit(const char* p, std::size_t n) {
  if (n > 20) return YearUnitFailure::tooLong;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c > 0x7E) return YearUnitFailure::controlCharacter;
  }
  return YearUnitFailure::none;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

BuiltSpanel reference(const char* p, std::size_t n, const char* unit,
                      std::size_t unitSize) {
  const auto fail = [](SpanelFailure f) { return BuiltSpanel{naInteger, f}; };
  if (n > 100) return fail(SpanelFailure::textTooLong);
  std::size_t i = 0;
  bool negative = false;
  if (n >= 1 && p[0] == '+') {
    i = 1;
  } else if (n >= 1 && p[0] == '-') {
    i = 1;
    negative = true;
  } else if (n >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 &&
             static_cast<unsigned char>(p[1]) == 0x88 &&
             static_cast<unsigned char>(p[2]) == 0x92) {
    i = 3;
    negative = true;
  }
  if (i >= n || !digit(p[i])) return fail(SpanelFailure::missingYearDigit);
  int64_t years = 0;
  int digits = 0;
  while (i < n && digit(p[i]) && digits < 4) {
    years = years * 10 + (p[i] - '0');
    ++i;
    ++digits;
  }
  if (years > 2000) return fail(SpanelFailure::beyond2000Years);
  if (i < n && digit(p[i])) return fail(SpanelFailure::beyond2000Years);
  int64_t ticks = years * 534360;
  if (i < n && p[i] == '.') {
    ++i;
    if (i >= n || !digit(p[i])) return fail(SpanelFailure::missingFractionDigit);
    const std::size_t first = i;
    while (i < n && digit(p[i])) ++i;
    double v = 0.0;
    for (std::size_t j = i; j-- > first;) v = v / 10.0 + (p[j] - '0');
    const double product = v / 10.0 * 534360.0;
    // Round half to even, written out here with floor.
    double r = std::floor(product);
    const double d = product - r;
    if (d > 0.5 || (d == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    ticks += static_cast<int64_t>(r);
    if (ticks > 1068720000) return fail(SpanelFailure::beyond2000Years);
  }
  if (unitSize > 0) {
    if (i >= n || p[i] != ' ') return fail(SpanelFailure::missingUnitSpace);
    ++i;
    if (n - i != unitSize || std::memcmp(p + i, unit, unitSize) != 0) {
      return fail(SpanelFailure::mismatchedUnit);
    }
  } else if (i < n) {
    return fail(SpanelFailure::unrecognisedCharacter);
  }
  return {static_cast<int32_t>(negative ? -ticks : ticks), SpanelFailure::none};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const unsigned control = static_cast<unsigned>(fuzz::take(data, size, 1));
  static const char* const units[8] = {"", "years", "y", "a b", " ",
                                       "NA", "years ", "12345678901234567890"};
  const char* unitBytes = units[control & 7U];
  std::size_t unitSize = std::strlen(unitBytes);
  if (control & 0x80U) {
    unitSize = std::min<std::size_t>(control & 31U, size);
    unitBytes = reinterpret_cast<const char*>(data);
    data += unitSize;
    size -= unitSize;
  }
  const bool plusSign = (control & 0x20U) != 0;
  const bool unicodeMinus = (control & 0x40U) != 0;

  YearUnit unit{};
  const YearUnitFailure unitFailure = checkYearUnit(unitBytes, unitSize, unit);
  FUZZ_REQUIRE(unitFailure == referenceUnit(unitBytes, unitSize),
               "unit check differs from the reference",
               static_cast<int>(unitFailure), 0, unitBytes, unitSize);
  if (unitFailure != YearUnitFailure::none) {
    FUZZ_REQUIRE(fuzz::oneOf(message(unitFailure), unitMessages, 2),
                 "unknown unit message", static_cast<int>(unitFailure), 0,
                 unitBytes, unitSize);
    return 0;
  }
  FUZZ_REQUIRE(unit.size == unitSize &&
                   std::memcmp(unit.bytes, unitBytes, unitSize) == 0,
               "unit not copied", unit.size, unitSize, unitBytes, unitSize);

  const char* text = reinterpret_cast<const char*>(data);
  const std::size_t n = size;
  const BuiltSpanel got = spanelFromText(text, n, unit);
  const BuiltSpanel want = reference(text, n, unitBytes, unitSize);
  FUZZ_REQUIRE(got.value == want.value, "value differs from the reference",
               got.value, want.value, text, n);
  FUZZ_REQUIRE(got.failure == want.failure, "failure differs from the reference",
               static_cast<int>(got.failure), static_cast<int>(want.failure),
               text, n);
  FUZZ_REQUIRE(got.value == naInteger || isValidSpanel(got.value),
               "value is neither NA nor a valid spanel", got.value, 0, text, n);
  if (got.failure != SpanelFailure::none) {
    FUZZ_REQUIRE(got.value == naInteger, "a failure with a value", got.value, 0,
                 text, n);
    FUZZ_REQUIRE(fuzz::oneOf(message(got.failure), allowedMessages,
                             sizeof allowedMessages / sizeof *allowedMessages),
                 "unknown message", static_cast<int>(got.failure), 0, text, n);
    return 0;
  }
  FUZZ_REQUIRE(got.value != naInteger, "NA without a failure", 0, 0, text, n);
  char* buffer = new char[spanelTextBufferSize];
  const int len = writeSpanelText(got.value, plusSign, unicodeMinus, unit, buffer);
  FUZZ_REQUIRE(len > 0 && len <= 35, "written length", len, 0, text, n);
  const BuiltSpanel again =
      spanelFromText(buffer, static_cast<std::size_t>(len), unit);
  FUZZ_REQUIRE(again.value == got.value && again.failure == SpanelFailure::none,
               "written text reads back differently", got.value, again.value,
               buffer, static_cast<std::size_t>(len));
  delete[] buffer;
  return 0;
}
