"""murnaghan_fit.transitions: the report of murnaghan-fit-transition as
Python objects, equal to the program's JSON to the last bit, on bcc, fcc and
sc of an effective-medium potential (tests/transition/make_phases.py)
fitted by murnaghan-fit."""
import json
import os
import subprocess
import sys
import warnings

import numpy as np
import pytest

import murnaghan_fit

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PHASES = os.path.join(HERE, "..", "transition", "make_phases.py")
TRANSITION = os.path.join(os.path.dirname(os.environ["MURNAGHAN_FIT"]), "murnaghan-fit-transition")


@pytest.fixture(scope="module", params=["murnaghan", "birch-murnaghan-4"])
def phases(request, tmp_path_factory):
    d = tmp_path_factory.mktemp("phases")
    subprocess.run([sys.executable, MAKE_PHASES, str(d), "--cells", "conventional"], check=True)
    data = [str(d / (s + ".dat")) for s in ("bcc", "fcc", "sc")]
    subprocess.run([os.environ["MURNAGHAN_FIT"], "--batch", "--eos", request.param, *data], check=True,
                   stdin=subprocess.DEVNULL)
    return [x[:-4] + ".res" for x in data], str(d / "atoms")


def program_report(files, *args):
    out = subprocess.run([TRANSITION, "--json", "--table", *args, *files], capture_output=True, text=True,
                         check=True).stdout
    return json.loads(out)


def test_the_report_is_the_programs_to_the_last_bit(phases):
    files, atoms = phases
    with warnings.catch_warnings(record=True):
        warnings.simplefilter("always")
        r = murnaghan_fit.transitions(files, atoms=atoms)
    j = program_report(files, "--atoms", atoms)
    assert list(r)[:2] == ["phases", "transitions"]
    assert r["phases"] == j["phases"]
    assert r["transitions"] == j["transitions"]
    assert r["stable"] == j["stable"] == "bcc"
    assert list(r["pressure_range"]) == j["pressure_range"]
    assert np.array_equal(r["table"]["pressure"], j["table"]["pressure"])
    for name, dh in j["table"]["dH"].items():
        assert np.array_equal(r["table"]["dH"][name], np.array(dh, dtype=float))
    t = r["transitions"][0]
    assert (t["from"], t["to"]) == ("bcc", "fcc")


def test_names_counts_and_range_as_arguments(phases):
    files, atoms = phases
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        given = murnaghan_fit.transitions(files, names=["a", "b", "c"], atoms={"a": 2, "b": 4, "c": 1},
                                          pressure=(10, 30))
        by_file = murnaghan_fit.transitions(files, atoms=atoms, pressure=(10, 30))
    assert [p["name"] for p in given["phases"]] == ["a", "b", "c"]
    assert [t["pressure"] for t in given["transitions"]] == [t["pressure"] for t in by_file["transitions"]]
    assert given["pressure_range"] == (10.0, 30.0)
    # No crossing in the range: no transition, and no error.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        low = murnaghan_fit.transitions(files, atoms=atoms, pressure=(0, 5))
    assert (low["stable"], low["transitions"]) == ("bcc", [])


def test_flagged_fits_are_warned_of(phases):
    files, atoms = phases
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        r = murnaghan_fit.transitions(files, atoms=atoms)
    flagged = {p["name"] for p in r["phases"] if p["flags"]}
    assert {str(w.message).split(":")[0] for w in caught} == flagged


def test_bad_input_raises(phases, tmp_path):
    files, atoms = phases
    cases = [
        (([files[0], str(tmp_path / "missing.res")],), {}, FileNotFoundError, "no such file"),
        (([files[0]],), {}, ValueError, "give at least two phases"),
        ((files,), {"names": ["a", "b"]}, ValueError, "2 names for 3 results files"),
        ((files,), {"names": ["a", "a", "b"], "atoms": {"a": 1, "b": 1}}, ValueError, 'two phases are named "a"'),
        ((files,), {}, ValueError, "the cells differ"),
        ((files,), {"atoms": {"bcc": 2, "fcc": 4}}, ValueError, 'no count of atoms for "sc"'),
        ((files,), {"atoms": {"bcc": 0, "fcc": 4, "sc": 1}}, ValueError, "not a whole number of atoms"),
        ((files,), {"atoms": atoms, "pressure": (5, 1)}, ValueError, "not (MIN, MAX)"),
        ((files,), {"atoms": str(tmp_path / "none")}, FileNotFoundError, "none"),
        # One path is one file, not a sequence of its characters.
        ((files[0],), {}, ValueError, "give at least two phases"),
        ((os.fsencode(files[0]),), {}, ValueError, "give at least two phases"),
        ((files,), {"atoms": {"bcc": 2, "fcc": 4, "sc": 10**30}}, ValueError, "not a whole number of atoms"),
        ((files,), {"atoms": atoms, "pressure": (0, 1, 2)}, ValueError, "not (MIN, MAX)"),
        ((files,), {"atoms": atoms, "pressure": (0,)}, ValueError, "not (MIN, MAX)"),
        ((files,), {"atoms": atoms, "pressure": 5}, TypeError, "not (MIN, MAX)"),
        ((files,), {"atoms": atoms, "pressure": ("0", "5")}, TypeError, "not (MIN, MAX)"),
    ]
    for args, kwargs, error, text in cases:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with pytest.raises(error) as e:
                murnaghan_fit.transitions(*args, **kwargs)
        assert text in str(e.value), (kwargs, str(e.value))
