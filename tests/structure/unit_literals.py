#!/usr/bin/env python3
"""The unit factors stand in src/units.h alone: no other source file of
src/ writes one as a number, in its code or its strings (a comment may name
one), so that a conversion is always one of units.h's.

    unit_literals.py SRC       prints each factor written outside units.h
                               and exits 1, or exits 0
    unit_literals.py --self-test
                               checks the check on lines made for it
"""
import os
import re
import sys

# The leading digits of each factor: the results file's GPa, CODATA's GPa
# (2014 and 2018), the program's rydberg and bohr^3, CODATA's bohr, the
# kJ/mol of an eV and the constants it is made of.
FACTOR = re.compile(r"(?<![\d.])(14714(?:\.0*)?(?![\d.])|160\.2176|13\.605|0\.14818|0\.52917|96\.485|1\.602177|"
                    r"6\.02214)")
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".py")
HOME = "units.h"


def code_of(line, comment):
    """The line without its comment, which begins with comment outside a
    string."""
    quoted = False
    for k, c in enumerate(line):
        if c == '"' and (k == 0 or line[k - 1] != "\\"):
            quoted = not quoted
        elif not quoted and line.startswith(comment, k):
            return line[:k]
    return line


def offences(name, text):
    """Each factor that text (the file name) writes outside a comment."""
    python = name.endswith(".py")
    found = []
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        if not python:
            # Block comments, whole or begun or ended on the line.
            if in_block:
                end = line.find("*/")
                if end < 0:
                    continue
                line, in_block = line[end + 2:], False
            line = re.sub(r"/\*.*?\*/", " ", line)
            if "/*" in line:
                line, in_block = line[:line.find("/*")], True
        match = FACTOR.search(code_of(line, "#" if python else "//"))
        if match:
            found.append("%s:%d: the factor %s outside %s" % (name, number, match.group(1), HOME))
    return found


def check(src):
    found = []
    for root, _, files in os.walk(src):
        for f in sorted(files):
            path = os.path.join(root, f)
            rel = os.path.relpath(path, src)
            if rel == HOME or not f.endswith(SOURCE_SUFFIXES):
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                found += offences(rel, text.read())
    return found


def self_test():
    cases = [
        ("double p = b / 14714.0;", 1),
        ("constexpr double G = 160.21766208;", 1),
        ('  "GPa by 160.2176634 per eV/A^3"', 1),
        ("x * 13.60569953918457", 1),
        ("v * 0.529177210903", 1),
        ("e * 96.4853905398362", 1),
        ("// the results file's 14714 per Ry/bohr^3", 0),
        ("double y = x; // 0.14818453788757324", 0),
        ("int n = 147140;", 0),
        ("double z = 1.14714;", 0),
        ("/* 14714 */ double q = 1;", 0),
    ]
    bad = [(line, want) for line, want in cases if len(offences("t.cpp", line)) != want]
    block = offences("t.cpp", "/* a comment\n   of 14714\n*/ double q = 14714;\n")
    if bad or len(block) != 1:
        print("the check is wrong on: %s %s" % (bad, block))
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = check(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
