// What went wrong, in one shape wherever the program reads or writes a
// file: what failed, the errno the system gave for it, the line it is about
// and its detail; and a value or the failure that stands in its place. A
// caller tells the failure by its kind, never by its words, and renders it
// as its own messages (a tool's line on standard error, a console's text, a
// Python exception).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

// A failure of one reader or writer. Kinds is a struct that names them,
// `enum Kind { none, ... }` with none first for no failure, so that a
// failure's kinds read as Failure<Kinds>::none, Failure<Kinds>::Kind.
template <class Kinds>
struct Failure : Kinds {
  using Kind = typename Kinds::Kind;
  Kind kind = Kinds::none;
  int err = 0;  // the errno behind it, 0 when there is none
  // The line it is about, as its kind counts lines; 0 for a failure of no
  // one line.
  long long line = 0;
  // Its detail on one line, a NUL-terminated text (empty when the kind and
  // err say it all); a fixed array, so that a failure costs no allocation
  // and may be copied between threads as it is.
  static constexpr size_t DETAIL_SIZE = 256;
  char detail[DETAIL_SIZE] = "";

  // The first len bytes of text as the detail, cut at DETAIL_SIZE - 1.
  void set_detail(const char* text, size_t len) {
    len = std::min(len, DETAIL_SIZE - 1);
    std::memcpy(detail, text, len);
    detail[len] = '\0';
  }
  void set_detail(const char* text) { set_detail(text, std::strlen(text)); }
};

// A value of type T or the failure that stands in its place, as LLVM's
// Expected: true when it holds a value, which * and -> then reach; else
// failure() says what went wrong. T needs a default value (held, unused,
// beside a failure).
template <class T, class Kinds>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}
  Expected(const Failure<Kinds>& failure) : failure_(failure) {}

  explicit operator bool() const { return failure_.kind == Kinds::none; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  const Failure<Kinds>& failure() const { return failure_; }

 private:
  T value_{};
  Failure<Kinds> failure_;
};

// A failure of kind with err and, when given, its detail.
template <class Kinds>
Failure<Kinds> failure_of(typename Kinds::Kind kind, int err, const char* detail = "") {
  Failure<Kinds> f;
  f.kind = kind;
  f.err = err;
  f.set_detail(detail);
  return f;
}
