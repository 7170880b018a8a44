// Exhaustive checks of the scalar date core against independent computations.
// Build and run with `make exhaustive` (part of `make test`). The core is
// included as source so that the compiler can inline it: every valid kronel
// is visited, and that should take seconds, not minutes.
//
// Each check walks the calendar on its own (month lengths from the Gregorian
// rule written out here, ticks counted one by one) and compares the core's
// answers with the walk, so a fault shared by a decomposition and its inverse
// cannot hide.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "../src/date_core.cpp"
#include "../src/spanel.h"

using namespace kronel;

namespace {

long failures = 0;

void fail(const char* what, long long a, long long b) {
  if (++failures <= 20) {
    std::printf("  FAIL %s (%lld, %lld)\n", what, a, b);
  }
}

bool gregorianLeap(long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(long y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && gregorianLeap(y) ? 29 : days[m - 1];
}

bool sameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every tick from 1000-01-01.0 to 3000-01-01.0 in calendar order: the core
// decomposes each into the walked fields, and the constructor rebuilds the
// same value from them, both from the exact fraction and as the start of the
// day plus a new fraction.
void everyKronel() {
  int64_t expected = minKronel;
  for (int32_t y = 1000; y <= 2999; ++y) {
    const int32_t tpd = gregorianLeap(y) ? 1460 : 1464;
    if (ticksPerDay(y) != tpd) fail("ticksPerDay", y, ticksPerDay(y));
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= daysInMonth(y, m); ++d) {
        const int32_t dayStart = static_cast<int32_t>(expected);
        const Built start = kronelFromYMDF(y, m, d, 0.0);
        if (start.value != dayStart || start.failure != DateFailure::none) {
          fail("kronelFromYMDF(day start)", dayStart, start.value);
        }
        for (int32_t r = 0; r < tpd; ++r, ++expected) {
          const int32_t k = static_cast<int32_t>(expected);
          const YMDF f = kronelToYMDF(k);
          const double fraction = static_cast<double>(r) / tpd;
          if (f.year != y || f.month != m || f.day != d ||
              !sameDouble(f.fraction, fraction)) {
            fail("kronelToYMDF", k, f.year * 10000LL + f.month * 100 + f.day);
          }
          const Built b = kronelFromYMDF(f.year, f.month, f.day, f.fraction);
          if (b.value != k || b.failure != DateFailure::none) {
            fail("kronelFromYMDF(kronelToYMDF(k))", k, b.value);
          }
        }
        // A fraction of 1 is the start of the next day, and a new fraction
        // moves any tick of the day to the same place.
        const Built one = kronelFromYMDF(y, m, d, 1.0);
        if (one.value != expected) fail("fraction 1", expected, one.value);
        const int32_t last = static_cast<int32_t>(expected) - 1;
        for (int32_t r : {0, 1, tpd / 2, tpd - 1}) {
          const Built w = kronelWithNewDayFraction(last, static_cast<double>(r) / tpd);
          if (w.value != dayStart + r) fail("kronelWithNewDayFraction", dayStart + r, w.value);
        }
      }
    }
  }
  if (expected != maxKronel) fail("tick count", expected, maxKronel);
  const YMDF last = kronelToYMDF(maxKronel);
  if (last.year != 3000 || last.month != 1 || last.day != 1 ||
      last.fraction != 0.0) {
    fail("kronelToYMDF(maxKronel)", last.year, last.month);
  }
  if (kronelFromYMDF(3000, 1, 1, 0.0).value != maxKronel) {
    fail("kronelFromYMDF(3000-01-01)", 0, 0);
  }
  // Just outside the range either way is missing.
  for (int32_t k : {minKronel - 1, maxKronel + 1, 0, naInteger, INT32_MAX}) {
    if (kronelToYMDF(k).year != naInteger) fail("invalid kronel", k, 0);
  }
}

// The start-anniversary grid, walked slot by slot: a valid kronel lies on the
// grid exactly at the 366 slot ticks of its year, and each slot decomposes
// into the leap-year calendar date that builds it. Every tick of a year is
// visited in years of each kind (common, leap, century, 400-year); the grid
// does not depend on the year otherwise, and the slots are checked in all.
void startAnniversaryGrid() {
  for (int32_t y = 1000; y <= 2999; ++y) {
    const bool everyTick = y <= 1004 || y == 1900 || y == 2000 || y >= 2996;
    const int32_t base = y * ticksPerYear;
    int32_t slot = 0;
    int32_t nextSlotTick = 0;
    int32_t month = 1;
    int32_t day = 1;
    for (int32_t t = 0; t < ticksPerYear; ++t) {
      if (t != nextSlotTick) {
        if (!everyTick) {
          t = nextSlotTick - 1;
          continue;
        }
        const YMD off = kronelToStartAnniversaryYMD(base + t);
        if (off.year != naInteger) fail("off-grid tick", base + t, off.day);
        continue;
      }
      const YMD got = kronelToStartAnniversaryYMD(base + t);
      // The ticks on either side of a slot are off the grid.
      for (int32_t side : {t - 1, t + 1}) {
        if (side >= 0 && kronelToStartAnniversaryYMD(base + side).year != naInteger) {
          fail("tick beside a slot", base + side, 0);
        }
      }
      if (got.year != y || got.month != month || got.day != day) {
        fail("kronelToStartAnniversaryYMD", base + t,
             got.month * 100LL + got.day);
      }
      const Built b = startAnniversaryDayFromYMD(y, month, day);
      if (b.value != base + t) fail("startAnniversaryDayFromYMD", base + t, b.value);
      // Slot ticks: 1463 apart, except 365 from February 29 to March 1.
      ++slot;
      nextSlotTick += slot == 60 ? 365 : 1463;
      if (++day > daysInMonth(2000, month)) {
        day = 1;
        ++month;
      }
    }
    if (slot != 366) fail("slots in a year", y, slot);
  }
  const YMD last = kronelToStartAnniversaryYMD(maxKronel);
  if (last.year != 3000 || last.month != 1 || last.day != 1) {
    fail("start anniversary of maxKronel", last.year, last.day);
  }
}

// Day numbers from 1000-01-01 to 3000-01-01: each day's year and January 1
// agree with a day-by-day walk, and an R Date of that day (days from
// 1970-01-01) builds the same kronel as its calendar fields.
void dayNumbers() {
  int32_t n = 364877;  // 1000-01-01
  for (int32_t y = 1000; y <= 3000; ++y) {
    if (firstDayNumberOfYear(y) != n) fail("firstDayNumberOfYear", y, firstDayNumberOfYear(y));
    const int lastMonth = y == 3000 ? 1 : 12;
    for (int32_t m = 1; m <= lastMonth; ++m) {
      const int lastDay = y == 3000 ? 1 : daysInMonth(y, m);
      for (int32_t d = 1; d <= lastDay; ++d, ++n) {
        if (yearOfDayNumber(n) != y) fail("yearOfDayNumber", n, yearOfDayNumber(n));
        if (firstDayNumberOfYear(yearOfDayNumber(n)) > n ||
            firstDayNumberOfYear(yearOfDayNumber(n) + 1) <= n) {
          fail("year of day number brackets it", n, yearOfDayNumber(n));
        }
        if (y == 3000) continue;  // refused as an R Date
        const double date = n - dayNumberOfRDateOrigin;
        const int32_t want = kronelFromYMDF(y, m, d, 0.0).value;
        const Built fromDate = kronelFromRDateAndDayFraction(date, 0.0);
        if (fromDate.value != want) fail("kronelFromRDateAndDayFraction", n, fromDate.value);
        // Any time within the day is dropped: the day is floor(date).
        const Built midday = kronelFromRDateAndDayFraction(date + 0.75, 0.0);
        if (midday.value != want) fail("R Date with a time", n, midday.value);
      }
    }
  }
  if (n != 1095363) fail("day count", n, 1095363);
  // The endpoints of the exact range of the year computation.
  if (yearOfDayNumber(-306) != 0 || yearOfDayNumber(-1) != 0 ||
      yearOfDayNumber(0) != 1) {
    fail("yearOfDayNumber near 0", yearOfDayNumber(-306), yearOfDayNumber(0));
  }
}

void leapYears() {
  for (int32_t y = 0; y <= 102499; ++y) {
    if (isLeapYear(y) != gregorianLeap(y)) fail("isLeapYear", y, isLeapYear(y));
  }
}

// Ties go to the even neighbour; everything else to the nearest whole
// number, as the default rounding mode of the hardware does (std::nearbyint).
void bankersRounding() {
  for (int64_t t = -(1LL << 22); t <= (1LL << 22); ++t) {
    const double tie = static_cast<double>(t) + 0.5;
    const double want = (t % 2 == 0) ? static_cast<double>(t) : static_cast<double>(t + 1);
    if (roundBankers(tie) != want) fail("roundBankers tie", t, static_cast<long long>(roundBankers(tie)));
  }
  // Ties at the top of the range where halves exist (2^52 - 0.5 and below).
  for (double x = 4503599627370495.5; x > 4503599627370400.0; x -= 1.0) {
    if (roundBankers(x) != std::nearbyint(x)) fail("roundBankers large tie", static_cast<long long>(x), 0);
  }
  std::mt19937_64 gen(20240101);
  std::uniform_real_distribution<double> small(-5000.0, 5000.0);
  for (int i = 0; i < 10000000; ++i) {
    double x = small(gen);
    if (i % 2) {
      // Random bit patterns reach every exponent, infinities and NaN.
      const uint64_t bits = gen();
      std::memcpy(&x, &bits, sizeof x);
    }
    const double got = roundBankers(x);
    const double want = std::nearbyint(x);
    // NaN and the infinities give NaN.
    const bool ok = !std::isfinite(x) ? std::isnan(got)
                                      : sameDouble(got, want) || (got == 0.0 && want == 0.0);
    if (!ok) {
      fail("roundBankers vs nearbyint", i, 0);
    }
  }
  // -0.5 rounds to -0.0, the sign of x kept.
  if (!std::signbit(roundBankers(-0.5)) || roundBankers(-0.5) != 0.0) fail("roundBankers(-0.5)", 0, 0);
}

// Date text: every day of the range written with and without its fraction
// reads back as the start of that day; every tick of a day, in a leap and a
// common year, written with its fraction reads back as itself.
void dateText() {
  char buffer[dateTextBufferSize];
  for (int32_t k = minKronel; k <= maxKronel;) {
    const YMDF f = kronelToYMDF(k);
    const int32_t tpd = f.year == 3000 ? 1464 : ticksPerDay(f.year);
    for (bool withFraction : {false, true}) {
      char* end = buffer;
      writeValidKronel(k, withFraction, end);
      const std::size_t n = static_cast<std::size_t>(end - buffer);
      char want[16];
      std::snprintf(want, sizeof want, withFraction ? "%04d-%02d-%02d.0" : "%04d-%02d-%02d",
                    f.year, f.month, f.day);
      if (std::strcmp(buffer, want) != 0) fail("date text", k, static_cast<long long>(n));
      const Built back = kronelFromDateFractionText(buffer, n);
      if (back.value != k) fail("date text read back", k, back.value);
    }
    k += tpd;
  }
  for (int32_t dayStart : {2000 * ticksPerYear + 59 * 1460, 2001 * ticksPerYear + 59 * 1464,
                           2999 * ticksPerYear + 364 * 1464}) {
    const int32_t tpd = ticksPerDay(dayStart / ticksPerYear);
    for (int32_t r = 0; r < tpd; ++r) {
      char* end = buffer;
      writeValidKronel(dayStart + r, true, end);
      const std::size_t n = static_cast<std::size_t>(end - buffer);
      // Four digits, trailing zeros dropped but one kept.
      const long digits = std::lround(roundBankers(10000.0 * r / tpd));
      char want[8];
      std::snprintf(want, sizeof want, "%04ld", digits);
      std::size_t keep = 4;
      while (keep > 1 && want[keep - 1] == '0') --keep;
      want[keep] = '\0';
      if (n != 11 + keep || std::strcmp(buffer + 11, want) != 0) fail("fraction digits", dayStart + r, digits);
      const Built back = kronelFromDateFractionText(buffer, n);
      if (back.value != dayStart + r) fail("tick read back", dayStart + r, back.value);
    }
  }
}

// Durations: spanelFromYears over every 32-bit integer, the validity test
// likewise, and the text of every remainder within a year (the part the six
// fraction digits must carry) under every sign setting, written and read
// back with and without a unit.
void durations() {
  // Branch-free, so that the compiler can vectorize four billion calls.
  uint64_t wrong = 0;
  uint32_t u = 0;
  do {
    int32_t years;
    std::memcpy(&years, &u, sizeof years);
    const BuiltSpanel b = spanelFromYears(years);
    const bool inRange = years >= -2000 && years <= 2000;
    const int32_t value = inRange ? years * ticksPerYear : naInteger;
    const SpanelFailure failure = inRange || years == naInteger ? SpanelFailure::none
                                                                : SpanelFailure::yearsRange;
    wrong += (b.value != value) | (b.failure != failure) |
             (isValidSpanel(years) != (years >= -maxSpanel && years <= maxSpanel));
  } while (++u != 0);
  if (wrong != 0) fail("spanelFromYears or isValidSpanel over all integers", static_cast<long long>(wrong), 0);
  for (int32_t y = -2001; y <= 2001; ++y) {
    const BuiltSpanel b = spanelFromYears(static_cast<double>(y));
    const bool ok = y >= -2000 && y <= 2000;
    if (b.value != (ok ? y * ticksPerYear : naInteger)) fail("spanelFromYears(double)", y, b.value);
  }
  YearUnit none{};
  YearUnit years{};
  checkYearUnit("years", 5, years);
  char buffer[spanelTextBufferSize];
  for (int32_t whole : {0, 1, 1999}) {
    for (int32_t r = 0; r < ticksPerYear; ++r) {
      const int32_t magnitude = whole * ticksPerYear + r;
      for (int32_t value : {magnitude, -magnitude}) {
        for (int flags = 0; flags < 8; ++flags) {
          const YearUnit& unit = (flags & 4) ? years : none;
          const int len = writeSpanelText(value, flags & 1, flags & 2, unit, buffer);
          const BuiltSpanel back = spanelFromText(buffer, static_cast<std::size_t>(len), unit);
          if (back.value != value || back.failure != SpanelFailure::none) fail("spanel text read back", value, back.value);
        }
      }
    }
  }
}

template <typename F>
void timed(const char* name, F f) {
  const long before = failures;
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-28s %s (%.1f s)\n", name, failures == before ? "ok" : "FAILED", s);
  std::fflush(stdout);
}

}  // namespace

int main() {
  timed("every kronel", everyKronel);
  timed("start-anniversary grid", startAnniversaryGrid);
  timed("day numbers 1000..3000", dayNumbers);
  timed("isLeapYear 0..102499", leapYears);
  timed("roundBankers", bankersRounding);
  timed("date text", dateText);
  timed("durations", durations);
  std::printf("exhaustive: %ld failures\n", failures);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
