"""Curves as a DFT user has them, for the tests of the classes that stand in
for ASE's and pymatgen's: seven points about the minimum of each real set,
shifted to total energies of about -1e6 eV, one volume computed twice (its
energy a little off), in no order; and the least-squares optimum of a
model, found independently of the module with scipy."""
import os

import numpy as np

from conftest import read_points, real_files


def absolute_curves():
    """(name, volumes, energies) of each real set, made as above."""
    rng = np.random.default_rng(24)
    curves = []
    for k, path in enumerate(real_files()):
        v, e = (np.array(x) for x in read_points(path))
        lowest = int(np.argmin(e))
        step = max(1, len(v) // 15)
        chosen = [min(max(lowest + step * (j - 3), 0), len(v) - 1) for j in range(7)]
        v, e = v[chosen], e[chosen]
        v, e = np.append(v, v[3]), np.append(e, e[3] + 5e-5)
        e = e - 1.0e6 - 123456.789 * (k + 1) + rng.normal(0.0, 2e-5, len(e))
        order = rng.permutation(len(v))
        curves.append((os.path.basename(path), v[order], e[order]))
    return curves


def optimum(model, volumes, energies, start):
    """The parameters p of model(volumes, p) (energies in eV) at the least
    squares minimum, by scipy's Levenberg-Marquardt from start with tight
    tolerances, on energies taken from the lowest: the first parameter is
    an energy, the others are scaled by their start."""
    emin = energies.min()
    start = np.array(start, dtype=float)
    scale = np.where(start[1:] != 0, np.abs(start[1:]), 1.0)

    def parameters(q):
        return np.concatenate(([start[0] - emin + q[0]], q[1:] * scale))

    def residuals(q):
        return model(volumes, parameters(q)) - (energies - emin)

    from scipy.optimize import least_squares
    q = np.concatenate(([0.0], start[1:] / scale))
    # Started again where it stopped, for the solver's tests of progress
    # end a step or two short of the minimum.
    for _ in range(3):
        q = least_squares(residuals, q, method="lm", x_scale="jac", xtol=1e-15, ftol=1e-15, gtol=1e-15,
                          max_nfev=20000).x
    p = parameters(q)
    p[0] += emin
    return p
