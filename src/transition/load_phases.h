// The phases of a transition from their results files: read, named, given
// their atoms, and checked that their enthalpies can be compared.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "transition/phase.h"

// Without counts of atoms every cell is taken to hold the same number.
// Phases of one compound differ in volume by some tens of per cent at
// most; equilibrium volumes per cell further apart than this factor are
// taken for cells of different sizes, and counts are asked for.
constexpr double CELL_RATIO = 1.5;

// Reads the results files into phases, in their order.
//   files   in   the paths.
//   names   in   the phases' names, one per file; empty: each file's
//                phase_name.
//   atoms   in   the atoms in each phase's cell by name; null: one each,
//                as long as no two V0 differ by more than CELL_RATIO.
//   phases  out  the phases, when it returns true.
//   why     out  otherwise, the one line that says what is wrong, naming
//                the file or the phase: "runs/fcc.res: no such file",
//                "two phases are named \"fcc\": ...", "no count of atoms for
//                \"fcc\"", "the cells differ: ...".
//   flagged out  one line for each phase whose fit the summary flags:
//                "fcc: the summary flags its fit: not-converged".
//   failed  out  when given: the index of the file that could not be
//                read or used, -1 when what is wrong is not one file's.
//   err     out  when given: the errno behind a file that could not be
//                read (ENOENT, EISDIR, ...), 0 when there is none.
//   made    in   when given, one entry per file: a phase already made of
//                a fit in memory (its form, parameters, covariance,
//                volumes and flags), taken instead of reading the file
//                (whose path then only names it), or null to read it.
bool load_phases(const std::vector<std::string>& files, const std::vector<std::string>& names,
                 const std::map<std::string, int>* atoms, std::vector<Phase>* phases, std::string* why,
                 std::vector<std::string>* flagged, int* failed = nullptr, int* err = nullptr,
                 const std::vector<const Phase*>* made = nullptr);

// Whether the phases' cells may be taken to hold the same number of atoms:
// no two V0 (per cell) differ by more than CELL_RATIO. Otherwise why names
// the two furthest apart.
bool cells_alike(const std::vector<Phase>& phases, std::string* why);
