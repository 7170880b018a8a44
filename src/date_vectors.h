// Vector routines over dates, and the R-facing scalar functions of the date
// text that they call once per element.
#ifndef KRONEL_DATE_VECTORS_H
#define KRONEL_DATE_VECTORS_H

#include "date_core.h"
#include "vectors.h"

namespace kronel {

// The text of a kronel as `mapToStrings` wants it: written into `buffer`
// (dateTextBufferSize bytes), returning its length, or -1 (R's NA string)
// when k is not a valid kronel.
inline int kronelToRString(int32_t k, bool withFraction, char* buffer) {
  if (!isValidKronel(k)) return -1;
  char* end = buffer;
  writeValidKronel(k, withFraction, end);
  return static_cast<int>(end - buffer);
}

// Readers of one R string (a CHARSXP). An NA string gives NA; blank text is
// NA with `blankIsNA` and an error otherwise, whatever `strict` says; any
// other invalid text stops the call under `strict` and is NA without it.
int32_t kronelFromRStringAndDayFraction(SEXP text, double fraction,
                                        bool strict, bool blankIsNA,
                                        Utf8Reader& utf8);
int32_t kronelFromRStringOnly(SEXP text, bool strict, bool blankIsNA,
                              Utf8Reader& utf8);

}  // namespace kronel

#endif  // KRONEL_DATE_VECTORS_H
