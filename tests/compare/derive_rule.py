#!/usr/bin/env python3
"""The four-point quadrature rule of the comparison's integrals, derived in
60-digit arithmetic (mpmath).

A third-order Birch-Murnaghan energy is a cubic in t = s^(-2/3), where s is
the volume over the mean V0; a product of two such curves is of degree 6.
The rule integrates over s from 0.94 to 1.06, exactly for every polynomial
in t up to degree 7: it is the Gauss rule in t for the weight that
ds = (3/2) t^(-5/2) dt brings.

    derive_rule.py           prints the nodes s_i and weights w_i
    derive_rule.py HEADER    checks the constants that HEADER holds
                             (lines "{node, weight}," in order) against
                             the derivation; exits 1 when one differs by
                             more than one part in 1e16
"""
import re
import sys

import mpmath

mpmath.mp.dps = 60
LO, HI = mpmath.mpf("0.94"), mpmath.mpf("1.06")


def moment(k):
    """The integral of t^k ds, t = s^(-2/3), over [LO, HI]: exactly."""
    p = mpmath.mpf(3 - 2 * k) / 3
    return (HI ** p - LO ** p) / p


def rule():
    mu = [moment(k) for k in range(8)]
    # The monic orthogonal polynomial of degree 4: its coefficients c make
    # sum_j c_j mu_{j+k} = -mu_{4+k} for k = 0..3.
    hankel = mpmath.matrix(4, 4)
    for i in range(4):
        for j in range(4):
            hankel[i, j] = mu[i + j]
    c = mpmath.lu_solve(hankel, mpmath.matrix([-mu[4 + k] for k in range(4)]))
    roots = mpmath.polyroots([1] + [c[3 - j] for j in range(4)], maxsteps=200, extraprec=200)
    t = sorted(mpmath.re(r) for r in roots)
    vander = mpmath.matrix(4, 4)
    for k in range(4):
        for i in range(4):
            vander[k, i] = t[i] ** k
    w = mpmath.lu_solve(vander, mpmath.matrix(mu[:4]))
    return [(ti ** mpmath.mpf(-1.5), w[i]) for i, ti in enumerate(t)]


def main(argv):
    pairs = rule()
    if not argv:
        for s, w in pairs:
            print("{%s, %s}," % (mpmath.nstr(s, 17), mpmath.nstr(w, 17)))
        return 0
    with open(argv[0]) as f:
        found = re.findall(r"\{\s*([0-9.eE+-]+)\s*,\s*([0-9.eE+-]+)\s*\}", f.read())
    if len(found) != len(pairs):
        print(f"{argv[0]} holds {len(found)} pairs, not {len(pairs)}")
        return 1
    bad = 0
    for (s_text, w_text), (s, w) in zip(found, pairs):
        for text, exact in ((s_text, s), (w_text, w)):
            if abs(mpmath.mpf(text) - exact) > abs(exact) * mpmath.mpf("1e-16"):
                print(f"{text} should be {mpmath.nstr(exact, 20)}")
                bad += 1
    if bad:
        return 1
    print("the rule's nodes and weights are those of the derivation")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
