#!/usr/bin/env python3
"""Benchmark of the Python module: fit_many on 10,000 curves of 7 points,
for the default form and for birch-murnaghan, with energies near zero and
absolute energies of a cell, on one thread and on every core, beside ASE's EquationOfState(...).fit() in a Python loop over the same
curves when ASE is installed (Debian's python3-ase, needed by this benchmark
alone). Reports the time per curve and how the figures stand against the
goals: one thread at least 50 times faster than ASE's loop, every core at
least 0.7 times the number of cores faster than one thread.

    PYTHONPATH=build/python /usr/bin/python3 bench/fit_many_bench.py [CURVES]

Each figure is the best of five runs (of one run for ASE's loop, which is
slow). Timing is measured here, never in a test.
"""
import os
import sys
import time

import numpy as np

import murnaghan_fit

ASE_NAMES = {"murnaghan": "murnaghan", "birch-murnaghan": "birchmurnaghan"}


def curves(count, e0_range, seed=18):
    """Real-looking curves: a Birch-Murnaghan crystal (V0 10 to 40 A^3,
    B0 50 to 300 GPa, BP 3.5 to 5.5, E0 in e0_range, eV), 7 volumes from
    0.94 to 1.06 of V0, noise of 1e-5 eV."""
    rng = np.random.default_rng(seed)
    made = []
    for _ in range(count):
        v0, b0, bp, e0 = rng.uniform(10, 40), rng.uniform(50, 300) / 160.21766208, rng.uniform(3.5, 5.5), \
            rng.uniform(*e0_range)
        v = np.linspace(0.94, 1.06, 7) * v0
        x = (v0 / v) ** (2.0 / 3.0)
        e = e0 + 9.0 * v0 * b0 / 16.0 * ((x - 1) ** 3 * bp + (x - 1) ** 2 * (6 - 4 * x))
        made.append((v, e + rng.normal(0, 1e-5, 7)))
    return made


# Energies near zero, as the examples have them, and absolute energies of
# a cell, which the default fit takes relative to the lowest and fits again.
FAMILIES = [("near zero", (-0.01, 0.01)), ("absolute", (-10.0, -1.0))]


def best_of(runs, work):
    """The shortest time of work() in runs runs; what it returns is let go
    after the clock stops (freeing 10,000 result objects is the caller's
    time, not the fit's)."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        kept = work()
        best = min(best, time.perf_counter() - start)
        del kept
    return best


def ase_loop(data, name):
    try:
        from ase.eos import EquationOfState
    except ImportError:
        return None

    def loop():
        for v, e in data:
            EquationOfState(v, e, eos=name).fit(warn=False)
    return best_of(1, loop)


def main(argv):
    count = int(argv[0]) if argv else 10000
    cores = len(os.sched_getaffinity(0))
    print(f"fit_many on {count} curves of 7 points; {cores} cores; time per curve")
    print(f"{'form':16} {'energies':10} {'1 thread':>11} {f'{cores} threads':>11} {'ASE loop':>11} {'vs ASE':>7} "
          f"{'scaling':>7}")
    for form in ("murnaghan", "birch-murnaghan"):
        for family, e0_range in FAMILIES:
            data = curves(count, e0_range)
            one = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=1)) / count
            every = best_of(5, lambda: murnaghan_fit.fit_many(data, form, threads=0)) / count
            ase = ase_loop(data, ASE_NAMES[form])
            ase_text = f"{ase / count * 1e6:8.1f} us" if ase is not None else "  (no ASE)"
            versus = f"{ase / count / one:6.0f}x" if ase is not None else "      -"
            print(f"{form:16} {family:10} {one * 1e6:8.2f} us {every * 1e6:8.2f} us {ase_text:>11} {versus:>7} "
                  f"{one / every:6.1f}x", flush=True)
    print("goals: one thread >= 50x ASE's loop; all threads >= "
          f"{0.7 * cores:.1f}x one thread (0.7 x {cores} cores)")


if __name__ == "__main__":
    main(sys.argv[1:])
