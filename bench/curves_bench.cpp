// Speed of one curve in memory, the Python module's work without Python,
// against the fit's own:
//
//   fit/FORM/FAMILY: fit_form alone on the curves' points, converted to
//     bohr^3 and Ry beforehand: the fit's own time.
//   curve/FORM/FAMILY: fit_curve, what the module runs for each curve: the
//     points' checks and conversion, the fit, its record and analysis.
//   pool/FORM/FAMILY/threads:T: the curves through CurveBatch, fit_many's
//     pool, on T threads (1 and every core), without Python: how far the
//     pool itself scales; pool-deferred/... the same with the analysis
//     deferred, as fit_many's result objects have it.
//   every-core/FORM/FAMILY: fit_form on every core at once, each thread
//     fitting all the curves with nothing shared but them: the time per
//     curve on the clock. fit/ over it is the speed-up that the cores give
//     fits that never wait for each other, the most a pool can reach on
//     the machine: a core whose clock slows while all are busy lowers it.
//
// Each reports us_per_curve. The curves are those of MURNAGHAN_BENCH_CURVES
// when it names a file (bench/fit_many_bench.py writes its curves there, so
// that both time the same ones: an int32 count and an int32 number of
// points, then each curve's volumes and energies as doubles, A^3 and eV),
// or else 10,000 curves of 7 points of a Birch-Murnaghan crystal made here
// with energies near zero (FAMILY "near-zero") and absolute (-10 to -1 eV,
// "absolute").
#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "fitting/curve_batch.h"
#include "units.h"

namespace {

struct Curves {
  int count = 0, points = 0;
  std::vector<double> volumes, energies;  // count x points, A^3 and eV
};

// The curves made here: V0 10 to 40 A^3, B0 50 to 300 GPa, BP 3.5 to 5.5,
// seven volumes from 0.94 to 1.06 of V0, a noise of 1e-5 eV, all from a
// fixed sequence.
Curves made_curves(double e0_low, double e0_high) {
  Curves c;
  c.count = 10000;
  c.points = 7;
  unsigned s = 18u;
  auto uniform = [&s](double a, double b) {
    s = s * 1103515245u + 12345u;
    return a + (b - a) * static_cast<double>(s >> 8 & 0xffffff) / 16777216.0;
  };
  for (int k = 0; k < c.count; ++k) {
    double v0 = uniform(10, 40), b0 = uniform(50, 300) / 160.2176634, bp = uniform(3.5, 5.5);
    double e0 = uniform(e0_low, e0_high);
    for (int i = 0; i < c.points; ++i) {
      double v = v0 * (0.94 + 0.02 * i), x = std::pow(v0 / v, 2.0 / 3.0);
      c.volumes.push_back(v);
      c.energies.push_back(e0 + 9.0 * v0 * b0 / 16.0 * ((x - 1) * (x - 1) * (x - 1) * bp +
                                                        (x - 1) * (x - 1) * (6 - 4 * x)) +
                           uniform(-1e-5, 1e-5));
    }
  }
  return c;
}

// The curves of the file, or null when there is none to read.
std::unique_ptr<Curves> file_curves(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  auto c = std::make_unique<Curves>();
  std::int32_t head[2];
  bool read = std::fread(head, sizeof head, 1, f) == 1 && head[0] > 0 && head[1] > 0;
  if (read) {
    c->count = head[0];
    c->points = head[1];
    size_t n = static_cast<size_t>(c->count) * static_cast<size_t>(c->points);
    c->volumes.resize(n);
    c->energies.resize(n);
    for (int k = 0; k < c->count && read; ++k)
      read = std::fread(&c->volumes[static_cast<size_t>(k) * c->points], sizeof(double), c->points, f) ==
                 static_cast<size_t>(c->points) &&
             std::fread(&c->energies[static_cast<size_t>(k) * c->points], sizeof(double), c->points, f) ==
                 static_cast<size_t>(c->points);
  }
  std::fclose(f);
  return read ? std::move(c) : nullptr;
}

void fit_alone(benchmark::State& state, const EosForm* form, const Curves* c) {
  const size_t m = static_cast<size_t>(c->points);
  std::vector<double> vol(c->volumes.size()), ene(c->energies.size());
  for (size_t i = 0; i < vol.size(); ++i) {
    vol[i] = c->volumes[i] / BOHR3_IN_ANGS3;
    ene[i] = c->energies[i] / RY_IN_EV;
  }
  auto outcome = std::make_unique<FormOutcome>();
  auto work = std::make_unique<FormWork>();
  // The fit's floating-point environment, as a run sets it (fit_curve sets
  // its own): each thread's own, when every core fits.
  FitEnvironment environment;
  for (auto _ : state)
    for (int k = 0; k < c->count; ++k) {
      fit_form(*form, c->points, &vol[k * m], &ene[k * m], *outcome, *work);
      benchmark::DoNotOptimize(outcome->x[1]);
    }
  state.counters["us_per_curve"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * c->count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void curve_of_module(benchmark::State& state, const EosForm* form, const Curves* c) {
  const size_t m = static_cast<size_t>(c->points);
  auto out = std::make_unique<CurveResult>();
  auto work = std::make_unique<CurveWork>();
  for (auto _ : state)
    for (int k = 0; k < c->count; ++k) {
      fit_curve(*form, c->points, &c->volumes[k * m], &c->energies[k * m], CurveOptions(), *work, out.get());
      benchmark::DoNotOptimize(out->q[Q_V0]);
    }
  state.counters["us_per_curve"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * c->count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void pool(benchmark::State& state, const EosForm* form, const Curves* c, bool deferred) {
  const size_t m = static_cast<size_t>(c->points);
  CurveOptions options;
  options.defer_analysis = deferred;
  // Kept from one batch to the next, as the module keeps its own.
  static CurvePool workers;
  // The results in a vector, as fit_many's columns keep numbers.
  struct Kept final : ResultSink {
    explicit Kept(size_t count) : out(count) {}
    CurveResult* result_for(size_t i, CurveWork&) override { return &out[i]; }
    void completed(size_t, CurveResult&) override {}
    std::vector<CurveResult> out;
  } kept(static_cast<size_t>(c->count));
  for (auto _ : state) {
    CurveBatch batch(*form, options, kept.out.size(), static_cast<int>(state.range(0)), workers, kept);
    for (int k = 0; k < c->count; ++k) batch.add(Curve{c->points, &c->volumes[k * m], &c->energies[k * m]});
    for (size_t chunk = 0; chunk < batch.chunks(); ++chunk)
      while (!batch.wait_chunk(chunk, std::chrono::milliseconds(1000))) {
      }
  }
  state.counters["us_per_curve"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * c->count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

int cores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, Curves*>> families;
  const char* path = std::getenv("MURNAGHAN_BENCH_CURVES");
  static std::unique_ptr<Curves> from_file;
  static Curves near_zero, absolute;
  if (path && *path) {
    from_file = file_curves(path);
    if (!from_file) {
      std::fprintf(stderr, "curves_bench: cannot read the curves of %s\n", path);
      return 1;
    }
    families.emplace_back("file", from_file.get());
  } else {
    near_zero = made_curves(-0.01, 0.01);
    absolute = made_curves(-10.0, -1.0);
    families.emplace_back("near-zero", &near_zero);
    families.emplace_back("absolute", &absolute);
  }
  for (int k = 0; k < EOS_FORM_COUNT; ++k)
    for (auto& family : families) {
      const EosForm* form = &EOS_FORMS[k];
      std::string suffix = std::string(form->name) + "/" + family.first;
      benchmark::RegisterBenchmark(("fit/" + suffix).c_str(), fit_alone, form, family.second)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("curve/" + suffix).c_str(), curve_of_module, form, family.second)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("every-core/" + suffix).c_str(), fit_alone, form, family.second)
          ->Threads(cores())
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      for (bool deferred : {false, true})
        benchmark::RegisterBenchmark(((deferred ? "pool-deferred/" : "pool/") + suffix).c_str(), pool, form,
                                     family.second, deferred)
            ->Arg(1)
            ->Arg(cores())
            ->ArgName("threads")
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
