"""EquationOfState as a script that used ASE's class calls it: fit() and its
attributes in A^3, eV and eV/A^3, plot() through matplotlib."""
import os

import pytest

import murnaghan_fit
from conftest import read_points, real_files

BOHR3_IN_ANGS3 = 0.14818453788757324
RY_IN_EV = 13.60569953918457


@pytest.mark.parametrize("data", real_files(), ids=os.path.basename)
def test_fit_gives_v0_e0_and_b_in_eV_per_cubic_angstrom(data):
    volumes, energies = read_points(data)
    eos = murnaghan_fit.EquationOfState(volumes, energies)
    assert (eos.v0, eos.e0, eos.B) == (None, None, None)
    v0, e0, B = eos.fit()
    r = murnaghan_fit.fit(volumes, energies)
    assert (v0, e0) == (r.v0, r.e0) and (eos.v0, eos.e0, eos.B) == (v0, e0, B)
    assert B == pytest.approx(r.b0 / 160.2176634, rel=1e-15)
    assert eos.eos_string == "murnaghan"


def test_plot_draws_into_a_file_or_the_axes_given(tmp_path):
    pyplot = pytest.importorskip("matplotlib.pyplot")
    volumes, energies = read_points(real_files()[0])
    eos = murnaghan_fit.EquationOfState(volumes, energies, eos="murnaghan")
    eos.fit()
    picture = tmp_path / "eos.png"
    ax = eos.plot(str(picture))
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert len(ax.lines) == 2 and "murnaghan" in ax.get_title()
    fig, own = pyplot.subplots()
    assert eos.plot(ax=own) is own and len(own.lines) == 2


# ASE's names of its forms and the forms they are here.
ASE_NAMES = [("murnaghan", "murnaghan"), ("birch", "birch-murnaghan"), ("birchmurnaghan", "birch-murnaghan"),
             ("pouriertarantola", "poirier-tarantola"), ("vinet", "vinet"), ("antonschmidt", "anton-schmidt"),
             ("sj", "stabilized-jellium"), ("taylor", "taylor"), ("p3", "p3")]


@pytest.mark.parametrize("ase_name,form", ASE_NAMES)
def test_ases_names_are_its_forms(ase_name, form):
    volumes, energies = read_points(real_files()[-1])
    eos = murnaghan_fit.EquationOfState(volumes, energies, eos=ase_name)
    r = murnaghan_fit.fit(volumes, energies, form)
    assert eos.fit() == pytest.approx((r.v0, r.e0, r.b0 / 160.2176634), rel=1e-15) and r.eos == form
    assert eos.eos_string == ase_name
