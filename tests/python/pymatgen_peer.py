"""pymatgen beside the module: the implementations that the pymatgen-style
tests run against, so that a test that passes with both shows the match,
and the peer itself where a test compares with its numbers."""
import pytest

import murnaghan_fit

PEER = "pymatgen.analysis.eos"
# pymatgen's names and the class of each, as its documentation lists them.
CLASS_NAMES = {"murnaghan": "Murnaghan", "birch": "Birch", "birch_murnaghan": "BirchMurnaghan",
               "pourier_tarantola": "PourierTarantola", "vinet": "Vinet", "deltafactor": "DeltaFactor",
               "numerical_eos": "NumericalEOS"}
# The names fitted by least squares of a model function.
FORM_NAMES = ["murnaghan", "birch", "birch_murnaghan", "pourier_tarantola", "vinet"]


def peer():
    """pymatgen's EOS module, or the test skipped where it is not installed."""
    return pytest.importorskip(PEER, reason="pymatgen (Debian's python3-pymatgen) is not installed")


@pytest.fixture(params=["murnaghan_fit", "pymatgen"])
def eos_module(request):
    """This module, then pymatgen's: a test written for pymatgen's behaviour
    that passes with both."""
    return murnaghan_fit if request.param == "murnaghan_fit" else peer()
