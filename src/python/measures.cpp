// The comparison's measures (murnaghan-fit-compare's) of two curves.
#include "python/binding.h"

#include <cmath>
#include <string>

#include "compare/measures.h"
#include "compare/unit_conversions.h"

namespace binding {

namespace {

// One side of a comparison: a Result (its V0 and B0 from the fit's own
// parameters, or printed ones converted as the comparison converts a
// summary's), or (V0 in A^3, B0 in GPa, BP) of a reference, its GPa taken
// as a reference table's, CODATA 2014's (REFERENCE_GPA_PER_EV_PER_ANGS3).
CurveParameters curve_side(py::handle side, const char* which) {
  CurveParameters c;
  if (const Result* result = result_in(side.ptr())) {
    const Result& r = *result;
    if (r.curve.status != CurveResult::fitted)
      throw py::value_error(std::string(which) + " is a curve that was not fitted: " + r.curve.error);
    c.v0 = v0_angs3(r);
    c.b0 = b0_ev_per_angs3(r);
    c.bp = quantity(r, Q_BP);
  } else {
    std::vector<double> v;
    try {
      v = numbers(side, "parameters", -1);
    } catch (py::value_error&) {
      throw py::value_error(std::string(which) + ": not a Result nor (V0, B0, BP)");
    }
    if (v.size() != 3) throw py::value_error(std::string(which) + ": not a Result nor (V0, B0, BP)");
    c = CurveParameters{v[0], find_unit(REFERENCE_MODULUS_UNITS, "GPa")(v[1]), v[2]};
  }
  if (!(c.v0 > 0 && c.b0 > 0) || !std::isfinite(c.v0) || !std::isfinite(c.b0) || !std::isfinite(c.bp))
    throw py::value_error(std::string(which) + ": V0 and B0 must be positive and finite, and BP finite");
  return c;
}

py::dict compare(py::handle a, py::handle b) {
  CurveMeasures m = compare_curves(curve_side(a, "a"), curve_side(b, "b"));
  py::dict d;
  for (const MeasureField& f : MEASURE_FIELDS) d[f.name] = m.*f.value;
  return d;
}

}  // namespace

void bind_measures(py::module_& m) {
  const char* sides =
      " Each side is a Result (V0 and B0 as murnaghan-fit-compare takes a summary's: the program's own "
      "factors) or (V0 [A^3], B0 [GPa], BP) of a reference (its GPa a reference table's, CODATA 2014's; "
      "a Result's are CODATA 2018's).";
  m.def("compare", &compare, py::arg("a"), py::arg("b"),
        (std::string("murnaghan-fit-compare's measures of two curves: a dict of Delta and Delta1 (meV), "
                     "epsilon and nu.") + sides).c_str());
  m.def("delta", [](py::handle a, py::handle b) { return delta(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "Delta (meV), as murnaghan-fit-compare gives it.");
  m.def("delta1", [](py::handle a, py::handle b) { return delta1(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "Delta1 (meV), as murnaghan-fit-compare gives it.");
  m.def("epsilon", [](py::handle a, py::handle b) { return epsilon(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "epsilon, as murnaghan-fit-compare gives it.");
  m.def("nu", [](py::handle a, py::handle b) { return nu(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "nu, as murnaghan-fit-compare gives it.");
}

}  // namespace binding
