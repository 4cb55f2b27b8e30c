// The least-squares fit of the Murnaghan model to the data set.
#pragma once

// Refines X from its starting estimate against the first npts points of
// vol and ene with one call of MINPACK's lmdif; leaves the residuals of the
// returned X in Y, the result code (1 to 8) in info and the evaluation count
// in nfev. Uses only the run-wide storage.
void fit();
