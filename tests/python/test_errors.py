"""Bad input: a clear exception, raised before anything is fitted or
written, and the interpreter's floating-point environment left as it was."""
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import murnaghan_fit
from conftest import batch, read_points, real_files

V = [14.66, 15.25, 15.85, 16.47, 17.11, 17.76]
E = [0.106, 0.051, 0.017, 0.001, 0.004, 0.021]

# (what, volumes, energies, eos, the exception's text)
BAD_POINTS = [
    ("lengths differ", V, E[:-1], "murnaghan", "differ in length: 6 and 5"),
    ("too few points", V[:4], E[:4], "murnaghan", "Number of data points = 4 is too small for a reasonable fit"),
    ("too many points", np.linspace(10, 20, 450), np.linspace(-1, 1, 450) ** 2, "murnaghan",
     "Number of data points = 450 exceeds 401"),
    ("a NaN volume", V[:2] + [float("nan")] + V[3:], E, "murnaghan", "volume 3 is not a finite number (nan)"),
    ("an infinite energy", V, E[:5] + [-float("inf")], "murnaghan", "energy 6 is not a finite number (-inf)"),
    ("text", [str(v) for v in V], E, "murnaghan", "volumes are not numbers"),
    ("None among them", V, E[:5] + [None], "murnaghan", "energies are not numbers"),
    ("booleans", V, [True] * 6, "murnaghan", "energies are not numbers"),
    ("complex numbers", np.array(V) + 0j, E, "murnaghan", "volumes are not numbers"),
    ("a bool among numbers", V, E[:5] + [True], "murnaghan", "energies are not numbers (entry 6 is a bool)"),
    ("a numpy bool among numbers", [np.bool_(False)] + V[1:], E, "vinet", "volumes are not numbers (entry 1 is a bool)"),
    ("no points", [], [], "murnaghan", "Number of data points = 0 is too small for a reasonable fit"),
    ("empty arrays", np.array([]), np.zeros(0), "birch-murnaghan", "Number of data points = 0 is too small"),
    ("a zero volume", [0.0] + V[1:], E, "murnaghan", "volume 1 is not positive (0)"),
    ("a volume of -0.0", V[:3] + [-0.0] + V[4:], E, "vinet", "volume 4 is not positive (-0)"),
    ("a negative volume", V[:1] + [-15.25] + V[2:], E, "murnaghan", "volume 2 is not positive (-15.25)"),
    ("a volume flushed to zero", V[:5] + [5e-324], E, "taylor", "volume 6 is not positive (5e-324)"),
    ("a table", [V, V], E, "murnaghan", "one-dimensional"),
    ("a number", 15.0, E, "murnaghan", "one-dimensional"),
    ("an unknown form", V, E, "vinnet", "unknown equation of state 'vinnet'; known: murnaghan"),
]


@pytest.mark.parametrize("what,volumes,energies,eos,text", BAD_POINTS, ids=[c[0] for c in BAD_POINTS])
def test_bad_points_are_refused_by_name(what, volumes, energies, eos, text):
    with pytest.raises(ValueError) as refused:
        murnaghan_fit.fit(volumes, energies, eos)
    assert text in str(refused.value)
    with pytest.raises(ValueError) as refused:
        murnaghan_fit.EquationOfState(volumes, energies, eos).fit()
    assert text in str(refused.value)


class Raising:
    """Values whose conversion to an array raises what it is given."""

    def __init__(self, error):
        self.error = error

    def __array__(self, dtype=None, copy=None):
        raise self.error


@pytest.mark.parametrize("error", [KeyboardInterrupt, MemoryError, RuntimeError("made up")],
                         ids=["KeyboardInterrupt", "MemoryError", "RuntimeError"])
def test_an_exception_that_is_no_conversion_failure_goes_on_as_it_is(error):
    expected = error if isinstance(error, type) else type(error)
    for call in (lambda: murnaghan_fit.fit(Raising(error), E),
                 lambda: murnaghan_fit.fit(V, Raising(error), "vinet"),
                 lambda: murnaghan_fit.fit_many([(V, E), (Raising(error), E)])):
        with pytest.raises(expected):
            call()
    # What numpy itself refuses is still the module's ValueError.
    with pytest.raises(ValueError, match="volumes are not an array of numbers"):
        murnaghan_fit.fit(Raising(TypeError("no")), E)


def test_fit_many_refuses_what_is_no_curve_before_fitting_any():
    good = (V, E)
    for curves, text in [([good, (V, E, E)], "curve 1: not a (volumes, energies) pair"),
                         ([good, 5], "curve 1: not a (volumes, energies) pair"),
                         ([good, good, (V, ["x"] * 6)], "curve 2: energies are not numbers"),
                         ([good, (V, E[:3])], "curve 1: volumes and energies differ in length")]:
        with pytest.raises(ValueError, match=text.replace("(", r"\(").replace(")", r"\)")):
            murnaghan_fit.fit_many(curves)
    with pytest.raises(ValueError, match="unknown equation of state 'vinnet'"):
        murnaghan_fit.fit_many([good], eos="vinnet")
    with pytest.raises(ValueError, match="threads must be 0"):
        murnaghan_fit.fit_many([good], threads=-1)


class Meddler:
    """Values whose conversion first runs code that changes the list of
    curves being taken, or the pair's other array, as an object's __array__
    may."""

    def __init__(self, change, values):
        self.change, self.values = change, values

    def __array__(self, dtype=None, copy=None):
        self.change()
        return np.array(self.values)


@pytest.mark.parametrize("change", ["clear", "append", "replace", "resize volumes"])
def test_a_list_of_curves_changed_while_it_is_taken_is_never_read_stale(change):
    """The pair being taken and the items after it are the list's as it is
    now: a list that shrinks or grows is refused, a curve replaced is taken
    as it now stands, and an array changed once read is taken as it was
    read; no freed memory is read (junk made afterwards would show)."""
    for threads in (1, 0):
        curves = [(np.array(V), np.array(E)) for _ in range(100)]
        volumes, junk = np.array(V), []

        def resize():
            volumes.resize(2, refcheck=False)
            junk.extend(np.full(len(V), 1e30) for _ in range(1000))
        action = {"clear": curves.clear,
                  "append": lambda: curves.append((V, E)),
                  "replace": lambda: curves.__setitem__(51, (V[::-1], E[::-1])),
                  "resize volumes": resize}[change]
        curves.insert(50, (volumes, Meddler(action, E)))
        if change in ("clear", "append"):
            with pytest.raises(RuntimeError, match="curves changed size during fit_many"):
                murnaghan_fit.fit_many(curves, threads=threads)
            continue
        results = murnaghan_fit.fit_many(curves, threads=threads)
        assert all(r.ok for r in results) and len(results) == 101
        assert results[50].as_dict() == murnaghan_fit.fit(V, E).as_dict()
        assert results[51].as_dict() == murnaghan_fit.fit(*curves[51]).as_dict()


def test_files_that_cannot_be_read_name_their_path(tmp_path):
    missing = tmp_path / "missing.res"
    with pytest.raises(FileNotFoundError) as e:
        murnaghan_fit.read_results(missing)
    assert e.value.filename == str(missing)
    with pytest.raises(IsADirectoryError):
        murnaghan_fit.read_results(tmp_path)
    cut = tmp_path / "cut.res"
    cut.write_text("#\n")
    with pytest.raises(ValueError, match=f"{cut}: cut short after line 1"):
        murnaghan_fit.read_results(str(cut))
    with pytest.raises(FileNotFoundError) as e:
        murnaghan_fit.fit_file(tmp_path / "missing.dat")
    assert e.value.filename == str(tmp_path / "missing.dat")
    bad = tmp_path / "bad.dat"
    bad.write_text(" 1.0 2.0\n 3.0 FAILED\n")
    with pytest.raises(ValueError, match=f"{bad}: Error reading data in data line 2"):
        murnaghan_fit.fit_file(bad)
    assert not (tmp_path / "bad.res").exists()


def test_the_interpreters_floating_point_environment_is_left_alone():
    """The fits run with subnormal numbers flushed to zero, as the program
    does; Python and numpy afterwards must not."""
    tiny = np.float64(5e-324)
    murnaghan_fit.fit(V, E)
    murnaghan_fit.fit_many([(V, E)] * 4, threads=2)
    assert tiny * 1.0 != 0.0 and np.float64(2.0 ** -1070) / 2.0 != 0.0


@pytest.mark.parametrize("eos", murnaghan_fit.FORMS)
def test_no_points_at_all_is_refused_in_every_form(eos):
    for volumes, energies in (([], []), (np.array([]), np.array([])), (np.ma.masked_all(6), E)):
        with pytest.raises(ValueError, match="Number of data points = 0 is too small"):
            murnaghan_fit.fit(volumes, energies, eos)
    first, second = murnaghan_fit.fit_many([([], []), (V, E)], eos, threads=2)
    assert not first.ok and "Number of data points = 0" in first.error and np.isnan(first.v0)
    assert second.as_dict() == murnaghan_fit.fit(V, E, eos).as_dict() or not second.ok


# A thread waits on a named pipe while the interpreter's other thread goes
# on (and fits a file of its own meanwhile), then feeds or drains the pipe;
# run in a process of its own, so that a lock held while waiting fails the
# test by its timeout instead of hanging it.
PIPE_SCRIPT = r"""
import os, sys, threading, murnaghan_fit
data, results, which = sys.argv[1:]
pipe = data[:-4] + ".res"
os.mkfifo(pipe)
got = {}
call = {"read_results": lambda: murnaghan_fit.read_results(pipe), "fit_file": lambda: murnaghan_fit.fit_file(data)}
waiting = threading.Thread(target=lambda: got.update(r=call[which]()))
waiting.start()
waiting.join(0.3)
assert waiting.is_alive() and sum(range(10 ** 5)) > 0  # this thread runs while the other waits
if which == "fit_file":
    assert murnaghan_fit.fit_file(os.path.join(os.path.dirname(data), "other.dat")).ok
if which == "read_results":
    with open(pipe, "wb") as w:
        w.write(open(results, "rb").read())
else:
    with open(pipe, "rb") as r:
        assert r.read() == open(results, "rb").read()
waiting.join()
print(repr(got["r"]))
"""


@pytest.mark.parametrize("which", ["read_results", "fit_file"])
def test_a_pipe_with_no_one_at_its_other_end_blocks_no_other_thread(which, tmp_path):
    source = real_files()[-1]
    results = batch(source, tmp_path)
    data = tmp_path / "piped" / "x.dat"
    data.parent.mkdir()
    shutil.copyfile(source, data)
    shutil.copyfile(source, data.parent / "other.dat")
    run = subprocess.run([sys.executable, "-c", PIPE_SCRIPT, str(data), str(results), which], timeout=60,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=os.environ)
    assert run.returncode == 0, run.stderr
    want = murnaghan_fit.read_results(results) if which == "read_results" else murnaghan_fit.fit(*read_points(source))
    assert run.stdout.strip() == repr(want)
