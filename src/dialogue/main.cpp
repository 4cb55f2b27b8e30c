// murnaghan-fit: fits the Murnaghan equation of state to energy-volume data.
// Command-line arguments are ignored; the whole run is the dialogue.
#include "dialogue/run_flow.h"

int main() { run(); }
