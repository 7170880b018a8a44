#include "date_core.h"

namespace kronel {

const int32_t leapMonthStarts[13] = {0,   31,  60,  91,  121, 152, 182,
                                     213, 244, 274, 305, 335, 366};
const int32_t commonMonthStarts[13] = {0,   31,  59,  90,  120, 151, 181,
                                       212, 243, 273, 304, 334, 365};

namespace {

// Ticks of the start-anniversary grid: 1463 apart, except between slot 59
// (February 29) and slot 60 (March 1), which are 365 apart.
constexpr int32_t ticksPerSlot = 1463;
constexpr int32_t lastFebruarySlotTick = 59 * ticksPerSlot;  // 86317
constexpr int32_t firstMarchSlotTick = 60 * ticksPerSlot - 1098;  // 86682

// Month (1-12) of a day index within a year: start from an estimate that is
// never too high and step forward at most twice.
inline int32_t monthOfDayIndex(const int32_t* starts, int32_t d) {
  int32_t m = (d >> 5) + 1;
  while (d >= starts[m]) ++m;
  return m;
}

}  // namespace

namespace detail {

namespace {

DaysOfYear makeDaysOfYear() {
  DaysOfYear t{};
  for (int leap = 0; leap < 2; ++leap) {
    const int32_t* starts = leap ? leapMonthStarts : commonMonthStarts;
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = starts[m - 1]; d < starts[m]; ++d) {
        t.month[leap][d] = static_cast<uint8_t>(m);
        t.day[leap][d] = static_cast<uint8_t>(d - starts[m - 1] + 1);
      }
    }
  }
  return t;
}

}  // namespace

const DaysOfYear daysOfYear = makeDaysOfYear();

}  // namespace detail

YMD kronelToStartAnniversaryYMD(int32_t k) {
  const YMD na{naInteger, naInteger, naInteger};
  if (!isValidKronel(k)) return na;
  const int32_t year = k / ticksPerYear;
  const int32_t t = k % ticksPerYear;
  int32_t slot;
  if (t < firstMarchSlotTick) {
    if (t > lastFebruarySlotTick || t % ticksPerSlot != 0) return na;
    slot = t / ticksPerSlot;
  } else {
    if ((t + 1098) % ticksPerSlot != 0) return na;
    slot = (t + 1098) / ticksPerSlot;
  }
  const int32_t month = monthOfDayIndex(leapMonthStarts, slot);
  return {year, month, slot - leapMonthStarts[month - 1] + 1};
}

// Euclidean affine year of a day number (days from 0001-01-01), counting
// years from March so that leap days fall at their end. Exact for n from
// -306 (0000-03-01) to 1073741517.
int32_t yearFromJulianDay(int32_t n) {
  const uint32_t quarterDays = 4U * static_cast<uint32_t>(n) + 1227U;
  const uint32_t centuries = quarterDays / 146097U;
  const uint32_t rest = quarterDays % 146097U;
  const uint64_t p = static_cast<uint64_t>(rest | 3U) * 2939745U;
  const uint32_t yearOfCentury = static_cast<uint32_t>(p >> 32);
  const uint32_t low = static_cast<uint32_t>(p);
  const uint32_t year = 100U * centuries + yearOfCentury +
                        (low >= 3598247880U ? 1U : 0U);
  return static_cast<int32_t>(year);
}

// Day number of January 1; exact for years 1 to 9999.
int32_t firstJulianDayOfYear(int32_t year) {
  const int32_t y = year - 1;
  return y * 1461 / 4 - y / 100 + y / 400;
}

const char* message(DateFailure failure) {
  switch (failure) {
    case DateFailure::yearRange:
      return "`year` is outside [1000,2999] and date is not 3000-01-01.0.";
    case DateFailure::monthRange:
      return "`month` must be 1 to 12 inclusive.";
    case DateFailure::dayFraction:
      return "`day_fraction` must be in the interval [0,1].";
    case DateFailure::dayBelowOne:
      return "`day` is less than 1.";
    case DateFailure::dayBeyondMonth:
      return "`day` must be 1 to M, where M is the number of days in the "
             "month.";
    case DateFailure::resultInvalid:
      return "Resulting kronel is invalid.";
    case DateFailure::rDateRange:
      return "`Date` calendar year is outside valid `kronel` interval "
             "[1000,3000).";
    case DateFailure::blankText:
      return "Blank kronel text (and blank_is_NA is FALSE).";
    case DateFailure::dateText:
      return "Invalid kronel text. Should be \"YYYY-MM-DD\" (no fractional "
             "part).";
    case DateFailure::dateTextOrBlank:
      return "Invalid kronel text. Should be \"YYYY-MM-DD\" (no fractional "
             "part) or \"\".";
    case DateFailure::dateFractionText:
      return "Invalid kronel text. Should be \"YYYY-MM-DD[.F..]\", where "
             "\"[.F..]\" is an optional fraction with at least 1 digit.";
    case DateFailure::dateFractionTextOrBlank:
      return "Invalid kronel text. Should be \"\" or \"YYYY-MM-DD[.F..]\", "
             "where \"[.F..]\" is an optional fraction with at least 1 "
             "digit.";
    case DateFailure::none:
      break;
  }
  return "";
}

namespace detail {

Built kronelFromYMDFOutsideFields(int32_t year, int32_t month, int32_t day,
                                  double fraction) {
  // 999-12-31 with fraction 1 is the first valid instant.
  if (year == 999 && month == 12 && day == 31 && fraction == 1.0) {
    return {minKronel, DateFailure::none};
  }
  // 3000-01-01.0 is the last valid instant and the only one of year 3000.
  if (year == 3000 && month == 1 && day == 1) {
    if (fraction == 0.0) return {maxKronel, DateFailure::none};
    if (isNAReal(fraction)) return {naInteger, DateFailure::none};
    return {naInteger, DateFailure::yearRange};
  }
  if (year == naInteger || month == naInteger || day == naInteger ||
      isNAReal(fraction)) {
    return {naInteger, DateFailure::none};
  }
  DateFailure failure = DateFailure::dayBelowOne;
  if (!is1000To2999(year)) {
    failure = DateFailure::yearRange;
  } else if (!isValidMonth(month)) {
    failure = DateFailure::monthRange;
  } else if (day >= 1) {
    failure = DateFailure::dayFraction;
  }
  return {naInteger, failure};
}

}  // namespace detail

Built startAnniversaryDayFromYMD(int32_t year, int32_t month, int32_t day) {
  const bool anyNA =
      year == naInteger || month == naInteger || day == naInteger;
  if (is1000To2999(year)) {
    if (isValidMonth(month) && day >= 1) {
      if (day > leapMonthStarts[month] - leapMonthStarts[month - 1]) {
        return {naInteger, DateFailure::dayBeyondMonth};
      }
      const int32_t slot = leapMonthStarts[month - 1] + day - 1;
      const int32_t tick = slot <= 59 ? slot * ticksPerSlot
                                      : (slot - 1) * ticksPerSlot + 365;
      return {year * ticksPerYear + tick, DateFailure::none};
    }
    if (anyNA) return {naInteger, DateFailure::none};
    return {naInteger, isValidMonth(month) ? DateFailure::dayBelowOne
                                           : DateFailure::monthRange};
  }
  if (year == 3000 && month == 1 && day == 1) {
    return {maxKronel, DateFailure::none};
  }
  if (anyNA) return {naInteger, DateFailure::none};
  return {naInteger, DateFailure::yearRange};
}

Built kronelWithNewDayFraction(int32_t k, double fraction) {
  if (!isValidKronel(k)) return {naInteger, DateFailure::none};
  if (isValidDayFraction(fraction)) {
    const int32_t tpd = ticksPerDay(k / ticksPerYear);
    const int32_t dayStart = k - (k % ticksPerYear) % tpd;
    const int32_t result = dayStart + fractionTicks(fraction, tpd);
    if (result <= maxKronel) return {result, DateFailure::none};
    return {naInteger, DateFailure::resultInvalid};
  }
  if (isNAReal(fraction)) return {naInteger, DateFailure::none};
  return {naInteger, DateFailure::dayFraction};
}

Built kronelFromRDateAndDayFraction(double date, double fraction) {
  // Day counts from 1970-01-01 of 1000-01-01 and 3000-01-01.
  if (!(date >= -354285.0 && date < 376200.0)) {
    if (isNAReal(date)) return {naInteger, DateFailure::none};
    return {naInteger, DateFailure::rDateRange};
  }
  const int32_t n =
      static_cast<int32_t>(std::floor(date)) + julianDayOfRDateOrigin;
  const int32_t year = yearFromJulianDay(n);
  const int32_t tpd = ticksPerDay(year);
  const int32_t dayIndex = n - firstJulianDayOfYear(year);
  // The fraction is not range-checked: it may move the result by whole days,
  // and a result off the valid range is missing.
  const double ticks =
      static_cast<double>(year * ticksPerYear + dayIndex * tpd) +
      roundBankers(fraction * tpd);
  if (!(ticks >= minKronel && ticks <= maxKronel)) {
    return {naInteger, DateFailure::none};
  }
  return {static_cast<int32_t>(ticks), DateFailure::none};
}

void writeValidKronel(int32_t k, bool withFraction, char*& cursor) {
  const YMDF f = kronelToYMDF(k);
  char* p = cursor;
  writeN(f.year, p, 4);
  p[4] = '-';
  writeN(f.month, p + 5, 2);
  p[7] = '-';
  writeN(f.day, p + 8, 2);
  if (!withFraction) {
    p[10] = '\0';
    cursor = p + 10;
    return;
  }
  p[10] = '.';
  writeN(static_cast<int32_t>(roundBankers(10000.0 * f.fraction)), p + 11, 4);
  char* end = p + 15;
  for (int i = 0; i < 3 && end[-1] == '0'; ++i) --end;
  *end = '\0';
  cursor = end;
}

namespace {

constexpr std::size_t dateOnlyLength = 10;  // "YYYY-MM-DD"

// `text` has at least ten bytes.
inline bool hasDateSeparators(const char* text) {
  return text[4] == '-' && text[7] == '-';
}

// Builds the date of the fields of "YYYY-MM-DD" at the start of `text`. A
// field with a non-digit reads as -1, which the constructor refuses with that
// field's message. A text that passed the shape checks is a date or a
// failure, never a silent NA: an NA without a reason becomes `malformed`.
inline Built fromDateFields(const char* text, double fraction,
                            DateFailure malformed) {
  Built built = kronelFromYMDF(readN(text, 4), readN(text + 5, 2),
                               readN(text + 8, 2), fraction);
  if (built.value == naInteger && built.failure == DateFailure::none) {
    built.failure = malformed;
  }
  return built;
}

}  // namespace

Built kronelFromDateText(const char* text, std::size_t length,
                         double fraction) {
  if (isNAReal(fraction)) return {naInteger, DateFailure::none};
  if (length == 0) return {naInteger, DateFailure::blankText};
  if (length != dateOnlyLength || !hasDateSeparators(text)) {
    return {naInteger, DateFailure::dateText};
  }
  return fromDateFields(text, fraction, DateFailure::dateText);
}

Built kronelFromDateFractionText(const char* text, std::size_t length) {
  if (length == 0) return {naInteger, DateFailure::blankText};
  const Built malformed{naInteger, DateFailure::dateFractionText};
  // "YYYY-MM-DD." without a digit is never accepted.
  if (length < dateOnlyLength || length == dateOnlyLength + 1 ||
      length > maxDateTextLength || !hasDateSeparators(text)) {
    return malformed;
  }
  double fraction = 0.0;
  if (length > dateOnlyLength) {
    if (text[dateOnlyLength] != '.') return malformed;
    // Horner's rule from the last digit towards the point; the final
    // division places the point ("25" gives (5 / 10 + 2) / 10 = 0.25).
    for (std::size_t i = length; i > dateOnlyLength + 1; --i) {
      const int c = static_cast<unsigned char>(text[i - 1]);
      if (!isDigit(c)) return malformed;
      fraction = fraction / 10.0 + (c - '0');
    }
    fraction /= 10.0;
  }
  return fromDateFields(text, fraction, DateFailure::dateFractionText);
}

}  // namespace kronel
