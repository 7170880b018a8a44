// Durations: a spanel is a signed count of the ticks of a kronel year.
//
// The core here (validity, conversion from years, the year unit, reading and
// writing duration text) works on plain integers, doubles and bytes and needs
// no R, so that a small C++ program can check it exhaustively or fuzz it.
// spanel.cpp adds the R side: strict errors, R strings and the routines.
#ifndef KRONEL_SPANEL_H
#define KRONEL_SPANEL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "date_core.h"
#include "numeric.h"

namespace kronel {

constexpr int32_t maxDurationYears = 2000;
constexpr int32_t maxSpanel = maxDurationYears * ticksPerYear;
static_assert(maxSpanel == 1068720000, "2000 years of ticks");
// isValidSpanel shifts [-maxSpanel, maxSpanel] onto [0, 2 maxSpanel] in
// unsigned arithmetic, where R's NA (INT32_MIN) lands above the range.
static_assert(2ULL * maxSpanel < 0x80000000ULL,
              "the shifted range stays below INT32_MIN's pattern");

// Any other integer, R's NA among them, is a missing spanel.
inline bool isValidSpanel(int32_t value) {
  return static_cast<uint32_t>(value) + static_cast<uint32_t>(maxSpanel) <=
         2U * static_cast<uint32_t>(maxSpanel);
}

inline bool isValidDurationYears(int32_t years) {
  return years >= -maxDurationYears && years <= maxDurationYears;
}

// False for NaN (NA included) and the infinities.
inline bool isValidDurationYears(double years) {
  return std::fabs(years) <= maxDurationYears;
}

// Why a duration could not be made. `none` with an NA value is a missing
// input, which is never an error.
enum class SpanelFailure : uint8_t {
  none,
  yearsRange,
  // Failures of duration text, in the order the reader meets them.
  textTooLong,
  missingYearDigit,
  beyond2000Years,
  missingFractionDigit,
  missingUnitSpace,
  mismatchedUnit,
  unrecognisedCharacter,
};

constexpr char spanelTextPrefix[] = "Invalid spanel text. ";

// The complete error message, "Invalid spanel text. " included for text.
inline const char* message(SpanelFailure failure) {
  switch (failure) {
    case SpanelFailure::yearsRange:
      return "Years cannot be more than 2000.";
    case SpanelFailure::textTooLong:
      return "Invalid spanel text. Text is too long.";
    case SpanelFailure::missingYearDigit:
      return "Invalid spanel text. Missing year digit.";
    case SpanelFailure::beyond2000Years:
      return "Invalid spanel text. Cannot be more than 2000 years.";
    case SpanelFailure::missingFractionDigit:
      return "Invalid spanel text. Missing digit after decimal point ('.').";
    case SpanelFailure::missingUnitSpace:
      return "Invalid spanel text. Space missing between amount and year "
             "unit.";
    case SpanelFailure::mismatchedUnit:
      return "Invalid spanel text. Missing or mismatched year unit.";
    case SpanelFailure::unrecognisedCharacter:
      return "Invalid spanel text. Unrecognised character.";
    case SpanelFailure::none:
      break;
  }
  return "";
}

// The message without that prefix.
inline const char* failureText(SpanelFailure failure) {
  constexpr std::size_t prefixBytes = sizeof spanelTextPrefix - 1;
  const char* m = message(failure);
  return std::strncmp(m, spanelTextPrefix, prefixBytes) == 0
             ? m + prefixBytes
             : m;
}

struct BuiltSpanel {
  int32_t value;
  SpanelFailure failure;
};

// Whole years are exact; fractional years are truncated toward zero, so a
// duration never exceeds the years asked for.
inline BuiltSpanel spanelFromYears(int32_t years) {
  if (isValidDurationYears(years)) {
    return {years * ticksPerYear, SpanelFailure::none};
  }
  if (years == naInteger) return {naInteger, SpanelFailure::none};
  return {naInteger, SpanelFailure::yearsRange};
}

inline BuiltSpanel spanelFromYears(double years) {
  if (isValidDurationYears(years)) {
    // |product| <= maxSpanel, so the conversion is defined.
    return {static_cast<int32_t>(years * static_cast<double>(ticksPerYear)),
            SpanelFailure::none};
  }
  if (isNAReal(years)) return {naInteger, SpanelFailure::none};
  return {naInteger, SpanelFailure::yearsRange};
}

// Under `strict` an invalid present input stops the call with
// "Years cannot be more than 2000."; otherwise it gives NA. Defined in
// spanel.cpp, since raising the error needs R.
int32_t spanelFromYears(int32_t years, bool strict);
int32_t spanelFromYears(double years, bool strict);

// ---- Year unit -------------------------------------------------------------

constexpr std::size_t maxYearUnitBytes = 20;

// A validated unit: at most 20 printable ASCII bytes. Holding its own bytes
// with a fixed capacity keeps every text written with it inside its buffer.
struct YearUnit {
  char bytes[maxYearUnitBytes];
  std::size_t size;

  bool empty() const { return size == 0; }
};

enum class YearUnitFailure : uint8_t { none, tooLong, controlCharacter };

inline const char* message(YearUnitFailure failure) {
  switch (failure) {
    case YearUnitFailure::tooLong:
      return "`year_unit` cannot exceed 20 UTF-8 bytes.";
    case YearUnitFailure::controlCharacter:
      return "`year_unit` cannot contain control characters.";
    case YearUnitFailure::none:
      break;
  }
  return "";
}

// Length is tested before content. Every byte of a multi-byte UTF-8
// character is above 0x7E, so a unit with any non-ASCII letter is refused.
inline YearUnitFailure checkYearUnit(const char* p, std::size_t n,
                                     YearUnit& out) {
  if (n > maxYearUnitBytes) return YearUnitFailure::tooLong;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20U || c > 0x7EU) return YearUnitFailure::controlCharacter;
  }
  if (n > 0) std::memcpy(out.bytes, p, n);
  out.size = n;
  return YearUnitFailure::none;
}

// ---- Duration text ----------------------------------------------------------

constexpr std::size_t maxSpanelTextBytes = 100;
// U+2212 MINUS SIGN in UTF-8.
constexpr char unicodeMinusSign[] = "\xE2\x88\x92";
constexpr std::size_t unicodeMinusBytes = sizeof unicodeMinusSign - 1;

// Reads [sign] digits{1,4} [. digits+] [' ' unit] from exactly n bytes (no
// terminator needed). The fraction is rounded to the nearest tick, ties to
// even. Blank text is the caller's business; here it is a missing digit.
inline BuiltSpanel spanelFromText(const char* p, std::size_t n,
                                  const YearUnit& unit) {
  const auto fail = [](SpanelFailure f) { return BuiltSpanel{naInteger, f}; };
  if (n > maxSpanelTextBytes) return fail(SpanelFailure::textTooLong);

  std::size_t i = 0;
  bool negative = false;
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    i = 1;
  } else if (n >= unicodeMinusBytes &&
             std::memcmp(p, unicodeMinusSign, unicodeMinusBytes) == 0) {
    negative = true;
    i = unicodeMinusBytes;
  }

  if (i >= n || !isDigit(static_cast<unsigned char>(p[i]))) {
    return fail(SpanelFailure::missingYearDigit);
  }
  const std::size_t wholeStart = i;
  while (i < n && i - wholeStart < 4 &&
         isDigit(static_cast<unsigned char>(p[i]))) {
    ++i;
  }
  const int32_t years =
      readN(p + wholeStart, static_cast<int32_t>(i - wholeStart));
  if (years > maxDurationYears ||
      (i < n && isDigit(static_cast<unsigned char>(p[i])))) {
    return fail(SpanelFailure::beyond2000Years);
  }
  int32_t ticks = years * ticksPerYear;

  if (i < n && p[i] == '.') {
    ++i;
    if (i >= n || !isDigit(static_cast<unsigned char>(p[i]))) {
      return fail(SpanelFailure::missingFractionDigit);
    }
    const std::size_t fractionStart = i;
    while (i < n && isDigit(static_cast<unsigned char>(p[i]))) ++i;
    // Horner's rule from the last digit keeps every step below 10.
    double v = 0.0;
    for (std::size_t j = i; j > fractionStart; --j) {
      v = v / 10.0 + static_cast<double>(p[j - 1] - '0');
    }
    // The fraction is at most 1, so this adds at most one year of ticks and
    // cannot overflow.
    ticks += static_cast<int32_t>(
        roundBankers(v / 10.0 * static_cast<double>(ticksPerYear)));
    if (ticks > maxSpanel) return fail(SpanelFailure::beyond2000Years);
  }

  if (!unit.empty()) {
    if (i >= n || p[i] != ' ') return fail(SpanelFailure::missingUnitSpace);
    ++i;
    if (n - i != unit.size || std::memcmp(p + i, unit.bytes, unit.size) != 0) {
      return fail(SpanelFailure::mismatchedUnit);
    }
  } else if (i < n) {
    return fail(SpanelFailure::unrecognisedCharacter);
  }
  return {negative ? -ticks : ticks, SpanelFailure::none};
}

// The longest text is 35 bytes (a three-byte minus, four whole digits, the
// point, six fraction digits, a space and a 20-byte unit).
constexpr std::size_t spanelTextBufferSize = 56;

// Millionths of a year per tick, the double nearest to 1000000 / 534360.
// For every remainder 1 to 534359 the product lies strictly between two
// halves, so rounding it gives 2 to 999998 and never meets a tie.
constexpr double millionthsPerTick = 1000000.0 / ticksPerYear;

// Writes the text of a spanel into buffer (spanelTextBufferSize bytes, no
// terminator) and returns its length, or -1 for a missing spanel.
inline int writeSpanelText(int32_t value, bool plusSign, bool unicodeMinus,
                           const YearUnit& unit, char* buffer) {
  if (!isValidSpanel(value)) return -1;
  char* p = buffer;
  uint32_t magnitude;
  if (value < 0) {
    if (unicodeMinus) {
      std::memcpy(p, unicodeMinusSign, unicodeMinusBytes);
      p += unicodeMinusBytes;
    } else {
      *p++ = '-';
    }
    magnitude = 0U - static_cast<uint32_t>(value);
  } else {
    if (plusSign && value > 0) *p++ = '+';
    magnitude = static_cast<uint32_t>(value);
  }

  const int32_t whole = static_cast<int32_t>(magnitude / ticksPerYear);
  const int32_t rest = static_cast<int32_t>(magnitude % ticksPerYear);
  const int32_t wholeDigits =
      whole >= 1000 ? 4 : whole >= 100 ? 3 : whole >= 10 ? 2 : 1;
  writeN(whole, p, wholeDigits);
  p += wholeDigits;

  if (rest != 0) {
    *p++ = '.';
    const int32_t millionths = static_cast<int32_t>(
        roundBankers(static_cast<double>(rest) * millionthsPerTick));
    writeN(millionths, p, 6);
    int32_t digits = 6;
    while (digits > 1 && p[digits - 1] == '0') --digits;
    p += digits;
  }

  if (!unit.empty()) {
    *p++ = ' ';
    std::memcpy(p, unit.bytes, unit.size);
    p += unit.size;
  }
  return static_cast<int>(p - buffer);
}

}  // namespace kronel

#endif  // KRONEL_SPANEL_H
