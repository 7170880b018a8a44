// The date core: tick encoding, calendar arithmetic, construction with
// validation, and date text. Free of R, so that it can be checked
// exhaustively and fuzzed on its own.
#ifndef KRONEL_DATE_CORE_H
#define KRONEL_DATE_CORE_H

#include <cstddef>
#include <cstdint>

#include "numeric.h"

namespace kronel {

// Every year has the same number of ticks, shared out evenly among its days.
constexpr int32_t ticksPerYear = 534360;
constexpr int32_t ticksPerLeapDay = 1460;
constexpr int32_t ticksPerCommonDay = 1464;
static_assert(366 * ticksPerLeapDay == ticksPerYear, "leap days fill a year");
static_assert(365 * ticksPerCommonDay == ticksPerYear,
              "common days fill a year");

// The valid range: 1000-01-01.0 to 3000-01-01.0, both included.
constexpr int32_t minKronel = 534360000;
constexpr int32_t maxKronel = 1603080000;
static_assert(minKronel == 1000 * ticksPerYear, "1000-01-01.0");
static_assert(maxKronel == 3000 * ticksPerYear, "3000-01-01.0");
static_assert(maxKronel <= INT32_MAX, "every kronel is a 32-bit integer");

// Day numbers count days from 0001-01-01 (day 0) in the Gregorian calendar
// carried back before its adoption.
constexpr int32_t firstDayNumberOfYear(int32_t year) {
  // 1461 days in four years, less the century leap days that are skipped.
  return (year - 1) * 1461 / 4 - (year - 1) / 100 + (year - 1) / 400;
}
// The day number of 1970-01-01, R's day 0 for `Date`.
constexpr int32_t dayNumberOfRDateOrigin = firstDayNumberOfYear(1970);
static_assert(dayNumberOfRDateOrigin == 719162, "1970-01-01");

// Days of the year before each month; entry 12 is the length of the year.
extern const int32_t leapMonthStarts[13];
extern const int32_t commonMonthStarts[13];

// Range tests subtract in unsigned arithmetic: R's NA integer is INT32_MIN,
// and a signed subtraction from it would overflow.
inline bool isValidKronel(int32_t k) {
  return static_cast<uint32_t>(k) - static_cast<uint32_t>(minKronel) <=
         static_cast<uint32_t>(maxKronel - minKronel);
}
inline bool is1000To2999(int32_t year) {
  return static_cast<uint32_t>(year) - 1000U <= 1999U;
}
inline bool isValidMonth(int32_t month) {
  return static_cast<uint32_t>(month) - 1U <= 11U;
}
inline bool isValidDayFraction(double x) { return x >= 0.0 && x <= 1.0; }

// Gregorian rule without branches: multiply, mask, compare. Exact for every
// year from 0 to 102499 (tools/exhaustive.cpp checks them all; the years of
// the valid range are checked here at compile time).
constexpr bool isLeapYear(int32_t year) {
  return ((static_cast<uint32_t>(year) * 1073750999U) & 0xC001F00FU) < 126977U;
}
constexpr bool leapRuleHolds(int32_t from, int32_t to) {
  for (int32_t y = from; y <= to; ++y) {
    if (isLeapYear(y) != (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) {
      return false;
    }
  }
  return true;
}
static_assert(leapRuleHolds(1000, 3000), "leap years of the valid range");

inline int32_t ticksPerDay(int32_t year) {
  return isLeapYear(year) ? ticksPerLeapDay : ticksPerCommonDay;
}

struct YMDF {
  int32_t year;
  int32_t month;
  int32_t day;
  double fraction;
};

struct YMD {
  int32_t year;
  int32_t month;
  int32_t day;
};

namespace detail {
// Month and day of the month of each day index of a year (0 is January 1),
// for common years (row 0) and leap years (row 1).
struct DaysOfYear {
  uint8_t month[2][366];
  uint8_t day[2][366];
};
extern const DaysOfYear daysOfYear;
}  // namespace detail

// Inline and without branches on the data, so that the accessor loops run
// at the speed of their memory.
inline YMDF kronelToYMDF(int32_t k) {
  if (!isValidKronel(k)) return {naInteger, naInteger, naInteger, naReal()};
  const int32_t year = k / ticksPerYear;
  const int32_t t = k - year * ticksPerYear;
  const int32_t leap = isLeapYear(year) ? 1 : 0;
  // Both quotients by constants, then a choice of one: cheaper than a
  // division by a variable or a mispredicted branch.
  const int32_t dLeap = t / ticksPerLeapDay;
  const int32_t dCommon = t / ticksPerCommonDay;
  const int32_t d = dCommon + ((dLeap - dCommon) & -leap);
  const int32_t tpd = ticksPerCommonDay - 4 * leap;
  const int32_t r = t - d * tpd;
  return {year, detail::daysOfYear.month[leap][d],
          detail::daysOfYear.day[leap][d],
          static_cast<double>(r) / static_cast<double>(tpd)};
}
YMD kronelToStartAnniversaryYMD(int32_t k);
// The year of a day number.
int32_t yearOfDayNumber(int32_t n);

// Why a construction failed. `none` with an NA value means a missing input,
// which is never an error.
enum class DateFailure : uint8_t {
  none,
  yearRange,
  monthRange,
  dayFraction,
  dayBelowOne,
  dayBeyondMonth,
  resultInvalid,
  rDateRange,
  // Date text. Each malformed-text failure has a second wording for callers
  // that read blank text as NA (see `withBlankWording`).
  blankText,
  dateText,
  dateTextOrBlank,
  dateFractionText,
  dateFractionTextOrBlank,
};

const char* message(DateFailure failure);

// The wording of a malformed-text failure that also offers blank text; every
// other failure is returned unchanged.
inline DateFailure withBlankWording(DateFailure failure) {
  switch (failure) {
    case DateFailure::dateText:
      return DateFailure::dateTextOrBlank;
    case DateFailure::dateFractionText:
      return DateFailure::dateFractionTextOrBlank;
    default:
      return failure;
  }
}

// A constructed value: a kronel (or NA) and, for an invalid present input,
// the reason. Callers decide between raising it and returning NA.
struct Built {
  int32_t value;
  DateFailure failure;
};

inline int32_t fractionTicks(double fraction, int32_t tpd) {
  return static_cast<int32_t>(roundBankers(fraction * tpd));
}

namespace detail {
// Every case of kronelFromYMDF but fields within 1000 to 2999, months 1 to
// 12, days from 1 and a fraction in [0, 1]: the rare ones, kept out of line.
Built kronelFromYMDFOutsideFields(int32_t year, int32_t month, int32_t day,
                                  double fraction);
}  // namespace detail

// Inline, so that the vector loops build ordinary dates without a call.
inline Built kronelFromYMDF(int32_t year, int32_t month, int32_t day,
                            double fraction) {
  if (is1000To2999(year) && isValidMonth(month) && day >= 1 &&
      isValidDayFraction(fraction)) {
    // Arithmetic instead of a choice of tables: whether a year is leap is
    // random in real data, and a branch on it is mispredicted often.
    const int32_t leap = isLeapYear(year) ? 1 : 0;
    const int32_t tpd = ticksPerCommonDay - 4 * leap;
    const int32_t start = commonMonthStarts[month - 1] + (leap & (month > 2));
    const int32_t length = commonMonthStarts[month] -
                           commonMonthStarts[month - 1] + (leap & (month == 2));
    if (day <= length) {
      return {year * ticksPerYear + (start + day - 1) * tpd +
                  fractionTicks(fraction, tpd),
              DateFailure::none};
    }
    return {naInteger, DateFailure::dayBeyondMonth};
  }
  return detail::kronelFromYMDFOutsideFields(year, month, day, fraction);
}
Built startAnniversaryDayFromYMD(int32_t year, int32_t month, int32_t day);
Built kronelWithNewDayFraction(int32_t k, double fraction);
Built kronelFromRDateAndDayFraction(double date, double fraction);

// Longest date text with its terminator: "YYYY-MM-DD.FFFF".
constexpr int dateTextBufferSize = 16;
// Longest date text read: "YYYY-MM-DD." and 89 fraction digits.
constexpr std::size_t maxDateTextLength = 100;

// Writes the text of a valid kronel at `cursor` and leaves the cursor on the
// terminating NUL, so that callers can append.
void writeValidKronel(int32_t k, bool withFraction, char*& cursor);

// Date text readers over the `length` bytes at `text` (UTF-8, no terminator
// needed; nothing beyond `length` is read). Blank text fails with
// `blankText`, malformed text with `dateText` or `dateFractionText`, and
// well-formed text with whatever `kronelFromYMDF` says of its fields. A text
// that passes the shape checks never gives NA without a failure.
//
// "YYYY-MM-DD" with the day fraction given apart; an NA fraction gives NA
// before the text is looked at.
Built kronelFromDateText(const char* text, std::size_t length,
                         double fraction);
// "YYYY-MM-DD" or "YYYY-MM-DD.F..." with at least one fraction digit.
Built kronelFromDateFractionText(const char* text, std::size_t length);

}  // namespace kronel

#endif  // KRONEL_DATE_CORE_H
