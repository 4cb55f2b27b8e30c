// The run path allocates nothing: every stage works on fixed-size arrays
// that its caller hands it. This test counts the heap allocations that the reader, the
// starting estimate, the fit, the model and the report make on a data set
// of 401 points, through replacements of operator new and of malloc and
// its relatives that count while a stage runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

#include "data_file.h"
#include "eos/estimate.h"
#include "eos/fit.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/murnaghan.h"
#include "fit_arrays.h"
#include "io.h"
#include "results/form_texts.h"
#include "results/report.h"
#include "results/results_file.h"

namespace {

bool counting = false;
long allocations = 0;

void count() {
  if (counting) ++allocations;
}

// The allocations that fn makes.
template <class Fn>
long allocations_of(Fn fn) {
  allocations = 0;
  counting = true;
  fn();
  counting = false;
  return allocations;
}

}  // namespace

// glibc's own entry points do the work; the replacements only count. (Not
// with a sanitizer, which brings its own allocator: the memory tests are
// left out of that build.)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

void* operator new(std::size_t size) {
  count();
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  count();
  return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }

// malloc and its relatives, for the C and Fortran code.
extern "C" {
void* malloc(std::size_t size) {
  count();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  count();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
  count();
  return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) { return memalign(align, size); }
int posix_memalign(void** out, std::size_t align, std::size_t size) {
  void* p = memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

// 401 (volume, energy) lines in angstrom^3 and eV, from a Murnaghan curve
// with a little wobble, so that the fit has real work to do.
std::string data_file() {
  std::string text = "# 401 points\n";
  char line[80];
  for (int i = 0; i < 401; ++i) {
    double v = 12.0 + 0.025 * i, b = 0.5, bp = 4.5, v0 = 16.5;
    double e = b * v / bp * (std::pow(v0 / v, bp) / (bp - 1.0) + 1.0) - b * v0 / (bp - 1.0) - 3.4 +
               1e-4 * std::sin(i);
    std::snprintf(line, sizeof line, " %.8f %.8f\n", v, e);
    text += line;
  }
  return text;
}

TEST(Allocation, NoStageOfTheRunPathAllocates) {
  std::string text = data_file();
  InputStream in(text.data(), text.size());
  DataReadResult read;
  static DataSet set;
  EXPECT_EQ(allocations_of([&] { read = read_data_lines(in, set); }), 0) << "reader";
  ASSERT_EQ(read.kind, DataReadResult::none);
  use_data_set(set);
  ASSERT_EQ(npts, 401);

  EXPECT_EQ(allocations_of([] { starting_estimate(npts, vol, ene, X); }), 0) << "starting estimate";
  EXPECT_EQ(allocations_of([] { fit(); }), 0) << "fit";
  EXPECT_GT(nfev, 0);
  EXPECT_EQ(allocations_of([] {
              double e, p, h;
              for (int i = 0; i < npts; ++i) eosval(X, vol[i], &e, &p, &h);
            }),
            0)
      << "model";

  ResultsFile file;
  file.fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(file.fd, 0);
  int written = -1;
  EXPECT_EQ(allocations_of([&] {
              written = report_estimate(file, form_texts(default_form()).start_title, X);
              if (written == 0) written = report_fit(file, default_form(), info, npts, vol, ene, Y, X);
            }),
            0)
      << "report";
  EXPECT_EQ(written, 0);
  ::close(file.fd);
}

// Every other form: its start, its fit (the linear solves on fixed-size
// matrices, lmder) and the rendering of its results file, on 401 points.
TEST(Allocation, NoFormsFitOrReportAllocates) {
  std::string text = data_file();
  InputStream in(text.data(), text.size());
  static DataSet set;
  ASSERT_EQ(read_data_lines(in, set).kind, DataReadResult::none);
  use_data_set(set);
  static FormOutcome out;
  static FormWork work;
  static ResultsBuffer buffer;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& f = EOS_FORMS[k];
    EXPECT_EQ(allocations_of([&] { fit_form(f, npts, vol, ene, out, work); }), 0) << f.name << " fit";
    EXPECT_GE(out.info, 1) << f.name;
    buffer.size = 0;
    EXPECT_EQ(allocations_of([&] { (void)report_outcome(buffer, f, npts, vol, ene, out); }), 0) << f.name << " report";
  }
}

// The counting itself works: one allocation is seen from C++ and from C.
TEST(Allocation, TheCountSeesAnAllocation) {
  EXPECT_EQ(allocations_of([] { delete new int(1); }), 1);
  EXPECT_EQ(allocations_of([] { std::free(std::malloc(16)); }), 1);
}

}  // namespace
