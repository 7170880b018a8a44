// Vector routines over dates: construction, accessors and leap-year tests.
#include "date_vectors.h"

using namespace kronel;

[[cpp11::register]]
SEXP cpp_kronelFromYMDF(cpp11::integers year, cpp11::integers month,
                        cpp11::integers day, cpp11::doubles day_fraction,
                        bool strict) {
  static const RecyclingRule rule{
      Shortcut::lastScalarRestSame,
      "If one of `year`, `month`, `day` and `day_fraction` has a non-zero "
      "length then all must.",
      "Lengths of `year`, `month`, `day` and `day_fraction` must be multiples "
      "of each other."};
  return recycle<int>(
      rule,
      [strict](int y, int m, int d, double x) {
        return settle(kronelFromYMDF(y, m, d, x), strict);
      },
      elements(year), elements(month), elements(day), elements(day_fraction));
}
