// Telling the two results files apart: a P(V) fit's by its whole first
// line, whatever its line end; anything else, an energy-volume fit's file
// among them, is of the energy kind, which its own reader then judges.
#include "results/results_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "results/pv_results_format.h"

namespace {

TEST(ResultsKind, APvFileByItsWholeFirstLine) {
  const std::string title = PV_TITLE_LINE;
  const struct {
    std::string text;
    ResultsKind kind;
  } cases[] = {
      {title + "\n#  P(V) fit to Vinet EOS, info code=   1\n", ResultsKind::pressure},
      {title + "\r\n", ResultsKind::pressure},
      {title + "\n", ResultsKind::pressure},
      {title, ResultsKind::energy},  // a first line that never ends is no P(V) file's
      {title + " \n", ResultsKind::energy},
      {title.substr(0, title.size() - 1) + "\n", ResultsKind::energy},
      {"#  Murnaghan EOS fitted to the data, info code=   1\n" + title + "\n", ResultsKind::energy},
      {"", ResultsKind::energy},
  };
  for (const auto& c : cases) EXPECT_EQ(results_kind(c.text.data(), c.text.size()), c.kind) << c.text;
}

}  // namespace
