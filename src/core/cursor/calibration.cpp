#include "tavrin/calibration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "tavrin/spectrum.h"

namespace tavrin {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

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

void AppendShortest(std::string& out, double value) {
  char digits[32];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// Least squares for the k columns of `a` (n rows, k <= 3, n >= k) against
// `b` by Householder reflections, which keep the condition of the problem
// instead of squaring it as the normal equations would. False when the
// columns are dependent.
bool LeastSquares(std::vector<double> a[3], std::size_t k, std::vector<double> b, double solution[3]) {
  const std::size_t n = b.size();
  double diagonal[3];
  for (std::size_t j = 0; j < k; ++j) {
    double norm = 0;
    for (std::size_t i = j; i < n; ++i) norm = std::hypot(norm, a[j][i]);
    if (!(norm > 0)) return false;
    const double alpha = a[j][j] > 0 ? -norm : norm;
    std::vector<double> v(a[j].begin() + static_cast<std::ptrdiff_t>(j), a[j].end());
    v[0] -= alpha;
    double vv = 0;
    for (const double x : v) vv += x * x;
    const auto reflect = [&](std::vector<double>& column) {
      double dot = 0;
      for (std::size_t i = j; i < n; ++i) dot += v[i - j] * column[i];
      const double factor = 2 * dot / vv;
      for (std::size_t i = j; i < n; ++i) column[i] -= factor * v[i - j];
    };
    for (std::size_t c = j + 1; c < k; ++c) reflect(a[c]);
    reflect(b);
    diagonal[j] = alpha;
  }
  for (std::size_t j = k; j-- > 0;) {
    double rest = b[j];
    for (std::size_t c = j + 1; c < k; ++c) rest -= a[c][j] * solution[c];
    solution[j] = rest / diagonal[j];
  }
  return true;
}

}  // namespace

double Energy(const Calibration& calibration, double channel) {
  return calibration.a0 + calibration.a1 * channel + calibration.a2 * channel * channel;
}

std::optional<std::string> CalibrationFault(const Calibration& calibration) {
  if (!std::isfinite(calibration.a0) || !std::isfinite(calibration.a1) || !std::isfinite(calibration.a2)) {
    return "a coefficient is not a finite number";
  }
  for (const int n : {1, kChannelCount - 1}) {
    if (!(calibration.a1 + calibration.a2 * (2.0 * n + 1) > 0)) {
      return "the energy does not rise from channel " + std::to_string(n) + " to " + std::to_string(n + 1);
    }
  }
  if (!std::isfinite(Energy(calibration, 1)) || !std::isfinite(Energy(calibration, kChannelCount))) {
    return "the energy is not a finite number over channels 1 to 1024";
  }
  return std::nullopt;
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  bool plus = false;
  if (!text.empty() && text.front() == '+') {
    plus = true;
    text.remove_prefix(1);
  }
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  double value = 0;
  const std::from_chars_result end = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end.ec != std::errc() || end.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ParseCalibration(std::string_view text, Calibration& calibration, std::string& why) {
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.size() < 2 || fields.size() > 3) {
    why = "it needs two or three numbers, A0,A1[,A2]";
    return false;
  }
  double values[3] = {0, 0, 0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<double> value = ParseNumber(fields[i]);
    if (!value) {
      why = "a" + std::to_string(i) + " is not a number: \"" + std::string(Trimmed(fields[i])) + "\"";
      return false;
    }
    values[i] = *value;
  }
  const Calibration read{values[0], values[1], values[2]};
  if (const std::optional<std::string> fault = CalibrationFault(read)) {
    why = *fault;
    return false;
  }
  calibration = read;
  return true;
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

bool ParseCalibrationPoints(std::string_view text, std::vector<CalibrationPoint>& points, std::string& why) {
  std::vector<CalibrationPoint> read;
  for (const std::string_view field : Fields(text)) {
    const std::size_t equals = field.find('=');
    const std::optional<double> channel =
        equals == std::string_view::npos ? std::nullopt : ParseNumber(field.substr(0, equals));
    const std::optional<double> energy =
        equals == std::string_view::npos ? std::nullopt : ParseNumber(field.substr(equals + 1));
    if (!channel || !energy || !std::isfinite(*channel) || !std::isfinite(*energy)) {
      why = "\"" + std::string(Trimmed(field)) + "\" is not CHANNEL=KEV with two finite numbers";
      return false;
    }
    read.push_back({*channel, *energy});
  }
  points = std::move(read);
  return true;
}

bool FitCalibration(const std::vector<CalibrationPoint>& points, Calibration& calibration, std::string& why) {
  if (points.size() < 2) {
    why = "a fit needs at least two points";
    return false;
  }
  std::vector<double> channels;
  for (const CalibrationPoint& p : points) channels.push_back(p.channel);
  std::sort(channels.begin(), channels.end());
  if (std::adjacent_find(channels.begin(), channels.end()) != channels.end()) {
    why = "a channel is given twice";
    return false;
  }
  // Two points: the line through both, solved directly, so that points on a
  // line with a round slope give back its round numbers (the centred fit
  // below would leave rounding noise such as an offset of -3e-13).
  if (points.size() == 2) {
    const CalibrationPoint& p = points[0];
    const CalibrationPoint& q = points[1];
    const double slope = (q.energy - p.energy) / (q.channel - p.channel);
    const Calibration line{p.energy - slope * p.channel, slope, 0};
    if (const std::optional<std::string> fault = CalibrationFault(line)) {
      why = "the fitted calibration cannot be used: " + *fault;
      return false;
    }
    calibration = line;
    return true;
  }
  // Channels centred on their mean and scaled to -1..1: the columns 1, x and
  // x^2 are then far from dependent, whatever the channels' size.
  double mean = 0;
  for (const double c : channels) mean += c;
  mean /= static_cast<double>(channels.size());
  const double scale = std::max(mean - channels.front(), channels.back() - mean);
  const std::size_t k = points.size() == 2 ? 2 : 3;
  std::vector<double> columns[3];
  std::vector<double> energies;
  for (const CalibrationPoint& p : points) {
    const double x = (p.channel - mean) / scale;
    columns[0].push_back(1);
    columns[1].push_back(x);
    columns[2].push_back(x * x);
    energies.push_back(p.energy);
  }
  double c[3] = {0, 0, 0};
  if (!LeastSquares(columns, k, energies, c)) {
    why = "the points do not determine a calibration";
    return false;
  }
  // Back from x = (n - mean) / scale to the channel number n.
  const Calibration fitted{c[0] - c[1] * mean / scale + c[2] * mean * mean / (scale * scale),
                           c[1] / scale - 2 * c[2] * mean / (scale * scale), c[2] / (scale * scale)};
  if (const std::optional<std::string> fault = CalibrationFault(fitted)) {
    why = "the fitted calibration cannot be used: " + *fault;
    return false;
  }
  calibration = fitted;
  return true;
}

}  // namespace tavrin
