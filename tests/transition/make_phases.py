#!/usr/bin/env python3
"""Energy-volume data of one element in several crystal structures, for the
tests of murnaghan-fit-transition.

The energy of an atom is that of an effective medium: a pair term plus an
embedding energy in the density its neighbours make,

    E_i = 1/2 sum_j phi(r_ij) - 1/2 sqrt(rho_i),   rho_i = sum_j exp(-2 (r_ij - 1)),
    phi(r) = r^-12 - 2 r^-6 + ALPHA cos(2 KF r) exp(-r / DAMPING) / r^3,

in units of EPSILON (eV) and SIGMA (angstrom). The damped Friedel term is
what lets bcc win at low pressure and the denser fcc at high pressure (near
16 GPa, with a volume 4.5 % smaller); sc, far above both, never wins. Each structure's sums run over a
fixed set of neighbours, all within RADIUS nearest-neighbour distances, so
that E(V) is smooth. Each structure's volumes run from LOW to HIGH times
its own equilibrium volume.

    make_phases.py DIR [--cells conventional|primitive] [--points N]
                       [--offset EV] [--noise EV] [--low F] [--high F]

writes DIR/bcc.dat, DIR/sc.dat, DIR/fcc.dat (volume and energy per cell:
a primitive cell of one atom, or the conventional cubic cells of 2, 1 and
4 atoms) and DIR/atoms (the counts, "name count"). --offset adds a
constant energy per atom (an absolute DFT energy is some -1e5 eV per atom
for a heavy element); --noise adds a deterministic scatter of that size.
"""
import argparse
import itertools
import math
import os

EPSILON = 0.2     # eV
SIGMA = 2.6       # angstrom
ALPHA = 0.8
KF = 4.0
DAMPING = 2.0
RADIUS = 7.0

# Each structure: its atoms in the cubic cell (fractions of its edge), and
# the edge in units of the nearest-neighbour distance.
STRUCTURES = {
    "bcc": ([(0, 0, 0), (0.5, 0.5, 0.5)], 2 / math.sqrt(3)),
    "sc": ([(0, 0, 0)], 1.0),
    "fcc": ([(0, 0, 0), (0.5, 0.5, 0), (0.5, 0, 0.5), (0, 0.5, 0.5)], math.sqrt(2)),
}


def neighbours(name):
    """The distances of an atom's neighbours, in nearest-neighbour distances."""
    basis, edge = STRUCTURES[name]
    reach = int(RADIUS / edge) + 2
    found = []
    for i, j, k in itertools.product(range(-reach, reach + 1), repeat=3):
        for b in basis:
            r = edge * math.sqrt((i + b[0]) ** 2 + (j + b[1]) ** 2 + (k + b[2]) ** 2)
            if 1e-9 < r <= RADIUS + 1e-9:
                found.append(r)
    return found


def energy(shells, d):
    """The energy per atom (EPSILON) at nearest-neighbour distance d (SIGMA)."""
    pair = rho = 0.0
    for s in shells:
        r = s * d
        pair += r ** -12 - 2 * r ** -6 + ALPHA * math.cos(2 * KF * r) * math.exp(-r / DAMPING) / r ** 3
        rho += math.exp(-2 * (r - 1))
    return 0.5 * pair - 0.5 * math.sqrt(rho)


def volume_factor(name):
    """The volume per atom over d^3."""
    basis, edge = STRUCTURES[name]
    return edge ** 3 / len(basis)


def equilibrium(shells):
    """The nearest-neighbour distance of least energy near 1, by golden section."""
    lo, hi = 0.85, 1.35
    g = (math.sqrt(5) - 1) / 2
    for _ in range(80):
        a, b = hi - g * (hi - lo), lo + g * (hi - lo)
        if energy(shells, a) < energy(shells, b):
            hi = b
        else:
            lo = a
    return (lo + hi) / 2


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--cells", choices=["conventional", "primitive"], default="primitive")
    p.add_argument("--points", type=int, default=11)
    p.add_argument("--offset", type=float, default=0.0)
    p.add_argument("--noise", type=float, default=0.0)
    p.add_argument("--low", type=float, default=0.80)
    p.add_argument("--high", type=float, default=1.06)
    a = p.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    seed = 12345
    counts = []
    for name in STRUCTURES:
        shells = neighbours(name)
        d0 = equilibrium(shells)
        atoms = len(STRUCTURES[name][0]) if a.cells == "conventional" else 1
        counts.append(f"{name} {atoms}\n")
        lines = [f"# {name}, {atoms} atom(s) a cell: volume (A^3) and energy (eV) of the cell\n"]
        for k in range(a.points):
            f = a.low + (a.high - a.low) * k / (a.points - 1)
            d = d0 * f ** (1 / 3)
            e = energy(shells, d) * EPSILON + a.offset
            seed = (seed * 1103515245 + 12345) % 2 ** 31
            e += a.noise * (seed / 2 ** 31 - 0.5) * 2
            v = volume_factor(name) * (d * SIGMA) ** 3
            lines.append(f" {v * atoms:.8f} {e * atoms:.8f}\n")
        with open(os.path.join(a.dir, name + ".dat"), "w") as out:
            out.writelines(lines)
    with open(os.path.join(a.dir, "atoms"), "w") as out:
        out.writelines(counts)


if __name__ == "__main__":
    main()
