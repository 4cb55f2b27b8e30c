// The fit of every form, in the order of the table of forms: how each
// starts and how it is fitted from there. Apart from the table of forms, so
// that a reader of results files, which needs the forms' models and texts,
// links none of the solvers.
#include "eos/form_fits.h"

#include "eos/default_fit.h"
#include "eos/estimate.h"
#include "eos/exponential_forms.h"
#include "eos/fit.h"
#include "eos/fit_form.h"
#include "eos/linear_fit.h"
#include "eos/murnaghan.h"
#include "eos/refine.h"
#include "eos/strain_forms.h"

namespace {

// The parabola through points 1, n/2 and n: the default form's start, and
// the starting point shown for the forms fitted by linear least squares,
// which need none.
void rough_estimate(const EosData& data, double* x) { starting_estimate(data.m, data.vol, data.ene, x); }

// The Murnaghan form's fit is the default fit, whole: its energy zero, its
// second start and the start its results file names.
void murnaghan_fit(const EosForm&, const EosData& data, FormOutcome& out, FormWork& work) {
  const DefaultFitOutcome fitted =
      default_fit(work.storage(data.m, data.vol, data.ene, out.start, out.x, out.y, &out.info, &out.nfev));
  out.start_kind = fitted.start;
  out.shifted = fitted.shifted;
  out.energy_zero = fitted.energy_zero;
}

// Every other form: its start, shown as the results file's starting
// point, and the fit step from it.
template <void (*step)(const EosData& data, FormOutcome& out, FormWork& work)>
void fit_from_start(const EosForm& form, const EosData& data, FormOutcome& out, FormWork& work) {
  form_fit_entry(form).start(data, out.x);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out.start[k] = out.x[k];
  step(data, out, work);
}

template <const StrainForm& F>
void linear_step(const EosData& data, FormOutcome& out, FormWork&) {
  out.info = fit_strain_form(F, data, out.x, out.y) ? 1 : 0;
  out.nfev = 0;
}

template <const StrainForm& F>
constexpr FormFit linear_fit = fit_from_start<linear_step<F>>;

// The start of the forms fitted by lmder: the third order Birch-Murnaghan
// fit, the standard with which theirs agree to a few parts in a thousand;
// where it has no minimum, the parabola estimate with BP = 4.
void birch_murnaghan_start(const EosData& data, double* x) {
  double y[MAXPTS];
  if (fit_strain_form(BIRCH_MURNAGHAN_3, data, x, y)) return;
  rough_estimate(data, x);
  x[3] = 4.0;
}

template <FormEnergy energy, FormGradient gradient>
void lmder_step(const EosData& data, FormOutcome& out, FormWork& work) {
  refine(FormModel{energy, gradient}, data, out.x, out.y, &out.info, &out.nfev, work.solve);
}

template <FormEnergy energy, FormGradient gradient>
constexpr FormFit lmder_fit = fit_from_start<lmder_step<energy, gradient>>;

}  // namespace

// Each form's entry, under its canonical name; form_fit_entry finds a
// form's by its place in the table of forms, which a test holds to this
// order.
const FormFitEntry FORM_FITS[] = {
    {"murnaghan", rough_estimate, murnaghan_fit},
    {"birch-murnaghan", rough_estimate, linear_fit<BIRCH_MURNAGHAN_3>},
    {"birch-murnaghan-4", rough_estimate, linear_fit<BIRCH_MURNAGHAN_4>},
    {"vinet", birch_murnaghan_start, lmder_fit<vinet_energy, vinet_gradient>},
    {"poirier-tarantola", rough_estimate, linear_fit<POIRIER_TARANTOLA>},
    {"anton-schmidt", birch_murnaghan_start, lmder_fit<anton_schmidt_energy, anton_schmidt_gradient>},
    {"stabilized-jellium", rough_estimate, linear_fit<STABILIZED_JELLIUM>},
    {"taylor", rough_estimate, linear_fit<CUBIC_IN_V>},
    {"p3", rough_estimate, linear_fit<CUBIC_IN_V>},
};
const int FORM_FIT_COUNT = sizeof FORM_FITS / sizeof FORM_FITS[0];

const FormFitEntry& form_fit_entry(const EosForm& form) { return FORM_FITS[&form - EOS_FORMS]; }
