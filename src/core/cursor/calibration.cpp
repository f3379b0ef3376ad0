#include "tavrin/calibration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "tavrin/parse.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

// The parts of `text` between commas.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

// The coefficient whose term a0, a1 n or a2 n^2 is largest at channel n
// (the last one unless told): the one that takes the energy out of range,
// or swamps a step (the first of equals).
int LargestTerm(const Calibration& c, double n = kChannelCount) {
  const double terms[3] = {std::fabs(c.a0), std::fabs(c.a1 * n), std::fabs(c.a2 * n * n)};
  int largest = 0;
  for (int i = 1; i < 3; ++i) {
    if (!(terms[i] <= terms[largest])) largest = i;
  }
  return largest;
}

// Why a fit's result is refused.
Failure Unusable(const Result<Ok>& check) {
  return Failure{"the fitted calibration cannot be used: " + check.Why(), check.Fault().part};
}

}  // namespace

double Energy(const Calibration& calibration, double channel) {
  return calibration.a0 + calibration.a1 * channel + calibration.a2 * channel * channel;
}

Result<Ok> CheckCalibration(const Calibration& calibration) {
  const double coefficients[3] = {calibration.a0, calibration.a1, calibration.a2};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(coefficients[i])) return Failure{"a coefficient is not a finite number", i};
  }
  // The energies as the program computes them, channel by channel: a rise
  // that rounding takes away (a step too small beside the energy) is none.
  double previous = Energy(calibration, 1);
  for (int n = 1; n < kChannelCount; ++n) {
    const double next = Energy(calibration, n + 1);
    if (!std::isfinite(previous) || !std::isfinite(next)) {
      return Failure{"the energy is not a finite number over channels 1 to 1024", LargestTerm(calibration)};
    }
    if (!(next > previous)) {
      const double step = calibration.a1 + calibration.a2 * (2.0 * n + 1);
      // A slope that is not positive falls whatever the curvature; a
      // positive one is turned over by the curvature; a step that rounding
      // lost is lost against the largest term.
      const int fault = step > 0 ? LargestTerm(calibration, n)
                        : calibration.a1 <= 0 || calibration.a2 == 0 ? 1
                                                                       : 2;
      return Failure{"the energy does not rise from channel " + std::to_string(n) + " to " + std::to_string(n + 1),
                     fault};
    }
    previous = next;
  }
  return Ok{};
}

Result<Calibration> ParseCalibration(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.size() < 2 || fields.size() > 3) return Failure{"it needs two or three numbers, A0,A1[,A2]"};
  double values[3] = {0, 0, 0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Result<double> value = ParseNumber(fields[i]);
    const int part = static_cast<int>(i);
    if (!value) {
      return Failure{"a" + std::to_string(i) + " is " + value.Why() + ": \"" + std::string(Trimmed(fields[i])) + "\"",
                     part};
    }
    values[i] = *value;
  }
  const Calibration read{values[0], values[1], values[2]};
  if (const Result<Ok> check = CheckCalibration(read); !check) return check.Fault();
  return read;
}

std::string FormatCalibration(const Calibration& calibration) {
  std::string text;
  AppendShortest(text, calibration.a0);
  text.push_back(',');
  AppendShortest(text, calibration.a1);
  text.push_back(',');
  AppendShortest(text, calibration.a2);
  return text;
}

Result<std::vector<CalibrationPoint>> ParseCalibrationPoints(std::string_view text) {
  std::vector<CalibrationPoint> points;
  for (const std::string_view field : Fields(text)) {
    const std::size_t equals = field.find('=');
    const bool pair = equals != std::string_view::npos;
    const Result<double> channel = pair ? ParseNumber(field.substr(0, equals)) : Failure{""};
    const Result<double> energy = pair ? ParseNumber(field.substr(equals + 1)) : Failure{""};
    if (!channel || !energy || !std::isfinite(*channel) || !std::isfinite(*energy)) {
      return Failure{"\"" + std::string(Trimmed(field)) + "\" is not CHANNEL=KEV with two finite numbers",
                     static_cast<int>(points.size())};
    }
    points.push_back({*channel, *energy});
  }
  return points;
}

Result<Calibration> FitCalibration(const std::vector<CalibrationPoint>& points) {
  if (points.size() < 2) return Failure{"a fit needs at least two points"};
  std::vector<double> channels;
  for (const CalibrationPoint& p : points) channels.push_back(p.channel);
  std::sort(channels.begin(), channels.end());
  if (std::adjacent_find(channels.begin(), channels.end()) != channels.end()) {
    return Failure{"a channel is given twice"};
  }
  // Two points: the line through both, solved directly, so that points on a
  // line with a round slope give back its round numbers (the centred fit
  // below would leave rounding noise such as an offset of -3e-13).
  if (points.size() == 2) {
    const CalibrationPoint& p = points[0];
    const CalibrationPoint& q = points[1];
    const double slope = (q.energy - p.energy) / (q.channel - p.channel);
    const Calibration line{p.energy - slope * p.channel, slope, 0};
    if (const Result<Ok> check = CheckCalibration(line); !check) return Unusable(check);
    return line;
  }
  // Channels centred on their mean and scaled to -1..1: the columns 1, x and
  // x^2 are then far from dependent, whatever the channels' size.
  double mean = 0;
  for (const double c : channels) mean += c;
  mean /= static_cast<double>(channels.size());
  const double scale = std::max(mean - channels.front(), channels.back() - mean);
  // Channels so large that their sum leaves the doubles cannot be centred.
  if (!std::isfinite(mean) || !(scale > 0) || !std::isfinite(scale)) {
    return Failure{"the points do not determine a calibration"};
  }
  Eigen::MatrixX3d columns(static_cast<Eigen::Index>(points.size()), 3);
  Eigen::VectorXd energies(static_cast<Eigen::Index>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = (points[i].channel - mean) / scale;
    const auto row = static_cast<Eigen::Index>(i);
    columns.row(row) << 1, x, x * x;
    energies(row) = points[i].energy;
  }
  // Householder reflections keep the condition of the problem instead of
  // squaring it as the normal equations would; the column pivoting finds
  // the rank against a threshold relative to the largest column, so points
  // that crowd onto two channels are refused rather than given a curvature
  // made of rounding.
  const Eigen::ColPivHouseholderQR<Eigen::MatrixX3d> qr(columns);
  if (qr.rank() < 3) return Failure{"the points do not determine a calibration"};
  const Eigen::Vector3d c = qr.solve(energies);
  // Back from x = (n - mean) / scale to the channel number n.
  const Calibration fitted{c(0) - c(1) * mean / scale + c(2) * mean * mean / (scale * scale),
                           c(1) / scale - 2 * c(2) * mean / (scale * scale), c(2) / (scale * scale)};
  if (const Result<Ok> check = CheckCalibration(fitted); !check) return Unusable(check);
  return fitted;
}

double Residual(const Calibration& calibration, const CalibrationPoint& point) {
  return Energy(calibration, point.channel) - point.energy;
}

}  // namespace tavrin
