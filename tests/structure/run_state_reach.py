#!/usr/bin/env python3
"""Who can reach the dialogue's run state: a check on the built objects.

The run state (RUN_STATE, dialogue/run_state.h) belongs to the dialogue's
run flow. No library but the dialogue's may define it or refer to it, and
within the dialogue only the run flow does: the batch, which the Python
module links, works on state of its own. The Python module itself holds no
trace of it, while the program does (so that the check cannot pass because
the symbol was renamed or is not where it is looked for).

    run_state_reach.py NM DIALOGUE_LIB OWNER_OBJECT PROGRAM -- FILE...

DIALOGUE_LIB is the dialogue's archive, OWNER_OBJECT the name of its member
that may refer to the run state, PROGRAM the linked program, and every FILE
(an archive, a shared object or a program) must hold no symbol of it.
Prints what it finds out of place and exits 1, or exits 0.
"""
import subprocess
import sys

SYMBOL = "RUN_STATE"


def holders(nm, path):
    """The members (or the file itself) of path that define or refer to the
    run state, as names."""
    out = subprocess.run([nm, "-A", path], check=True, capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        if not line.startswith(path + ":") or line.split()[-1] != SYMBOL:
            continue
        # "path:member:address T SYMBOL" in an archive, "path:address T
        # SYMBOL" elsewhere; an undefined symbol has blanks for its address.
        first = line[len(path) + 1:].split()[0]
        found.add(first.split(":")[0] if ":" in first else "")
    return found


def main(argv):
    if len(argv) < 5 or argv[4] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    nm, dialogue, owner, program = argv[:4]
    wrong = []
    members = holders(nm, dialogue)
    if owner not in members:
        wrong.append(f"{dialogue}: {owner} does not refer to {SYMBOL}: the check looks for the wrong name")
    wrong += [f"{dialogue}: {m} refers to {SYMBOL}" for m in sorted(members - {owner})]
    if not holders(nm, program):
        wrong.append(f"{program}: no {SYMBOL}: the check looks for the wrong name")
    for path in argv[5:]:
        wrong += [f"{path}: {m or 'the file'} refers to {SYMBOL}" for m in sorted(holders(nm, path))]
    for w in wrong:
        print(w)
    if not wrong:
        print(f"only {owner} of the dialogue refers to {SYMBOL}; {len(argv) - 5} other files hold none")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
