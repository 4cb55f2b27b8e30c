"""fit, fit_file and read_results against the programs. The printed numbers
(printed=True, and read_results, which has nothing else) are the summary's
row to the last bit, in both units; the default ones are the fit's own
doubles, within the results file's print step of that row, with standard
errors of s^2 (J^T J)^-1 at the optimum."""
import copy
import math
import os
import pickle

import numpy as np
import pytest

import murnaghan_fit
from conftest import batch, data_files, read_points, real_files, same, summary_row

# The summary's fields and the result's attributes that hold them.
NUMBERS = {"E0": "e0", "V0": "v0", "B0": "b0", "BP": "bp", "E0_err": "e0_err", "V0_err": "v0_err",
           "B0_err": "b0_err", "BP_err": "bp_err", "rms": "rms"}
BOHR3_IN_ANGS3 = 0.14818453788757324
RY_IN_EV = 13.60569953918457
# The module's GPa (CODATA 2018) against the results file's (14714 per Ry/bohr^3).
CODATA_GPA = 160.2176634 * RY_IN_EV / BOHR3_IN_ANGS3
FILE_GPA = 14714.0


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


def check_within_print_step(full, row):
    """The fit's own E0 (Ry), V0 (bohr^3), B0 and BP, from an atomic result,
    against the atomic row that prints each to 1e-6 (B0 in the file's GPa,
    the row's brought back to them)."""
    printed = [summary_value(row[f]) for f in ("E0", "V0", "B0", "BP")]
    printed[2] = printed[2] / CODATA_GPA * FILE_GPA
    own = [full.e0, full.v0, full.b0 / CODATA_GPA * FILE_GPA, full.bp]
    for name, p, x in zip("E0 V0 B0 BP".split(), printed, own):
        if math.isfinite(p) and math.isfinite(x):
            assert abs(p - x) <= 5e-7 + 1e-12 * abs(x), (name, p, x)


@pytest.mark.parametrize("eos", murnaghan_fit.FORMS)
@pytest.mark.parametrize("data", data_files(), ids=os.path.basename)
def test_printed_numbers_are_the_summary_row_and_the_fits_own_lie_within_its_print_step(eos, data, tmp_path):
    # The default form as users run it, with no option.
    results = batch(data, tmp_path, "--eos", eos) if eos != "murnaghan" else batch(data, tmp_path)
    volumes, energies = read_points(data)
    for atomic, options in ((False, ()), (True, ("--atomic",))):
        row = summary_row(results, *options)
        printed = murnaghan_fit.fit(volumes, energies, eos, atomic=atomic, printed=True)
        check_row(printed, row)
        check_row(murnaghan_fit.read_results(results, atomic=atomic), row)
        full = murnaghan_fit.fit(volumes, energies, eos, atomic=atomic)
        assert (full.printed, printed.printed) == (False, True)
        assert (full.ok, full.error, full.n, full.info) == (printed.ok, printed.error, printed.n, printed.info)
        if atomic:
            check_within_print_step(full, row)
    # fit_file writes the batch's results file, byte for byte, beside its copy.
    again = tmp_path / "again"
    again.mkdir()
    copy_ = again / os.path.basename(data)
    copy_.write_bytes(open(data, "rb").read())
    check_row(murnaghan_fit.fit_file(str(copy_), eos, printed=True), summary_row(results))
    assert copy_.with_suffix(".res").read_bytes() == results.read_bytes()
    assert same(murnaghan_fit.fit_file(copy_, eos).as_dict(), murnaghan_fit.fit(volumes, energies, eos).as_dict())


def third_order_birch(p, v):
    """E(V) - E0 of the third-order Birch-Murnaghan form, and the first
    parameter's derivative left out: p = (V0, B0, BP)."""
    v0, b0, bp = p
    x = (v0 / v) ** (2.0 / 3.0)
    return 9.0 * v0 * b0 / 16.0 * ((x - 1) ** 3 * bp + (x - 1) ** 2 * (6 - 4 * x))


def covariance_at(result, v, e):
    """s^2 (J^T J)^-1 of the third-order Birch-Murnaghan form at the result's
    parameters, in its units with B0 in eV/A^3: J by central differences
    (E0's column is 1), s^2 the sum of squared residuals over n - 4."""
    p = np.array([result.v0, result.b0 / 160.2176634, result.bp])
    residuals = result.e0 + third_order_birch(p, v) - e
    jacobian = [np.ones_like(v)]
    for k in range(3):
        h = np.zeros(3)
        h[k] = 1e-5 * abs(p[k])
        jacobian.append((third_order_birch(p + h, v) - third_order_birch(p - h, v)) / (2 * h[k]))
    j = np.array(jacobian).T
    s2 = residuals @ residuals / (len(v) - 4)
    scale = np.array([1.0, 1.0, 160.2176634, 1.0])  # B0 back in GPa
    return s2 * np.linalg.inv(j.T @ j) * np.outer(scale, scale)


# The real sets as they are, and on absolute energies of a cell.
OFFSETS = [0.0, -125466.0, -1.0e4]


@pytest.mark.parametrize("offset", OFFSETS)
@pytest.mark.parametrize("data", real_files(), ids=os.path.basename)
def test_standard_errors_are_those_of_the_least_squares_optimum(data, offset):
    v, e = map(np.array, read_points(data))
    e = e + offset
    r = murnaghan_fit.fit(v, e, "birch-murnaghan")
    want = covariance_at(r, v, e)
    assert r.ok
    assert np.allclose(r.covariance, want, rtol=1e-6, atol=0), (r.covariance, want)
    errors = np.array([r.e0_err, r.v0_err, r.b0_err, r.bp_err])
    assert np.all(errors > 0) and np.allclose(errors, np.sqrt(np.diag(want)), rtol=1e-6, atol=0)
    # The fit's own E0, not a printed digit: it differs from the printed one
    # by less than the print step, and is not that digit.
    printed = murnaghan_fit.fit(v, e, "birch-murnaghan", printed=True)
    assert abs(r.e0 - printed.e0) <= 5e-7 * RY_IN_EV * (1 + 1e-9) and r.e0 != printed.e0


@pytest.mark.parametrize("eos", murnaghan_fit.FORMS)
def test_the_model_is_the_fits_curve(eos, tmp_path):
    """Printed: energy and pressure at the curve's volumes are the results
    file's curve within its print step (the file's curve comes from the
    unrounded parameters). Full precision: E(V0) is E0, P(V0) is 0, and P
    is -dE/dV in the module's GPa. A number gives a float, an array an array
    of its shape."""
    data = os.path.join(os.environ["GOLDEN"], "pd_fcc_decreasing.dat")
    results = batch(data, tmp_path, "--eos", eos)
    rows = [line for line in results.read_text().split("\n")[-402:-1]]
    curve = np.array([[float(row[k:k + 18]) for k in (0, 18, 36)] for row in rows])
    r = murnaghan_fit.fit(*read_points(data), eos, atomic=True, printed=True)
    assert np.all(np.abs(r.energy(curve[:, 0]) - curve[:, 1]) < 2e-6)
    # The file's pressures in its own GPa, the module's in CODATA 2018's.
    assert np.all(np.abs(r.pressure(curve[:, 0]) - curve[:, 2] / FILE_GPA * CODATA_GPA) < 2e-3)
    assert isinstance(r.energy(100.0), float) and isinstance(r.pressure(100), float)
    assert r.energy(curve[:6, 0].reshape(2, 3)).shape == (2, 3)
    full = murnaghan_fit.fit(*read_points(data), eos)
    assert abs(full.energy(full.v0) - full.e0) < 1e-12 and abs(full.pressure(full.v0)) < 1e-6
    v = full.v0 * 1.05
    slope = (full.energy(v * (1 + 1e-6)) - full.energy(v * (1 - 1e-6))) / (2e-6 * v)
    assert full.pressure(v) == pytest.approx(-slope * 160.2176634, rel=1e-6)


def results_of_every_kind(tmp_path):
    v, e = read_points(real_files()[-1])
    results = batch(real_files()[-1], tmp_path)
    return [murnaghan_fit.fit(v, e), murnaghan_fit.fit(v, e, "birch-murnaghan-4", atomic=True),
            murnaghan_fit.fit(v, e, printed=True), murnaghan_fit.read_results(results),
            murnaghan_fit.fit([1, 2, 3, 4, 5], [1, 1, 1, 1, 1], "vinet"),  # a fit that fails, or not
            murnaghan_fit.fit_many([([1, 2], [1, 2])])[0]]                # refused


def test_results_pickle_and_copy_with_every_bit(tmp_path):
    kinds = results_of_every_kind(tmp_path)
    for r in kinds:
        for again in (pickle.loads(pickle.dumps(r)), copy.copy(r), copy.deepcopy(r)):
            assert same(again.as_dict(), r.as_dict()) and repr(again) == repr(r)
            assert again.covariance.tobytes() == r.covariance.tobytes()
            assert (again.ok, again.printed, again.nfev) == (r.ok, r.printed, r.nfev)
            if r.ok:
                assert again.energy(r.v0 * 1.01) == r.energy(r.v0 * 1.01)
    assert "e0=" in repr(kinds[0]) and "error=" in repr(kinds[-1])


def wide_curve(offset):
    """15 points of a Birch-Murnaghan crystal from 8 to 32 A^3, where the
    default fit stops short of the least-squares minimum (BP 4.1779 against
    the minimum's 4.1808)."""
    v = np.linspace(8.0, 32.0, 15)
    x = (16.0 / v) ** (2.0 / 3.0)
    return v, offset - 3.0 + 9.0 / 16.0 * 0.6 * 16.0 * ((x - 1) ** 3 * 4.5 + (x - 1) ** 2 * (6 - 4 * x))


@pytest.mark.parametrize("offset", [0.0, -1.0e6])
def test_refine_polishes_the_default_fit_to_the_least_squares_minimum(offset, tmp_path):
    v, e = wide_curve(offset)
    plain, refined = murnaghan_fit.fit(v, e), murnaghan_fit.fit(v, e, refine=True)
    assert (plain.refined, refined.refined) == (False, True) and refined.ok
    assert refined.rms < plain.rms and refined.bp == pytest.approx(4.1808, abs=5e-5)
    assert plain.bp == pytest.approx(4.1779, abs=5e-5)
    # BP 2.9e-3 short of the optimum's: the flag sees it, at full precision.
    assert "not-at-minimum" in plain.flags and "not-at-minimum" not in refined.flags
    assert same(murnaghan_fit.fit_many([(v, e)] * 40, refine=True, threads=2)[39].as_dict(), refined.as_dict())
    # Printed, the numbers of the program's --refine.
    data = tmp_path / "wide.dat"
    data.write_text("".join(f" {a:.8f} {b:.8f}\n" for a, b in zip(v, e)))
    (tmp_path / "batch").mkdir()
    results = batch(str(data), tmp_path / "batch", "--refine")
    read_v, read_e = read_points(str(data))
    check_row(murnaghan_fit.fit(read_v, read_e, printed=True, refine=True), summary_row(results))
    assert same(murnaghan_fit.fit_file(data, refine=True).as_dict(),
                murnaghan_fit.fit(read_v, read_e, refine=True).as_dict())
    assert data.with_suffix(".res").read_bytes() == results.read_bytes()


def test_results_are_of_one_type_made_by_the_functions_alone():
    """Results are murnaghan_fit.Result objects, from fit, fit_many,
    read_results and fit_file alike; the type makes none itself, and the
    empty object that unpickling starts from is a refused result until its
    state is given."""
    volumes, energies = read_points(real_files()[0])
    made = [murnaghan_fit.fit(volumes, energies), murnaghan_fit.fit_many([(volumes, energies)])[0]]
    assert all(type(r) is murnaghan_fit.Result for r in made)
    with pytest.raises(TypeError, match="No constructor defined"):
        murnaghan_fit.Result()
    blank = murnaghan_fit.Result.__new__(murnaghan_fit.Result)
    assert (blank.ok, blank.error, blank.n) == (False, "no result", 0)
    blank.__setstate__(made[0].__getstate__())
    assert same(blank.as_dict(), made[0].as_dict())
    with pytest.raises(TypeError):
        murnaghan_fit.Result.energy(object(), 10.0)
    assert murnaghan_fit.delta(made[0], made[1]) == 0.0
