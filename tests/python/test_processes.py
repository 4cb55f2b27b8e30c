"""The module's functions in the processes of a pool: pickle takes each
one by its name in the module, as it takes a Python function, so that
ProcessPoolExecutor().map(murnaghan_fit.fit, volumes, energies) works."""
import concurrent.futures
import multiprocessing
import pickle

import pytest

import murnaghan_fit
from conftest import batch, read_points, real_files

FUNCTIONS = [name for name in dir(murnaghan_fit)
             if not name.startswith("_") and callable(getattr(murnaghan_fit, name))
             and not isinstance(getattr(murnaghan_fit, name), type)]


def test_every_function_pickles_as_its_name_and_keeps_its_signature_text():
    assert {"fit", "fit_many", "fit_file", "read_results", "transitions", "compare", "fit_pv"} <= set(FUNCTIONS)
    for name in FUNCTIONS:
        function = getattr(murnaghan_fit, name)
        assert pickle.loads(pickle.dumps(function)) is function, name
        assert function.__module__ == "murnaghan_fit" and function.__qualname__ == name
        assert function.__doc__.startswith(name + "("), name


@pytest.mark.parametrize("start", ["fork", "spawn"])
def test_a_process_pool_maps_the_functions_over_curves_and_files(start, tmp_path):
    curves = [read_points(path) for path in real_files()]
    volumes, energies = [c[0] for c in curves], [[e - 1e6 for e in c[1]] for c in curves]
    results = [str(batch(path, tmp_path)) for path in real_files()]
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context(start)) as pool:
        fitted = list(pool.map(murnaghan_fit.fit, volumes, energies))
        vinet = list(pool.map(murnaghan_fit.fit, volumes, energies, ["vinet"] * len(curves)))
        read = list(pool.map(murnaghan_fit.read_results, results))
        refused = pool.submit(murnaghan_fit.fit, volumes[0][:4], energies[0][:4])
        with pytest.raises(ValueError, match="Number of data points = 4 is too small"):
            refused.result()
    assert [r.as_dict() for r in fitted] == [murnaghan_fit.fit(v, e).as_dict() for v, e in zip(volumes, energies)]
    assert [r.as_dict() for r in vinet] == [murnaghan_fit.fit(v, e, "vinet").as_dict()
                                           for v, e in zip(volumes, energies)]
    assert [repr(r) for r in read] == [repr(murnaghan_fit.read_results(p)) for p in results]
