"""fit_pv: P(V) fits against a weighted fit by another route (numpy's
least squares on the effective-variance weights, iterated to their fixed
point, with a Jacobian by central differences of the textbook curves), the
same numbers as murnaghan-fit --pv writes, fixed parameters, and the
refusal of bad points."""
import copy
import math
import os
import pickle
import re
import struct
import subprocess

import numpy as np
import pytest

import murnaghan_fit


def bm3(v, v0, b0, bp):
    r = (v0 / v) ** (1.0 / 3.0)
    return 1.5 * b0 * (r**7 - r**5) * (1.0 + 0.75 * (bp - 4.0) * (r * r - 1.0))


def vinet(v, v0, b0, bp):
    x = (v / v0) ** (1.0 / 3.0)
    return 3.0 * b0 * (1.0 - x) / (x * x) * np.exp(1.5 * (bp - 1.0) * (1.0 - x))


CURVES = {"birch-murnaghan": bm3, "vinet": vinet}


def noisy_set(curve, seed, n=15, v0=40.7, b0=95.0, bp=4.6, sigma_p=0.15, sigma_v=0.04):
    """n points from V0 to 0.72 V0 on a known curve (NaCl-like numbers),
    with Gaussian noise of sigma_p (GPa) in P and sigma_v (A^3) in V."""
    rng = np.random.default_rng(seed)
    v_true = v0 * np.linspace(1.0, 0.72, n)
    p = curve(v_true, v0, b0, bp) + rng.normal(0.0, sigma_p, n)
    v = v_true + rng.normal(0.0, sigma_v, n)
    return v, p, np.full(n, sigma_p), np.full(n, sigma_v)


def reference_fit(curve, v, p, sp, sv, start, fixed=()):
    """Gauss-Newton by numpy's lstsq on sqrt(w) J dq = -sqrt(w) r, the
    weights 1/(sp^2 + (dP/dV)^2 sv^2) from the textbook slope, refitted
    until the parameters stop changing; C = s^2 (J^T W J)^-1."""
    q = np.array(start, dtype=float)
    free = [k for k in range(len(q)) if k not in fixed]

    def jac(q):
        cols = []
        for k in free:
            h = 1e-6 * abs(q[k])
            up, down = q.copy(), q.copy()
            up[k] += h
            down[k] -= h
            cols.append((curve(v, *up) - curve(v, *down)) / (2 * h))
        return np.array(cols).T

    for _ in range(200):
        h = 1e-6 * v
        slope = (curve(v + h, *q) - curve(v - h, *q)) / (2 * h)
        w = 1.0 / (sp**2 + (slope * sv) ** 2)
        before = q.copy()
        for _ in range(60):
            r = curve(v, *q) - p
            step = np.linalg.lstsq(np.sqrt(w)[:, None] * jac(q), -np.sqrt(w) * r, rcond=None)[0]
            q[free] += step
            if np.max(np.abs(step) / np.abs(q[free])) < 1e-15:
                break
        if np.max(np.abs(q - before) / np.abs(q)) < 1e-14:
            break
    r = curve(v, *q) - p
    chi2 = float(np.sum(w * r * r))
    J = jac(q)
    cov = np.linalg.inv(J.T @ (w[:, None] * J)) * chi2 / (len(v) - len(free))
    err = np.zeros(len(q))
    err[free] = np.sqrt(np.diag(cov))
    return q, err, chi2


@pytest.mark.parametrize("eos", sorted(CURVES))
@pytest.mark.parametrize("fix_bp", [False, True])
def test_agrees_with_a_fit_by_another_route(eos, fix_bp):
    v, p, sp, sv = noisy_set(CURVES[eos], seed=11)
    fix = {"BP": 4} if fix_bp else None
    r = murnaghan_fit.fit_pv(v, p, sp, sv, eos=eos, fix=fix)
    q, err, chi2 = reference_fit(CURVES[eos], v, p, sp, sv, [41.0, 90.0, 4.0], fixed=(2,) if fix_bp else ())
    got = [r.v0, r.b0, r.bp]
    got_err = [r.v0_err, r.b0_err, r.bp_err]
    for k in range(3):
        assert got[k] == pytest.approx(q[k], rel=1e-8)
        assert got_err[k] == pytest.approx(err[k], rel=1e-5, abs=0.0)
    assert r.chi2 == pytest.approx(chi2, rel=1e-8)
    assert r.converged and r.iterations > 1
    assert r.max_dp == np.max(np.abs(r.residuals))
    assert r.fixed == (["BP"] if fix_bp else [])
    if not fix_bp:
        # The known curve within four standard errors.
        assert abs(r.bp - 4.6) < 4 * r.bp_err
        assert abs(r.b0 - 95.0) < 4 * r.b0_err
    assert r.pressure(r.v0) == pytest.approx(0.0, abs=1e-12)


def test_unit_weights_and_sigma_p_alone():
    v, p, sp, _ = noisy_set(bm3, seed=5)
    plain = murnaghan_fit.fit_pv(v, p)
    assert plain.iterations == 1 and np.all(plain.weights == 1.0)
    assert plain.chi2 == pytest.approx(np.sum(plain.residuals**2), rel=1e-14)
    # Equal sigmaP scale chi2 by 1/sigma^2 and leave the parameters and
    # their errors (s^2 absorbs the scale) where they are.
    scaled = murnaghan_fit.fit_pv(v, p, sp)
    assert scaled.v0 == pytest.approx(plain.v0, rel=1e-10)
    assert scaled.b0_err == pytest.approx(plain.b0_err, rel=1e-7)
    assert scaled.chi2 == pytest.approx(plain.chi2 / sp[0] ** 2, rel=1e-9)


def test_fourth_order_has_b_second():
    v, p, sp, sv = noisy_set(bm3, seed=3, n=20)
    r = murnaghan_fit.fit_pv(v, p, sp, sv, eos="birch-murnaghan-4")
    assert set(r.params) == {"V0", "B0", "BP", "B''"}
    assert r.errors["B''"] > 0
    assert r.covariance.shape == (4, 4)
    held = murnaghan_fit.fit_pv(v, p, sp, sv, eos="birch-murnaghan-4", fix={"B''": -0.05, "V0": 40.7})
    assert held.params["B''"] == -0.05 and held.v0 == 40.7
    assert held.errors["V0"] == 0.0 and held.errors["B''"] == 0.0


def test_the_module_has_the_programs_numbers(tmp_path):
    v, p, sp, sv = noisy_set(vinet, seed=8)
    data = tmp_path / "nacl.dat"
    data.write_text("".join("%r %r %r %r\n" % t for t in zip(v, p, sp, sv)))
    subprocess.run([os.environ["MURNAGHAN_FIT"], "--pv", "--eos", "vinet", "--batch", str(data)], check=True)
    text = (tmp_path / "nacl.res").read_text()
    r = murnaghan_fit.fit_pv(v, p, sp, sv, eos="vinet")
    for label, value, error in (("V0 (A^3)", r.v0, r.v0_err), ("B0 (GPa)", r.b0, r.b0_err), ("BP", r.bp, r.bp_err)):
        line = next(l for l in text.splitlines() if l.startswith("#  " + label) and "+-" in l)
        shown = line.split(":", 1)[1].split()
        assert float(shown[0]) == value and float(shown[2]) == error
    # Its results file is no fit of energies: read_results and transitions
    # name it so.
    pv_fit = "a fit of P(V) data (murnaghan-fit --pv), which has no energies"
    with pytest.raises(ValueError, match=re.escape(f"{tmp_path / 'nacl.res'}: {pv_fit}")):
        murnaghan_fit.read_results(tmp_path / "nacl.res")
    with pytest.raises(ValueError, match=re.escape(f"nacl.res: {pv_fit} and so no enthalpy")):
        murnaghan_fit.transitions([tmp_path / "nacl.res", tmp_path / "nacl.res"], names=["a", "b"])


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"sigma_p": [0.1, 0.1, 0.0, 0.1, 0.1, 0.1]}, "point 3: a sigma must be greater than 0"),
        ({"sigma_p": [0.1] * 6, "sigma_v": [0.1, -1, 0.1, 0.1, 0.1, 0.1]}, "point 2: a sigma must be greater than 0"),
        ({"sigma_v": [0.1, 0.0, 0.1, 0.1, 0.1, 0.1]}, "point 2: a sigma must be greater than 0"),
        ({"sigma_p": [0.1, 0.0, 0.1, 0.1, 0.1, 0.1], "sigma_v": [0.1, 0.0, 0.1, 0.1, 0.1, 0.1]},
         "point 2: sigmaP and sigmaV are both 0"),
        ({"sigma": "relative"}, "sigma must be 'scaled'"),
        ({"sigma": "absolute"}, "give sigma_p or sigma_v"),
        ({"sigma_p": [0.1] * 5}, "sigma_p has 5 entries, volumes 6"),
        ({"sigma_v": [0.1] * 7}, "sigma_v has 7 entries, volumes 6"),
        ({"eos": "taylor"}, "has no P(V) fit"),
        ({"fix": {"BQ": 4}}, "has no parameter 'BQ'"),
        ({"fix": {"B''": 0.1}}, "has no parameter 'B''"),
        ({"fix": {"BP": math.inf}}, "BP must be a finite number"),
    ],
)
def test_bad_points_and_arguments(kwargs, message):
    v = [40.0, 39.0, 38.0, 37.0, 36.0, 35.0]
    p = [0.0, 2.0, 4.5, 7.0, 10.0, 13.5]
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        murnaghan_fit.fit_pv(v, p, **kwargs)


def test_too_few_points_and_nan():
    with pytest.raises(ValueError, match="4 points, too few"):
        murnaghan_fit.fit_pv([40, 39, 38, 37], [0, 2, 4, 7])
    with pytest.raises(ValueError, match="point 2: a value that is not a finite number"):
        murnaghan_fit.fit_pv([40, np.nan, 38, 37, 36], [0, 2, 4, 7, 9])


FIVE_V = [60.0, 62.0, 64.0, 66.0, 68.0]
FIVE_P = [10.0, 8.0, 6.5, 5.0, 3.6]
# Weights whose fixed point the Murnaghan form never reaches.
WANDERING = (
    [58.08, 48.69, 46.99, 42.82, 40.41, 31.05, 26.34, 26.17, 25.76, 25.37, 21.84],
    [-3.76, 4.62, 5.55, 19.81, 24.53, 31.94, 38.81, 41.48, 46.63, 47.48, 47.65],
    [0.0018, 0.0053, 0.0014, 0.0089, 0.0039, 0.0039, 0.0043, 0.0015, 0.011, 0.0096, 0.009],
    [0.15, 0.24, 0.054, 0.13, 0.007, 0.029, 0.075, 0.14, 0.16, 0.31, 0.11],
)
# Palladium's energies (eV) at five volumes, given as pressures.
PD_V = [11.83689127, 13.01974600, 14.27888831, 15.61670217, 17.03557159]
PD_E = [0.44142626, 0.11815546, 0.00356276, 0.03514715, 0.16754813]


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        (([60.0] * 5, FIVE_P), {}, "fewer than 3 distinct volumes for the 3 free parameters of the fit"),
        (([60.0] * 5, FIVE_P), {"fix": {"BP": 4}}, "fewer than 2 distinct volumes for the 2 free parameters of the fit"),
        ((FIVE_V, FIVE_P[::-1]), {}, "the fitted B0 is zero or negative"),
        ((FIVE_V, FIVE_P, [1e-160] * 5), {}, "a free parameter's standard error is NaN or infinite"),
        ((FIVE_V, FIVE_P, [1e201] * 5), {}, "a free parameter's standard error is NaN or infinite"),
        (WANDERING, {"eos": "murnaghan"}, "the weights did not reach their fixed point"),
        ((PD_V, PD_E), {}, "the least-squares solve did not converge"),
        ((PD_V, PD_E), {"eos": "vinet"}, "the fitted B0 is zero or negative"),
        ((FIVE_V, FIVE_P), {"fix": {"BP": -5}}, "the fitted pressure does not fall with volume over the data"),
        ((FIVE_V, FIVE_P), {"fix": {"BP": 4, "B0": 1000}}, "the held fit lies further from the data than their mean"),
    ],
)
def test_fits_of_nonsense_are_not_ok(args, kwargs, message):
    r = murnaghan_fit.fit_pv(*args, **kwargs)
    assert r.ok is False
    assert r.error == "Fit failed: " + message
    assert r.n == len(args[0])


def test_a_fit_that_stands_is_ok():
    r = murnaghan_fit.fit_pv(FIVE_V, FIVE_P)
    assert r.ok is True and r.error is None


@pytest.mark.parametrize(
    "volumes, fix, message",
    [
        ([-60.0, -62.0, -64.0, -66.0, -68.0], None, "point 1: the volume is not above 0"),
        ([60.0, 0.0, 64.0, 66.0, 68.0], None, "point 2: the volume is not above 0"),
        ([60.0, 62.0, -0.0, 66.0, 68.0], None, "point 3: the volume is not above 0"),
        ([60.0, 62.0, 64.0, 5e-324, 68.0], None, "point 4: the volume is not above 0"),
        (FIVE_V, {"V0": -5}, "fix: V0 must be above 0"),
        (FIVE_V, {"V0": 0}, "fix: V0 must be above 0"),
        (FIVE_V, {"B0": -5}, "fix: B0 must be above 0"),
        (FIVE_V, {"BP": 4, "B0": 0.0}, "fix: B0 must be above 0"),
    ],
)
def test_points_and_held_values_that_are_no_volume_or_bulk_modulus(volumes, fix, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        murnaghan_fit.fit_pv(volumes, FIVE_P, fix=fix)


def pv_numbers(r):
    """Every number of a result, as bits: a NaN equals itself."""
    fields = [r.v0, r.b0, r.bp, r.v0_err, r.b0_err, r.bp_err, r.chi2, r.reduced_chi2, r.max_dp]
    fields += [r.ff_intercept, r.ff_intercept_err, r.ff_slope, r.ff_slope_err]
    fields += list(r.params.values()) + list(r.errors.values())
    arrays = [r.residuals, r.weights, r.covariance, r.pressure(np.linspace(30.0, 45.0, 7))]
    return (
        [struct.pack("<d", x) for x in fields],
        [a.tobytes() for a in arrays],
        (r.eos, r.n, r.info, r.iterations, r.converged, r.fixed, r.flags, r.ok, r.error, repr(r), r.sigma, r.ff_points),
    )


@pytest.mark.parametrize(
    "args, kwargs",
    [
        (noisy_set(bm3, seed=2), {}),
        (noisy_set(vinet, seed=4), {"eos": "vinet", "fix": {"BP": 4.5}}),
        (noisy_set(bm3, seed=6, n=9)[:3], {"eos": "birch-murnaghan-4", "fix": {"V0": 40.7}}),
        (([60.0] * 5, FIVE_P), {}),  # a failed fit: NaN errors, its error
        (noisy_set(bm3, seed=2), {"sigma": "absolute"}),
    ],
)
def test_a_pv_result_pickles_and_copies_bit_for_bit(args, kwargs):
    r = murnaghan_fit.fit_pv(*args, **kwargs)
    for other in (pickle.loads(pickle.dumps(r)), copy.copy(r), copy.deepcopy(r)):
        assert type(other) is murnaghan_fit.PvResult
        assert pv_numbers(other) == pv_numbers(r)


# Each state a fit's but for one field; the entry before the last the
# points' pressures and sigmas, three of each point, the last the F-f line.
LINE = (False, True, 5, (1.0,) * 4)


@pytest.mark.parametrize(
    "state",
    [
        ("vinet",),
        ("taylor", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [0.0] * 45, [0.0] * 15, LINE),
        ("vinet", 4, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 42, [0.0] * 12, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 44, [0.0] * 15, LINE),
        ("vinet", 5, 5, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False, False, False, True], [1.0] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, "", (2, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 44 + [-1.0], [0.0] * 15, LINE),
        ("vinet", "5", 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, None, (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, ["1.0"] * 45, [0.0] * 15, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 14, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, ["0"] * 15, LINE),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, (False, True, 5)),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, (False, True, 6, (1.0,) * 4)),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, (False, True, 5, (1.0,) * 3)),
        ("vinet", 5, 2, "", (3, 1, 10, 1), True, [False] * 4, [1.0] * 45, [0.0] * 15, (False, True, 5, (1.0,) * 4), 0),
    ],
)
def test_a_state_that_no_fit_makes_is_refused(state):
    # As unpickling makes a result: a new object, given its state.
    r = murnaghan_fit.PvResult.__new__(murnaghan_fit.PvResult)
    with pytest.raises(ValueError):
        r.__setstate__(state)
    good = murnaghan_fit.fit_pv(FIVE_V, FIVE_P)
    r.__setstate__(good.__getstate__())
    assert pv_numbers(r) == pv_numbers(good)


def test_pv_pressure_takes_what_result_pressure_takes():
    v, p, sp, sv = noisy_set(bm3, seed=9)
    r = murnaghan_fit.fit_pv(v, p, sp, sv)
    e = murnaghan_fit.fit(v, 0.01 * (v - 40.0) ** 2, eos="birch-murnaghan")
    grid = np.array([[30.0, 35.0], [40.0, 45.0]])
    for volumes in (40, 40.0, np.float32(40.0), np.float64(40.0), np.array(40.0), [35.0, 40.0], grid,
                    grid.astype(np.float32), np.arange(30, 46).reshape(2, 2, 4)):
        got, want = r.pressure(volumes), e.pressure(volumes)
        assert type(got) is type(want)
        assert np.shape(got) == np.shape(want)
        one = np.vectorize(lambda x: r.pressure(float(x)))(np.asarray(volumes, dtype=float))
        assert np.array_equal(np.asarray(got), one)


def strain(v, p, v0):
    """f, F and D = 3 f (1 + 2f)^(5/2) by the textbook."""
    f = ((v0 / v) ** (2.0 / 3.0) - 1.0) / 2.0
    d = 3.0 * f * (1.0 + 2.0 * f) ** 2.5
    return f, p / d, d


@pytest.mark.parametrize("sigma", ["scaled", "absolute"])
def test_the_ff_line_is_a_weighted_line_through_the_points(sigma):
    v, p, sp, sv = noisy_set(bm3, seed=21, n=18)
    r = murnaghan_fit.fit_pv(v, p, sp, sv, sigma=sigma)
    f, F, d = strain(v, p, r.v0)
    # sigmaF from sigmaP and sigmaV by numerical derivatives of F(V) at fixed P.
    h = 1e-6 * v
    dF_dV = (strain(v + h, p, r.v0)[1] - strain(v - h, p, r.v0)[1]) / (2 * h)
    sigma_F = np.hypot(sp / d, dF_dV * sv)
    coef, cov = np.polyfit(f, F, 1, w=1.0 / sigma_F, cov="unscaled" if sigma == "absolute" else True)
    assert r.ff_points == len(v)
    assert r.ff_slope == pytest.approx(coef[0], rel=1e-9)
    assert r.ff_intercept == pytest.approx(coef[1], rel=1e-11)
    assert r.ff_slope_err == pytest.approx(math.sqrt(cov[0, 0]), rel=1e-6)
    assert r.ff_intercept_err == pytest.approx(math.sqrt(cov[1, 1]), rel=1e-6)
    # The third order's B0 and 3 B0 (BP - 4)/2, within the line's errors.
    assert abs(r.ff_intercept - r.b0) < 3 * r.ff_intercept_err
    assert abs(r.ff_slope - 1.5 * r.b0 * (r.bp - 4.0)) < 3 * r.ff_slope_err


def test_absolute_errors_are_the_scaled_ones_without_chi2():
    v, p, sp, sv = noisy_set(vinet, seed=13)
    scaled = murnaghan_fit.fit_pv(v, p, sp, sv, eos="vinet")
    absolute = murnaghan_fit.fit_pv(v, p, sp, sv, eos="vinet", sigma="absolute")
    assert (scaled.sigma, absolute.sigma) == ("scaled", "absolute")
    assert absolute.params == scaled.params and absolute.chi2 == scaled.chi2
    for k in scaled.errors:
        assert absolute.errors[k] == pytest.approx(scaled.errors[k] / math.sqrt(scaled.reduced_chi2), rel=1e-12)
    assert np.allclose(absolute.covariance, scaled.covariance / scaled.reduced_chi2, rtol=1e-12, atol=0.0)
    # sigma_v alone is a set of sigmas too.
    alone = murnaghan_fit.fit_pv(v, p, sigma_v=sv, sigma="absolute")
    assert alone.ok and alone.sigma == "absolute"


def test_sigma_v_alone_weights_by_the_slope():
    v, p, _, sv = noisy_set(bm3, seed=17, sigma_v=0.06)
    r = murnaghan_fit.fit_pv(v, p, sigma_v=sv)
    assert r.ok and r.converged and r.iterations > 1
    h = 1e-6 * v
    slope = (r.pressure(v + h) - r.pressure(v - h)) / (2 * h)
    assert np.allclose(r.weights, 1.0 / (slope * sv) ** 2, rtol=1e-7, atol=0.0)
    # The limit of a sigmaP that vanishes beside (dP/dV) sigmaV.
    near = murnaghan_fit.fit_pv(v, p, np.full(len(v), 1e-9), sv)
    assert r.v0 == pytest.approx(near.v0, rel=1e-9)
    assert r.b0_err == pytest.approx(near.b0_err, rel=1e-6)
    assert abs(r.b0 - 95.0) < 4 * r.b0_err


def test_the_program_writes_the_modules_ff_line_and_absolute_errors(tmp_path):
    v, p, sp, sv = noisy_set(bm3, seed=23)
    # P, sigmaP, V, sigmaV with a header saying so, read by --pv-columns.
    data = tmp_path / "nacl.dat"
    data.write_text("P sigP V sigV\n" + "".join("%r %r %r %r\n" % t for t in zip(p, sp, v, sv)))
    subprocess.run([os.environ["MURNAGHAN_FIT"], "--pv", "--sigma", "absolute", "--pv-columns", "P,SP,V,SV",
                    "--batch", str(data)], check=True)
    text = (tmp_path / "nacl.res").read_text()
    r = murnaghan_fit.fit_pv(v, p, sp, sv, sigma="absolute")
    assert "#  Fitted parameters and absolute errors, unscaled by chi2_w/(n - p):\n" in text
    for label, value, error in (("V0 (A^3)", r.v0, r.v0_err), ("F0 (GPa)", r.ff_intercept, r.ff_intercept_err),
                                ("F1 (GPa)", r.ff_slope, r.ff_slope_err)):
        line = next(l for l in text.splitlines() if l.startswith("#  " + label) and "+-" in l)
        shown = line.split(":", 1)[1].split()
        assert float(shown[0]) == value and float(shown[2]) == error
    assert "#  F-f points    : %d\n" % r.ff_points in text
