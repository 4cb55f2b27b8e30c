// What the files of the module share: its arguments taken from Python,
// its result objects, and the binders of each part. The module is a skin
// over fitting/curve_batch.h: it turns Python's arguments into arrays of
// doubles, lets go of the interpreter's lock while curves are fitted, and
// turns failures into exceptions.
#pragma once
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eos/forms.h"
#include "eos/pv_analysis.h"
#include "fitting/curve_batch.h"
#include "pv_data.h"

namespace py = pybind11;

namespace binding {

// arguments.cpp: forms by name, points from Python's objects, files.

// The canonical names of the forms, the default first.
std::vector<std::string> known_forms();
// The form of a canonical name or an alias (ASE's and pymatgen's spellings
// among them); ValueError naming the form and the known ones.
const EosForm& form_of(const std::string& name);

// Room for the points of curves copied out of Python's objects: blocks
// that never move once taken, so that a curve's points stay where they are
// while more curves are added.
class PointStore {
 public:
  // Room for n doubles: in the block being filled, the common case, here.
  double* take(size_t n) {
    if (n == 0 || used_ + n > size_) return take_new(n);
    double* p = blocks_.back().get() + used_;
    used_ += n;
    return p;
  }

 private:
  double* take_new(size_t n);
  std::vector<std::unique_ptr<double[]>> blocks_;
  size_t used_ = 0, size_ = 0;
};
// The text that names a curve of fit_many in a message ("curve 12: "), or
// nothing for fit's one curve (index -1).
std::string curve_name(long index);
// One array of numbers: anything numpy takes for a one-dimensional array of
// integers or floating-point numbers (a bool among them is not); ValueError
// for anything else, naming what (e.g. "volumes") of curve index. With
// masked, a masked array's mask goes there, one entry a number (empty when
// values is no masked array).
std::vector<double> numbers(py::handle values, const char* what, long index, std::vector<char>* masked = nullptr);
// The points of one curve, copied into store; ValueError when they are no
// curve. A point masked in either array is left out. The count is the true
// one (up to what an int holds), for the program's message of too many
// points.
Curve take_curve(py::handle volumes, py::handle energies, long index, PointStore& store);
// Whether item is a tuple of two: a curve's (volumes, energies) as fit_many
// takes it without asking it for its length.
bool is_pair(PyObject* item);
// The memory that take_curve will read of the (volumes, energies) pairs
// after pair k of the count in item, asked of the memory ahead of time, a
// level at a time as the pairs come nearer: the pair, its two arrays, their
// shapes and data. Each level reads what the one before brought; nothing
// is read of anything but a tuple of two and the arrays that take_curve
// takes as they are. Many curves' objects lie all over the interpreter's
// memory, and waiting for each in turn was most of the time fit_many's
// calling thread spent on a curve.
void prefetch_pairs(PyObject* const* item, size_t k, size_t count);
// The processors this process may run on.
int available_cores();
// A path as given: a str, bytes or an os.PathLike, any name the system
// takes (bytes that are not UTF-8 among them).
struct PathName {
  py::object given;   // os.fspath's str or bytes: an OSError's filename
  std::string bytes;  // os.fsencode's bytes: the name opened
};
PathName path_of(py::handle path);
// Bytes in the file system's encoding as a str, as Python decodes a name
// (bytes that are not UTF-8 kept as surrogates).
py::str fs_text(const std::string& bytes);
// OSError(errno, text, path), which Python makes FileNotFoundError,
// PermissionError, ... by its errno; errno None when there is none.
[[noreturn]] void raise_os_error(int err, const std::string& text, const PathName& path);
// ValueError "path: why".
[[noreturn]] void raise_value_error(const PathName& path, const std::string& why);

// result.cpp: the result object.

struct Result {
  CurveResult curve;
};
// The names of a result's numbers as attributes and keys (a result's, a
// column's) are QUANTITY_KEYS (summary_columns.h); those of the first four
// parameters in params:
inline constexpr const char* PARAM_NAMES[NPARAM] = {"E0", "V0", "B0", "BP"};

// result_object.cpp: the Python type of results, murnaghan_fit.Result. Its
// objects hold their Result in place, and making one is an allocation of
// the interpreter's and a move: fit_many makes one for each curve, so it is
// a type of the interpreter's own rather than one of pybind11's, which keeps
// a registry of its objects. Bound functions take and give it as any other
// type (the caster below).

// Makes the type, as m.Result, with no attributes yet (bind_result gives
// them); once, before any result is made.
py::handle make_result_type(py::module_& m);
// The Result that an object of the type holds, or null for any other object.
Result* result_in(PyObject* object);
// A new object of the type holding r.
py::object result_object(Result&& r);
// The results of many curves, made without the interpreter's lock by the
// threads that fit them, in one block of memory for them all (a slab): one
// allocation, whose pages the fitting threads fault in. The slab is freed
// when its maker has let go and every object made of it is freed: one
// result kept keeps the whole block.
struct ResultSlab;
// A slab for count results, or null when there is no memory for it.
ResultSlab* make_result_slab(size_t count);
// Result i of the slab, made empty, by any thread, once.
CurveResult& make_slab_result(ResultSlab* slab, size_t i);
// Result i, made, as an object, with the lock held; or let go unborn.
py::object born_slab_result(ResultSlab* slab, size_t i);
void discard_slab_result(ResultSlab* slab, size_t i);
// The maker's hold on the slab, let go (with the lock held once any
// object is made of it).
void let_go_slab(ResultSlab* slab);
// The form's canonical name.
const char* eos_of(const Result& r);
// The result with its analysis made (a fit_many result's is deferred until
// one of its numbers is asked for).
const CurveResult& analysed(const Result& r);
// A number of the result, in its units; NaN when it is not known.
double quantity(const Result& r, Quantity q);
// V0 in A^3 and B0 in eV/A^3, whatever the result's units: from the fit's
// own parameters, or for printed numbers back through the program's own
// factors, as the comparison takes a summary's.
double v0_angs3(const Result& r);
double b0_ev_per_angs3(const Result& r);
// f at the volumes v: a float for a number, an array of v's shape for an
// array.
py::object at_volumes(py::handle v, const std::function<double(double)>& f);
// The fitted energy (pressure when pressure) at v, a number or an array.
py::object evaluate_result(const Result& r, py::handle v, bool pressure);
// The flags' names, in the order of their bits.
py::tuple flag_names();
void bind_result(py::module_& m);

// result_html.cpp: results as a notebook shows them.

// One row of a table of parameters: its name (HTML), value, standard error
// (0 for a held parameter, NaN when not known) and unit.
struct ParameterRow {
  std::string name;
  double value, error;
  std::string unit;
};
// text with &, <, >, " and ' as HTML's entities.
std::string html_escaped(const std::string& text);
// The table of rows under caption (HTML), each value rounded to its
// error's two significant digits, and note (HTML) below it.
std::string parameter_table_html(const std::string& caption, const std::vector<ParameterRow>& rows,
                                 const std::string& note);
// "no flags", or the flags' names.
std::string flags_html(const std::vector<std::string>& flags);
// The Result's table: E0, V0, B0, BP (and a form's own parameter) in its
// units, the rms and the flags.
std::string result_html(const Result& r);

// result_picture.cpp: the Result's picture, through matplotlib: the
// figure of the data and the fitted curve over the residuals.
py::object result_figure(const Result& r, double width, double height, py::object dpi);

// pv_picture.cpp: a P(V) fit's pictures and table, of its record, the
// points as given (their pressures and sigmas) and the verdict's message
// (empty when the fit stands).
struct PvView {
  const PvRecord& record;
  const PvDataSet& data;
  const std::string& error;
};
// The figure of all three pictures: P against V over the residuals, F
// against f, the K0-K' ellipses; width and height in inches (0: 15 wide, a
// third as high).
py::object pv_figure(const PvView& r, double width, double height, py::object dpi);
// One picture, into the caller's axes or a new figure's; returns the axes.
enum class PvPanel { pv, ff, ellipse };
py::object pv_panel(const PvView& r, PvPanel which, py::object ax);
// The table: the parameters, chi2_w and the flags.
std::string pv_html(const PvView& r);

// functions.cpp: fit, fit_many, read_results, fit_file.
Result fit(py::handle volumes, py::handle energies, const std::string& eos, const CurveOptions& options);
void bind_functions(py::module_& m);

// measures.cpp: the comparison's measures.
void bind_measures(py::module_& m);

// transitions.cpp: murnaghan-fit-transition's report.
void bind_transitions(py::module_& m);

// pv.cpp: fit_pv, P(V) fits; and the parameters an energy fit holds.
void bind_pv(py::module_& m);
// fit's fix={"BP": 4} (and "B''" or "BPP", 1/GPa, for birch-murnaghan-4)
// for form, its GPa gpa per Ry/bohr^3: CODATA's for a Python result, the
// results file's for fit_file, which writes one; ValueError for another
// name or a value that is not finite.
HeldParameters held_of(py::handle fix, const EosForm& form, double gpa);

// equation_of_state.cpp: ASE's EquationOfState.
void bind_equation_of_state(py::module_& m);

// by_name.cpp: every public function of m, once bound, made to pickle by
// its name in the module.
void pickle_functions_by_name(py::module_& m);

}  // namespace binding

// Results to and from Python: a bound function that takes a Result (or a
// reference to one) is given the one the object holds, in place; one that
// returns a Result gives a new object holding it.
namespace pybind11 {
namespace detail {
template <>
class type_caster<binding::Result> {
 public:
  static constexpr auto name = const_name("murnaghan_fit.Result");
  template <typename T>
  using cast_op_type = pybind11::detail::cast_op_type<T>;

  bool load(handle source, bool) {
    value_ = binding::result_in(source.ptr());
    return value_ != nullptr;
  }
  operator binding::Result*() { return value_; }
  operator binding::Result&() {
    if (!value_) throw reference_cast_error();
    return *value_;
  }
  static handle cast(binding::Result&& r, return_value_policy, handle) {
    return binding::result_object(std::move(r)).release();
  }
  static handle cast(const binding::Result& r, return_value_policy, handle) {
    return binding::result_object(binding::Result(r)).release();
  }
  static handle cast(const binding::Result* r, return_value_policy policy, handle parent) {
    if (!r) return none().release();
    return cast(*r, policy, parent);
  }

 private:
  binding::Result* value_ = nullptr;
};
}  // namespace detail
}  // namespace pybind11

