#!/usr/bin/python3
"""The thermal fixture: fcc Cu by ASE's EMT calculator and phonopy's
finite displacements at eleven volumes, a 3x3x3 supercell of the
one-atom cell, an 8x8x8 mesh, 0 to 1000 K in steps of 10 K.

    make_cu_fixture.py DIR   writes DIR/e-v.dat and DIR/thermal_properties-NN.yaml

The lattice constants straddle EMT's minimum (3.59 A) by -3 % to +3 %, so
that the equilibrium volume stays inside the data to 1000 K.
"""
import os
import sys

import numpy as np
from ase.build import bulk
from ase.calculators.emt import EMT
from phonopy import Phonopy
from phonopy.structure.atoms import PhonopyAtoms

LATTICE = 3.59
SCALES = np.linspace(0.97, 1.03, 11)


def phonopy_cell(atoms):
    return PhonopyAtoms(symbols=atoms.get_chemical_symbols(), cell=atoms.cell[:],
                        scaled_positions=atoms.get_scaled_positions())


def forces(cell):
    from ase import Atoms
    atoms = Atoms(cell.symbols, cell=cell.cell, scaled_positions=cell.scaled_positions, pbc=True)
    atoms.calc = EMT()
    return atoms.get_forces()


def main(out):
    os.makedirs(out, exist_ok=True)
    lines = ["#   cell volume (A^3)   energy (eV)\n"]
    for k, s in enumerate(SCALES):
        atoms = bulk("Cu", "fcc", a=LATTICE * s)
        atoms.calc = EMT()
        energy = atoms.get_potential_energy()
        phonon = Phonopy(phonopy_cell(atoms), supercell_matrix=np.eye(3, dtype=int) * 3)
        phonon.generate_displacements(distance=0.01)
        phonon.forces = [forces(c) for c in phonon.supercells_with_displacements]
        phonon.produce_force_constants()
        phonon.run_mesh([8, 8, 8])
        phonon.run_thermal_properties(t_min=0, t_max=1000, t_step=10)
        phonon.write_yaml_thermal_properties(os.path.join(out, "thermal_properties-%02d.yaml" % (k + 1)))
        lines.append("%20.10f %20.10f\n" % (atoms.get_volume(), energy))
    with open(os.path.join(out, "e-v.dat"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
