// A material's arrays checked into a run's input, and many materials run on
// the pool's workers.
#include "thermal/qha_arrays.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "eos/fp_environment.h"
#include "run_limits.h"
#include "units.h"

namespace {

std::string count_text(size_t n, const char* what) { return std::to_string(n) + " " + what; }

// The first entry of x that is not finite, or x.size().
size_t first_not_finite(const std::vector<double>& x) {
  for (size_t i = 0; i < x.size(); ++i)
    if (!std::isfinite(x[i])) return i;
  return x.size();
}

// Whether a [t][v] table of nt rows of nv holds finite numbers; why names
// it and the place.
bool table_is_sound(const std::vector<double>& x, const char* what, size_t nv, std::string* why) {
  const size_t bad = first_not_finite(x);
  if (bad == x.size()) return true;
  *why =
      std::string(what) + "[" + std::to_string(bad / nv) + ", " + std::to_string(bad % nv) + "] is not a finite number";
  return false;
}

bool shapes_agree(const QhaArrays& a, std::string* why) {
  const size_t nv = a.volumes.size(), nt = a.temperatures.size();
  if (nv < static_cast<size_t>(QHA_FEWEST_VOLUMES) || nv > static_cast<size_t>(MAXPTS)) {
    *why = count_text(nv, "volumes") + ": a run takes " + std::to_string(QHA_FEWEST_VOLUMES) + " to " +
           std::to_string(MAXPTS);
    return false;
  }
  if (nt < static_cast<size_t>(QHA_FEWEST_TEMPERATURES)) {
    *why =
        count_text(nt, "temperatures") + ", fewer than the " + std::to_string(QHA_FEWEST_TEMPERATURES) + " a run needs";
    return false;
  }
  const size_t energies = a.energies_by_temperature ? nt * nv : nv;
  if (a.energies.size() != energies) {
    *why = count_text(a.energies.size(), "energies") + " for " +
           (a.energies_by_temperature ? count_text(nt, "temperatures") + " of " : std::string()) +
           count_text(nv, "volumes");
    return false;
  }
  const std::vector<double>* tables[3] = {&a.free_energy, &a.entropy, &a.heat_capacity};
  const char* names[3] = {"free_energy", "entropy", "cv"};
  for (int k = 0; k < 3; ++k)
    if (tables[k]->size() != nt * nv) {
      *why = std::string(names[k]) + " has " + std::to_string(tables[k]->size()) + " entries, not one for each of " +
             count_text(nt, "temperatures") + " and " + count_text(nv, "volumes");
      return false;
    }
  return true;
}

bool numbers_are_sound(const QhaArrays& a, std::string* why) {
  const size_t nv = a.volumes.size();
  for (size_t v = 0; v < nv; ++v) {
    if (!std::isfinite(a.volumes[v]) || !(a.volumes[v] > 0.0)) {
      *why = "volumes[" + std::to_string(v) + "] is not a finite volume above 0";
      return false;
    }
    for (size_t w = 0; w < v; ++w)
      if (a.volumes[w] == a.volumes[v]) {
        *why =
            "volumes[" + std::to_string(v) + "] equals volumes[" + std::to_string(w) + "]: the volumes must all differ";
        return false;
      }
  }
  for (size_t t = 0; t < a.temperatures.size(); ++t)
    if (!std::isfinite(a.temperatures[t]) || (t > 0 && !(a.temperatures[t] > a.temperatures[t - 1]))) {
      *why = "temperatures[" + std::to_string(t) + "] is not a finite temperature above the one before";
      return false;
    }
  if (a.energies_by_temperature) {
    if (!table_is_sound(a.energies, "electronic_energies", nv, why)) return false;
  } else if (first_not_finite(a.energies) != nv) {
    *why = "energies[" + std::to_string(first_not_finite(a.energies)) + "] is not a finite number";
    return false;
  }
  return table_is_sound(a.free_energy, "free_energy", nv, why) && table_is_sound(a.entropy, "entropy", nv, why) &&
         table_is_sound(a.heat_capacity, "cv", nv, why);
}

// One table's rows, [t][v].
std::vector<std::vector<double>> rows_of(const std::vector<double>& x, size_t nt, size_t nv) {
  std::vector<std::vector<double>> out(nt);
  for (size_t t = 0; t < nt; ++t) out[t].assign(x.begin() + t * nv, x.begin() + (t + 1) * nv);
  return out;
}

}  // namespace

bool qha_input_of_arrays(const QhaArrays& a, double pv_gpa, QhaInput* out, std::string* why) {
  if (!shapes_agree(a, why) || !numbers_are_sound(a, why)) return false;
  const size_t nv = a.volumes.size(), nt = a.temperatures.size();
  *out = QhaInput();
  out->volume = a.volumes;
  out->temperature = a.temperatures;
  out->entropy = rows_of(a.entropy, nt, nv);
  out->heat_capacity = rows_of(a.heat_capacity, nt, nv);
  out->free_energy.assign(nt, std::vector<double>(nv));
  // The energies with the PV term as the phonon tool adds it, V P / (its
  // GPa per eV/A^3); nothing added at pv_gpa 0.
  std::vector<double> electronic = a.energies;
  if (pv_gpa != 0.0)
    for (size_t i = 0; i < electronic.size(); ++i)
      electronic[i] += phonon_tools_pv(a.volumes[i % nv], pv_gpa);
  for (size_t t = 0; t < nt; ++t)
    for (size_t v = 0; v < nv; ++v) {
      // kJ/mol to eV as the phonon tools divide.
      out->free_energy[t][v] = a.free_energy[t * nv + v] / KJ_PER_MOL_PER_EV;
    }
  if (a.energies_by_temperature) {
    // F_el(V, T) in place of E(V), which is 0 then.
    out->electronic_free_energy = rows_of(electronic, nt, nv);
    out->energy.assign(nv, 0.0);
  } else {
    out->energy = electronic;
  }
  return true;
}

namespace {

// The runs of many materials: each worker, and the caller, takes the next
// material not yet taken until none is left.
class QhaManyJob : public PoolJob<QhaSpace> {
 public:
  QhaManyJob(const std::vector<QhaInput>& inputs, const std::vector<QhaOptions>& options,
             std::vector<QhaResult>& results)
      : inputs_(inputs), options_(options), results_(results) {}

  void run(QhaSpace&) override { work(); }
  void leave() override {
    std::lock_guard<std::mutex> lock(mutex_);
    --staying_;
    left_.notify_all();
  }
  // Counted before the workers are lent, so that none can leave first;
  // those the pool could not lend taken back after.
  void expect(int workers) {
    std::lock_guard<std::mutex> lock(mutex_);
    staying_ += workers;
  }
  void wait_for_workers() {
    std::unique_lock<std::mutex> lock(mutex_);
    left_.wait(lock, [this] { return staying_ == 0; });
  }
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  // The fit's environment on this thread for the runs it takes.
  void work() {
    FitEnvironment environment;
    for (;;) {
      const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= inputs_.size() || stopped_.load(std::memory_order_relaxed)) return;
      try {
        results_[i] = run_qha(inputs_[i], options_[i]);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopped_.store(true, std::memory_order_relaxed);
      }
    }
  }

 private:
  const std::vector<QhaInput>& inputs_;
  const std::vector<QhaOptions>& options_;
  std::vector<QhaResult>& results_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable left_;
  int staying_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

std::vector<QhaResult> run_qha_many(const std::vector<QhaInput>& inputs, const std::vector<QhaOptions>& options,
                                    int threads, QhaPool& pool) {
  std::vector<QhaResult> results(inputs.size());
  QhaManyJob job(inputs, options, results);
  const int wanted = threads > 1 ? std::min<int>(threads, static_cast<int>(inputs.size())) - 1 : 0;
  if (wanted > 0) {
    job.expect(wanted);
    const int lent = pool.lend(job, wanted);
    job.expect(lent - wanted);
  }
  job.work();
  job.wait_for_workers();
  job.rethrow();
  return results;
}

namespace {

// Temperatures [first, last] of in, as an input of their own.
QhaInput temperatures_of(const QhaInput& in, size_t first, size_t last) {
  QhaInput part;
  part.volume = in.volume;
  part.energy = in.energy;
  part.temperature.assign(in.temperature.begin() + first, in.temperature.begin() + last + 1);
  part.free_energy.assign(in.free_energy.begin() + first, in.free_energy.begin() + last + 1);
  part.entropy.assign(in.entropy.begin() + first, in.entropy.begin() + last + 1);
  part.heat_capacity.assign(in.heat_capacity.begin() + first, in.heat_capacity.begin() + last + 1);
  if (!in.electronic_free_energy.empty())
    part.electronic_free_energy.assign(in.electronic_free_energy.begin() + first,
                                       in.electronic_free_energy.begin() + last + 1);
  return part;
}

// Rows [from, end) of part after those of whole.
void append_rows(const QhaResult& part, size_t from, QhaResult& whole) {
  std::vector<double> QhaResult::*const columns[] = {&QhaResult::temperature,
                                                     &QhaResult::volume,
                                                     &QhaResult::volume_err,
                                                     &QhaResult::gibbs,
                                                     &QhaResult::gibbs_err,
                                                     &QhaResult::bulk_modulus,
                                                     &QhaResult::bulk_modulus_err,
                                                     &QhaResult::bulk_modulus_derivative,
                                                     &QhaResult::thermal_expansion,
                                                     &QhaResult::thermal_expansion_err,
                                                     &QhaResult::heat_capacity_p,
                                                     &QhaResult::heat_capacity_p_polyfit,
                                                     &QhaResult::heat_capacity_p_consistent,
                                                     &QhaResult::gruneisen};
  for (auto c : columns) (whole.*c).insert((whole.*c).end(), (part.*c).begin() + from, (part.*c).end());
  whole.flags.insert(whole.flags.end(), part.flags.begin() + from, part.flags.end());
  whole.parameters.insert(whole.parameters.end(), part.parameters.begin() + from, part.parameters.end());
}

}  // namespace

QhaResult run_qha_on_threads(const QhaInput& in, const QhaOptions& options, int threads, QhaPool& pool) {
  const size_t rows = static_cast<size_t>(qha_fitted_count(in.temperature, options.t_max) - 1);
  const size_t parts = std::max<size_t>(1, std::min<size_t>(threads, rows / QHA_ROWS_PER_THREAD));
  if (parts == 1) return run_qha(in, options);
  // Part k has rows [k rows / parts, (k + 1) rows / parts) and the fit of
  // the temperature after its last, and every part but the first that of
  // the one before its first: each part's run fits all its temperatures
  // (its t_max is its last) and gives a row for all but the last.
  std::vector<QhaInput> inputs;
  std::vector<QhaOptions> each;
  std::vector<size_t> skipped;
  for (size_t k = 0; k < parts; ++k) {
    const size_t a = k * rows / parts, b = (k + 1) * rows / parts;
    const size_t first = a == 0 ? 0 : a - 1;
    inputs.push_back(temperatures_of(in, first, b));
    each.push_back(options);
    each.back().t_max = in.temperature[b];
    skipped.push_back(a - first);
  }
  const std::vector<QhaResult> results = run_qha_many(inputs, each, static_cast<int>(parts), pool);
  QhaResult whole;
  whole.form = results[0].form;
  whole.pressure_gpa = results[0].pressure_gpa;
  for (size_t k = 0; k < parts; ++k) append_rows(results[k], skipped[k], whole);
  return whole;
}
