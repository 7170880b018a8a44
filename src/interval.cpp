// Intervals over vectors: building, taking apart, testing, measuring,
// writing text, and the four whole-vector questions.
#include "interval.h"

#include "vectors.h"

namespace kronel {

int writeIntervalText(double x, bool withFraction, char* buffer) {
  const IntervalEnds e = unpackInterval(x);
  // This must come before any writing, since `writeValidKronel` accepts only valid kronels. The
  // buffer is left untouched on -1.
  if (isMissingInterval(e.start, e.end)) return -1;
  char* p = buffer;
  *p++ = '[';
  // The cursor is passed by reference and ends on the NUL, which the comma then overwrites.
  writeValidKronel(e.start, withFraction, p);
  *p++ = ',';
  *p++ = ' ';
  writeValidKronel(e.end, withFraction, p);
  *p++ = ')';
  *p = '\0';
  // The length leaves out the NUL: 1 + 10 + 2 + 10 + 1 = 24 for two bare dates.
  return static_cast<int>(p - buffer);
}

}  // namespace kronel

using namespace kronel;

namespace {

// True as soon as one element satisfies `test`; reads no further.
template <typename Test>
bool anyInterval(SEXP interval, Test test) {
  const Elements<double> x = doubles(interval);
  const R_xlen_t n = x.size();
  // The ends reach `test` unchecked, so it must cope with missing ones itself. An empty vector
  // finds nothing and gives false.
  return findFirst(n, [&](R_xlen_t i) {
           const IntervalEnds e = unpackInterval(x[i]);
           return test(e.start, e.end);
         }) < n;
}

}  // namespace

// ---- Building --------------------------------------------------------------

[[cpp11::register]]
SEXP cpp_kronelInterval(SEXP start, SEXP end) {
  static const RecyclingRule rule{
      Shortcut::sameLengths,
      "If one of `start` and `end` has a non-zero length then all must.",
      "Lengths of `start` and `end` must be multiples of each other."};
  // There is no `strict`: an invalid end makes its element NA and does not stop the call.
  return recycle<double>(
      rule, [](int s, int e) { return kronelInterval(s, e); }, integers(start),
      integers(end));
}

[[cpp11::register]]
SEXP cpp_kronelIntervalFromLogical(SEXP x) {
  // Both values are packed once, outside the loop. The end is excluded, so even this widest
  // interval does not include `maxKronel` itself.
  const double full = kronelInterval(minKronel, maxKronel);
  const double na = kronelInterval(naInteger, naInteger);
  // Any stored value with a set bit below the sign bit counts as TRUE; FALSE
  // and NA (the sign bit alone) do not.
  return map<double>(logicals(x), [=](int v) {
    return (static_cast<uint32_t>(v) & 0x7FFFFFFFU) != 0 ? full : na;
  });
}

// ---- Taking apart ----------------------------------------------------------

[[cpp11::register]]
SEXP cpp_kronelIntervalStart(SEXP interval) {
  // `reportedEnds` matters for doubles that were never packed: 0 would unpack to a start of
  // -1048576, which is neither a date nor NA.
  return map<int>(doubles(interval),
                  [](double x) { return reportedEnds(x).start; });
}

[[cpp11::register]]
SEXP cpp_kronelIntervalEnd(SEXP interval) {
  return map<int>(doubles(interval),
                  [](double x) { return reportedEnds(x).end; });
}

// ---- Element-wise tests and duration ---------------------------------------

[[cpp11::register]]
SEXP cpp_kronelIntervalIsNA(SEXP interval) {
  return map<Logical>(doubles(interval), [](double x) {
    const IntervalEnds e = unpackInterval(x);
    // TRUE for any double without two valid halves, so 0 counts as missing just like R's NA.
    return asLogical(isMissingInterval(e.start, e.end));
  });
}

[[cpp11::register]]
SEXP cpp_kronelIntervalIsProper(SEXP interval) {
  return map<Logical>(doubles(interval), [](double x) {
    const IntervalEnds e = unpackInterval(x);
    // A missing interval gives FALSE here, not NA.
    return asLogical(isProperInterval(e.start, e.end));
  });
}

[[cpp11::register]]
SEXP cpp_kronelIntervalIsCollapsed(SEXP interval) {
  return map<Logical>(doubles(interval), [](double x) {
    const IntervalEnds e = unpackInterval(x);
    // Equal ends are both proper and collapsed, so this is not the negation of the proper test.
    return asLogical(isCollapsedInterval(e.start, e.end));
  });
}

[[cpp11::register]]
SEXP cpp_kronelIntervalDuration(SEXP interval) {
  return map<int>(doubles(interval), [](double x) {
    const IntervalEnds e = unpackInterval(x);
    // The subtraction cannot overflow, because both ends are valid by then: the most is 1603080000
    // - 534360000 = 1068720000 ticks.
    return intervalDuration(e.start, e.end);
  });
}

[[cpp11::register]]
SEXP cpp_kronelIntervalIncludes(SEXP interval,
                                                    SEXP kronel) {
  // No shape is singled out: one interval may be tested against many kronels, or many intervals
  // against one.
  static const RecyclingRule rule{
      Shortcut::none,
      "If one of `interval` and `kronel` has a non-zero length then all must.",
      "Lengths of `interval` and `kronel` must be multiples of each other."};
  return recycle<Logical>(
      rule,
      [](double x, int k) {
        const IntervalEnds e = unpackInterval(x);
        // A missing interval or kronel gives FALSE, not NA. A kronel equal to the start is
        // included, one equal to the end is not.
        return asLogical(intervalIncludes(e.start, e.end, k));
      },
      doubles(interval), integers(kronel));
}

// ---- Text ------------------------------------------------------------------

[[cpp11::register]]
SEXP cpp_kronelIntervalToRString(SEXP interval,
                                                     bool with_fraction) {
  return mapToStrings<intervalTextBufferSize>(
      doubles(interval), [with_fraction](double x, char* buffer) {
        return writeIntervalText(x, with_fraction, buffer);
      });
}

// ---- Whole-vector questions (never NA) -------------------------------------

[[cpp11::register]]
bool cpp_kronelIntervalAnyNA(SEXP interval) {
  return anyInterval(interval, [](int32_t start, int32_t end) {
    return isMissingInterval(start, end);
  });
}

[[cpp11::register]]
bool cpp_kronelIntervalAllProper(SEXP interval) {
  // Searches for a counterexample, so one missing or reversed interval settles the answer as
  // false, and an empty vector gives true.
  return !anyInterval(interval, [](int32_t start, int32_t end) {
    return !isProperInterval(start, end);
  });
}

[[cpp11::register]]
bool cpp_kronelIntervalAllCollapsed(SEXP interval) {
  // Missing intervals count as collapsed, so a vector of nothing but NA gives true, as does an
  // empty one.
  return !anyInterval(interval, [](int32_t start, int32_t end) {
    return !isCollapsedInterval(start, end);
  });
}

[[cpp11::register]]
bool cpp_kronelIntervalAnyCollapsed(SEXP interval) {
  // One missing interval is enough for true; an empty vector gives false.
  return anyInterval(interval, [](int32_t start, int32_t end) {
    return isCollapsedInterval(start, end);
  });
}
