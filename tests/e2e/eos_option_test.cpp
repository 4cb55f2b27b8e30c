// End-to-end: --eos NAME on either side of --batch and before the dialogue,
// every form and alias, the default by name, the usage errors, and the
// forms in --help; the summary names the form of each results file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "fit_arrays.h"
#include "harness.h"
#include "io.h"
#include "results/form_texts.h"
#include "results/report.h"
#include "results/results_file.h"

namespace {

const std::string PD_FCC = std::string(MURNAGHAN_EXAMPLES) + "/pd_fcc.dat";

RunResult run(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
  RunOptions o;
  o.args = args;
  o.cwd = dir.path();
  o.input = input;
  return run_program(o);
}

long lines_of(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

TEST(EosOption, EveryFormOnEitherSideOfBatchAndInTheDialogue) {
  const std::string data = read_file(PD_FCC);
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& f = EOS_FORMS[k];
    SCOPED_TRACE(f.name);
    TempDir dir;
    for (const char* name : {"before.dat", "after.dat", "joined.dat", "alias.dat", "dialogue.dat"})
      dir.write(name, data);
    const std::string alias = f.aliases[0] ? f.aliases[0] : f.name;
    const struct {
      std::vector<std::string> args;
      std::string input;
      std::string results;
    } runs[] = {
        {{"--eos", f.name, "--batch", "before.dat"}, "", "before.res"},
        {{"--batch", "--eos", f.name, "after.dat"}, "", "after.res"},
        {{"--batch", std::string("--eos=") + f.name, "joined.dat"}, "", "joined.res"},
        {{"--eos", alias, "--batch", "alias.dat"}, "", "alias.res"},
        {{"--eos", f.name}, "dialogue.dat\ndialogue.res\n", "dialogue.res"},
    };
    std::string first;
    for (const auto& r : runs) {
      RunResult result = run(dir, r.args, r.input);
      EXPECT_EQ(result.status, 0) << r.results << ": " << result.err;
      EXPECT_EQ(result.err, "") << r.results;
      const std::string text = read_file(dir.file(r.results));
      if (first.empty()) first = text;
      EXPECT_EQ(text, first) << r.results << " differs from " << runs[0].results;
    }
    EXPECT_EQ(lines_of(first), 419 + 15 + (f.extra_name ? 1 : 0));
    const std::string title = std::string("#  Fit to ") + form_texts(f).title + " equation of state, info code=";
    EXPECT_NE(first.find("\n" + title), std::string::npos) << title;

    RunOptions summary;
    summary.program = MURNAGHAN_SUMMARY;
    summary.args = {dir.file("before.res")};
    RunResult s = run_program(summary);
    EXPECT_EQ(s.status, 0) << s.err;
    // The eos column, and an energy fit's empty chi2_w after it.
    const std::string row = s.out.substr(s.out.find('\n') + 1);
    EXPECT_EQ(row.substr(row.rfind('\t', row.size() - 3) + 1), std::string(f.name) + "\t\n") << row;
  }
}

// Energies that only fall have no minimum: every form's results file is
// written in full, with parameters that are not finite, and the run fails
// as the default's does, in a batch and in the dialogue.
TEST(EosOption, AFitWithoutAMinimumFails) {
  const std::string falling = "# falling\n 10 -1\n 11 -2\n 12 -3\n 13 -4\n 14 -5\n 15 -6\n";
  for (int k = 1; k < EOS_FORM_COUNT; ++k) {
    const EosForm& f = EOS_FORMS[k];
    SCOPED_TRACE(f.name);
    TempDir dir;
    dir.write("fall.dat", falling);
    RunResult batch = run(dir, {"--eos", f.name, "--batch", "fall.dat"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, "murnaghan-fit: fall.dat: Fit failed: a fitted parameter is NaN or infinite\n");
    const std::string text = read_file(dir.file("fall.res"));
    EXPECT_EQ(lines_of(text), 419 + 6 + (f.extra_name ? 1 : 0));
    // NaN from the polynomial forms; Vinet and Anton-Schmidt start from
    // the parabola, whose vertex lies at infinity, and stay there.
    EXPECT_TRUE(text.find("#  Equilibrium volume, A0^3 :         NaN\n") != std::string::npos ||
                text.find("#  Equilibrium volume, A0^3 :    Infinity\n") != std::string::npos);
    RunResult dialogue = run(dir, {"--eos", f.name}, "fall.dat\nfall2.res\n");
    EXPECT_EQ(dialogue.status, 1);
    EXPECT_NE(dialogue.out.find(" Fit failed: a fitted parameter is NaN or infinite\n"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("fall2.res")), text);
  }
}

// The entry for callers with their own memory (the Python module's):
// fit_form and report_outcome on the points as the data reader gives them
// make the file a batch writes, byte for byte, for every form; among the
// data sets one whose first start fails and one far from zero.
TEST(EosOption, FitFormAndReportOutcomeWriteWhatABatchWrites) {
  set_fp_environment();
  const std::string sets[] = {PD_FCC, std::string(GOLDEN_DIR) + "/nan_estimate.dat",
                              std::string(GOLDEN_DIR) + "/minus_10000_ry.dat"};
  static FormOutcome out;
  static FormWork work;
  static ResultsBuffer buffer;
  for (const std::string& path : sets) {
    const std::string data = read_file(path);
    static DataSet set;
    InputStream in(data.data(), data.size());
    ASSERT_EQ(read_data_lines(in, set).kind, DataReadResult::none) << path;
    use_data_set(set);
    for (int k = 0; k < EOS_FORM_COUNT; ++k) {
      const EosForm& f = EOS_FORMS[k];
      SCOPED_TRACE(path + ", " + f.name);
      TempDir dir;
      dir.write("x.dat", data);
      run(dir, {"--eos", f.name, "--batch", "x.dat"});
      fit_form(f, npts, vol, ene, out, work);
      buffer.size = 0;
      ASSERT_EQ(report_outcome(buffer, f, npts, vol, ene, out), 0);
      EXPECT_EQ(std::string(buffer.text, buffer.size), read_file(dir.file("x.res")));
    }
  }
}

TEST(EosOption, MurnaghanByNameIsTheDefault) {
  TempDir dir;
  dir.write("plain.dat", read_file(PD_FCC));
  dir.write("named.dat", read_file(PD_FCC));
  ASSERT_EQ(run(dir, {"--batch", "plain.dat"}).status, 0);
  ASSERT_EQ(run(dir, {"--eos", "murnaghan", "--batch", "named.dat"}).status, 0);
  EXPECT_EQ(read_file(dir.file("named.res")), read_file(dir.file("plain.res")));
  RunResult d = run(dir, {"--eos", "murnaghan"}, "plain.dat\ndialogue.res\n");
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(read_file(dir.file("dialogue.res")), read_file(dir.file("plain.res")));
}

TEST(EosOption, UnknownOrMissingNameIsAUsageError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--eos", "nope"},           {"--eos"},
      {"--eos=numerical_eos"},     {"--batch", "--eos", "Vinet", "x.dat"},
      {"--batch", "--eos"},        {"--eos", "birch", "--eos", "birch-murnaghan-3", "--batch", "x.dat"},
      {"x.dat", "--eos", ""},
  };
  for (const auto& args : cases) {
    std::string label;
    for (const std::string& a : args) label += a + " ";
    TempDir dir;
    dir.write("x.dat", read_file(PD_FCC));
    RunResult r = run(dir, args, "x.dat\nx.res\n");
    EXPECT_EQ(r.status, 2) << label;
    EXPECT_EQ(r.out, "") << label;  // not even the dialogue's first prompt
    EXPECT_FALSE(file_exists(dir.file("x.res"))) << label;
    EXPECT_NE(r.err.find("murnaghan-fit: "), std::string::npos) << label;
    for (int k = 0; k < EOS_FORM_COUNT; ++k)
      EXPECT_NE(r.err.find(EOS_FORMS[k].name), std::string::npos) << label << ": " << EOS_FORMS[k].name;
    EXPECT_EQ(lines_of(r.err), 2) << label << r.err;
  }
}

TEST(EosOption, HelpListsEveryFormWithItsFormula) {
  TempDir dir;
  const std::string help = run(dir, {"--help"}).out;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& f = EOS_FORMS[k];
    EXPECT_NE(help.find("\n  " + std::string(f.name)), std::string::npos) << f.name;
    for (int a = 0; a < 4 && f.aliases[a]; ++a) EXPECT_NE(help.find(f.aliases[a]), std::string::npos) << f.aliases[a];
    const std::string formula(f.formula);
    EXPECT_NE(help.find("E = " + formula.substr(0, formula.find('\n'))), std::string::npos) << f.name;
    EXPECT_NE(help.find(f.parameters), std::string::npos) << f.name;
  }
  EXPECT_EQ(run(dir, {"--eos", "vinet", "--help"}).out, help);
}

}  // namespace
