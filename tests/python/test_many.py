"""fit_many: the results of fit one curve at a time, to the last bit, in
the curves' order, whatever the number of threads; a curve that cannot be
fitted carries its message and leaves the others alone."""

import numpy as np
import pytest

import murnaghan_fit
from conftest import data_files, read_points, same


def curves():
    """The data sets and, for each, noisy and rescaled copies (a fixed seed),
    with curves that cannot be fitted among them."""
    rng = np.random.default_rng(18)
    made = []
    for data in data_files():
        v, e = map(np.array, read_points(data))
        if not (np.all(np.isfinite(v)) and np.all(np.isfinite(e))):
            continue
        made.append((v, e))
        for _ in range(40):
            scale = rng.uniform(0.9, 1.1)
            made.append((v * scale, e * rng.uniform(0.5, 2) + rng.normal(0, 1e-4, e.size) + rng.uniform(-50, 50)))
    made.insert(3, ([1.0, 2.0, 3.0], [1.0, 2.0, 3.0]))
    made.insert(100, (np.linspace(10, 20, 402), np.linspace(-1, 1, 402) ** 2))
    made.insert(200, ([14, 15, 16, 17, float("nan"), 19], [0.1, 0.05, 0.01, 0.0, 0.01, 0.05]))
    return made


CURVES = curves()


def one_at_a_time(eos, options):
    out = []
    for v, e in CURVES:
        try:
            out.append(murnaghan_fit.fit(v, e, eos, **options).as_dict())
        except ValueError as refused:
            out.append(str(refused))
    return out


# Every form, each on 1, 2, all and more threads than curves need; the
# default form in both units and printed.
CASES = [(eos, threads, {}) for eos in murnaghan_fit.FORMS for threads in (1, 2, 0, 64)]
CASES += [("murnaghan", threads, {"atomic": True}) for threads in (1, 2, 0)]
CASES += [(eos, 0, {"printed": True}) for eos in ("murnaghan", "birch-murnaghan-4")]


@pytest.mark.parametrize("eos,threads,options", CASES)
def test_fit_many_is_fit_one_curve_at_a_time(eos, threads, options):
    expected = one_at_a_time(eos, options)
    got = murnaghan_fit.fit_many(CURVES, eos, threads=threads, **options)
    assert len(got) == len(CURVES)
    for i, (result, want) in enumerate(zip(got, expected)):
        if isinstance(want, str):
            assert not result.ok and result.error == want and np.isnan(result.v0), i
        else:
            assert same(result.as_dict(), want), i  # a failed fit's message among the rest


@pytest.mark.parametrize("eos", ["murnaghan", "birch-murnaghan-4", "anton-schmidt"])
def test_columns_are_the_results_attributes(eos):
    results = murnaghan_fit.fit_many(CURVES, eos, threads=3)
    columns = murnaghan_fit.fit_many(CURVES, eos, threads=3, columns=True)
    for name in ("e0", "v0", "b0", "bp", "e0_err", "v0_err", "b0_err", "bp_err", "rms", "n", "info", "nfev", "ok"):
        assert len(columns[name]) == len(CURVES)
        want = np.array([getattr(r, name) for r in results])
        assert columns[name].tobytes() == want.astype(columns[name].dtype).tobytes(), name
    assert columns["error"] == [r.error for r in results]
    flags = [[f for bit, f in enumerate(murnaghan_fit.FLAGS) if mask >> bit & 1] for mask in columns["flags"]]
    assert flags == [r.flags for r in results]
    assert columns["params"].keys() == results[0].params.keys()
    for name, values in columns["params"].items():
        assert np.array([r.params[name] for r in results]).tobytes() == values.tobytes(), name
    assert murnaghan_fit.fit_many([], columns=True)["v0"].shape == (0,)


def test_fit_many_of_nothing_and_of_a_numpy_stack():
    assert murnaghan_fit.fit_many([]) == []
    v, e = map(np.array, read_points(data_files()[-1]))
    stack = np.stack([np.stack([v, e])] * 3)  # shape (3, 2, n): three pairs
    assert [r.v0 for r in murnaghan_fit.fit_many(stack)] == [murnaghan_fit.fit(v, e).v0] * 3


@pytest.mark.parametrize("eos", ["murnaghan", "birch-murnaghan", "birch-murnaghan-4", "vinet"])
def test_a_results_analysis_made_when_first_asked_for_is_the_fits_own(eos):
    """A result of fit_many makes its errors, covariance, rms and flags when
    one of them is first asked for: fit's bits, whichever comes first, in a
    copy or a pickle made before any of them."""
    import copy
    import pickle

    fitted = [(v, e) for v, e in CURVES[:60] if len(v) >= 5 and np.all(np.isfinite(v))]
    want = [murnaghan_fit.fit(v, e, eos) for v, e in fitted]
    firsts = ["covariance", "flags", "rms", "bp_err", "repr", "as_dict", "pickle", "copy", "deepcopy"]
    for first in firsts:
        got = murnaghan_fit.fit_many(fitted, eos, threads=2)
        for r, w in zip(got, want):
            if first == "pickle":
                r = pickle.loads(pickle.dumps(r))
            elif first in ("copy", "deepcopy"):
                made = getattr(copy, first)(r)
                assert made.covariance.tobytes() == w.covariance.tobytes()
            elif first == "repr":
                repr(r)
            elif first == "as_dict":
                r.as_dict()
            else:
                getattr(r, first)
            assert r.covariance.tobytes() == w.covariance.tobytes(), first
            assert same(r.as_dict(), w.as_dict()) and repr(r) == repr(w), first


def test_a_result_kept_alone_outlives_its_batch_and_an_abandoned_batch_leaves_nothing_behind():
    """A batch's results share one block of memory: a result kept after the
    list is gone keeps it, whole; and a batch that a bad curve stops frees
    the results it had fitted, and the next batch runs as ever."""
    import gc
    curves = [c for c in CURVES if len(c[0]) == 7 or isinstance(c[0], np.ndarray)][:300]
    want = [murnaghan_fit.fit_many(curves, threads=1)[i].as_dict() for i in (0, 150, 299)]
    kept = []
    for threads in (1, 0):
        results = murnaghan_fit.fit_many(curves, threads=threads)
        kept += [results[i] for i in (0, 150, 299)]
        del results
        gc.collect()
    # Made again over the blocks the lists left: a result freed too soon
    # would read another's numbers.
    churn = [murnaghan_fit.fit_many(curves, threads=0) for _ in range(3)]
    assert [r.as_dict() for r in kept] == want * 2 and len(churn[-1]) == len(curves)
    bad = curves[:200] + [(curves[0][0], ["a"] * len(curves[0][0]))] + curves[200:]
    for threads in (1, 0):
        with pytest.raises(ValueError, match="curve 200: energies are not"):
            murnaghan_fit.fit_many(bad, threads=threads)
    assert [r.as_dict() for r in murnaghan_fit.fit_many(curves, threads=0)[::150]] == want[:2]
