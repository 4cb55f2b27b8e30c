"""fit(..., fix={"BP": 4}): an energy fit with BP held, against Gauss-Newton
by numpy on the textbook energy with the free parameters alone, and its
refusals; the printed numbers of its results file, fit_many and fit_file
hold it alike, and fit_file writes the file of murnaghan-fit --fix."""
import os
import shutil

import numpy as np
import pytest

import murnaghan_fit
from conftest import batch, real_files

GPA = 160.2176634  # the module's GPa per eV/A^3


def birch_murnaghan(v, e0, v0, b0, bp):
    """E(V) of the third order Birch-Murnaghan, B0 in eV/A^3."""
    x = (v0 / v) ** (2.0 / 3.0)
    return e0 + 9.0 / 16.0 * v0 * b0 * ((x - 1.0) ** 3 * bp + (x - 1.0) ** 2 * (6.0 - 4.0 * x))


def noisy_curve(seed):
    rng = np.random.default_rng(seed)
    v = 16.2 * np.linspace(0.92, 1.08, 9)
    e = birch_murnaghan(v, -3.4, 16.2, 150.0 / GPA, 4.7) + rng.normal(0.0, 2e-5, v.size)
    return v, e


def reference(v, e, q, free):
    """Gauss-Newton on the parameters free, the others at q's values."""
    q = np.array(q, dtype=float)
    for _ in range(60):
        r = birch_murnaghan(v, *q) - e
        cols = []
        for k in free:
            h = 1e-6 * max(abs(q[k]), 1e-3)
            up, down = q.copy(), q.copy()
            up[k] += h
            down[k] -= h
            cols.append((birch_murnaghan(v, *up) - birch_murnaghan(v, *down)) / (2 * h))
        J = np.array(cols).T
        step = np.linalg.lstsq(J, -r, rcond=None)[0]
        q[free] += step
    r = birch_murnaghan(v, *q) - e
    cov = np.linalg.inv(J.T @ J) * (r @ r) / (len(v) - len(free))
    return q, np.sqrt(np.diag(cov))


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_bp_held_agrees_with_another_route(seed):
    v, e = noisy_curve(seed)
    r = murnaghan_fit.fit(v, e, "birch-murnaghan", fix={"BP": 4})
    q, err = reference(v, e, [r.e0, r.v0, r.b0 / GPA, 4.0], free=[0, 1, 2])
    assert r.bp == 4.0 and r.bp_err == 0.0
    assert r.e0 == pytest.approx(q[0], abs=1e-3 * err[0])
    assert r.v0 == pytest.approx(q[1], abs=1e-3 * err[1])
    assert r.b0 == pytest.approx(q[2] * GPA, abs=1e-3 * err[2] * GPA)
    assert r.v0_err == pytest.approx(err[1], rel=1e-3)
    assert r.b0_err == pytest.approx(err[2] * GPA, rel=1e-3)
    assert "not-at-minimum" not in r.flags
    # Held elsewhere than its optimum, the fit is worse than the free one.
    free = murnaghan_fit.fit(v, e, "birch-murnaghan")
    assert r.rms > free.rms


def test_every_form_holds_bp_and_the_fourth_order_b_second():
    v, e = noisy_curve(4)
    for eos in murnaghan_fit.FORMS:
        r = murnaghan_fit.fit(v, e, eos, fix={"BP": 4.5})
        assert r.bp == 4.5 and r.bp_err == 0.0 and r.b0_err > 0, eos
    r = murnaghan_fit.fit(v, e, "birch-murnaghan-4", fix={"BP": 4, "B''": -0.03})
    assert r.params["B''"] == pytest.approx(-0.03, rel=1e-15)
    assert r.covariance[3, 3] == 0.0 and r.covariance[1, 1] > 0


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"fix": {"V0": 16.0}}, "holds BP, not 'V0'"),
        ({"fix": {"B''": 0.1}}, "holds BP, not 'B''"),
        ({"fix": {"BP": float("nan")}}, "BP must be a finite number"),
    ],
)
def test_refusals(kwargs, message):
    v, e = noisy_curve(5)
    with pytest.raises(ValueError, match=message):
        murnaghan_fit.fit(v, e, "birch-murnaghan", **kwargs)


def test_printed_fit_many_and_fit_file_hold_it_too(tmp_path):
    v, e = noisy_curve(6)
    full = murnaghan_fit.fit(v, e, "birch-murnaghan", fix={"BP": 4})
    # The results file names BP held: its printed digits give the errors
    # of the free parameters, BP's 0, and no verdict against the minimum.
    printed = murnaghan_fit.fit(v, e, "birch-murnaghan", fix={"BP": 4}, printed=True)
    assert printed.bp == 4.0 and printed.bp_err == 0.0
    assert printed.v0 == pytest.approx(full.v0, abs=1e-6)
    assert printed.v0_err == pytest.approx(full.v0_err, rel=1e-3)
    assert printed.b0_err == pytest.approx(full.b0_err, rel=1e-3)
    assert "not-at-minimum" not in printed.flags
    many = murnaghan_fit.fit_many([(v, e)] * 3, "birch-murnaghan", threads=2, fix={"BP": 4})
    for r in many:
        assert (r.v0, r.b0, r.bp, r.v0_err, r.bp_err) == (full.v0, full.b0, 4.0, full.v0_err, 0.0)
    data = tmp_path / "curve.dat"
    data.write_text("".join(" %.10f %.10f\n" % (a, b) for a, b in zip(v, e)))
    r = murnaghan_fit.fit_file(str(data), "birch-murnaghan", fix={"BP": 4})
    assert r.bp == 4.0 and r.bp_err == 0.0
    lines = (tmp_path / "curve.res").read_text().split("\n")
    assert lines[1] == "#  Starting point !!! the form's own fit, then BP held:"
    with pytest.raises(ValueError, match="holds BP, not 'V0'"):
        murnaghan_fit.fit_many([(v, e)], "birch-murnaghan", fix={"V0": 16.0})


def held_cases():
    """Every form with each parameter it holds: BP for all, and the fourth
    order's B'' alone and with BP."""
    cases = [(eos, {"BP": 4.5}, ["--fix", "BP=4.5"]) for eos in murnaghan_fit.FORMS]
    cases += [
        ("birch-murnaghan-4", {"B''": -0.05}, ["--fix", "B''=-0.05"]),
        ("birch-murnaghan-4", {"BP": 4, "BPP": 0.01}, ["--fix", "BP=4", "--fix", "BPP=0.01"]),
    ]
    return cases


@pytest.mark.parametrize("eos, fix, options", held_cases(), ids=lambda c: str(c))
def test_fit_file_writes_the_held_fit_of_the_command_line(eos, fix, options, tmp_path):
    # B'' in the results file's GPa on both sides: the file shows the value
    # held, and the two files are one.
    command_line = tmp_path / "command_line"
    command_line.mkdir()
    for data in real_files():
        by_command = batch(data, command_line, "--eos", eos, *options)
        copy = tmp_path / os.path.basename(data)
        shutil.copyfile(data, copy)
        murnaghan_fit.fit_file(str(copy), eos, fix=fix)
        written = copy.with_suffix(".res").read_bytes()
        assert written == by_command.read_bytes(), data
        if "B''" in fix:
            assert b"#  B'' (1/GPa)                :   -0.050000\n" in written


@pytest.mark.parametrize(
    "eos, fix, message",
    [
        ("murnaghan", {"BP": 1e-20}, "standard error is NaN or infinite"),
        ("birch-murnaghan-4", {"B''": 1e20}, "standard error is NaN or infinite"),
        ("birch-murnaghan-4", {"B''": -1e20}, "further from the data than their mean"),
    ],
)
def test_held_values_that_leave_no_standing_fit_fail(eos, fix, message):
    v, e = noisy_curve(7)
    for r in (murnaghan_fit.fit(v, e, eos, fix=fix), murnaghan_fit.fit_many([(v, e)], eos, fix=fix)[0]):
        assert not r.ok and message in r.error
