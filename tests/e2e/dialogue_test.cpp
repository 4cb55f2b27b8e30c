// End-to-end: the dialogue of a run, every way a run can end before the
// results file is written, and the exact bytes on standard output.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Dialogue, EndOfInputAtFirstPromptNamesTheStream) {
  RunResult piped = run_program({});
  EXPECT_EQ(piped.out, FIRST_PROMPTS);
  EXPECT_EQ(piped.err, "murnaghan-fit: severe (24): end-of-file during read, unit -4, file stdin\n");
  EXPECT_EQ(piped.status, 24);

  RunOptions on_terminal;
  on_terminal.stdin_terminal = true;
  RunResult tty = run_program(on_terminal);
  EXPECT_EQ(tty.out, FIRST_PROMPTS);
  EXPECT_EQ(tty.err, "murnaghan-fit: severe (24): end-of-file during read, unit -4, file " + tty.tty + "\n");
  EXPECT_EQ(tty.status, 24);
}

}  // namespace
