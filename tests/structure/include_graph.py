#!/usr/bin/env python3
"""The include graph of src/: which folder may include which.

    ground (src/ itself)  <-  eos (the fitting core)  <-  results (the file formats)
        <-  fitting (the fitting in memory)
    dialogue (murnaghan-fit's run flow and batch)  ->  fitting, results, eos, ground
    summary (the results-file summary tool)  ->  fitting, results, eos, ground
    compare (the comparison of two tables of results)  ->  fitting, results, eos, ground
    transition (the phase-transition tool)  ->  summary, compare, fitting, results, eos, ground
    thermal (the quasi-harmonic tool)  ->  fitting, results, eos, ground
    python (the Python module)  ->  transition, thermal, dialogue, compare, fitting, results, eos, ground
        and python/read_results.cpp alone  ->  summary

The fitting core includes no file format: results owns the results file's
and the P(V) results file's layout, the titles and labels each form
prints, the writer and the reader, and every tool and the module may use
it. fitting (one data file read, fitted and written as a value; one
curve fitted in memory, its numbers at full precision or as its results
file prints them, in the quantities of the summary's row; the workers'
pool) stands on them and includes no tool. Each folder may
include its own headers and those of the folders it points to, nothing
else; nothing includes python, nothing but python and transition
includes summary, nothing but them compare, and nothing but python
transition, and nothing but python thermal. A file in a folder of
src/ that the graph does not name is an error too, so that a new folder
has its place decided before it grows. The build follows the same graph:
each folder's library, murnaghan_<folder> (murnaghan_ground for src/
itself), may link only the libraries of the folders it may include (a
program's own target, such as the summary tool's, is not checked here).

    include_graph.py SRC       checks the tree below SRC; prints each edge
                               outside the graph and exits 1, or exits 0
    include_graph.py --self-test
                               checks the check on a tree made for it
"""
import os
import re
import sys
import tempfile

MAY_INCLUDE = {
    "ground": {"ground"},
    "eos": {"eos", "ground"},
    "results": {"results", "eos", "ground"},
    "fitting": {"fitting", "results", "eos", "ground"},
    "dialogue": {"dialogue", "fitting", "results", "eos", "ground"},
    "summary": {"summary", "fitting", "results", "eos", "ground"},
    "compare": {"compare", "fitting", "results", "eos", "ground"},
    "transition": {"transition", "summary", "compare", "fitting", "results", "eos", "ground"},
    "thermal": {"thermal", "fitting", "results", "eos", "ground"},
    "python": {"python", "transition", "thermal", "dialogue", "compare", "fitting", "results", "eos", "ground"},
}
# Files that may include more than their folder: read_results reads a
# results file through the summary's reader, which says in its words what
# is wrong with one; every other file of the module has its numbers from
# the fitting in memory.
FILE_MAY_INCLUDE = {
    "python/read_results.cpp": {"summary"},
}
# And the libraries that their folder's library links for them.
LINK_FOR_FILES = {
    "python": {"summary"},
}

LINK = re.compile(r"target_link_libraries\s*\(\s*murnaghan_(\w+)([^)]*)\)")
LIBRARY = re.compile(r"\bmurnaghan_(\w+)")
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".inc", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(src, path):
    """The graph's name for the folder that holds path (a file below src)."""
    rel = os.path.relpath(path, src)
    parts = rel.split(os.sep)
    return "ground" if len(parts) == 1 else parts[0]


def resolve(src, including, kind, name):
    """The file below src that an include names, as the compiler finds it
    with -I src: a quoted name first beside the including file. None for a
    header from elsewhere (the system's, a library's)."""
    places = [os.path.dirname(including)] if kind == '"' else []
    places.append(src)
    for place in places:
        path = os.path.normpath(os.path.join(place, name))
        if os.path.isfile(path):
            return path
    return None


def wrong_links(path, rel):
    """Every library that a CMakeLists.txt links against the graph."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for m in LINK.finditer(text):
        library, deps = m.groups()
        number = text.count("\n", 0, m.start()) + 1
        if library not in MAY_INCLUDE:  # a program, or a test's target
            continue
        for dep in LIBRARY.findall(deps):
            if dep not in MAY_INCLUDE[library] | LINK_FOR_FILES.get(library, set()):
                found.append(f"{rel}:{number}: murnaghan_{library} links murnaghan_{dep}")
    return found


def wrong_edges(src):
    """Every include below src that the graph does not allow, and every
    link of a library against it, as text."""
    src = os.path.abspath(src)
    found = []
    for top, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if file == "CMakeLists.txt":
                path = os.path.join(top, file)
                found += wrong_links(path, os.path.relpath(path, src))
                continue
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(top, file)
            rel = os.path.relpath(path, src)
            source = folder_of(src, path)
            if source not in MAY_INCLUDE:
                found.append(f"{rel}: folder {source} is not in the graph")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, name = m.groups()
                    target = resolve(src, path, kind, name)
                    if target is None:
                        continue
                    if os.path.commonpath([src, target]) != src:
                        found.append(f'{rel}:{number}: {source} -> outside src ("{name}")')
                        continue
                    dest = folder_of(src, target)
                    if dest not in MAY_INCLUDE[source] | FILE_MAY_INCLUDE.get(rel.replace(os.sep, "/"), set()):
                        found.append(f'{rel}:{number}: {source} -> {dest} ("{name}")')
    return found


def self_test():
    """The check on a small tree: it must find each kind of wrong edge and
    let every allowed one pass."""
    files = {
        "run_limits.h": '#include <cmath>\n#include "units.h"\n',
        "units.h": "",
        "io.h": '#include "eos/model.h"\n',                   # ground -> eos
        "eos/model.h": '#include "run_limits.h"\n#include "missing.h"\n',
        "eos/fit.cpp": '#include "model.h"\n'                 # beside the file
                       '#include "results/out.h"\n'          # eos -> results
                       '  #  include <dialogue/run.h>\n'     # eos -> dialogue
                       '#include "../results/out.h"\n',       # eos -> results
        "results/out.h": '#include "eos/model.h"\n#include "io.h"\n',
        "results/out.cpp": '#include "dialogue/run.h"\n'     # results -> dialogue
                           '#include "summary/sum.h"\n'      # results -> summary
                           '#include "compare/measures.h"\n',  # results -> compare
        "dialogue/run.h": '#include "results/out.h"\n#include "eos/model.h"\n#include "run_limits.h"\n'
                          '#include "fitting/file.h"\n',
        "fitting/file.h": '#include "results/out.h"\n#include "eos/model.h"\n#include "io.h"\n',
        "fitting/file.cpp": '#include "file.h"\n'              # beside the file
                            '#include "dialogue/run.h"\n'      # fitting -> dialogue
                            '#include "summary/sum.h"\n',      # fitting -> summary
        "fitting/CMakeLists.txt": "target_link_libraries(murnaghan_fitting PUBLIC murnaghan_eos PRIVATE murnaghan_results\n"
                                  "  murnaghan_dialogue)\n",      # fitting -> dialogue
        "results/pool.h": '#include "fitting/file.h"\n',         # results -> fitting
        "dialogue/run.cpp": '#include "summary/sum.h"\n',     # dialogue -> summary
        "summary/sum.h": '#include "eos/model.h"\n#include "units.h"\n#include "results/out.h"\n',
        "summary/sum.cpp": '#include "transition/phase.h"\n'  # summary -> transition
                           '#include "dialogue/run.h"\n'      # summary -> dialogue
                           '#include "../../outside.h"\n'     # summary -> outside
                           '#include "python/curve.h"\n',      # summary -> python
        "transition/phase.h": '#include "results/out.h"\n#include "summary/sum.h"\n',
        "python/curve.h": "",
        "python/curve.cpp": '#include "summary/sum.h"\n'     # python -> summary, but from read_results.cpp
                            '#include "dialogue/run.h"\n#include "compare/measures.h"\n#include "results/out.h"\n',
        "python/read_results.cpp": '#include "summary/sum.h"\n#include "results/out.h"\n',
        "python/CMakeLists.txt": "target_link_libraries(murnaghan_python PRIVATE murnaghan_summary murnaghan_dialogue)\n",
        "compare/measures.h": '#include "eos/model.h"\n#include "units.h"\n',
        "compare/table.cpp": '#include "measures.h"\n'       # beside the file
                             '#include "summary/sum.h"\n'    # compare -> summary
                             '#include "results/out.h"\n',   # the file formats, as every tool
        "dialogue/main.cpp": '#include "compare/measures.h"\n',  # dialogue -> compare
        "compare/CMakeLists.txt": "target_link_libraries(murnaghan_compare PUBLIC murnaghan_ground)\n"
                                  "target_link_libraries(murnaghan_compare PRIVATE murnaghan_summary)\n",
        "misc/new.h": '#include "run_limits.h"\n',               # no place yet
        "eos/CMakeLists.txt": '#include "results/out.h"\n'    # not a source file
                              "target_link_libraries(murnaghan_eos PUBLIC murnaghan_ground\n"
                              "  PRIVATE minpack murnaghan_results m)\n",  # eos -> results
        "results/CMakeLists.txt": "target_link_libraries(murnaghan_results PUBLIC murnaghan_eos\n"
                                  "  PRIVATE murnaghan_summary)\n",  # results -> summary
        "CMakeLists.txt": "target_link_libraries(murnaghan_ground PRIVATE murnaghan_dialogue)\n"
                          "target_link_libraries(murnaghan_summary_tool murnaghan_summary)\n",
    }
    want = [
        "CMakeLists.txt:1: murnaghan_ground links murnaghan_dialogue",
        "compare/CMakeLists.txt:2: murnaghan_compare links murnaghan_summary",
        'compare/table.cpp:2: compare -> summary ("summary/sum.h")',
        'dialogue/main.cpp:1: dialogue -> compare ("compare/measures.h")',
        "eos/CMakeLists.txt:2: murnaghan_eos links murnaghan_results",
        'fitting/file.cpp:2: fitting -> dialogue ("dialogue/run.h")',
        'fitting/file.cpp:3: fitting -> summary ("summary/sum.h")',
        "fitting/CMakeLists.txt:1: murnaghan_fitting links murnaghan_dialogue",
        'results/pool.h:1: results -> fitting ("fitting/file.h")',
        'dialogue/run.cpp:1: dialogue -> summary ("summary/sum.h")',
        'eos/fit.cpp:2: eos -> results ("results/out.h")',
        'eos/fit.cpp:3: eos -> dialogue ("dialogue/run.h")',
        'eos/fit.cpp:4: eos -> results ("../results/out.h")',
        'io.h:1: ground -> eos ("eos/model.h")',
        "misc/new.h: folder misc is not in the graph",
        "results/CMakeLists.txt:1: murnaghan_results links murnaghan_summary",
        'results/out.cpp:1: results -> dialogue ("dialogue/run.h")',
        'results/out.cpp:2: results -> summary ("summary/sum.h")',
        'results/out.cpp:3: results -> compare ("compare/measures.h")',
        'summary/sum.cpp:1: summary -> transition ("transition/phase.h")',
        'summary/sum.cpp:2: summary -> dialogue ("dialogue/run.h")',
        'summary/sum.cpp:3: summary -> outside src ("../../outside.h")',
        'summary/sum.cpp:4: summary -> python ("python/curve.h")',
        'python/curve.cpp:1: python -> summary ("summary/sum.h")',
    ]
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "project", "src")
        for name, text in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(root, "project", "outside.h"), "w") as f:
            f.write("")
        got = sorted(wrong_edges(src))
    if got != sorted(want):
        print("the check found:", *got, "where it should find:", *sorted(want), sep="\n  ")
        return 1
    print(f"the check finds all {len(want)} wrong edges of its test tree and nothing else")
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) != 1 or not os.path.isdir(argv[0]):
        print(__doc__, file=sys.stderr)
        return 2
    found = wrong_edges(argv[0])
    for edge in found:
        print(edge)
    if found:
        print(f"{len(found)} edge(s) outside the graph:", __doc__.split("\n\n")[1], sep="\n")
        return 1
    print("every include and every library link of", argv[0], "follows the graph")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
