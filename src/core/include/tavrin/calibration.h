#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Why a calibration cannot be used, or nothing when it can: its
// coefficients must be finite, and E must rise from each channel to the
// next over 1..1024 (a1 + a2 * (2n + 1) > 0 for n = 1 and n = 1023; the
// step is linear in n, so its two ends decide) and stay finite there.
std::optional<std::string> CalibrationFault(const Calibration& calibration);

// One number as a user types it: C-locale decimal syntax, an optional sign,
// spaces around it allowed; nothing for anything else.
std::optional<double> ParseNumber(std::string_view text);

// "A0,A1[,A2]" (A2 is 0 when missing) read into `calibration`; on failure
// `why` says what is wrong (a malformed number, too few or too many, or the
// calibration's fault).
bool ParseCalibration(std::string_view text, Calibration& calibration, std::string& why);

// The calibration as "A0,A1,A2", each the shortest decimal that reads back
// as the same double, which ParseCalibration takes.
std::string FormatCalibration(const Calibration& calibration);

// A point of a fit: a channel (possibly fractional) and its energy in keV.
struct CalibrationPoint {
  double channel;
  double energy;
};

// "CH=KEV,CH=KEV[,...]" read into points; on failure `why` says what is wrong.
bool ParseCalibrationPoints(std::string_view text, std::vector<CalibrationPoint>& points, std::string& why);

// The calibration through the points: two give the line through both
// (a2 = 0); three or more the quadratic with the least sum of squared
// energy residuals (through three exactly). Refused, with `why`, for fewer
// than two points, a channel given twice, or a result that does not rise.
bool FitCalibration(const std::vector<CalibrationPoint>& points, Calibration& calibration, std::string& why);

}  // namespace tavrin
