// The pressures of the P(V) forms. With u = V/V0 each is B0 times a
// function of u, BP (and B0 B''); the derivatives are taken by hand here
// and held against the forms' energies and against differences in the
// tests.
#include "eos/pv_forms.h"

#include <cmath>
#include <cstring>

#include "eos/forms.h"

namespace {

// (V - V0)/V0, without the cancellation of V/V0 - 1 near V0.
double relative_change(double v0, double V) { return (V - v0) / v0; }

// Murnaghan: P = B0/BP (u^-BP - 1).
void murnaghan_pressure(const double* q, double V, PvPoint* o) {
  const double b0 = q[PV_B0], bp = q[PV_BP];
  const double ln_u = std::log1p(relative_change(q[PV_V0], V));
  const double t = std::exp(-bp * ln_u);  // u^-BP
  const double m = std::expm1(-bp * ln_u);  // u^-BP - 1
  o->p = b0 / bp * m;
  o->dp_dv = -b0 * t / V;
  o->grad[PV_B0] = m / bp;
  o->grad[PV_BP] = -o->p / bp - b0 / bp * t * ln_u;
  o->grad[PV_B2] = 0.0;
}

// The Birch-Murnaghan forms, in the Eulerian strain f = (u^(-2/3) - 1)/2:
//   P = 3 B0 f (1 + 2f)^(5/2) G(f),  G = 1 + c1 f + c2 f^2,
//   c1 = 3/2 (BP - 4),  c2 = 3/2 [B0 B'' + (BP - 4)(BP - 3) + 35/9]
// (c2 = 0 for the third order). With H = f (1 + 2f)^(5/2) G,
//   dH/df = (1 + 2f)^(3/2) [(1 + 7f) G + f (1 + 2f) G'],
//   df/dV = -(1/3) (1 + 2f)^(5/2) / V0.
template <bool FOURTH>
void birch_murnaghan_pressure(const double* q, double V, PvPoint* o) {
  const double v0 = q[PV_V0], b0 = q[PV_B0], bp = q[PV_BP], b2 = FOURTH ? q[PV_B2] : 0.0;
  const double f = 0.5 * std::expm1(-2.0 / 3.0 * std::log1p(relative_change(v0, V)));
  const double x = 1.0 + 2.0 * f;
  const double x32 = x * std::sqrt(x), x52 = x * x32;
  const double c1 = 1.5 * (bp - 4.0);
  const double c2 = FOURTH ? 1.5 * (b0 * b2 + (bp - 4.0) * (bp - 3.0) + 35.0 / 9.0) : 0.0;
  const double g = 1.0 + f * (c1 + f * c2);
  const double dg = c1 + 2.0 * c2 * f;
  const double front = 3.0 * f * x52;  // P = B0 front G
  const double dh = x32 * ((1.0 + 7.0 * f) * g + f * x * dg);
  o->p = b0 * front * g;
  o->dp_dv = -b0 * dh * x52 / v0;
  o->grad[PV_B0] = front * g + (FOURTH ? b0 * front * 1.5 * b2 * f * f : 0.0);
  o->grad[PV_BP] = b0 * front * (1.5 * f + (FOURTH ? 1.5 * (2.0 * bp - 7.0) * f * f : 0.0));
  o->grad[PV_B2] = FOURTH ? b0 * front * 1.5 * b0 * f * f : 0.0;
}

// Vinet: with eta = u^(1/3), s = 1 - eta, a = 3/2 (BP - 1),
//   P = 3 B0 s eta^-2 e^(a s),
//   dP/dV = -B0 e^(a s) eta^-2 (eta + 2 s + a s eta) / V.
void vinet_pressure(const double* q, double V, PvPoint* o) {
  const double b0 = q[PV_B0], a = 1.5 * (q[PV_BP] - 1.0);
  const double s = -std::expm1(std::log1p(relative_change(q[PV_V0], V)) / 3.0);
  const double eta = 1.0 - s;
  const double e = std::exp(a * s) / (eta * eta);
  o->p = 3.0 * b0 * s * e;
  o->dp_dv = -b0 * e * (eta + 2.0 * s + a * s * eta) / V;
  o->grad[PV_B0] = 3.0 * s * e;
  o->grad[PV_BP] = o->p * 1.5 * s;
  o->grad[PV_B2] = 0.0;
}

// Poirier-Tarantola: with L = ln(V0/V),
//   P = B0/u [L + (BP - 2)/2 L^2],  dP/dV = -B0 [L + (BP - 2)/2 L^2 + 1 + (BP - 2) L]/(u V).
void poirier_tarantola_pressure(const double* q, double V, PvPoint* o) {
  const double v0 = q[PV_V0], b0 = q[PV_B0], bp = q[PV_BP];
  const double L = -std::log1p(relative_change(v0, V));
  const double inv_u = v0 / V;
  const double k = L + 0.5 * (bp - 2.0) * L * L;
  o->p = b0 * inv_u * k;
  o->dp_dv = -b0 * (k + 1.0 + (bp - 2.0) * L) * inv_u / V;
  o->grad[PV_B0] = inv_u * k;
  o->grad[PV_BP] = b0 * inv_u * 0.5 * L * L;
  o->grad[PV_B2] = 0.0;
}

// Every form: dP/dV0 from dP/dV.
template <void (*pressure)(const double*, double, PvPoint*)>
void with_v0(const double* q, double V, PvPoint* o) {
  pressure(q, V, o);
  o->grad[PV_V0] = -(V / q[PV_V0]) * o->dp_dv;
}

constexpr const char* PARAMETER_NAMES[PV_PARAMS] = {"V0", "B0", "BP", "B''"};

}  // namespace

const PvForm PV_FORMS[] = {
    {"birch-murnaghan", 3, with_v0<birch_murnaghan_pressure<false>>, "birch-murnaghan,pv"},
    {"birch-murnaghan-4", 4, with_v0<birch_murnaghan_pressure<true>>, "birch-murnaghan-4,pv"},
    {"vinet", 3, with_v0<vinet_pressure>, "vinet,pv"},
    {"murnaghan", 3, with_v0<murnaghan_pressure>, "murnaghan,pv"},
    {"poirier-tarantola", 3, with_v0<poirier_tarantola_pressure>, "poirier-tarantola,pv"},
};
const int PV_FORM_COUNT = sizeof PV_FORMS / sizeof PV_FORMS[0];

const PvForm* pv_form_of(const EosForm& form) {
  for (const PvForm& f : PV_FORMS)
    if (std::strcmp(f.name, form.name) == 0) return &f;
  return nullptr;
}

const EosForm& eos_form_of(const PvForm& form) { return *find_form(form.name); }

const char* pv_parameter_name(int k) { return PARAMETER_NAMES[k]; }

int pv_parameter_of(const char* name, int len) {
  for (int k = 0; k < PV_PARAMS; ++k)
    if (static_cast<int>(std::strlen(PARAMETER_NAMES[k])) == len && std::memcmp(PARAMETER_NAMES[k], name, len) == 0)
      return k;
  if (len == 3 && std::memcmp(name, "BPP", 3) == 0) return PV_B2;
  return -1;
}
