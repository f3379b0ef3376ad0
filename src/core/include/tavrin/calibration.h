#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavrin/result.h"

namespace tavrin {

// An energy calibration: E(n) = a0 + a1 * n + a2 * n^2 in keV, for the
// channel numbers n = 1..1024 the program shows (fractional n for a
// centroid).
struct Calibration {
  double a0 = 0;
  double a1 = 0;
  double a2 = 0;
};

double Energy(const Calibration& calibration, double channel);

// Whether a calibration can be used: its coefficients must be finite, and E
// as Energy computes it must be finite and rise strictly from each channel
// to the next over 1..1024, all 1023 steps (a step the doubles round away,
// next to a large offset, is no rise). A Failure says why, naming the first
// channel whose step does not rise, and its part is the coefficient at
// fault (0, 1 or 2), for a box to point at: the first that is not finite;
// for an energy that does not rise, a1 when it is not positive or there is
// no curvature, a2 when the curvature turns the rise over, and the term
// largest at that channel when the exact step rises but rounding loses it;
// for an energy out of range, the term that is largest at channel 1024.
Result<Ok> CheckCalibration(const Calibration& calibration);

// "A0,A1[,A2]" (A2 is 0 when missing), each number as ParseNumber reads it;
// refused for a malformed number (its part the coefficient), too few or
// too many, or what CheckCalibration refuses.
Result<Calibration> ParseCalibration(std::string_view text);

// The calibration as "A0,A1,A2", each the shortest decimal that reads back
// as the same double, which ParseCalibration takes.
std::string FormatCalibration(const Calibration& calibration);

// A point of a fit: a channel (possibly fractional) and its energy in keV.
struct CalibrationPoint {
  double channel;
  double energy;
};

// "CH=KEV,CH=KEV[,...]", each number finite; a Failure's part is the point
// that is not.
Result<std::vector<CalibrationPoint>> ParseCalibrationPoints(std::string_view text);

// The calibration through the points: two give the line through both
// (a2 = 0); three or more the quadratic with the least sum of squared
// energy residuals (through three exactly). Refused for fewer than two
// points, a channel given twice, points too close together to settle a
// curvature, or a result that CheckCalibration refuses.
Result<Calibration> FitCalibration(const std::vector<CalibrationPoint>& points);

// How far the calibration misses a point: its energy at the point's channel
// less the point's own, in keV.
double Residual(const Calibration& calibration, const CalibrationPoint& point);

}  // namespace tavrin
