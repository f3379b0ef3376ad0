#pragma once

#include <cstddef>
#include <vector>

#include "tavrin/result.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// Positions are channel numbers as the rest of the program uses them: the
// first value given is channel 1, and channel n covers n - 0.5 to n + 0.5.

// The continuum under a peak, as fitted over its region: counts per channel
// at channel x (fractional) are c0 + c1 * (x - origin) + c2 * (x - origin)^2.
struct PeakContinuum {
  double origin = 0;
  double c0 = 0;
  double c1 = 0;
  double c2 = 0;
};

double ContinuumAt(const PeakContinuum& continuum, double channel);

// One Gaussian of the fit and its standard uncertainties, from the fit's
// covariance (scaled by the reduced chi-square when that is above 1).
struct Peak {
  double centroid = 0;
  double centroidSigma = 0;
  double fwhm = 0;
  double fwhmSigma = 0;
  double netArea = 0;  // the Gaussian's whole area, in counts
  double netAreaSigma = 0;
  double significance = 0;  // netArea / netAreaSigma
  // The channels of the region fitted with this peak (shared by the peaks of
  // a multiplet, fitted together); left <= centroid <= right.
  int left = 0;
  int right = 0;
  PeakContinuum continuum;
};

// The peak widths the spectrum showed: FWHM(x)^2 = a + b * x in channels
// (x the channel number), learnt from its clear single peaks. `known` is
// false when there were too few of them; each peak's width was fitted on
// its own then.
struct FwhmCurve {
  bool known = false;
  double a = 0;
  double b = 0;
};

double FwhmAt(const FwhmCurve& curve, double channel);

struct PeakSearch {
  std::vector<Peak> peaks;  // by ascending centroid
  FwhmCurve fwhm;
};

// The smallest significance of a peak that is reported (some 0.02 false
// peaks a spectrum on the benchmark's synthetic spectra).
constexpr double kPeakSignificance = 3.5;

// Finds and fits the peaks of a spectrum of `channelCount` channels
// (counts[0] is channel 1), in the same way each time. `variances` are the
// counts' variances: the counts themselves for a measured spectrum; for a
// difference of spectra the sum of the parts' variances. The fits weight
// each channel by the variance the fitted model gives it (its expected
// counts, plus whatever the variances hold beyond the counts), and a sum of
// variances below 1 counts as 1: a run of channels that showed nothing
// could as well have shown one count. Refused: no channels, more than 2^20,
// or a count or variance that is not finite, or a variance below 0.
Result<PeakSearch> SearchPeaks(const double* counts, const double* variances, std::size_t channelCount);

// The same for the 1024 channels of a spectrum file, each count its own
// variance.
PeakSearch SearchPeaks(const SpectrumRecord& spectrum);

}  // namespace tavrin
