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
  static const int* data_or_null(SEXP x) { return INTEGER_OR_NULL(x); }
  static int elt(SEXP x, R_xlen_t i) { return INTEGER_ELT(x, i); }
};
template <>
struct Storage<double> {
  using value_type = double;
  static SEXPTYPE type() { return REALSXP; }
  static double* data(SEXP x) { return REAL(x); }
  static const double* data_or_null(SEXP x) { return REAL_OR_NULL(x); }
  static double elt(SEXP x, R_xlen_t i) { return REAL_ELT(x, i); }
};
template <>
struct Storage<Logical> {
  using value_type = int;
  static SEXPTYPE type() { return LGLSXP; }
  static int* data(SEXP x) { return LOGICAL(x); }
  static const int* data_or_null(SEXP x) { return LOGICAL_OR_NULL(x); }
  static int elt(SEXP x, R_xlen_t i) { return LOGICAL_ELT(x, i); }
};

// Element i of an ordinary vector comes through its data pointer. An ALTREP
// vector lends its pointer when it has one without expanding (a wrapper,
// which is what stripping a class gives, shares its payload's memory);
// otherwise it is asked for the one element, so compact and deferred
// vectors are never expanded.
template <typename T>
class Elements {
  using S = Storage<T>;
  using V = typename S::value_type;

 public:
  explicit Elements(SEXP x)
      : x_(x),
        p_(ALTREP(x) ? S::data_or_null(x) : S::data(x)),
        n_(Rf_xlength(x)) {}
  V operator[](R_xlen_t i) const { return p_ ? p_[i] : S::elt(x_, i); }
  R_xlen_t size() const { return n_; }

 private:
  SEXP x_;
  const V* p_;
  R_xlen_t n_;
};

// Character elements are CHARSXPs; see `Utf8Reader` for their bytes.
template <>
class Elements<SEXP> {
 public:
  explicit Elements(SEXP x)
      : x_(x),
        n_(Rf_xlength(x)),
        ahead_(ALTREP(x) ? nullptr : STRING_PTR_RO(x)) {}
  SEXP operator[](R_xlen_t i) const {
    // The strings of a long vector lie scattered over the heap, and the work
    // on one string is too long for the processor to reach the next ones by
    // itself: ask for the string some elements ahead, so that its memory is
    // on its way while this one is read: its header and the cache line
    // after it, where the bytes of a short string end. Only hints; nothing
    // is read, so an address past the string is harmless.
#if defined(__GNUC__)
    if (ahead_ != nullptr && i + prefetchDistance < n_) {
      const uintptr_t next =
          reinterpret_cast<uintptr_t>(ahead_[i + prefetchDistance]);
      __builtin_prefetch(reinterpret_cast<const void*>(next));
      __builtin_prefetch(reinterpret_cast<const void*>(next + 64));
    }
#endif
    return STRING_ELT(x_, i);
  }
  R_xlen_t size() const { return n_; }

 private:
  static constexpr R_xlen_t prefetchDistance = 32;
  SEXP x_;
  R_xlen_t n_;
  const SEXP* ahead_;  // null for ALTREP vectors, which are never expanded
};

// ---- Holding vectors -------------------------------------------------------

// A vector made by a routine, on R's protection stack while the routine
// works on it. The stack leaves no reference behind when it lets go, so a
// result reaches R unshared and R does not copy it at its first edit in
// place (setting its names, say). Holders are local objects, let go in the
// reverse order of their making, which is the order the stack pops in, on a
// return and on an error alike; between the last one let go and the return
// to R nothing allocates.
class Owned {
 public:
  explicit Owned(SEXP x) : x_(PROTECT(x)) {}
  ~Owned() { UNPROTECT(1); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator SEXP() const { return x_; }

 private:
  SEXP x_;
};

// ---- Arguments -------------------------------------------------------------

// Routines take their vector arguments as bare SEXP and read them through the
// views above. R protects the arguments of a .Call for as long as the call
// runs, so nothing holds them here, and nothing is left behind that would
// make R take the user's vector for shared (and copy all of it at the next
// in-place edit, `x[1] <- 6L`). A wrong type stops the call with the message
// R users of compiled routines know.

// The type each view reads: a vector type's own, or text.
template <typename T>
SEXPTYPE argumentType() {
  return Storage<T>::type();
}
template <>
inline SEXPTYPE argumentType<SEXP>() {
  return STRSXP;
}

inline void checkArgumentType(SEXP x, SEXPTYPE expected) {
  const SEXPTYPE actual = TYPEOF(x);
  if (actual != expected) {
    cpp11::stop("Invalid input type, expected '%s' actual '%s'",
                Rf_type2char(expected), Rf_type2char(actual));
  }
}

template <typename T>
Elements<T> argument(SEXP x) {
  checkArgumentType(x, argumentType<T>());
  return Elements<T>(x);
}
inline Elements<int> integers(SEXP x) { return argument<int>(x); }
inline Elements<double> doubles(SEXP x) { return argument<double>(x); }
inline Elements<Logical> logicals(SEXP x) { return argument<Logical>(x); }
inline Elements<SEXP> strings(SEXP x) { return argument<SEXP>(x); }

// ---- Interrupts ------------------------------------------------------------

// Element loops look for a user interrupt (Ctrl-C, or a limit set with
// setTimeLimit()) once per stride of 2^20 elements: at a few nanoseconds an
// element a stride takes milliseconds, so the interrupt is felt at once and
// the look costs nothing measurable.
constexpr R_xlen_t interruptStride = R_xlen_t{1} << 20;

// R_CheckUserInterrupt leaves by a long jump, which would skip the
// destructors of everything the routine holds. Guarded, the jump becomes a
// C++ exception: the destructors run, and the wrapper of the routine then
// hands the interrupt (or the time-limit error) back to R, which carries on
// as if it had happened in R code. Never call this inside a guarded region:
// an exception must not cross R's C frames.
inline void pollInterrupt() {
  cpp11::unwind_protect([] { R_CheckUserInterrupt(); });
}

// Calls body(begin, end) over [0, n) one stride at a time, polling for an
// interrupt between strides.
template <typename Body>
void strided(R_xlen_t n, Body body) {
  for (R_xlen_t begin = 0; begin < n;) {
    const R_xlen_t end =
        n - begin > interruptStride ? begin + interruptStride : n;
    body(begin, end);
    begin = end;
    if (begin < n) pollInterrupt();
  }
}

// The first i in [0, n) for which test(i) holds, or n; polls as `strided`.
template <typename Test>
R_xlen_t findFirst(R_xlen_t n, Test test) {
  for (R_xlen_t begin = 0; begin < n;) {
    const R_xlen_t end =
        n - begin > interruptStride ? begin + interruptStride : n;
    for (R_xlen_t i = begin; i < end; ++i) {
      if (test(i)) return i;
    }
    begin = end;
    if (begin < n) pollInterrupt();
  }
  return n;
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
  Owned sexp_;
  typename S::value_type* p_;
};

// Logical results from the three-valued answers of the scalar functions.
constexpr int logicalTrue = 1;
constexpr int logicalFalse = 0;
inline int asLogical(bool b) { return b ? logicalTrue : logicalFalse; }

// ---- Strings ---------------------------------------------------------------

// The bytes of a string's UTF-8 form, as the text readers see them.
struct Text {
  const char* data;
  R_xlen_t size;
};

// Every text read here is ASCII and at most maxTextBytes long, and every
// reader judges a longer text by its length alone, before it looks at any
// byte. So the UTF-8 form of a string is needed in full only when it is
// short: strings marked UTF-8 or "bytes" (which R refuses to translate, and
// in which any byte above 0x7F makes a text invalid either way) and ASCII
// strings are read in place; a string in another encoding that is too long
// is handed over in place with its own length, which then stands for a
// UTF-8 form that is too long as well (a character takes at most 4 bytes in
// any encoding R reads and at least 1 in UTF-8); only a short one is
// translated by R, copied into this small buffer, and R's copy let go at
// once. Memory stays flat whatever the input, and the verdict is the one
// the full translation would give.
constexpr R_xlen_t maxTextBytes = 100;
constexpr R_xlen_t maxCharacterBytes = 4;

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

// Restores R's transient allocation stack when it goes out of scope,
// normally or by an error.
class TransientScope {
 public:
  TransientScope() : vmax_(vmaxget()) {}
  ~TransientScope() { vmaxset(vmax_); }
  TransientScope(const TransientScope&) = delete;
  TransientScope& operator=(const TransientScope&) = delete;

 private:
  const void* vmax_;
};

class Utf8Reader {
 public:
  // The caller handles NA_STRING first. The text lives until the next call.
  Text operator()(SEXP s) {
    const char* p = CHAR(s);
    const R_xlen_t n = LENGTH(s);
    const cetype_t encoding = Rf_getCharCE(s);
    if (encoding == CE_UTF8 || encoding == CE_BYTES ||
        n > maxCharacterBytes * maxTextBytes || isAscii(p, n)) {
      return {p, n};
    }
    return translated(s);
  }

 private:
  Text translated(SEXP s) {
    TransientScope scope;
    const char* t = nullptr;
    cpp11::unwind_protect([&] { t = Rf_translateCharUTF8(s); });
    const std::size_t size = std::strlen(t);
    // A longer form keeps its length and is not read.
    std::memcpy(bytes_, t, size < sizeof bytes_ ? size : sizeof bytes_);
    return {bytes_, static_cast<R_xlen_t>(size)};
  }

  char bytes_[maxTextBytes + 1];
};

// Element i of the result is the text that write(element i of x, buffer)
// leaves in a buffer of BufferSize bytes; write returns the text's length in
// bytes, or -1 for NA. Each stride is one guarded call, so write must be
// plain code that neither throws nor calls R.
template <std::size_t BufferSize, typename E, typename W>
SEXP mapToStrings(const E& x, W write) {
  const R_xlen_t n = x.size();
  Owned out(cpp11::safe[Rf_allocVector](STRSXP, n));
  SEXP o = out;
  strided(n, [&](R_xlen_t begin, R_xlen_t end) {
    cpp11::unwind_protect([&] {
      char buffer[BufferSize];
      for (R_xlen_t i = begin; i < end; ++i) {
        const int len = write(x[i], buffer);
        SET_STRING_ELT(o, i,
                       len < 0 ? NA_STRING
                               : Rf_mkCharLenCE(buffer, len, CE_UTF8));
      }
    });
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
  strided(n, [&](R_xlen_t begin, R_xlen_t end) {
    for (R_xlen_t i = begin; i < end; ++i) {
      // Each reader is independent, so the order of evaluation is free.
      out.set(i, f(readers.at(i)...));
    }
  });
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
