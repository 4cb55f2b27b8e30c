#!/usr/bin/python3
"""The second thermal fixture and the electronic free energies of both.

    make_hcp_fixture.py DIR      hcp Ni by ASE's EMT calculator and phonopy's
                                 finite displacements at seven volumes (a
                                 3x3x2 supercell of the two-atom cell, an
                                 8x8x6 mesh, 0 to 1000 K in steps of 20 K):
                                 DIR/e-v.dat, DIR/thermal_properties-NN.yaml
                                 and DIR/fe-v.dat
    make_hcp_fixture.py --efe DIR [GAMMA]
                                 DIR/fe-v.dat for the fixture in DIR (by
                                 default Cu's, for cu_emt)

The ideal c/a; the lattice constants straddle EMT's minimum (2.465 A) by
-3 % to +3 %. fe-v.dat holds a metal's electronic free energy by
Sommerfeld's expansion, F_el(V, T) = E(V) - gamma(V) T^2 / 2, with gamma(V)
= GAMMA (V / V_mid)^(2/3) (free electrons) in eV/K^2 per cell, V_mid the
middle volume: Ni's 7.0 mJ/mol/K^2 per atom for hcp_ni_emt, Cu's 0.695 for
cu_emt. The temperatures are those of the yaml files.
"""
import glob
import os
import sys

import numpy as np
from ase.build import bulk
from ase.calculators.emt import EMT
from phonopy import Phonopy
from phonopy.file_IO import read_thermal_properties_yaml, read_v_e

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_cu_fixture import forces, phonopy_cell  # noqa: E402

LATTICE = 2.465
SCALES = np.linspace(0.97, 1.03, 7)
J_PER_MOL_PER_EV = 96485.3
GAMMA_NI = 2 * 7.0e-3 / J_PER_MOL_PER_EV  # eV/K^2 per two-atom cell
GAMMA_CU = 0.695e-3 / J_PER_MOL_PER_EV    # eV/K^2 per one-atom cell


def write_efe(out, gamma):
    v, e = read_v_e(os.path.join(out, "e-v.dat"))
    t = read_thermal_properties_yaml(sorted(glob.glob(os.path.join(out, "thermal_properties-*.yaml"))))[0]
    g = gamma * (v / v[len(v) // 2]) ** (2.0 / 3.0)
    with open(os.path.join(out, "fe-v.dat"), "w") as f:
        f.write("#  T (K)   F_el (eV) at each volume of e-v.dat\n")
        for temperature in t:
            f.write("%8.1f" % temperature + "".join(" %15.10f" % x for x in e - 0.5 * g * temperature ** 2) + "\n")


def main(out):
    os.makedirs(out, exist_ok=True)
    lines = ["#   cell volume (A^3)   energy (eV)\n"]
    for k, s in enumerate(SCALES):
        a = LATTICE * s
        atoms = bulk("Ni", "hcp", a=a, c=a * np.sqrt(8.0 / 3.0))
        atoms.calc = EMT()
        energy = atoms.get_potential_energy()
        phonon = Phonopy(phonopy_cell(atoms), supercell_matrix=np.diag([3, 3, 2]))
        phonon.generate_displacements(distance=0.01)
        phonon.forces = [forces(c) for c in phonon.supercells_with_displacements]
        phonon.produce_force_constants()
        phonon.run_mesh([8, 8, 6])
        phonon.run_thermal_properties(t_min=0, t_max=1000, t_step=20)
        phonon.write_yaml_thermal_properties(os.path.join(out, "thermal_properties-%02d.yaml" % (k + 1)))
        lines.append("%20.10f %20.10f\n" % (atoms.get_volume(), energy))
    with open(os.path.join(out, "e-v.dat"), "w") as f:
        f.writelines(lines)
    write_efe(out, GAMMA_NI)


if __name__ == "__main__":
    if len(sys.argv) == 2:
        main(sys.argv[1])
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "--efe":
        write_efe(sys.argv[2], float(sys.argv[3]) if len(sys.argv) == 4 else GAMMA_CU)
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
