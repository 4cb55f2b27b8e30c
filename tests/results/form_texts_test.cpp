// The titles and labels each form prints: one entry for each form of the
// table of forms, in its order; titles that name one form each, both ways;
// an own line's label of the results file's width that starts with the
// parameter's name as the form gives it; and a refined title exactly for
// the forms whose fit the refine option polishes.
#include "results/form_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eos/default_fit.h"
#include "eos/forms.h"
#include "results/results_format.h"

namespace {

TEST(FormTexts, OneEntryForEachFormInItsOrder) {
  ASSERT_EQ(FORM_TEXT_COUNT, EOS_FORM_COUNT);
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    EXPECT_STREQ(FORM_TEXTS[k].name, EOS_FORMS[k].name) << k;
    EXPECT_EQ(&form_texts(EOS_FORMS[k]), &FORM_TEXTS[k]) << k;
    EXPECT_TRUE(FORM_TEXTS[k].title && FORM_TEXTS[k].curve_title && FORM_TEXTS[k].start_title) << k;
  }
}

TEST(FormTexts, EachTitleNamesItsForm) {
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const char* title = FORM_TEXTS[k].title;
    EXPECT_EQ(form_by_title(title, static_cast<int>(std::strlen(title))), &EOS_FORMS[k]) << title;
    // A title that only begins as the form's names none.
    EXPECT_EQ(form_by_title(title, static_cast<int>(std::strlen(title)) - 1), nullptr) << title;
  }
  for (const char* bad : {"", "murnaghan", "Birch", "Murnaghan ", "4th order"})
    EXPECT_EQ(form_by_title(bad, static_cast<int>(std::strlen(bad))), nullptr) << '"' << bad << '"';
}

TEST(FormTexts, AnOwnLineHasTheWidthOfTheOthersAndTheParametersName) {
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& form = EOS_FORMS[k];
    const char* label = FORM_TEXTS[k].extra_label;
    ASSERT_EQ(label != nullptr, form.extra_name != nullptr) << form.name;
    if (!label) continue;
    const std::string text = label, name = std::string("#  ") + form.extra_name + " ";
    EXPECT_EQ(text.size(), static_cast<size_t>(PARAMETER_LABEL_LENGTH)) << label;
    EXPECT_EQ(text.compare(0, name.size(), name), 0) << label;
    EXPECT_EQ(text.back(), ':') << label;
  }
}

TEST(FormTexts, ARefinedTitleExactlyWhereTheFitIsPolished) {
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& form = EOS_FORMS[k];
    const bool polished = form.fit_end == FitEnd::at_tolerance;
    EXPECT_EQ(FORM_TEXTS[k].refined_start_title != nullptr, polished) << form.name;
    const char* plain = start_title(form, FitStart::three_points, false);
    const char* refined = start_title(form, FitStart::three_points, true);
    EXPECT_STREQ(plain, FORM_TEXTS[k].start_title) << form.name;
    EXPECT_EQ(std::strcmp(plain, refined) != 0, polished) << form.name;
    // The second start is the same for every form, in both versions.
    EXPECT_STREQ(start_title(form, FitStart::all_points, false), SECOND_START_TITLE) << form.name;
    EXPECT_STREQ(start_title(form, FitStart::all_points, true), SECOND_START_REFINED_TITLE) << form.name;
  }
}

TEST(FormTexts, TheHeldTitleNamesTheHeldInTheOrderOfX) {
  const struct {
    bool held[MAX_FORM_PARAMS];
    const char* title;
  } cases[] = {
      {{false, false, false, true, false}, "#  Starting point !!! the form's own fit, then BP held:"},
      {{false, false, false, false, true}, "#  Starting point !!! the form's own fit, then B'' held:"},
      {{false, false, false, true, true}, "#  Starting point !!! the form's own fit, then BP, B'' held:"},
      {{true, true, true, true, true}, "#  Starting point !!! the form's own fit, then E0, V0, B0, BP, B'' held:"},
  };
  for (const auto& c : cases) {
    char out[HELD_TITLE_MAX + 1];
    EXPECT_STREQ(held_start_title(c.held, out), c.title);
  }
  // The longest fills the room for it exactly.
  char out[HELD_TITLE_MAX + 1];
  EXPECT_EQ(std::strlen(held_start_title(cases[3].held, out)), static_cast<size_t>(HELD_TITLE_MAX));
}

}  // namespace
