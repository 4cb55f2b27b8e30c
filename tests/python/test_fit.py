"""fit, fit_file and read_results against the programs: the numbers of the
summary's row for the same data, to the last bit, in both units."""
import os

import numpy as np
import pytest

import murnaghan_fit
from conftest import batch, data_files, read_points, same, summary_row

# The summary's fields and the result's attributes that hold them.
NUMBERS = {"E0": "e0", "V0": "v0", "B0": "b0", "BP": "bp", "E0_err": "e0_err", "V0_err": "v0_err",
           "B0_err": "b0_err", "BP_err": "bp_err", "rms": "rms"}


def summary_value(text):
    """A number of a TSV row as a float: empty (asterisks) is NaN."""
    return float("nan") if text == "" else float(text)


def check_row(result, row):
    for field, attribute in NUMBERS.items():
        assert same(getattr(result, attribute), summary_value(row[field])), (field, row[field])
    assert (result.n, result.info) == (int(row["n"]), int(row["info"]))
    assert result.flags == (row["flags"].split(",") if row["flags"] else [])
    assert result.units == row["units"]
    assert result.eos == row.get("eos", "murnaghan")


@pytest.mark.parametrize("eos", murnaghan_fit.FORMS)
@pytest.mark.parametrize("data", data_files(), ids=os.path.basename)
def test_every_way_to_a_result_is_the_summary_row(eos, data, tmp_path):
    # The default form as users run it, with no option.
    results = batch(data, tmp_path, "--eos", eos) if eos != "murnaghan" else batch(data, tmp_path)
    volumes, energies = read_points(data)
    for atomic, options in ((False, ()), (True, ("--atomic",))):
        row = summary_row(results, *options)
        fitted = murnaghan_fit.fit(volumes, energies, eos, atomic=atomic)
        check_row(fitted, row)
        check_row(murnaghan_fit.read_results(results, atomic=atomic), row)
    # fit_file writes the batch's results file, byte for byte, beside its copy.
    again = tmp_path / "again"
    again.mkdir()
    copy = again / os.path.basename(data)
    copy.write_bytes(open(data, "rb").read())
    from_file = murnaghan_fit.fit_file(str(copy), eos)
    check_row(from_file, summary_row(results))
    assert copy.with_suffix(".res").read_bytes() == results.read_bytes()
    # A fit that fails, fails alike, with the program's message.
    assert (from_file.ok, from_file.error) == (fitted.ok, fitted.error)


@pytest.mark.parametrize("eos", murnaghan_fit.FORMS)
def test_the_model_follows_the_results_files_curve(eos, tmp_path):
    """energy and pressure at the curve's volumes: the printed curve, within
    its print step (the file's curve comes from the unrounded parameters);
    a number gives a float, an array an array of its shape."""
    data = os.path.join(os.environ["GOLDEN"], "pd_fcc_decreasing.dat")
    results = batch(data, tmp_path, "--eos", eos)
    rows = [line for line in results.read_text().split("\n")[-402:-1]]
    curve = np.array([[float(row[k:k + 18]) for k in (0, 18, 36)] for row in rows])
    r = murnaghan_fit.fit(*read_points(data), eos, atomic=True)
    assert np.all(np.abs(r.energy(curve[:, 0]) - curve[:, 1]) < 2e-6)
    assert np.all(np.abs(r.pressure(curve[:, 0]) - curve[:, 2]) < 2e-3)
    assert isinstance(r.energy(100.0), float) and isinstance(r.pressure(100), float)
    assert r.energy(curve[:6, 0].reshape(2, 3)).shape == (2, 3)
    user = murnaghan_fit.fit(*read_points(data), eos)
    assert abs(user.energy(user.v0) - user.e0) < 1e-9 and abs(user.pressure(user.v0)) < 1e-4
