#include "tavrin/region_report.h"

#include <charconv>
#include <initializer_list>
#include <cmath>
#include <system_error>

#include "tavrin/file_time.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

// A report's number as the shortest decimal that reads back as the same
// double; nothing where it has none. Every value is finite: counts are
// 32-bit, every divisor is at least 1 channel or a positive difference of
// net counts, and an energy that would not be finite is none.
void AppendValue(std::string& out, const std::optional<double>& value) {
  if (value) AppendShortest(out, *value);
}

// The Area per second as C's "%.6g"; nothing without one.
void AppendAreaPerSecond(std::string& out, const std::optional<double>& value) {
  if (!value) return;
  char digits[32];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, *value, std::chars_format::general, 6);
  out.append(digits, end.ptr);
}

// An energy, kept only where it is finite. Over 1..1024, where the
// cursors and a centroid lie, a calibration that CheckCalibration accepts
// always is; this keeps "inf" out of a table given one unchecked.
std::optional<double> Finite(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

constexpr std::string_view kSpectrumColumns[] = {"file", "duration_s", "upper_edge"};
constexpr std::string_view kRegionColumns[] = {"left_pos", "left_count",     "right_pos", "right_count",
                                               "area",     "area_per_s",     "background", "net_area",
                                               "net_area_sigma", "centroid", "fwhm", "net_area_per_s",
                                               "net_area_per_s_sigma", "mtime", "critical_level",
                                               "detection_limit", "detection_limit_per_s"};
constexpr std::string_view kBackgroundColumns[] = {"background_spectrum_area", "background_spectrum_scale"};
constexpr std::string_view kEnergyColumns[] = {"left_keV", "right_keV", "centroid_keV", "fwhm_keV"};

template <typename Char>
std::basic_string<Char> Quote(std::basic_string_view<Char> text, Char separator) {
  const Char specials[] = {separator, Char('"'), Char('\r'), Char('\n')};
  if (text.find_first_of(specials, 0, 4) == std::basic_string_view<Char>::npos) return std::basic_string<Char>(text);
  std::basic_string<Char> quoted(1, Char('"'));
  for (const Char c : text) {
    if (c == Char('"')) quoted.push_back(c);
    quoted.push_back(c);
  }
  quoted.push_back(Char('"'));
  return quoted;
}

}  // namespace

namespace {

// Sums of channels first..last of counts and of their variances. Every
// count of a measured spectrum is a whole number below 2^31 in size, so
// their sums (below 2^41) and the moments below (below 2^51) are exact in
// doubles, in any order.
double SumOf(const double* values, std::int32_t first, std::int32_t last) {
  double sum = 0;
  for (std::int32_t c = first; c <= last; ++c) sum += values[c];
  return sum;
}

// The report's figures in channels: all but the rates, the limits and the
// energies, from counts and their variances, whatever spectrum they are.
// Gives the variance of the net area if the region held no peak (s0^2) as
// far as these counts tell it: the background and the edges' share.
double ReportChannels(const ChannelCounts& channels, RegionReport& report) {
  const double* counts = channels.counts;
  const RegionSummary& region = report.region;
  const std::int32_t left = region.left;
  const std::int32_t right = region.right;
  const double width = right - left + 1;

  const std::int32_t leftFirst = left > 3 ? left - 3 : 1;
  const std::int32_t rightLast = right < kChannelCount - 3 ? right + 3 : kChannelCount;
  const double leftChannels = left - leftFirst + 1;
  const double rightChannels = rightLast - right + 1;
  const double leftMean = SumOf(counts, leftFirst, left) / leftChannels;
  const double rightMean = SumOf(counts, right, rightLast) / rightChannels;
  const double leftVariance = SumOf(channels.variances, leftFirst, left);
  const double rightVariance = SumOf(channels.variances, right, rightLast);
  const double area = SumOf(counts, left, right);

  report.background = width * (leftMean + rightMean) / 2;
  report.netArea = area - report.background;
  const double halfWidth = width / 2;
  const double edges = halfWidth * halfWidth *
                       (leftVariance / (leftChannels * leftChannels) + rightVariance / (rightChannels * rightChannels));
  const double variance = SumOf(channels.variances, left, right) + edges;
  if (variance >= 0) report.netAreaSigma = std::sqrt(variance);

  // The centroid: the mean channel over the whole region, weighted by the
  // net counts. Their sum is the net area; their moment about L is the
  // counts' moment less the straight line's, summed in closed form, so a net
  // area of 0 stays exactly 0 instead of a rounding error that would put the
  // centroid anywhere. Negative weights can still put it outside the
  // region, where it is no position of the peak.
  if (report.netArea > 0) {
    double countsMoment = 0;
    for (std::int32_t i = left + 1; i <= right; ++i) countsMoment += (i - left) * counts[i];
    const double steps = width - 1;                                // the last k = i - L
    const double firstMoment = steps * width / 2;                  // sum of k
    const double secondMoment = steps * width * (2 * width - 1) / 6;  // sum of k^2
    const double slope = left == right ? 0 : (rightMean - leftMean) / (right - left);
    const double lineMoment = (left == right ? 0 : leftMean * firstMoment) + slope * secondMoment;
    const double centroid = left + (countsMoment - lineMoment) / report.netArea;
    if (centroid >= left && centroid <= right) report.centroid = centroid;
  }

  // The net count of each channel of the region, above the straight line
  // from the left edge's mean at L to the right edge's at R, and the first
  // channel with the highest, found in the same pass. A region can be the
  // whole spectrum: channels go in pairs, so the divisions can be done two
  // at once, and each of the pair keeps its own highest (one running highest
  // would make every channel wait for the one before).
  const double nullVariance = report.background + edges;
  double net[kChannelCount + 1];
  std::int32_t peak = left;
  if (left == right) {
    net[left] = counts[left] - (leftMean + rightMean) / 2;
  } else {
    const double rise = rightMean - leftMean;
    const double run = right - left;
    double highest[2] = {-HUGE_VAL, -HUGE_VAL};
    std::int32_t first[2] = {left, left};
    std::int32_t i = left;
    for (; i < right; i += 2) {
      const double steps[2] = {static_cast<double>(i - left), static_cast<double>(i + 1 - left)};
      const double values[2] = {counts[i] - (leftMean + rise * steps[0] / run),
                                counts[i + 1] - (leftMean + rise * steps[1] / run)};
      net[i] = values[0];
      net[i + 1] = values[1];
      for (int k = 0; k < 2; ++k) {
        if (values[k] > highest[k]) {
          highest[k] = values[k];
          first[k] = i + k;
        }
      }
    }
    if (i == right) {
      net[i] = counts[i] - (leftMean + rise * (i - left) / run);
      if (net[i] > highest[0]) {
        highest[0] = net[i];
        first[0] = i;
      }
    }
    // The higher of the two; on a tie the earlier channel.
    peak = highest[1] > highest[0] || (highest[1] == highest[0] && first[1] < first[0]) ? first[1] : first[0];
  }
  if (!(net[peak] > 0)) return nullVariance;
  const double half = net[peak] / 2;
  std::int32_t below = peak - 1;  // j: the first channel below half, going left
  while (below >= left && !(net[below] < half)) --below;
  std::int32_t above = peak + 1;  // k: the same going right
  while (above <= right && !(net[above] < half)) ++above;
  if (below < left || above > right) return nullVariance;  // the peak runs past the region

  // The half height crossed between j and j+1 and between k-1 and k; each
  // difference is positive, as j and k are below half and their neighbours not.
  const double leftCross = below + (half - net[below]) / (net[below + 1] - net[below]);
  const double rightCross = above - (half - net[above]) / (net[above - 1] - net[above]);
  report.fwhm = rightCross - leftCross;
  return nullVariance;
}

}  // namespace

RegionReport ReportRegion(std::int32_t cursorA, std::int32_t cursorB, const std::int32_t (&words)[kWordCount],
                          const Calibration* calibration, const ScaledBackground* background) {
  RegionReport report{};
  report.region = SummariseRegion(cursorA, cursorB, words);
  // Only the region and its edges are read.
  const std::int32_t first = report.region.left > 3 ? report.region.left - 3 : 1;
  const std::int32_t last = report.region.right < kChannelCount - 3 ? report.region.right + 3 : kChannelCount;
  ChannelCounts channels;
  if (background) {
    SubtractBackground(words, *background, channels, first, last);
  } else {
    MeasuredCounts(words, channels, first, last);
  }
  double nullVariance = ReportChannels(channels, report);
  if (background) {
    const double k = background->scale;
    const double counts = static_cast<double>(BackgroundSum(*background, report.region.left, report.region.right));
    // Without a peak the region's counts are the line's and the scaled
    // background's, k sum(b): Poisson's variance of those, and the
    // subtraction's own k^2 sum(b).
    nullVariance += (k + k * k) * counts;
    report.backgroundSpectrumArea = k * counts;
    report.backgroundSpectrumScale = k;
  }
  if (nullVariance >= 0) {
    report.criticalLevel = kDetectionQuantile * std::sqrt(nullVariance);
    report.detectionLimit = kDetectionQuantile * kDetectionQuantile + 2 * *report.criticalLevel;
  }

  const std::int32_t duration = words[0];
  if (duration > 0) {
    report.areaPerSecond = static_cast<double>(report.region.area) / static_cast<double>(duration);
    report.netAreaPerSecond = report.netArea / duration;
    if (report.netAreaSigma) report.netAreaPerSecondSigma = *report.netAreaSigma / duration;
    if (report.detectionLimit) report.detectionLimitPerSecond = *report.detectionLimit / duration;
  }

  if (calibration) {
    report.leftEnergy = Finite(Energy(*calibration, report.region.left));
    report.rightEnergy = Finite(Energy(*calibration, report.region.right));
    if (report.centroid) {
      const double c = *report.centroid;
      report.centroidEnergy = Finite(Energy(*calibration, c));
      if (report.fwhm) report.fwhmEnergy = Finite(*report.fwhm * (calibration->a1 + 2 * calibration->a2 * c));
    }
  }
  return report;
}

RegionReport ReportRegion(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum,
                          const Calibration* calibration, const ScaledBackground* background) {
  return ReportRegion(cursorA, cursorB, spectrum.words, calibration, background);
}

std::string ReportHeader(ReportColumns columns, char separator, const Calibration* calibration,
                         bool withBackground) {
  std::string header;
  const auto append = [&](const auto& names) {
    for (const std::string_view name : names) {
      if (!header.empty()) header.push_back(separator);
      header.append(name);
    }
  };
  append(kSpectrumColumns);
  if (columns == ReportColumns::WithRegion) {
    append(kRegionColumns);
    if (withBackground) append(kBackgroundColumns);
    if (calibration) append(kEnergyColumns);
  }
  return header;
}

void AppendReportFields(std::string& row, ReportColumns columns, char separator, std::int32_t cursorA,
                        std::int32_t cursorB, const SpectrumRecord& spectrum, std::optional<std::int64_t> modified,
                        const Calibration* calibration, const ScaledBackground* background) {
  row.push_back(separator);
  AppendDecimal(row, spectrum.words[0]);
  row.push_back(separator);
  AppendDecimal(row, spectrum.upperEdge);
  if (columns == ReportColumns::SpectrumOnly) return;

  const RegionReport report = ReportRegion(cursorA, cursorB, spectrum, calibration, background);
  const RegionSummary& region = report.region;
  for (const std::int32_t value : {region.left, region.leftCount, region.right, region.rightCount}) {
    row.push_back(separator);
    AppendDecimal(row, value);
  }
  row.push_back(separator);
  AppendDecimal(row, region.area);
  row.push_back(separator);
  AppendAreaPerSecond(row, report.areaPerSecond);
  const auto append = [&](std::initializer_list<std::optional<double>> values) {
    for (const std::optional<double>& value : values) {
      row.push_back(separator);
      AppendValue(row, value);
    }
  };
  append({report.background, report.netArea, report.netAreaSigma, report.centroid, report.fwhm,
          report.netAreaPerSecond, report.netAreaPerSecondSigma});
  row.push_back(separator);
  if (modified) row.append(FormatIsoUtc(*modified));
  append({report.criticalLevel, report.detectionLimit, report.detectionLimitPerSecond});
  if (background) append({report.backgroundSpectrumArea, report.backgroundSpectrumScale});
  if (calibration) append({report.leftEnergy, report.rightEnergy, report.centroidEnergy, report.fwhmEnergy});
}

std::string QuoteField(std::string_view text, char separator) { return Quote(text, separator); }

std::u16string QuoteField(std::u16string_view text, char16_t separator) { return Quote(text, separator); }

}  // namespace tavrin
