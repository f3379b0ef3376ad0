#pragma once

#include <cmath>

namespace tavrin::analysis {

constexpr double kFwhmPerSigma = 2.3548200450309493;  // 2 sqrt(2 ln 2)

// The standard normal density and distribution function at u from one
// exponential: erfc by Abramowitz and Stegun 7.1.26 (absolute error below
// 1.5e-7), which is far below the counting noise of any channel and several
// times cheaper than std::erfc in the fit's inner loop.
struct Normal {
  double density;     // phi(u)
  double cumulative;  // Phi(u)
};

inline Normal StandardNormal(double u) {
  constexpr double kInvSqrt2Pi = 0.3989422804014327;
  const double e = std::exp(-0.5 * u * u);
  const double x = std::fabs(u) * 0.7071067811865476;  // erfc's argument
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  const double poly =
      t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  const double tail = 0.5 * poly * e;  // Phi(-|u|)
  return {kInvSqrt2Pi * e, u >= 0 ? 1.0 - tail : tail};
}

}  // namespace tavrin::analysis
