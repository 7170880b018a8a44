// Durations on the R side: strict errors, the year_unit argument, R strings,
// and the vector routines over spanel values and duration text.
#include "spanel.h"

#include "vectors.h"

namespace kronel {

int32_t spanelFromYears(int32_t years, bool strict) {
  return settle(spanelFromYears(years), strict);
}

int32_t spanelFromYears(double years, bool strict) {
  return settle(spanelFromYears(years), strict);
}

// Checked once per call, before any element is read, whatever `strict` says.
// A missing string is not singled out: its text "NA" becomes the unit.
YearUnit GetValidatedYearUnit(SEXP year_unit) {
  const Elements<SEXP> units = strings(year_unit);
  if (units.size() != 1) {
    cpp11::stop("Year unit argument cannot be a vector.");
  }
  YearUnit unit{};
  Utf8Reader utf8;
  const Text text = utf8(units[0]);
  const YearUnitFailure failure =
      checkYearUnit(text.data, static_cast<std::size_t>(text.size), unit);
  if (failure != YearUnitFailure::none) cpp11::stop(message(failure));
  return unit;
}

// Texts longer than these limits are judged by their length alone.
static_assert(maxSpanelTextBytes <= maxTextBytes &&
                  maxYearUnitBytes <= maxTextBytes,
              "duration text must fit the string reader's buffer");

// One element of duration text. Only the empty text is blank, and the blank
// error does not depend on `strict`.
int32_t spanelFromRString(SEXP text, bool strict, bool blankIsNA,
                          const YearUnit& unit, Utf8Reader& utf8) {
  if (text == NA_STRING) return naInteger;
  const Text t = utf8(text);
  if (t.size == 0) {
    if (blankIsNA) return naInteger;
    cpp11::stop("Blank spanel text (and blank_is_NA is FALSE).");
  }
  return settle(
      spanelFromText(t.data, static_cast<std::size_t>(t.size), unit), strict);
}

// One element of duration text as an R string marked UTF-8; NA for a missing
// spanel. Never fails.
SEXP spanelToRString(int32_t value, bool plusSign, bool unicodeMinus,
                     const YearUnit& unit) {
  char buffer[spanelTextBufferSize];
  const int len = writeSpanelText(value, plusSign, unicodeMinus, unit, buffer);
  if (len < 0) return NA_STRING;
  return cpp11::safe[Rf_mkCharLenCE](buffer, len, CE_UTF8);
}

}  // namespace kronel

using namespace kronel;

[[cpp11::register]]
SEXP cpp_spanelFromRString(SEXP x, bool strict,
                                               bool blank_is_NA,
                                               SEXP year_unit) {
  const YearUnit unit = GetValidatedYearUnit(year_unit);
  Utf8Reader utf8;
  return map<int>(strings(x), [&](SEXP s) {
    return spanelFromRString(s, strict, blank_is_NA, unit, utf8);
  });
}

[[cpp11::register]]
SEXP cpp_spanelToRString(SEXP x, bool plus_sign,
                                             bool unicode_minus,
                                             SEXP year_unit) {
  const YearUnit unit = GetValidatedYearUnit(year_unit);
  return mapToStrings<spanelTextBufferSize>(
      integers(x), [&](int value, char* buffer) {
        return writeSpanelText(value, plus_sign, unicode_minus, unit, buffer);
      });
}

[[cpp11::register]]
SEXP cpp_spanelIsNA(SEXP x) {
  return map<Logical>(
      integers(x), [](int value) { return asLogical(!isValidSpanel(value)); });
}

[[cpp11::register]]
bool cpp_spanelAnyNA(SEXP x) {
  const Elements<int> e = integers(x);
  const R_xlen_t n = e.size();
  return findFirst(n, [&](R_xlen_t i) { return !isValidSpanel(e[i]); }) < n;
}
