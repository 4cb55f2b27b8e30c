// Building the lines of a results file: one line from its literals and
// number fields, and the lines of one report call, which stop at the first
// that fails. The energy-volume report and the P(V) report build theirs so.
#pragma once
#include <cstring>

#include "results/fields.h"
#include "results/line_output.h"

// One line under construction, at most MAXLINE characters.
class Line {
 public:
  Line& text(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(buf_ + len_, s, n);
    len_ += static_cast<int>(n);
    return *this;
  }
  Line& fixed(double x, int w, int d) {
    fixed_field(x, w, d, buf_ + len_);
    len_ += w;
    return *this;
  }
  // A parameter's field: (12, 6), or wider when the value needs it.
  Line& parameter(double x) {
    len_ += parameter_field(x, MAXLINE - len_, buf_ + len_);
    return *this;
  }
  Line& integer(int k, int w) {
    integer_field(k, w, buf_ + len_);
    len_ += w;
    return *this;
  }
  int hand_to(LineOutput& out) const { return out.line(buf_, len_); }

 private:
  char buf_[MAXLINE];
  int len_ = 0;
};

// The lines of one report call. Once a line has failed nothing more is
// handed over, and that failure is the call's result.
class Lines {
 public:
  explicit Lines(LineOutput& out) : out_(out) {}
  void put(const Line& line) {
    if (err_ == 0) err_ = line.hand_to(out_);
  }
  void put(const char* text) { put(Line().text(text)); }
  bool ok() const { return err_ == 0; }
  int result() const { return err_; }

 private:
  LineOutput& out_;
  int err_ = 0;
};
