#!/usr/bin/env python3
"""Benchmark of the Python module against the fit's own time in C++:
fit_many on 10,000 curves of 7 points, for every form, with energies near
zero and absolute energies of a cell, per curve:

  C++ fit       fit_form alone on the same curves (bench/curves_bench.cpp,
                run here on the curves this script writes for it);
  C++ curve     fit_curve, the module's work for a curve without Python: the
                points' checks, the fit, its record and analysis;
  1 thread      fit_many(threads=1), a result object a curve, and with
                columns=True, numpy arrays;
  1 read        fit_many(threads=1), then every result's rms read: a result
                makes its analysis (errors, rms, flags) when first asked
                for one of them, so this is the time of a caller that
                reads them all;
  all threads   the same on every core (threads=0);
  ceiling       fit_form on every core at once, each thread fitting all the
                curves with nothing shared: one thread's time over it is
                the speed-up of fits that never wait for each other, the
                most a pool can reach on this machine (a core that slows
                while all are busy lowers it).

It reports the module's time on one thread over each C++ time (goal: at most
1.15 times the fit's own), both in processor time and on one core, and one
thread's time over all threads' on the clock (goal: at least 0.7 times the
number of cores). With --ase, ASE's
EquationOfState(...).fit() in a Python loop beside, for the forms ASE has
(Debian's python3-ase, needed by this option alone).

    PYTHONPATH=build/python /usr/bin/python3 bench/fit_many_bench.py [--ase] [--curves N] [--cxx PATH]
        [--forms NAME,...] [--rounds K]

Each figure is the best of five runs in each of three rounds (one run for
ASE's loop, which is slow).
Timing is measured here, never in a test.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np

import murnaghan_fit

ASE_NAMES = {"murnaghan": "murnaghan", "birch-murnaghan": "birchmurnaghan", "vinet": "vinet",
             "poirier-tarantola": "pouriertarantola", "anton-schmidt": "antonschmidt", "stabilized-jellium": "sj",
             "taylor": "taylor", "p3": "p3"}


def curves(count, e0_range, seed=18):
    """Real-looking curves: a Birch-Murnaghan crystal (V0 10 to 40 A^3,
    B0 50 to 300 GPa, BP 3.5 to 5.5, E0 in e0_range, eV), 7 volumes from
    0.94 to 1.06 of V0, noise of 1e-5 eV."""
    rng = np.random.default_rng(seed)
    made = []
    for _ in range(count):
        v0, b0, bp, e0 = rng.uniform(10, 40), rng.uniform(50, 300) / 160.2176634, rng.uniform(3.5, 5.5), \
            rng.uniform(*e0_range)
        v = np.linspace(0.94, 1.06, 7) * v0
        x = (v0 / v) ** (2.0 / 3.0)
        e = e0 + 9.0 * v0 * b0 / 16.0 * ((x - 1) ** 3 * bp + (x - 1) ** 2 * (6 - 4 * x))
        made.append((v, e + rng.normal(0, 1e-5, 7)))
    return made


# Energies near zero, as the examples have them, and absolute energies of
# a cell, which the default fit takes relative to the lowest and fits again.
FAMILIES = [("near zero", (-0.01, 0.01)), ("absolute", (-10.0, -1.0))]


def best_of(runs, work, clock=time.perf_counter):
    """The shortest time of work() in runs runs, by clock; what it returns is
    let go after the clock stops (freeing 10,000 result objects is the
    caller's time, not the fit's)."""
    best = float("inf")
    for _ in range(runs):
        start = clock()
        kept = work()
        best = min(best, clock() - start)
        del kept
    return best


class OneCore:
    """The calling thread (and a program it starts) on one core for a
    while: a single thread that the system moves from core to core between
    runs took up to a quarter longer, by the core's cache and by chance, on
    the shared machine these figures come from. Both sides of a ratio are
    measured so."""

    def __enter__(self):
        self.cores = os.sched_getaffinity(0)
        os.sched_setaffinity(0, {min(self.cores)})

    def __exit__(self, *exc):
        os.sched_setaffinity(0, self.cores)


def cxx_times(cxx, data, form, runs="fit|curve"):
    """The C++ benchmark's times per curve on these curves, in seconds, by
    the first part of each benchmark's name (runs, a regular expression):
    fit (fit_form), curve (fit_curve), every-core (fit_form on every core
    at once, each thread fitting all the curves, on the clock). Each the
    best of five runs, the runs of the benchmarks named interleaved, so
    that each samples the machine's moments alike."""
    with tempfile.NamedTemporaryFile(suffix=".curves") as f:
        f.write(struct.pack("<ii", len(data), len(data[0][0])))
        for v, e in data:
            f.write(np.asarray(v, "<f8").tobytes() + np.asarray(e, "<f8").tobytes())
        f.flush()
        run = subprocess.run([cxx, f"--benchmark_filter=^({runs})/{form}/file(/.*)?$", "--benchmark_format=json",
                              "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"],
                             env=dict(os.environ, MURNAGHAN_BENCH_CURVES=f.name), check=True,
                             stdout=subprocess.PIPE, text=True)
    times = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"].split("/")[0]
            # seconds, as JSON gives a rate inverted
            times[name] = min(b["us_per_curve"], times.get(name, b["us_per_curve"]))
    return times


def ase_loop(data, form):
    try:
        from ase.eos import EquationOfState
    except ImportError:
        return None
    if form not in ASE_NAMES:
        return None

    def loop():
        for v, e in data:
            try:
                EquationOfState(v, e, eos=ASE_NAMES[form]).fit(warn=False)
            except RuntimeError:  # scipy's curve_fit gave up on the curve: its time counts all the same
                pass
    return best_of(1, loop)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    options = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    options.add_argument("--curves", type=int, default=10000)
    options.add_argument("--ase", action="store_true")
    options.add_argument("--forms", help="the forms to time, by name and comma-separated (default: every form)")
    options.add_argument("--rounds", type=int, default=3, help="rounds of every figure, each kept at its best")
    options.add_argument("--cxx", default=os.path.join(here, "..", "build", "bench", "curves_bench"))
    args = options.parse_args(argv)
    count = args.curves
    cores = len(os.sched_getaffinity(0))
    print(f"fit_many on {count} curves of 7 points; {cores} cores; microseconds per curve")
    print(f"{'form':19} {'energies':9} {'C++ fit':>8} {'C++ crv':>8} {'1 thr':>7} {'1 read':>7} {'1 col':>7} "
          f"{'all thr':>7} {'all col':>7} {'1/fit':>6} {'1/crv':>6} {'read/fit':>8} {'col/fit':>7} {'scale':>6} "
          f"{'colscl':>6} {'ceil':>6}"
          + (f" {'ASE':>8} {'vs ASE':>6}" if args.ase else ""))
    forms = args.forms.split(",") if args.forms else murnaghan_fit.FORMS
    for form in forms:
        for family, e0_range in FAMILIES:
            data = curves(count, e0_range)
            # Rounds of every figure, each kept at its best: a machine that
            # others share is slower now and then, and the C++ and the
            # Python figures are taken at different moments.
            best = {}
            for _ in range(args.rounds):
                with OneCore():
                    cxx = cxx_times(args.cxx, data, form)
                fit, curve = cxx["fit"], cxx["curve"]
                # The speed-up of fits that never wait for each other, one
                # thread's time and every core's from one run: the most a
                # pool reaches on this machine, whose cores may slow when
                # all are busy.
                alone = cxx_times(args.cxx, data, form, "fit|every-core")
                # One thread's figures in processor time, as the C++
                # benchmark's are (time the machine gave others is no one's
                # here); the speed-up in time on the clock, both sides.
                cpu = time.process_time
                taken = {"fit": fit, "curve": curve, "alone": alone["fit"], "every_core": alone["every-core"]}
                with OneCore():
                    taken["one"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=1), cpu) / count
                    taken["read"] = best_of(5, lambda: [r.rms for r in murnaghan_fit.fit_many(data, form, threads=1)],
                                            cpu) / count
                    taken["one_col"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=1, columns=True),
                                               cpu) / count
                # The speed-up, on the clock, of all cores over one thread
                # that the system places as it will.
                taken["one_wall"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=1)) / count
                taken["one_col_wall"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=1,
                                                                                   columns=True)) / count
                taken["every"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=0)) / count
                taken["every_col"] = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=0,
                                                                                columns=True)) / count
                best = {k: min(v, best.get(k, v)) for k, v in taken.items()}
            fit, curve, one, read, one_col, one_wall, one_col_wall, every, every_col = (best[k] for k in (
                "fit", "curve", "one", "read", "one_col", "one_wall", "one_col_wall", "every", "every_col"))
            ceiling = best["alone"] / best["every_core"]
            line = (f"{form:19} {family:9} {fit * 1e6:8.2f} {curve * 1e6:8.2f} {one * 1e6:7.2f} {read * 1e6:7.2f} {one_col * 1e6:7.2f} "
                    f"{every * 1e6:7.2f} {every_col * 1e6:7.2f} {one / fit:6.2f} {one / curve:6.2f} {read / fit:8.2f} "
                    f"{one_col / fit:7.2f} {one_wall / every:6.1f} {one_col_wall / every_col:6.1f} {ceiling:6.1f}")
            if args.ase:
                ase = ase_loop(data, form)
                line += f" {ase / count * 1e6:8.1f} {ase / count / one:5.0f}x" if ase else f" {'-':>8} {'-':>6}"
            print(line, flush=True)
    print(f"goals: 1 thread at most 1.15 x the fit's own time in C++; all threads at least "
          f"{0.7 * cores:.1f} x faster than one (0.7 x {cores} cores)")
    print("ceil: fit_form alone on every core at once over one thread, the most any pool reaches here")


if __name__ == "__main__":
    main(sys.argv[1:])
