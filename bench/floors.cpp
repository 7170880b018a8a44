// Floors: the least work a routine of each kind could do. Each loop touches
// the same inputs as the routine it stands beside and makes the same kind of
// output, so the ratio to it shows how much the routine spends on its own
// work. Compiled on the spot by bench.R with cpp11::cpp_source().
#include <cstdint>
#include <cstring>

#include <cpp11.hpp>
#include <Rinternals.h>

namespace {

SEXP alloc(SEXPTYPE type, R_xlen_t n) {
  return cpp11::safe[Rf_allocVector](type, n);
}

}  // namespace

// Text in: every byte of every string is read, one integer written.
[[cpp11::register]]
SEXP floor_text_in(SEXP x) {
  const R_xlen_t n = Rf_xlength(x);
  cpp11::sexp out(alloc(INTSXP, n));
  int* o = INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP s = STRING_ELT(x, i);
    if (s == NA_STRING) {
      o[i] = NA_INTEGER;
      continue;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(CHAR(s));
    const int len = LENGTH(s);
    uint32_t h = 0;
    for (int j = 0; j < len; ++j) h = h * 10U + p[j];
    o[i] = static_cast<int>(h & 0x7FFFFFFFU);
  }
  return out;
}

// Text out: one Rf_mkCharLenCE per element, of `width` digits of
// x / divisor (the divisor gives as many distinct strings as the routine
// makes: one per day for date text, one per value otherwise).
[[cpp11::register]]
SEXP floor_text_out(SEXP x, int divisor, int width) {
  const R_xlen_t n = Rf_xlength(x);
  const int* p = INTEGER(x);
  cpp11::sexp out(alloc(STRSXP, n));
  const SEXP o = out;
  const uint32_t d = static_cast<uint32_t>(divisor);
  cpp11::unwind_protect([&] {
    char buf[32];
    for (R_xlen_t i = 0; i < n; ++i) {
      if (p[i] == NA_INTEGER) {
        SET_STRING_ELT(o, i, NA_STRING);
        continue;
      }
      uint32_t u = static_cast<uint32_t>(p[i]) / d;
      for (int j = width - 1; j >= 0; --j) {
        buf[j] = static_cast<char>('0' + u % 10U);
        u /= 10U;
      }
      SET_STRING_ELT(o, i, Rf_mkCharLenCE(buf, width, CE_UTF8));
    }
  });
  return out;
}

// Numbers: one pass, one value written per element.
[[cpp11::register]]
SEXP floor_int_to_int(SEXP x) {
  const R_xlen_t n = Rf_xlength(x);
  const int* p = INTEGER(x);
  cpp11::sexp out(alloc(INTSXP, n));
  int* o = INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = p[i] >> 1;
  return out;
}

[[cpp11::register]]
SEXP floor_int_to_lgl(SEXP x) {
  const R_xlen_t n = Rf_xlength(x);
  const int* p = INTEGER(x);
  cpp11::sexp out(alloc(LGLSXP, n));
  int* o = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = p[i] & 1;
  return out;
}

// Four fields per element into four vectors of a named list.
[[cpp11::register]]
SEXP floor_int_to_4(SEXP x) {
  const R_xlen_t n = Rf_xlength(x);
  const int* p = INTEGER(x);
  cpp11::sexp y(alloc(INTSXP, n));
  cpp11::sexp m(alloc(INTSXP, n));
  cpp11::sexp d(alloc(INTSXP, n));
  cpp11::sexp f(alloc(REALSXP, n));
  int* yo = INTEGER(y);
  int* mo = INTEGER(m);
  int* dd = INTEGER(d);
  double* fo = REAL(f);
  for (R_xlen_t i = 0; i < n; ++i) {
    yo[i] = p[i] >> 1;
    mo[i] = p[i] & 15;
    dd[i] = p[i] & 31;
    fo[i] = static_cast<double>(p[i]);
  }
  cpp11::writable::list out({y, m, d, f});
  out.names() = {"year", "month", "day", "day_fraction"};
  return out;
}

[[cpp11::register]]
SEXP floor_3int_to_int(SEXP a, SEXP b, SEXP c) {
  const R_xlen_t n = Rf_xlength(a);
  const int* pa = INTEGER(a);
  const int* pb = INTEGER(b);
  const int* pc = INTEGER(c);
  cpp11::sexp out(alloc(INTSXP, n));
  int* o = INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = pa[i] + pb[i] + pc[i];
  return out;
}

// Two integers packed into the bits of one double.
[[cpp11::register]]
SEXP floor_2int_to_dbl(SEXP a, SEXP b) {
  const R_xlen_t n = Rf_xlength(a);
  const int* pa = INTEGER(a);
  const int* pb = INTEGER(b);
  cpp11::sexp out(alloc(REALSXP, n));
  double* o = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(pa[i]))
                           << 32) |
                          static_cast<uint32_t>(pb[i]);
    std::memcpy(&o[i], &bits, sizeof bits);
  }
  return out;
}

[[cpp11::register]]
SEXP floor_dbl_int_to_lgl(SEXP a, SEXP b) {
  const R_xlen_t n = Rf_xlength(a);
  const double* pa = REAL(a);
  const int* pb = INTEGER(b);
  cpp11::sexp out(alloc(LGLSXP, n));
  int* o = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = pa[i] < pb[i];
  return out;
}
