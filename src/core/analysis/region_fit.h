#pragma once

#include <Eigen/Core>
#include <vector>

namespace tavrin::analysis {

constexpr int kMaxPeaks = 8;
constexpr int kMaxParameters = 2 * kMaxPeaks + 1 + 3;
constexpr int kMaxBins = 192;

using Vector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, kMaxParameters, 1>;
using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, kMaxParameters, kMaxParameters>;

// A run of channels fitted as Gaussians of one shared width on a
// polynomial continuum.
//
// Parameters, in this order: area and centroid of each peak, then the
// region's FWHM s (peak k's FWHM is s * ratio[k]), then the continuum's
// coefficients of u^0..u^degree, u running from -1 to 1 over the region.
struct RegionModel {
  int left = 0;  // channel numbers; right - left + 1 a multiple of binWidth
  int right = 0;
  int binWidth = 1;
  int degree = 1;
  int peakCount = 0;
  double ratio[kMaxPeaks] = {};
  // The width's prior: s is drawn towards `fwhmPrior` with this standard
  // deviation; 0 leaves it free between fwhmMin and fwhmMax.
  double fwhmPrior = 0;
  double fwhmPriorSigma = 0;
  double fwhmMin = 0;
  double fwhmMax = 0;

  Vector parameters;
  // After a fit: the parameters' covariance, scaled by chi2 / dof when that
  // is above 1.
  Matrix covariance;
  double chi2 = 0;
  int dof = 0;

  int ParameterCount() const { return 2 * peakCount + 2 + degree; }
  int WidthIndex() const { return 2 * peakCount; }
  int ContinuumIndex() const { return 2 * peakCount + 1; }
  double Area(int k) const { return parameters[2 * k]; }
  double Centroid(int k) const { return parameters[2 * k + 1]; }
  double Fwhm() const { return parameters[WidthIndex()]; }
  double Low() const { return left - 0.5; }
  double High() const { return right + 0.5; }
  // The continuum in counts per channel at channel x.
  double ContinuumAt(double x) const;

  void AddPeak(double area, double centroid, double widthRatio);
  void RemovePeak(int k);
};

// Fits regions of one spectrum. Counts are binned by the region's bin
// width; the weights are the model's own Poisson variances, refreshed at
// each step (so the minimum is the Poisson likelihood's), plus whatever the
// given variances hold beyond the counts.
class RegionFitter {
 public:
  RegionFitter(const double* counts, const double* variances);

  // Starts from the centroids and width in `model`, solving first for the
  // areas and continuum; false when the fit fails (a singular matrix), the
  // parameters then as they were.
  bool Fit(RegionModel& model);

  // The place in the fitted region where one more peak of the region's
  // width would explain the most of what is left: its channel, the area
  // that would take, and the score's z (0 when nothing is left).
  struct Residual {
    double position;
    double area;
    double z;
  };
  Residual LargestResidual(const RegionModel& model, double minimumDistance);

  // The work done so far: the sum over the normal equations formed of
  // bins times parameters squared.
  long long Work() const { return m_work; }

 private:
  bool FitFrom(RegionModel& model);
  void Bin(const RegionModel& model);
  // Model counts of each bin and, when asked, the Jacobian's rows.
  void Evaluate(const RegionModel& model, const Vector& parameters, bool jacobian);
  double Chi2(const RegionModel& model, const Vector& parameters) const;
  void Clamp(const RegionModel& model, Vector& parameters) const;

  const double* m_counts;
  const double* m_variances;
  int m_bins = 0;
  long long m_work = 0;
  double m_middle = 0;
  double m_half = 1;
  double m_y[kMaxBins];
  double m_extra[kMaxBins];  // variance beyond the counts
  double m_weight[kMaxBins];
  double m_model[kMaxBins];
  double m_basis[kMaxBins][3];  // integral of u^d over each bin, in channels
  double m_jacobian[kMaxBins][kMaxParameters];
};

}  // namespace tavrin::analysis
