// The floating-point environment and its scopes: the fit's flushes
// subnormal numbers, the summary's keeps them, and each scope gives the
// caller's environment back at its end, whatever that was.
#include "eos/fp_environment.h"

#include <gtest/gtest.h>

namespace {

// A product whose exact result is subnormal (about 1e-310), made at run
// time: 0 where subnormal results are flushed, itself where they are kept.
bool subnormals_kept() {
  volatile double tiny = 1e-300, scale = 1e-10;
  return tiny * scale != 0.0;
}

TEST(FpEnvironment, ScopesSetTheirEnvironmentAndGiveTheCallersBack) {
  const FpState outer = fp_state();
  for (bool caller_flushes : {false, true}) {
    SCOPED_TRACE(caller_flushes ? "caller flushes" : "caller keeps");
    if (caller_flushes) set_fp_environment();
    else set_default_fp_environment();
#if defined(__SSE2__) || defined(__x86_64__)
    EXPECT_EQ(subnormals_kept(), !caller_flushes);
    {
      FitEnvironment fit;
      EXPECT_FALSE(subnormals_kept());
      {
        SummaryEnvironment summary;
        EXPECT_TRUE(subnormals_kept());
      }
      EXPECT_FALSE(subnormals_kept());
    }
    EXPECT_EQ(subnormals_kept(), !caller_flushes);
#else
    // Without SSE nothing flushes: every scope keeps subnormal numbers.
    FitEnvironment fit;
    EXPECT_TRUE(subnormals_kept());
#endif
  }
  restore_fp_state(outer);
}

}  // namespace
