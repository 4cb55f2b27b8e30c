// Speed of every equation-of-state form in a batch.
//
//   forms/NAME: run_batch with --eos NAME over 1000 data files of 7 points
//     each (0.94 to 1.06 of V0, the curves of the code-verification
//     studies), Birch-Murnaghan data of varied parameters with a noise of
//     1e-5 eV, every results file written to disk as murnaghan-fit --batch
//     writes it. Reports the time per file (us_per_file) and, for every form
//     after the default one, that time over the default's (vs_default).
//   fit/NAME: the fit alone, fit_form in memory on the same 1000 curves
//     (bohr^3 and Ry), without reading or writing files: us_per_fit and
//     vs_default as above. Most of a batch's time is the files'.
//   fit/murnaghan+refine: the default fit with fit_form's refine option,
//     polished to the least-squares minimum; vs_default its time over the
//     plain default fit's.
//   fit/NAME+BP=4.5: the fit with BP held at 4.5 (--fix BP=4.5): the form's
//     own fit, then the free parameters' from it; vs_default as above.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogue/batch.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "units.h"
#include "scratch_dir.h"

namespace {

constexpr int FILES = 1000;
constexpr int POINTS = 7;

// Data file k: eV and cubic angstrom, a fixed sequence of parameters and
// noise, so that every run of the benchmark fits the same files.
std::string data_file(int k) {
  double e0 = -10.0 + 0.001 * (k % 97), v0 = 15.0 + 0.01 * (k % 503);
  double b0 = 0.6 + 0.001 * (k % 311), bp = 4.0 + 0.002 * (k % 251);
  std::string text = "# volume (A^3)   energy (eV)\n";
  unsigned noise = 12345u + static_cast<unsigned>(k);
  for (int i = 0; i < POINTS; ++i) {
    double v = v0 * (0.94 + 0.12 * i / (POINTS - 1));
    double x = std::pow(v0 / v, 2.0 / 3.0) - 1.0;
    noise = noise * 1103515245u + 12345u;
    double e = e0 + 9.0 * v0 * b0 / 16.0 * (x * x * x * bp + x * x * (6.0 - 4.0 * (x + 1.0))) +
               1e-5 * (static_cast<double>(noise >> 16 & 0x7fff) / 32767.0 - 0.5);
    char line[64];
    std::snprintf(line, sizeof line, " %.8f %.10f\n", v, e);
    text += line;
  }
  return text;
}

double default_us_per_file = 0.0;
double default_us_per_fit = 0.0;

// The curves of the data files, as the data file reader converts them.
struct Curve {
  double vol[POINTS], ene[POINTS];
};

std::vector<Curve> curves() {
  std::vector<Curve> all(FILES);
  for (int k = 0; k < FILES; ++k) {
    const std::string text = data_file(k);
    size_t at = text.find('\n') + 1;
    for (int i = 0; i < POINTS; ++i) {
      double v, e;
      std::sscanf(text.c_str() + at, " %lf %lf", &v, &e);
      all[k].vol[i] = v / BOHR3_IN_ANGS3;
      all[k].ene[i] = e / RY_IN_EV;
      at = text.find('\n', at) + 1;
    }
  }
  return all;
}

void BM_fit(benchmark::State& state, const EosForm* form, FitOptions options) {
  const std::vector<Curve> all = curves();
  FormOutcome out;
  FormWork work;
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const Curve& c : all) {
      fit_form(*form, POINTS, c.vol, c.ene, out, work, options);
      benchmark::DoNotOptimize(out.x[1]);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * FILES);
  const double us_per_fit = seconds * 1e6 / (static_cast<double>(state.iterations()) * FILES);
  state.counters["us_per_fit"] = us_per_fit;
  if (form == &default_form() && !options.refine && !options.held.any()) default_us_per_fit = us_per_fit;
  else if (default_us_per_fit > 0.0) state.counters["vs_default"] = us_per_fit / default_us_per_fit;
}

void BM_form(benchmark::State& state, const EosForm* form) {
  ScratchDir dir;
  std::vector<std::string> names;
  for (int k = 0; k < FILES; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "set%04d.dat", k);
    names.push_back(dir.write(name, data_file(k)));
  }
  std::vector<char*> argv;
  for (std::string& n : names) argv.push_back(&n[0]);
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (run_batch(FILES, argv.data(), *form) != 0) state.SkipWithError("a file of the batch failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * FILES);
  const double us_per_file = seconds * 1e6 / (static_cast<double>(state.iterations()) * FILES);
  state.counters["us_per_file"] = us_per_file;
  if (form == &default_form()) default_us_per_file = us_per_file;
  else if (default_us_per_file > 0.0) state.counters["vs_default"] = us_per_file / default_us_per_file;
}

// One benchmark per form, the default first, in the table's order.
const int registered = [] {
  for (int k = 0; k < EOS_FORM_COUNT; ++k)
    benchmark::RegisterBenchmark((std::string("forms/") + EOS_FORMS[k].name + "/1000x7").c_str(), BM_form,
                                 &EOS_FORMS[k])
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  FitOptions refined, held;
  refined.refine = true;
  held.held.held[PV_BP] = true;
  held.held.value[PV_BP] = 4.5;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    benchmark::RegisterBenchmark((std::string("fit/") + EOS_FORMS[k].name + "/1000x7").c_str(), BM_fit,
                                 &EOS_FORMS[k], FitOptions())
        ->Unit(benchmark::kMillisecond);
    if (EOS_FORMS[k].fit_end == FitEnd::at_tolerance)
      benchmark::RegisterBenchmark((std::string("fit/") + EOS_FORMS[k].name + "+refine/1000x7").c_str(), BM_fit,
                                   &EOS_FORMS[k], refined)
          ->Unit(benchmark::kMillisecond);
  }
  for (int k = 0; k < EOS_FORM_COUNT; ++k)
    benchmark::RegisterBenchmark((std::string("fit/") + EOS_FORMS[k].name + "+BP=4.5/1000x7").c_str(), BM_fit,
                                 &EOS_FORMS[k], held)
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
