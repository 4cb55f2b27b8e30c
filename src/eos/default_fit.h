// The default fit of a data set, whole: the energy zero, the start from
// three points, lmdif, the second start when the first fails, and the
// verdict. One function over storage the caller hands it (a DefaultFitWork
// of the caller's, in a run or in a thread), with no state
// of its own and no allocation, so that fits in several threads at once
// share nothing.
//
// Its operations, in order, for the m points vol(i), ene(i) as read:
//   1. Emin and Emax are the lowest and the highest energy; the data sit
//      far from zero when |Emin| > Emax - Emin and every volume and energy
//      is finite.
//   2. First start: starting_estimate on vol and ene (points 1, m/2 and m
//      by position), and the fit (fit_in) from it.
//   3. The first start fails when its estimate is not finite, or its fit
//      ends with a parameter or a residual not finite, with B0 <= 0, or
//      with V0 outside [min vol, max vol]. Data far from zero whose first
//      start failed, or whose fit has not come to rest (its residuals y
//      neither summing to zero, |sum y| <= 0.001 sqrt(m) ||y||, nor all
//      below 5e-9 Ry, so that they print as zero; minimum_allowance.h), are
//      started and fitted again as in step 2 on e(i) = ene(i) - Emin, and
//      that fit takes the first's place;
//      every later step works on e. (lmdif's step test is relative to the
//      whole parameter vector, whose size, far from zero, is E0's: such a
//      fit can stop before it has settled V0, B0 and BP.)
//   4. When the first start (of step 3 if it ran) failed, all_points_start
//      gives a second start, if it can, and a second fit runs from it. The
//      second fit is reported when it is better: sound (none of the
//      failures of step 3) where the first is not, finite where the first
//      is not, or, when neither is sound but both are finite, with a sum of
//      squared residuals lower by more than SECOND_START_GAIN of the
//      first's. Otherwise the first fit is reported: two fits that end at
//      the same minimum, to within rounding, keep the first start's file.
//   5. Back to the data's zero: after step 3, Emin is added to E0 of the
//      reported start and fit. The residuals stay those of the fit, model
//      minus data, both relative to Emin.
//   6. Verdict: the fit fails when a reported parameter is not finite.
#pragma once
#include "eos/fit.h"
#include "run_limits.h"

// How much lower than the first fit's the second fit's sum of squares must
// be, relative to the first's, for the second to be reported when neither
// is sound: beyond the rounding of two fits that reach the same minimum.
constexpr double SECOND_START_GAIN = 1e-6;

// Which start the reported fit came from.
enum class FitStart {
  three_points,  // the rough estimate from points 1, m/2 and m
  all_points,    // all_points_start, after the first start failed
};

// Where one default fit reads its data and writes its results and its
// work. Every pointer is to the caller's memory.
struct DefaultFitStorage {
  FitStorage fit;     // the data as read; the reported x, y, info and nfev; lmdif's work
  double* start;      // 4: the start of the reported fit, on the data's zero
  double* shifted;    // data.m: the energies relative to the lowest (step 3)
  double* alt_start;  // 4: the second start
  double* alt_x;      // 4: the second fit's parameters
  double* alt_y;      // data.m: its residuals
  int* order;         // data.m: the second start's sorting
};

// A default fit's own work arrays, for a caller that holds no global state
// (one per fit in progress, as FitWork). With start, x, y, info and nfev
// the caller's, work.storage(...) gives the DefaultFitStorage of one fit.
struct DefaultFitWork {
  FitWork fit;
  double shifted[MAXPTS];
  double alt_start[NPARAM], alt_x[NPARAM];
  double alt_y[MAXPTS];
  int order[MAXPTS];

  // m is at most MAXPTS.
  DefaultFitStorage storage(int m, const double* vol, const double* ene, double start[NPARAM], double x[NPARAM],
                            double* y, int* info, int* nfev);
};

// What became of a default fit.
struct DefaultFitOutcome {
  FitStart start;        // the start of the reported fit
  bool second_tried;     // the first start failed and a second fit ran
  bool shifted;          // the reported fit is on energies relative to the lowest (step 3)
  double energy_zero;    // the lowest energy then (Ry), else 0
  bool failed;           // a reported parameter is not finite
  const char* message;   // the failure's message, a console text; null when none
};


// The message of a failed fit, as a console text.
constexpr const char* FIT_FAILURE_TEXT = "Fit failed: a fitted parameter is NaN or infinite";

// default_fit: steps 1 to 6 above.
//   Reads   s.fit.data; writes s.start, s.fit.x, s.fit.y (entries 0..m-1),
//           *s.fit.info, *s.fit.nfev (those of the reported fit) and the
//           work arrays.
DefaultFitOutcome default_fit(const DefaultFitStorage& s);
