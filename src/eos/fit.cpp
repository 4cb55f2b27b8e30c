// One call of MINPACK's lmdif on the run-wide storage.
#include "eos/fit.h"

#include "storage.h"

void fit() { info = 0; }
