"""The comparison's measures from Python: those murnaghan-fit-compare prints
for the same two results, to its printed digits."""
import json
import os
import subprocess

import pytest

import murnaghan_fit
from conftest import batch, read_points, real_files


def test_measures_are_the_comparisons(tmp_path):
    data = real_files()[-1]
    volumes, energies = read_points(data)
    for side in ("a", "b", "made"):
        (tmp_path / side).mkdir()
    # The same crystal by a second "code": volumes 1 % larger, energies 2 % deeper.
    other = tmp_path / "made" / os.path.basename(data)
    other.write_text("".join(f" {v * 1.01:.8f} {e * 1.02:.8f}\n" for v, e in zip(volumes, energies)))
    tables = []
    for side, source in (("a", data), ("b", str(other))):
        results = batch(source, tmp_path / side)
        table = tmp_path / f"{side}.tsv"
        with open(table, "w") as out:
            subprocess.run([os.environ["MURNAGHAN_SUMMARY"], str(results)], check=True, stdout=out)
        tables.append((table, results))
    printed = json.loads(subprocess.run([os.environ["MURNAGHAN_COMPARE"], "--json", *(str(t) for t, _ in tables)],
                                        check=True, stdout=subprocess.PIPE, text=True).stdout)["systems"][0]
    a, b = (murnaghan_fit.read_results(results) for _, results in tables)
    measures = murnaghan_fit.compare(a, b)
    for name, single in (("Delta", murnaghan_fit.delta), ("Delta1", murnaghan_fit.delta1),
                         ("epsilon", murnaghan_fit.epsilon), ("nu", murnaghan_fit.nu)):
        assert measures[name] == single(a, b) == pytest.approx(printed[name], rel=1e-3), name
    # The same curve in atomic units is the same curve.
    atomic = murnaghan_fit.read_results(tables[0][1], atomic=True)
    assert murnaghan_fit.delta(atomic, a) == pytest.approx(0.0, abs=1e-9)
    # A reference's (V0, B0 in GPa, BP) takes the reference tables' GPa
    # (CODATA 2014), a result's B0 is CODATA 2018's: the same number
    # differs by their 8e-9.
    codata, own = a.b0 / 160.21766208, a.b0 / 160.2176634
    assert murnaghan_fit.nu((a.v0, a.b0, a.bp), a) == pytest.approx(100 * 2 * (codata - own) / (codata + own) / 20)
    for bad, text in [((a.v0, -1.0, a.bp), "must be positive"), ((a.v0, a.b0), "not a Result nor"),
                      (murnaghan_fit.fit_many([([1, 2], [1, 2])])[0], "not fitted")]:
        with pytest.raises(ValueError, match=text):
            murnaghan_fit.compare(bad, b)
