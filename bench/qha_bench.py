#!/usr/bin/env python3
"""Benchmark of the quasi-harmonic run against phonopy's, on the Cu fixture
of tests/thermal/cu_emt (11 volumes, 101 temperatures, 0 to 1000 K):

  drop-in   murnaghan_fit.PhonopyQHA against phonopy's PhonopyQHA, the
            same arguments in one process, for each of phonopy's forms
            (goal: at least 30 times faster); the drop-in fits the
            temperatures on every core, and the same run on one thread
            (qha, threads=1) stands beside it;
  command   murnaghan-fit-qha against phonopy-qha as whole processes on the
            same files, reading the YAML included (goal: at least 10 times);
            phonopy-qha writes its files into a folder of its own, the
            command its table to /dev/null;
  many      qha_many on 1000 materials of 11 volumes and 101 temperatures
            (the fixture's volumes and energies scaled by 0.97 to 1.03 and
            its phonon free energies by 0.95 to 1.05, each material other),
            on one thread and on every core, with the speed-up.

    PYTHONPATH=build/python /usr/bin/python3 bench/qha_bench.py [--qha build/murnaghan-fit-qha]
        [--runs N] [--materials M] [--parts drop-in,command,many]

Each figure is the median of N runs (default 21 for the drop-in, 7 for the
processes, 5 for many materials) with the fastest and slowest beside it:
on a machine shared with other work the spread says how far a figure can
be trusted. Timing is measured here, never in a test.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np

import murnaghan_fit

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "tests", "thermal", "cu_emt")
FORMS = ["vinet", "birch_murnaghan", "murnaghan"]


def fixture():
    from phonopy.file_IO import read_thermal_properties_yaml, read_v_e
    ev = os.path.join(FIXTURE, "e-v.dat")
    yamls = sorted(glob.glob(os.path.join(FIXTURE, "thermal_properties-*.yaml")))
    v, e = read_v_e(ev)
    t, cv, s, fe, _, _ = read_thermal_properties_yaml(yamls)
    return ev, yamls, (np.array(v), np.array(e), np.array(t), np.array(fe), np.array(s), np.array(cv))


def timed(runs, work):
    """The median, fastest and slowest of runs runs of work(), seconds."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times), max(times)


def shown(figure, unit=1e3, suffix="ms"):
    median, lo, hi = figure
    return f"{median * unit:8.2f} {suffix} ({lo * unit:.2f} to {hi * unit:.2f})"


def drop_in(data, runs):
    from phonopy import PhonopyQHA
    v, e, t, fe, s, cv = data
    print("drop-in: PhonopyQHA(11 volumes x 101 temperatures, t_max=1000), median (fastest to slowest)")
    for eos in FORMS:
        args = dict(eos=eos, temperatures=t, free_energy=fe, cv=cv, entropy=s, t_max=1000)
        theirs = timed(runs, lambda: PhonopyQHA(v, e, **args))
        ours = timed(runs, lambda: murnaghan_fit.PhonopyQHA(v, e, **args))
        alone = timed(runs, lambda: murnaghan_fit.qha(v, e, t, fe, s, cv, eos=eos, t_max=1000, threads=1))
        print(f"  {eos:16s} phonopy {shown(theirs)}   murnaghan_fit {shown(ours)}   "
              f"{theirs[0] / ours[0]:6.1f} times faster (goal 30)")
        print(f"  {'':16s} the same run on one thread (qha, threads=1) {shown(alone)}   "
              f"{theirs[0] / alone[0]:6.1f} times faster")


def command(ev, yamls, qha, runs):
    phonopy_qha = shutil.which("phonopy-qha")
    print("command: whole processes on the fixture's 12 files, median (fastest to slowest)")
    work = tempfile.mkdtemp()
    try:
        def theirs():
            subprocess.run([phonopy_qha, "--tmax", "1000", ev] + yamls, cwd=work, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def ours():
            subprocess.run([qha, "--tmax", "1000", ev] + yamls, check=True, stdout=subprocess.DEVNULL)

        t_theirs = timed(runs, theirs)
        t_ours = timed(runs, ours)
    finally:
        shutil.rmtree(work)
    print(f"  phonopy-qha {shown(t_theirs)}   murnaghan-fit-qha {shown(t_ours)}   "
          f"{t_theirs[0] / t_ours[0]:6.1f} times faster (goal 10)")


def materials(data, count, seed=33):
    """count materials like the fixture: volumes and energies scaled by one
    factor, the phonon free energy by another, the rest as they are."""
    v, e, t, fe, s, cv = data
    rng = np.random.default_rng(seed)
    made = []
    for _ in range(count):
        k, f = rng.uniform(0.97, 1.03), rng.uniform(0.95, 1.05)
        made.append((v * k, e * k, t, fe * f, s, cv))
    return made


def many(data, count, runs):
    made = materials(data, count)
    cores = len(os.sched_getaffinity(0))
    print(f"many: qha_many on {count} materials x 11 volumes x 101 temperatures (vinet, every temperature), "
          "median (fastest to slowest)")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        one = timed(runs, lambda: murnaghan_fit.qha_many(made, threads=1))
        every = timed(runs, lambda: murnaghan_fit.qha_many(made, threads=0))
    print(f"  1 thread     {shown(one, 1.0, 's')}   {count / one[0]:8.0f} materials/s")
    print(f"  {cores:2d} threads   {shown(every, 1.0, 's')}   {count / every[0]:8.0f} materials/s   "
          f"speed-up {one[0] / every[0]:.1f} on {cores} cores")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qha", default=os.path.join(HERE, "..", "build", "murnaghan-fit-qha"))
    parser.add_argument("--runs", type=int, default=0, help="runs of each figure (0: each part's default)")
    parser.add_argument("--materials", type=int, default=1000)
    parser.add_argument("--parts", default="drop-in,command,many")
    a = parser.parse_args()
    ev, yamls, data = fixture()
    parts = a.parts.split(",")
    if "drop-in" in parts:
        drop_in(data, a.runs or 21)
    if "command" in parts:
        command(ev, yamls, a.qha, a.runs or 7)
    if "many" in parts:
        many(data, a.materials, a.runs or 5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
