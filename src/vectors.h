// Rules shared by every vector routine: reading elements, recycling lengths,
// making results, reading and writing strings, and raising failures.
#ifndef KRONEL_VECTORS_H
#define KRONEL_VECTORS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include <cpp11.hpp>
#include <Rinternals.h>

namespace kronel {

// ---- Reading elements ------------------------------------------------------

// Logical elements are their stored 32-bit values: 1, 0 or NA_LOGICAL.
struct Logical {
  int value;
};

// How each R vector type stores its elements and is allocated.
template <typename T>
struct Storage;
template <>
struct Storage<int> {
  using value_type = int;
  static SEXPTYPE type() { return INTSXP; }
  static int* data(SEXP x) { return INTEGER(x); }
  static int elt(SEXP x, R_xlen_t i) { return INTEGER_ELT(x, i); }
};
template <>
struct Storage<double> {
  using value_type = double;
  static SEXPTYPE type() { return REALSXP; }
  static double* data(SEXP x) { return REAL(x); }
  static double elt(SEXP x, R_xlen_t i) { return REAL_ELT(x, i); }
};
template <>
struct Storage<Logical> {
  using value_type = int;
  static SEXPTYPE type() { return LGLSXP; }
  static int* data(SEXP x) { return LOGICAL(x); }
  static int elt(SEXP x, R_xlen_t i) { return LOGICAL_ELT(x, i); }
};

// Element i of an ordinary vector comes through its data pointer; an ALTREP
// vector is asked for the one element, so compact and deferred vectors are
// never expanded.
template <typename T>
class Elements {
  using S = Storage<T>;
  using V = typename S::value_type;

 public:
  explicit Elements(SEXP x)
      : x_(x), p_(ALTREP(x) ? nullptr : S::data(x)), n_(Rf_xlength(x)) {}
  V operator[](R_xlen_t i) const { return p_ ? p_[i] : S::elt(x_, i); }
  R_xlen_t size() const { return n_; }

 private:
  SEXP x_;
  const V* p_;
  R_xlen_t n_;
};

// Character elements are CHARSXPs; see `utf8Text` for their bytes.
template <>
class Elements<SEXP> {
 public:
  explicit Elements(SEXP x) : x_(x), n_(Rf_xlength(x)) {}
  SEXP operator[](R_xlen_t i) const { return STRING_ELT(x_, i); }
  R_xlen_t size() const { return n_; }

 private:
  SEXP x_;
  R_xlen_t n_;
};

inline Elements<int> elements(const cpp11::integers& x) {
  return Elements<int>(x.data());
}
inline Elements<double> elements(const cpp11::doubles& x) {
  return Elements<double>(x.data());
}
inline Elements<Logical> elements(const cpp11::logicals& x) {
  return Elements<Logical>(x.data());
}
inline Elements<SEXP> elements(const cpp11::strings& x) {
  return Elements<SEXP>(x.data());
}

// ---- Results ---------------------------------------------------------------

// A result vector made once at its final length (a guarded allocation),
// protected while it is filled, and written through its data pointer.
template <typename T>
class Result {
  using S = Storage<T>;

 public:
  explicit Result(R_xlen_t n)
      : sexp_(cpp11::safe[Rf_allocVector](S::type(), n)),
        p_(S::data(sexp_)) {}
  template <typename V>
  void set(R_xlen_t i, V value) {
    p_[i] = value;
  }
  SEXP sexp() const { return sexp_; }

 private:
  cpp11::sexp sexp_;
  typename S::value_type* p_;
};

// Logical results from the three-valued answers of the scalar functions.
constexpr int logicalTrue = 1;
constexpr int logicalFalse = 0;
inline int asLogical(bool b) { return b ? logicalTrue : logicalFalse; }

// ---- Strings ---------------------------------------------------------------

// The bytes of a string's UTF-8 form. Strings marked UTF-8 and pure ASCII
// strings are read in place, and so are strings marked "bytes", which R
// refuses to translate: every text format here is ASCII, so any other byte
// makes such a text invalid whichever way it is read. Anything else is
// translated by R (a guarded call whose memory lives on R's transient stack:
// bracket the loop with a TransientScope). The caller handles NA_STRING first.
struct Text {
  const char* data;
  R_xlen_t size;
};

// True when no byte of p[0, n) has its high bit set; read eight at a time.
inline bool isAscii(const char* p, R_xlen_t n) {
  uint64_t high = 0;
  R_xlen_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    high |= w;
  }
  for (; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

inline Text utf8Text(SEXP s) {
  const char* p = CHAR(s);
  const R_xlen_t n = LENGTH(s);
  const cetype_t encoding = Rf_getCharCE(s);
  if (encoding != CE_UTF8 && encoding != CE_BYTES && !isAscii(p, n)) {
    const char* t = nullptr;
    cpp11::unwind_protect([&] { t = Rf_translateCharUTF8(s); });
    return {t, static_cast<R_xlen_t>(std::strlen(t))};
  }
  return {p, n};
}

// Restores R's transient allocation stack when a loop that may translate
// strings ends, normally or by an error.
class TransientScope {
 public:
  TransientScope() : vmax_(vmaxget()) {}
  ~TransientScope() { vmaxset(vmax_); }
  TransientScope(const TransientScope&) = delete;
  TransientScope& operator=(const TransientScope&) = delete;

 private:
  const void* vmax_;
};

// Element i of the result is the text that write(element i of x, buffer)
// leaves in a buffer of BufferSize bytes; write returns the text's length in
// bytes, or -1 for NA. The whole loop is one guarded call, so write must be
// plain code that neither throws nor calls R.
template <std::size_t BufferSize, typename E, typename W>
SEXP mapToStrings(const E& x, W write) {
  const R_xlen_t n = x.size();
  cpp11::sexp out(cpp11::safe[Rf_allocVector](STRSXP, n));
  SEXP o = out;
  cpp11::unwind_protect([&] {
    char buffer[BufferSize];
    for (R_xlen_t i = 0; i < n; ++i) {
      const int len = write(x[i], buffer);
      SET_STRING_ELT(o, i,
                     len < 0 ? NA_STRING
                             : Rf_mkCharLenCE(buffer, len, CE_UTF8));
    }
  });
  return out;
}

// ---- Failures --------------------------------------------------------------

// Scalar constructors return a value and, for an invalid present input, the
// reason. Under `strict` the reason stops the call; otherwise the value (NA)
// stands.
template <typename Built>
inline auto settle(const Built& built, bool strict) -> decltype(built.value) {
  if (strict && built.failure != decltype(built.failure){}) {
    cpp11::stop(message(built.failure));
  }
  return built.value;
}

// ---- Element loops ---------------------------------------------------------

namespace detail {

// How one argument is read inside a loop.
template <typename E>
struct Direct {  // element i of an argument as long as the result
  const E& e;
  auto at(R_xlen_t i) -> decltype(e[i]) { return e[i]; }
};
template <typename V>
struct Constant {  // the one element of a length-1 argument, read once
  V v;
  V at(R_xlen_t) const { return v; }
};
template <typename E>
struct Running {  // element i mod length, by a running index
  const E& e;
  R_xlen_t pos = 0;
  auto at(R_xlen_t) -> decltype(e[0]) {
    auto v = e[pos];
    if (++pos == e.size()) pos = 0;
    return v;
  }
};

template <typename E>
Direct<E> direct(const E& e) {
  return Direct<E>{e};
}
template <typename E>
Running<E> running(const E& e) {
  return Running<E>{e};
}

template <typename Out, typename F, typename... Readers>
void fill(Out& out, R_xlen_t n, F& f, Readers... readers) {
  for (R_xlen_t i = 0; i < n; ++i) {
    // Each reader is independent, so the order of evaluation is free.
    out.set(i, f(readers.at(i)...));
  }
}

template <typename Out, typename F, typename Tuple, std::size_t... I>
void fillLastConstant(Out& out, R_xlen_t n, F& f, const Tuple& args,
                      std::index_sequence<I...>) {
  constexpr std::size_t k = sizeof...(I);
  const auto& lastArg = std::get<k>(args);
  Constant<decltype(lastArg[0])> c{lastArg[0]};
  fill(out, n, f, direct(std::get<I>(args))..., c);
}

}  // namespace detail

// Element i of the result is f(element i of x).
template <typename T, typename E, typename F>
SEXP map(const E& x, F f) {
  const R_xlen_t n = x.size();
  Result<T> out(n);
  detail::fill(out, n, f, detail::direct(x));
  return out.sexp();
}

// ---- Recycling ---------------------------------------------------------------

enum class Shortcut {
  none,
  sameLengths,           // every argument has one common length
  lastScalarRestSame,    // the last argument has length 1, the others one
                         // common length (empty included)
};

struct RecyclingRule {
  Shortcut shortcut;
  const char* nonZeroMessage;   // one argument empty, another not
  const char* multiplesMessage; // longest length not a multiple of another
};

// Element i of the result is f of element i mod length of each argument.
// Lengths are checked before any element is computed.
template <typename T, typename F, typename... E>
SEXP recycle(const RecyclingRule& rule, F f, const E&... args) {
  constexpr std::size_t k = sizeof...(E);
  const R_xlen_t lengths[k] = {args.size()...};
  bool restSame = true;
  for (std::size_t j = 1; j + 1 < k; ++j) restSame &= lengths[j] == lengths[0];
  const bool allSame = restSame && lengths[k - 1] == lengths[0];

  if (rule.shortcut == Shortcut::sameLengths && allSame) {
    Result<T> out(lengths[0]);
    detail::fill(out, lengths[0], f, detail::direct(args)...);
    return out.sexp();
  }
  if (rule.shortcut == Shortcut::lastScalarRestSame && restSame &&
      lengths[k - 1] == 1) {
    const R_xlen_t n = lengths[0];
    Result<T> out(n);
    detail::fillLastConstant(out, n, f, std::forward_as_tuple(args...),
                             std::make_index_sequence<k - 1>());
    return out.sexp();
  }

  R_xlen_t n = 0;
  for (R_xlen_t len : lengths) n = len > n ? len : n;
  if (n > 0) {
    for (R_xlen_t len : lengths) {
      if (len == 0) cpp11::stop(rule.nonZeroMessage);
    }
    for (R_xlen_t len : lengths) {
      if (n % len != 0) cpp11::stop(rule.multiplesMessage);
    }
  }
  Result<T> out(n);
  detail::fill(out, n, f, detail::running(args)...);
  return out.sexp();
}

}  // namespace kronel

#endif  // KRONEL_VECTORS_H
