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
constexpr int32_t lastFebruarySlotTick = 59 * ticksPerSlot;
constexpr int32_t firstMarchSlotTick = lastFebruarySlotTick + 365;
// From March on the slots are 1463 apart again, each 1463 - 365 ticks short
// of a multiple of 1463.
constexpr int32_t marchSlotShortfall = ticksPerSlot - 365;
static_assert(firstMarchSlotTick + marchSlotShortfall == 60 * ticksPerSlot,
              "slot 60 is a multiple of 1463 less the shortfall");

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
    if ((t + marchSlotShortfall) % ticksPerSlot != 0) return na;
    slot = (t + marchSlotShortfall) / ticksPerSlot;
  }
  const int32_t month = monthOfDayIndex(leapMonthStarts, slot);
  return {year, month, slot - leapMonthStarts[month - 1] + 1};
}

namespace {

// Days from 0000-03-01 to 0001-01-01: the computation counts years from
// March, so that a leap day falls at the end of its year.
constexpr uint32_t daysMarchToJanuary = 306;
// Days in 400 Gregorian years (four centuries of 36524 days, plus one).
constexpr uint32_t daysPer400Years = 146097;
// 2^32 / 1461 rounded up: multiplying by it divides by the 1461 days of
// four years, the quotient in the high word and the remainder, scaled by
// 2^32 / 1461, in the low word.
constexpr uint32_t inverseOf1461 = 2939745;
// The scaled low word of day 306 of a year from March, January 1: from it
// on, the day belongs to the next calendar year.
constexpr uint32_t januaryInLowWord = 4U * daysMarchToJanuary * inverseOf1461;
static_assert(daysPer400Years == 4 * 36524 + 1, "400 Gregorian years");
static_assert(inverseOf1461 == ((uint64_t{1} << 32) + 1460) / 1461,
              "2^32 / 1461, rounded up");
static_assert(januaryInLowWord == 3598247880U, "January 1 in the low word");

}  // namespace

// Euclidean affine year of a day number, counting years from March. The
// day count is taken four times, plus 3, so that each century of days and
// each year of a century becomes a whole quotient. Exact for n from -306
// (0000-03-01) to 1073741517.
int32_t yearOfDayNumber(int32_t n) {
  const uint32_t quarterDays =
      4U * static_cast<uint32_t>(n) + 4U * daysMarchToJanuary + 3U;
  const uint32_t centuries = quarterDays / daysPer400Years;
  const uint32_t rest = quarterDays % daysPer400Years;
  const uint64_t p = static_cast<uint64_t>(rest | 3U) * inverseOf1461;
  const uint32_t yearOfCentury = static_cast<uint32_t>(p >> 32);
  const uint32_t low = static_cast<uint32_t>(p);
  const uint32_t year = 100U * centuries + yearOfCentury +
                        (low >= januaryInLowWord ? 1U : 0U);
  return static_cast<int32_t>(year);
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
      const int32_t tick =
          slot * ticksPerSlot - (slot <= 59 ? 0 : marchSlotShortfall);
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

// R `Date` values (days from 1970-01-01) of 1000-01-01 and 3000-01-01.
constexpr int32_t rDateOf1000 =
    firstDayNumberOfYear(1000) - dayNumberOfRDateOrigin;
constexpr int32_t rDateOf3000 =
    firstDayNumberOfYear(3000) - dayNumberOfRDateOrigin;
static_assert(rDateOf1000 == -354285 && rDateOf3000 == 376200,
              "the valid range in R's day counts");

Built kronelFromRDateAndDayFraction(double date, double fraction) {
  if (!(date >= rDateOf1000 && date < rDateOf3000)) {
    if (isNAReal(date)) return {naInteger, DateFailure::none};
    return {naInteger, DateFailure::rDateRange};
  }
  const int32_t n =
      static_cast<int32_t>(std::floor(date)) + dayNumberOfRDateOrigin;
  const int32_t year = yearOfDayNumber(n);
  const int32_t tpd = ticksPerDay(year);
  const int32_t dayIndex = n - firstDayNumberOfYear(year);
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
