// Exact integrals of products of third-order Birch-Murnaghan curves over
// the comparison's range of volumes.
//
// Over V = s * Vm, s from 0.94 to 1.06, such a curve is a cubic in
// t = s^(-2/3), and a product of two of them is of degree 6 in t. A
// four-point Gauss rule in t for the weight that ds = (3/2) t^(-5/2) dt
// brings integrates every polynomial in t of degree 7 or less exactly: four
// values of each curve give the integrals, with positive weights and no
// cancellation between terms (the expansion in powers of t would lose up to
// eight of sixteen digits when two curves are close).
#pragma once

constexpr int RULE_POINTS = 4;
// The range of s, the volume over the mean V0.
constexpr double RANGE_LO = 0.94;
constexpr double RANGE_HI = 1.06;

struct RulePoint {
  double s;       // the node, as a volume over the mean V0
  double weight;  // its weight, for the integral over s
};

// The rule's nodes, from the largest volume to the smallest, and weights;
// the weights sum to RANGE_HI - RANGE_LO. tests/compare/derive_rule.py
// derives them in 60-digit arithmetic and checks these digits.
extern const RulePoint INTEGRATION_RULE[RULE_POINTS];
