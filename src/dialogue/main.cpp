// murnaghan-fit: fits the Murnaghan equation of state to energy-volume data.
// Without arguments the whole run is the dialogue; "--batch DATA..." fits
// each data file in turn with no dialogue. Other arguments are ignored.
#include <cstring>

#include "dialogue/batch.h"
#include "dialogue/run_flow.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return run_batch(argc - 2, argv + 2);
  run();
}
