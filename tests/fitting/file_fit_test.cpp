// The one-file fit as a value: what each failure hands back (kind, errno,
// line, detail, and which files were named), a results file that holds
// exactly the report of the outcome handed back, P(V) files by the same
// steps, and files fitted on several threads at once, each getting its own
// results and its own failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "eos/pv_forms.h"
#include "fitting/file_fit.h"
#include "results/pv_report.h"
#include "results/report.h"
#include "results/results_file.h"
#include "scratch_dir.h"

namespace {

// Seven points of a smooth curve near its minimum (A^3, eV).
const char GOOD[] =
    "# volume energy\n"
    " 14.0 -3.9800\n"
    " 15.0 -4.0350\n"
    " 16.0 -4.0600\n"
    " 17.0 -4.0620\n"
    " 18.0 -4.0450\n"
    " 19.0 -4.0130\n"
    " 20.0 -3.9700\n";

// A P(V) set of seven points with sigmas (A^3, GPa).
const char PV_GOOD[] =
    "74.6923 0.153 0.3 0.03\n"
    "72.9955 3.766 0.3 0.03\n"
    "71.2766 8.144 0.3 0.03\n"
    "69.6402 13.235 0.3 0.03\n"
    "67.9402 18.711 0.3 0.03\n"
    "66.2232 24.937 0.3 0.03\n"
    "64.4637 32.202 0.3 0.03\n";

const EosForm& form_named(const char* name) { return *find_form(name); }
const PvForm& pv_bm3() { return *pv_form_of(form_named("birch-murnaghan")); }

// The results file that the outcome handed back renders to.
std::string report_of(const DataFileFit& f, const EosForm& form) {
  FitEnvironment environment;
  ResultsBuffer buffer;
  EXPECT_EQ(report_outcome(buffer, form, f.data.npts, f.data.vol, f.data.ene, f.outcome), 0);
  return std::string(buffer.text, buffer.size);
}
std::string report_of(const PvFileFit& f) {
  FitEnvironment environment;
  ResultsBuffer buffer;
  EXPECT_EQ(report_pv(buffer, pv_bm3(), f.data, f.outcome), 0);
  return std::string(buffer.text, buffer.size);
}

TEST(FileFit, AFittedFileHoldsTheReportOfTheOutcomeHandedBack) {
  ScratchDir dir;
  const std::string data = dir.write("gold.dat", GOOD);
  for (const char* name : {"murnaghan", "birch-murnaghan", "vinet"}) {
    const EosForm& form = form_named(name);
    DataFileFit f = fit_data_file(data.c_str(), form);
    ASSERT_EQ(f.failure.kind, FileFailure::none) << name << ": " << f.failure.detail;
    EXPECT_TRUE(f.written());
    EXPECT_EQ(f.data.npts, 7);
    EXPECT_EQ(std::string(f.results), dir.file("gold.res"));
    EXPECT_EQ(std::string(f.results_path), dir.file("gold.res"));
    EXPECT_EQ(std::string(f.data_path), data);
    EXPECT_EQ(dir.read("gold.res"), report_of(f, form)) << name;
  }
}

TEST(FileFit, APvFileGoesThroughTheSameSteps) {
  ScratchDir dir;
  const std::string data = dir.write("mgo.dat", PV_GOOD);
  PvFileFit f = fit_pv_data_file(data.c_str(), pv_bm3(), HeldParameters());
  ASSERT_EQ(f.failure.kind, FileFailure::none) << f.failure.detail;
  EXPECT_EQ(f.data.npts, 7);
  EXPECT_EQ(f.data.columns, 4);
  EXPECT_EQ(dir.read("mgo.res"), report_of(f));

  dir.write("bad.dat", std::string(PV_GOOD) + "60.0 40.0 -0.1 0.03\n");
  f = fit_pv_data_file(dir.file("bad.dat").c_str(), pv_bm3(), HeldParameters());
  EXPECT_EQ(f.failure.kind, FileFailure::bad_data);
  EXPECT_EQ(f.failure.line, 8);
  EXPECT_STREQ(f.failure.detail, "line 8: a sigma must be greater than 0");
  EXPECT_EQ(access(dir.file("bad.res").c_str(), F_OK), -1);
}

// One failure of an energy-volume file: how its files are laid out, and
// what the fit hands back.
struct FailureCase {
  const char* what;
  std::function<void(const ScratchDir&)> lay_out;  // makes data.dat (and what stands in the way)
  FileFailure::Kind kind;
  int err;
  long long line;
  const char* detail;  // the start of the detail
  bool written;
};

const FailureCase FAILURES[] = {
    {"no data file", [](const ScratchDir&) {}, FileFailure::open_data, ENOENT, 0, "", false},
    {"a directory for data", [](const ScratchDir& d) { mkdir(d.file("data.dat").c_str(), 0755); },
     FileFailure::open_data, EISDIR, 0, "", false},
    {"a bad line", [](const ScratchDir& d) { d.write("data.dat", " 14.0 -3.98\n 15.0 x\n"); }, FileFailure::bad_data,
     0, 2, "Error reading data in data line 2", false},
    {"too few points", [](const ScratchDir& d) { d.write("data.dat", " 14.0 -3.98\n 15.0 -4.03\n"); },
     FileFailure::bad_data, 0, 0, "Number of data points = 2 is too small", false},
    {"one value on a line", [](const ScratchDir& d) { d.write("data.dat", " 14.0 -3.98\n 15.0\n"); },
     FileFailure::short_line, 0, 2, "", false},
    {"a directory for results",
     [](const ScratchDir& d) {
       d.write("data.dat", GOOD);
       mkdir(d.file("data.res").c_str(), 0755);
     },
     FileFailure::open_results, EISDIR, 0, "", false},
    {"results that are the data file",
     [](const ScratchDir& d) {
       d.write("data.dat", GOOD);
       ASSERT_EQ(link(d.file("data.dat").c_str(), d.file("data.res").c_str()), 0);
     },
     FileFailure::open_results, 0, 0, "", false},
    {"a fit that fails",
     [](const ScratchDir& d) { d.write("data.dat", " 15.0 -4.0\n 15.0 -4.1\n 15.0 -4.2\n 16.0 -4.0\n 16.0 -4.1\n"); },
     FileFailure::fit, 0, 0, "Fit failed: ", true},
};

TEST(FileFit, EachFailureIsHandedBackWithItsErrnoLineAndDetail) {
  for (const FailureCase& c : FAILURES) {
    ScratchDir dir;
    c.lay_out(dir);
    const std::string data = dir.file("data.dat");
    DataFileFit f = fit_data_file(data.c_str(), default_form());
    EXPECT_EQ(f.failure.kind, c.kind) << c.what;
    EXPECT_EQ(f.failure.err, c.err) << c.what;
    EXPECT_EQ(f.failure.line, c.line) << c.what;
    EXPECT_EQ(std::string(f.failure.detail).rfind(c.detail, 0), 0u) << c.what << ": " << f.failure.detail;
    EXPECT_EQ(f.written(), c.written) << c.what;
    EXPECT_EQ(std::string(f.data_path), data) << c.what;
    // The results file is named once the data are read, whatever came after.
    const bool read = c.kind == FileFailure::open_results || c.kind == FileFailure::fit;
    EXPECT_EQ(std::string(f.results), read ? dir.file("data.res") : "") << c.what;
    if (c.written) {
      EXPECT_EQ(dir.read("data.res"), report_of(f, default_form())) << c.what;
    }
  }
}

TEST(FileFit, TheCallersFloatingPointEnvironmentIsLeftAsItWas) {
  ScratchDir dir;
  const std::string data = dir.write("gold.dat", GOOD);
  set_default_fp_environment();
  const unsigned before = fp_state().control;
  DataFileFit fitted = fit_data_file(data.c_str(), default_form());
  EXPECT_EQ(fp_state().control, before);
  // The same fit as in the fit's own environment.
  set_fp_environment();
  DataFileFit again = fit_data_file(data.c_str(), default_form());
  set_default_fp_environment();
  EXPECT_EQ(std::memcmp(fitted.outcome.x, again.outcome.x, sizeof fitted.outcome.x), 0);
}

// Files fitted on several threads at once, each a few hundred times: every
// fit gets the numbers, the results and the failure it gets alone.
TEST(FileFit, ThreadsFitTheirOwnFilesAtOnce) {
  ScratchDir dir;
  const std::string good = dir.write("good.dat", GOOD);
  const std::string bad = dir.write("bad.dat", std::string(GOOD) + " 21.0 -3.9O\n");
  const std::string pv = dir.write("pv.dat", PV_GOOD);
  const std::string pv_bad = dir.write("pv_bad.dat", std::string(PV_GOOD) + "60.0\n");
  const DataFileFit good_alone = fit_data_file(good.c_str(), form_named("vinet"));
  const std::string good_results = dir.read("good.res");
  const PvFileFit pv_alone = fit_pv_data_file(pv.c_str(), pv_bm3(), HeldParameters());
  const std::string pv_results = dir.read("pv.res");
  ASSERT_EQ(good_alone.failure.kind, FileFailure::none);
  ASSERT_EQ(pv_alone.failure.kind, FileFailure::none);

  constexpr int ROUNDS = 300;
  std::vector<std::string> wrong(4);
  auto note = [&wrong](int t, int round, const std::string& what) {
    if (wrong[t].empty()) wrong[t] = "round " + std::to_string(round) + ": " + what;
  };
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int r = 0; r < ROUNDS; ++r) {
      DataFileFit f = fit_data_file(good.c_str(), form_named("vinet"));
      if (f.failure.kind != FileFailure::none) note(0, r, f.failure.detail);
      if (std::memcmp(f.outcome.x, good_alone.outcome.x, sizeof f.outcome.x) != 0) note(0, r, "other numbers");
    }
  });
  threads.emplace_back([&] {
    for (int r = 0; r < ROUNDS; ++r) {
      DataFileFit f = fit_data_file(bad.c_str(), form_named("vinet"));
      if (f.failure.kind != FileFailure::bad_data || f.failure.line != 8 ||
          std::strcmp(f.failure.detail, "Error reading data in data line 8") != 0 || f.results[0] != '\0')
        note(1, r, f.failure.detail);
    }
  });
  threads.emplace_back([&] {
    for (int r = 0; r < ROUNDS; ++r) {
      PvFileFit f = fit_pv_data_file(pv.c_str(), pv_bm3(), HeldParameters());
      if (f.failure.kind != FileFailure::none) note(2, r, f.failure.detail);
      if (std::memcmp(f.outcome.q, pv_alone.outcome.q, sizeof f.outcome.q) != 0) note(2, r, "other numbers");
    }
  });
  threads.emplace_back([&] {
    for (int r = 0; r < ROUNDS; ++r) {
      PvFileFit f = fit_pv_data_file(pv_bad.c_str(), pv_bm3(), HeldParameters());
      if (f.failure.kind != FileFailure::bad_data || f.failure.line != 8 ||
          std::strncmp(f.failure.detail, "line 8: ", 8) != 0)
        note(3, r, f.failure.detail);
    }
  });
  for (std::thread& t : threads) t.join();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
  EXPECT_EQ(dir.read("good.res"), good_results);
  EXPECT_EQ(dir.read("pv.res"), pv_results);
}

}  // namespace
