// The titles and labels of each form in the results file.
#include "results/form_texts.h"

#include <cstring>

#include "eos/default_fit.h"
#include "eos/forms.h"
#include "results/results_format.h"

namespace {

// The titles of their starting points.
constexpr const char* ROUGH = ROUGH_ESTIMATE_TITLE;
constexpr const char* FROM_BM3 = BIRCH_MURNAGHAN_START_TITLE;
constexpr const char* ROUGH_REFINED = ROUGH_ESTIMATE_REFINED_TITLE;

}  // namespace

// Each form's entry, under its canonical name; form_texts finds a form's by
// its place in the table of forms, which a test holds to this order. The
// default form's curve title is spelt as its results files have always
// spelt it.
const FormTexts FORM_TEXTS[] = {
    {"murnaghan", "Murnaghan", "Murnahgan", ROUGH, ROUGH_REFINED, nullptr},
    {"birch-murnaghan", "Birch-Murnaghan", "Birch-Murnaghan", ROUGH, nullptr, nullptr},
    {"birch-murnaghan-4", "4th order Birch-Murnaghan", "4th order Birch-Murnaghan", ROUGH, nullptr,
     "#  B'' (1/GPa)                :"},
    {"vinet", "Vinet", "Vinet", FROM_BM3, nullptr, nullptr},
    {"poirier-tarantola", "Poirier-Tarantola", "Poirier-Tarantola", ROUGH, nullptr, nullptr},
    {"anton-schmidt", "Anton-Schmidt", "Anton-Schmidt", FROM_BM3, nullptr, "#  n                          :"},
    {"stabilized-jellium", "stabilized jellium", "stabilized jellium", ROUGH, nullptr, nullptr},
    {"taylor", "Taylor", "Taylor", ROUGH, nullptr, nullptr},
    {"p3", "cubic polynomial (p3)", "cubic polynomial (p3)", ROUGH, nullptr, nullptr},
};
const int FORM_TEXT_COUNT = sizeof FORM_TEXTS / sizeof FORM_TEXTS[0];

const FormTexts& form_texts(const EosForm& form) { return FORM_TEXTS[&form - EOS_FORMS]; }

const EosForm* form_by_title(const char* title, int len) {
  for (int k = 0; k < FORM_TEXT_COUNT; ++k) {
    const char* t = FORM_TEXTS[k].title;
    if (std::strlen(t) == static_cast<size_t>(len) && std::memcmp(t, title, len) == 0) return &EOS_FORMS[k];
  }
  return nullptr;
}

const char* start_title(const EosForm& form, FitStart start, bool refined) {
  if (start == FitStart::all_points) return refined ? SECOND_START_REFINED_TITLE : SECOND_START_TITLE;
  const FormTexts& texts = form_texts(form);
  return refined && texts.refined_start_title ? texts.refined_start_title : texts.start_title;
}

const char* held_start_title(const bool* held, char* out) {
  std::strcpy(out, HELD_TITLE_BEFORE);
  bool first = true;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    if (!held[k]) continue;
    if (!first) std::strcat(out, HELD_NAME_SEPARATOR);
    std::strcat(out, HELD_NAMES[k]);
    first = false;
  }
  return std::strcat(out, HELD_TITLE_AFTER);
}
