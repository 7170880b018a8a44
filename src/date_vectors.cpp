// Vector routines over dates: construction, accessors, text and leap-year
// tests.
#include "date_vectors.h"

#include <initializer_list>

namespace kronel {

namespace {

// Blank text is decided by `blankIsNA` alone; every other failure stops the
// call only under `strict`, in the wording that matches `blankIsNA`.
inline int32_t settleText(Built built, bool strict, bool blankIsNA) {
  // Blank text is settled before `strict` comes into play, because `settle` is given only `strict`
  // and could not apply `blankIsNA`.
  if (built.failure == DateFailure::blankText) {
    if (blankIsNA) return naInteger;
    cpp11::stop(message(built.failure));
  }
  // Only the two malformed-text failures change here: `dateText` becomes `dateTextOrBlank`, while
  // `monthRange`, for example, passes through as it is.
  if (blankIsNA) built.failure = withBlankWording(built.failure);
  return settle(built, strict);
}

}  // namespace

// A text longer than the readers' limit is judged by its length alone.
static_assert(maxDateTextLength <= maxTextBytes,
              "date text must fit the string reader's buffer");

int32_t kronelFromRStringAndDayFraction(SEXP text, double fraction,
                                        bool strict, bool blankIsNA,
                                        Utf8Reader& utf8) {
  // An NA fraction makes the element NA before its text is looked at.
  if (text == NA_STRING || isNAReal(fraction)) return naInteger;
  // The text is read to its end within this call and only an integer leaves it, so the shared
  // reader is free for the next element.
  const Text t = utf8(text);
  return settleText(
      kronelFromDateText(t.data, static_cast<std::size_t>(t.size), fraction),
      strict, blankIsNA);
}

int32_t kronelFromRStringOnly(SEXP text, bool strict, bool blankIsNA,
                              Utf8Reader& utf8) {
  // A fraction can only come from the text itself here, so the NA string is the one missing input
  // to test for.
  if (text == NA_STRING) return naInteger;
  const Text t = utf8(text);
  return settleText(
      kronelFromDateFractionText(t.data, static_cast<std::size_t>(t.size)),
      strict, blankIsNA);
}

}  // namespace kronel

using namespace kronel;

namespace {

// A list of equally long vectors with the given names, marked UTF-8.
SEXP namedList(std::initializer_list<std::pair<const char*, SEXP>> items) {
  const R_xlen_t n = static_cast<R_xlen_t>(items.size());
  // Both vectors have to stay protected from the garbage collector until the end, since the
  // allocations and `Rf_mkCharCE` below can trigger a collection.
  Owned list(cpp11::safe[Rf_allocVector](VECSXP, n));
  Owned names(cpp11::safe[Rf_allocVector](STRSXP, n));
  SEXP l = list;
  SEXP nm = names;
  // One `unwind_protect` covers the whole loop: an R error inside becomes a C++ exception, so the
  // owners here and in the caller are still destroyed. The body must create no object with a
  // destructor, because R's jump would skip it.
  cpp11::unwind_protect([&] {
    R_xlen_t i = 0;
    for (const auto& item : items) {
      SET_VECTOR_ELT(l, i, item.second);
      SET_STRING_ELT(nm, i, Rf_mkCharCE(item.first, CE_UTF8));
      ++i;
    }
    Rf_setAttrib(l, R_NamesSymbol, nm);
  });
  return list;
}

}  // namespace

// ---- Constructors ------------------------------------------------------------

[[cpp11::register]]
SEXP cpp_kronelFromYMDF(SEXP year, SEXP month, SEXP day,
                                            SEXP day_fraction, bool strict) {
  // `day_fraction` must stay the last argument: the shortcut is for a scalar there over `year`,
  // `month` and `day` of one length. The first message is for empty vectors mixed with non-empty
  // ones, the second for lengths that do not divide each other.
  static const RecyclingRule rule{
      Shortcut::lastScalarRestSame,
      "If one of `year`, `month`, `day` and `day_fraction` has a non-zero "
      "length then all must.",
      "Lengths of `year`, `month`, `day` and `day_fraction` must be multiples "
      "of each other."};
  return recycle<int>(
      rule,
      [strict](int y, int m, int d, double x) {
        // For 2024-03-15 with fraction 0.5, the year gives 2024 * 534360 = 1081544640, the 74 days
        // before give 74 * 1460 = 108040 and the fraction 730, in all 1081653410. A fraction of 1
        // gives the same kronel as the next day with fraction 0.
        return settle(kronelFromYMDF(y, m, d, x), strict);
      },
      integers(year), integers(month), integers(day), doubles(day_fraction));
}

[[cpp11::register]]
SEXP cpp_kronelFromRStringAndDayFraction(SEXP x,
                                                             SEXP day_fraction,
                                                             bool strict,
                                                             bool blank_is_NA) {
  static const RecyclingRule rule{
      Shortcut::lastScalarRestSame,
      "If one of the character vector and `day_fraction` has a non-zero "
      "length then both must.",
      "Lengths of the character vector and `day_fraction` must be multiples "
      "of each other."};
  // One reader serves the whole vector, captured by reference, so each text must be finished with
  // before the next one is read.
  Utf8Reader utf8;
  return recycle<int>(
      rule,
      [strict, blank_is_NA, &utf8](SEXP s, double f) {
        return kronelFromRStringAndDayFraction(s, f, strict, blank_is_NA,
                                               utf8);
      },
      strings(x), doubles(day_fraction));
}

[[cpp11::register]]
SEXP cpp_kronelFromRStringOnly(SEXP x, bool strict,
                                                   bool blank_is_NA) {
  Utf8Reader utf8;
  // `strict` and `blank_is_NA` travel separately to each element because they govern different
  // failures.
  return map<int>(strings(x), [strict, blank_is_NA, &utf8](SEXP s) {
    return kronelFromRStringOnly(s, strict, blank_is_NA, utf8);
  });
}

[[cpp11::register]]
SEXP cpp_kronelWithNewDayFraction(SEXP kronel,
                                                      SEXP day_fraction,
                                                      bool strict) {
  static const RecyclingRule rule{
      Shortcut::lastScalarRestSame,
      "If one of `kronel` and `day_fraction` has a non-zero length then both "
      "must.",
      "Lengths of `kronel` and `day_fraction` must be multiples of each "
      "other."};
  return recycle<int>(
      rule,
      [strict](int k, double x) {
        // A missing input comes back as NA with failure `none`, so it does not stop the call even
        // under `strict`.
        return settle(kronelWithNewDayFraction(k, x), strict);
      },
      integers(kronel), doubles(day_fraction));
}

[[cpp11::register]]
SEXP cpp_kronelFromRDateAndFraction(SEXP date,
                                                        SEXP day_fraction,
                                                        bool strict) {
  static const RecyclingRule rule{
      Shortcut::lastScalarRestSame,
      "If one of the date vector and `day_fraction` has a non-zero length "
      "then both must.",
      "Lengths of the date vector and `day_fraction` must be multiples of "
      "each other."};
  // The dates are read as doubles because R's `Date` usually stores its day count from 1970-01-01
  // that way.
  return recycle<int>(
      rule,
      [strict](double d, double x) {
        return settle(kronelFromRDateAndDayFraction(d, x), strict);
      },
      doubles(date), doubles(day_fraction));
}

[[cpp11::register]]
SEXP cpp_startAnniversaryDayFromYMD(SEXP year, SEXP month,
                                                        SEXP day, bool strict) {
  // There is no trailing fraction that is likely to be a scalar, so the shortcut is for three
  // vectors of one length.
  static const RecyclingRule rule{
      Shortcut::sameLengths,
      "If one of `year`, `month` and `day` has a non-zero length then all "
      "must.",
      "Lengths of `year`, `month` and `day` must be multiples of each other."};
  return recycle<int>(
      rule,
      [strict](int y, int m, int d) {
        return settle(startAnniversaryDayFromYMD(y, m, d), strict);
      },
      integers(year), integers(month), integers(day));
}

namespace {

constexpr const char* notExactIntegers =
    "When using doubles for integers, the double values must be exact "
    "integers.";

// Takes no `strict`: the first inexact value stops the whole call. `out` is read only after a
// successful conversion.
inline int32_t safeInteger(double x) {
  int32_t out;
  if (!tryConvertToSafeInteger(x, out)) cpp11::stop(notExactIntegers);
  return out;
}

}  // namespace

[[cpp11::register]]
SEXP cpp_kronelFromYMDF_dblYMD(SEXP year, SEXP month,
                                                   SEXP day, SEXP day_fraction,
                                                   bool strict) {
  // The R functions bring the arguments to shape; after this check the
  // shortcut always applies and nothing is recycled.
  static constexpr const char* shapeMessage =
      "Internal error. kronel has failed to check lengths of `year`, `month` "
      "and `day` are equal and `day_fraction` is a scalar.";
  // Both messages are the internal one, since a wrong shape at this point is the fault of the
  // calling R function and not of the user's data.
  static const RecyclingRule rule{Shortcut::lastScalarRestSame, shapeMessage,
                                  shapeMessage};
  const Elements<double> y = doubles(year), m = doubles(month),
                         d = doubles(day), f = doubles(day_fraction);
  // Three empty vectors with a scalar fraction pass this test; a fraction vector of any length but
  // 1 does not.
  if (m.size() != y.size() || d.size() != y.size() || f.size() != 1) {
    cpp11::stop(shapeMessage);
  }
  // Inside the lambda `y`, `m` and `d` are single elements and hide the vectors of the same names.
  return recycle<int>(
      rule,
      [strict](double y, double m, double d, double x) {
        // Converted in this order, so the first inexact field is reported.
        const int32_t yi = safeInteger(y);
        const int32_t mi = safeInteger(m);
        const int32_t di = safeInteger(d);
        // `strict` governs only the fields' ranges here, as an inexact double has already stopped
        // the call.
        return settle(kronelFromYMDF(yi, mi, di, x), strict);
      },
      y, m, d, f);
}

[[cpp11::register]]
SEXP cpp_asSafeIntegers(SEXP x) {
  return map<int>(doubles(x), safeInteger);
}

// ---- Accessors ---------------------------------------------------------------

[[cpp11::register]]
SEXP cpp_kronelIsNA(SEXP x) {
  // Missing means outside the valid range, not just R's NA: 0 gives TRUE as well, because 0 -
  // 534360000 wraps to 3760607296, far above the width of 1068720000.
  return map<Logical>(integers(x),
                      [](int k) { return asLogical(!isValidKronel(k)); });
}

[[cpp11::register]]
bool cpp_kronelAnyNA(SEXP x) {
  const Elements<int> e = integers(x);
  const R_xlen_t n = e.size();
  // `findFirst` gives n when nothing is found, so an empty vector answers false.
  return findFirst(n, [&](R_xlen_t i) { return !isValidKronel(e[i]); }) < n;
}

[[cpp11::register]]
SEXP cpp_kronelToY(SEXP x) {
  return map<int>(integers(x), [](int k) {
    // All years have equally many ticks, so one division finds the year without the calendar:
    // 1081653410 / 534360 is 2024, with 108770 left over.
    return isValidKronel(k) ? k / ticksPerYear : naInteger;
  });
}

[[cpp11::register]]
SEXP cpp_kronelToM(SEXP x) {
  // In the leap year 2024 a remainder of 108770 ticks is day index 108770 / 1460 = 74, which the
  // table turns into March 15. An invalid kronel gives NA before the table is touched.
  return map<int>(integers(x), [](int k) { return kronelToYMDF(k).month; });
}

[[cpp11::register]]
SEXP cpp_kronelToD(SEXP x) {
  return map<int>(integers(x), [](int k) { return kronelToYMDF(k).day; });
}

[[cpp11::register]]
SEXP cpp_kronelToF(SEXP x) {
  // The result is below 1, at most 1459/1460 or 1463/1464, so a date built with fraction 1 reads
  // back as the next day with 0.
  return map<double>(integers(x),
                     [](int k) { return kronelToYMDF(k).fraction; });
}

[[cpp11::register]]
SEXP cpp_kronelToYMDF(SEXP x) {
  const Elements<int> e = integers(x);
  const R_xlen_t n = e.size();
  Result<int> year(n), month(n), day(n);
  Result<double> fraction(n);
  strided(n, [&](R_xlen_t begin, R_xlen_t end) {
    for (R_xlen_t i = begin; i < end; ++i) {
      // One split fills all four results, where the single accessors would repeat it. Invalid
      // input needs no branch here, because its fields are already NA.
      const YMDF f = kronelToYMDF(e[i]);
      year.set(i, f.year);
      month.set(i, f.month);
      day.set(i, f.day);
      fraction.set(i, f.fraction);
    }
  });
  return namedList({{"year", year.sexp()},
                    {"month", month.sexp()},
                    {"day", day.sexp()},
                    {"day_fraction", fraction.sexp()}});
}

[[cpp11::register]]
SEXP cpp_kronelToStartAnniversaryYMD(SEXP x) {
  const Elements<int> e = integers(x);
  const R_xlen_t n = e.size();
  // There is no fraction vector, as a `YMD` holds whole days only.
  Result<int> year(n), month(n), day(n);
  strided(n, [&](R_xlen_t begin, R_xlen_t end) {
    for (R_xlen_t i = begin; i < end; ++i) {
      const YMD d = kronelToStartAnniversaryYMD(e[i]);
      year.set(i, d.year);
      month.set(i, d.month);
      day.set(i, d.day);
    }
  });
  return namedList(
      {{"year", year.sexp()}, {"month", month.sexp()}, {"day", day.sexp()}});
}

[[cpp11::register]]
SEXP cpp_kronelToRString(SEXP x, bool with_fraction) {
  // The callback returns the length without the NUL, 10 for a bare date and at most 15 with a
  // fraction, or -1 for NA.
  return mapToStrings<dateTextBufferSize>(
      integers(x), [with_fraction](int k, char* buffer) {
        return kronelToRString(k, with_fraction, buffer);
      });
}

// ---- Leap years --------------------------------------------------------------

namespace {

// `year` is looked at only when `inRange` holds, so callers may pass a dummy otherwise.
inline int leapOrNA(bool inRange, int32_t year) {
  return inRange ? asLogical(isLeapYear(year)) : NA_LOGICAL;
}

}  // namespace

[[cpp11::register]]
SEXP cpp_isLeapYear_integer(SEXP year) {
  // Year 3000 is accepted, unlike in `is1000To2999`, since 3000 - 1000 = 2000 passes the test;
  // 3000-01-01.0 is a valid kronel.
  return map<Logical>(integers(year), [](int y) {
    // Unsigned, so that R's NA integer wraps above the range.
    return leapOrNA(static_cast<uint32_t>(y) - 1000U <= 2000U, y);
  });
}

[[cpp11::register]]
SEXP cpp_isLeapYear_double(SEXP year) {
  return map<Logical>(doubles(year), [](double x) {
    // Ordered comparisons: NA, NaN and infinities fall outside. A year in
    // range is truncated, not rounded.
    const bool inRange = x >= 1000.0 && x <= 3000.0;
    // The cast is made only in range, because converting NaN or a huge double to an integer is
    // undefined. 2024.9 counts as 2024, while 3000.5 gives NA.
    return leapOrNA(inRange, inRange ? static_cast<int32_t>(x) : 0);
  });
}

[[cpp11::register]]
SEXP cpp_isLeapYear_kronel(SEXP x) {
  return map<Logical>(integers(x), [](int k) {
    // The quotient of an invalid value is not a year, so validity decides first. `maxKronel` gives
    // year 3000, which is not leap.
    const bool valid = isValidKronel(k);
    return leapOrNA(valid, valid ? k / ticksPerYear : 0);
  });
}
