// Test entry for the model, the estimate and the fit: the numbers must be
// those of a run, so the run's floating-point environment is set first.
#include <gtest/gtest.h>

#include "eos/fp_environment.h"

int main(int argc, char** argv) {
  set_fp_environment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
