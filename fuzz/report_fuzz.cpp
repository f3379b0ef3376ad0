// The region report with any words and cursors: every number is finite and
// within what its definition allows, or its field is empty; the row's
// fields read back as exactly the report's doubles; the clipboard text is
// the header and that row, TAB-separated. With a calibration the keV fields
// follow, each the energy its definition gives, or empty without a source.
// With a background (the same words in reverse, when the durations allow)
// the Area stays the gross one and the background's columns follow the
// limits.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dialog/region_report_text.h"
#include "region_input.h"
#include "tavrin/calibration.h"
#include "tavrin/region_report.h"

using namespace tavrin;

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1) {
    parts.push_back(text.substr(start, pos - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A field holds exactly the value, as a plain decimal, or is empty for none.
void CheckField(const std::string& field, const std::optional<double>& value) {
  if (!value) {
    Check(field.empty());
    return;
  }
  Check(!field.empty() && field.find_first_not_of("0123456789.e+-") == std::string::npos);
  double back = 0;
  const std::from_chars_result end = std::from_chars(field.data(), field.data() + field.size(), back);
  Check(end.ec == std::errc() && end.ptr == field.data() + field.size() && back == *value);
}

// The energy at a channel, in long double: the reference the keV fields are
// held to.
long double EnergyAt(const Calibration& c, long double channel) {
  return c.a0 + c.a1 * channel + c.a2 * channel * channel;
}

// A field holds a finite value within `tolerance` of `expected`, or is empty
// where the value has no source.
void CheckEnergy(const std::string& field, const std::optional<long double>& expected, long double tolerance) {
  if (!expected) {
    Check(field.empty());
    return;
  }
  if (field.empty()) {  // beyond the doubles: left empty, not "inf"
    Check(std::fabs(*expected) > 1e300L);
    return;
  }
  double back = 0;
  const std::from_chars_result end = std::from_chars(field.data(), field.data() + field.size(), back);
  Check(end.ec == std::errc() && end.ptr == field.data() + field.size() && std::isfinite(back));
  Check(std::fabs(static_cast<long double>(back) - *expected) <= tolerance);
}

// Calibrations a detector may have: a line with an offset below zero, a
// gentle curve, and a huge offset that cancels out of every width.
const Calibration kCalibrations[] = {{-1.5, 2.9, 0}, {0.25, 0.5, 1e-4}, {1e6, 1e-3, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegionInput in;
  if (!ReadRegionInput(data, size, in)) return 0;
  const std::int32_t a = in.a;
  const std::int32_t b = in.b;
  const SpectrumRecord& record = in.record;
  const int left = in.left;
  const int right = in.right;

  const RegionReport report = ReportRegion(a, b, record);
  Check(std::isfinite(report.background) && std::isfinite(report.netArea));
  if (report.netAreaSigma) Check(std::isfinite(*report.netAreaSigma) && *report.netAreaSigma >= 0);
  // The centroid weighs every channel of the region by its net count, some
  // of which may be negative: it exists only when their sum, the net area,
  // is positive, and only inside the region.
  if (report.centroid) {
    Check(report.netArea > 0);
    Check(std::isfinite(*report.centroid) && *report.centroid >= left && *report.centroid <= right);
  }
  if (report.fwhm) {
    // The half height is crossed inside the region. Rounding may stray by a hair.
    Check(std::isfinite(*report.fwhm) && *report.fwhm >= 0 && *report.fwhm <= right - left + 1e-6);
    Check(right - left >= 2);  // a peak inside needs a channel on each side
  }

  // The limits: both or neither, the detection limit K^2 + 2 L_C.
  Check(report.criticalLevel.has_value() == report.detectionLimit.has_value());
  if (report.criticalLevel) {
    Check(std::isfinite(*report.criticalLevel) && *report.criticalLevel >= 0);
    Check(*report.detectionLimit == kDetectionQuantile * kDetectionQuantile + 2 * *report.criticalLevel);
  }
  Check(!report.backgroundSpectrumArea && !report.backgroundSpectrumScale);

  std::string row = "f";
  AppendReportFields(row, ReportColumns::WithRegion, ',', a, b, record);
  const std::vector<std::string> fields = Split(row, ',');
  Check(fields.size() == 20);
  CheckField(fields[9], report.background);
  CheckField(fields[10], report.netArea);
  CheckField(fields[11], report.netAreaSigma);
  CheckField(fields[12], report.centroid);
  CheckField(fields[13], report.fwhm);
  // The rates only with a positive duration; no time given, none written.
  const std::int32_t duration = record.words[0];
  const std::optional<double> rate = duration > 0 ? std::optional<double>(report.netArea / duration) : std::nullopt;
  const std::optional<double> rateSigma =
      duration > 0 && report.netAreaSigma ? std::optional<double>(*report.netAreaSigma / duration) : std::nullopt;
  Check(report.netAreaPerSecond == rate && report.netAreaPerSecondSigma == rateSigma);
  CheckField(fields[14], rate);
  CheckField(fields[15], rateSigma);
  Check(fields[16].empty());
  CheckField(fields[17], report.criticalLevel);
  CheckField(fields[18], report.detectionLimit);
  const std::optional<double> limitRate =
      duration > 0 && report.detectionLimit ? std::optional<double>(*report.detectionLimit / duration) : std::nullopt;
  CheckField(fields[19], limitRate);

  // Less a background: the words in reverse order after the duration.
  std::int32_t backgroundWords[kWordCount];
  backgroundWords[0] = record.words[0] == INT32_MIN ? INT32_MAX : std::abs(record.words[0]);
  for (std::size_t n = 1; n < kWordCount; ++n) backgroundWords[n] = record.words[kWordCount - n];
  const Result<ScaledBackground> scaled = ScaleBackground(record.words, backgroundWords);
  Check(static_cast<bool>(scaled) == (duration > 0));
  if (scaled) {
    const RegionReport less = ReportRegion(a, b, record, nullptr, &*scaled);
    Check(less.region.area == report.region.area && less.areaPerSecond == report.areaPerSecond);
    Check(std::isfinite(less.background) && std::isfinite(less.netArea));
    Check(less.backgroundSpectrumScale == scaled->scale && less.backgroundSpectrumArea &&
          std::isfinite(*less.backgroundSpectrumArea));
    if (less.centroid) Check(*less.centroid >= left && *less.centroid <= right);
    std::string lessRow = "f";
    AppendReportFields(lessRow, ReportColumns::WithRegion, ',', a, b, record, std::nullopt, nullptr, &*scaled);
    const std::vector<std::string> lessFields = Split(lessRow, ',');
    Check(lessFields.size() == 22 && Split(ReportHeader(ReportColumns::WithRegion, ',', nullptr, true), ',').size() == 22);
    CheckField(lessFields[10], less.netArea);
    CheckField(lessFields[17], less.criticalLevel);
    CheckField(lessFields[20], less.backgroundSpectrumArea);
    CheckField(lessFields[21], less.backgroundSpectrumScale);
  }

  // The clipboard: the same header and row, with TABs, each line ending CR LF.
  std::string tabbed = row;
  for (char& c : tabbed) c = c == ',' ? '\t' : c;
  const std::u16string clip = RegionReportClipboardText(u"f", a, b, record);
  const std::string ascii(clip.begin(), clip.end());  // all ASCII with this name
  Check(ascii == ReportHeader(ReportColumns::WithRegion, '\t') + "\r\n" + tabbed + "\r\n");

  // The same row with a calibration: the fields above, then the keV ones.
  const Calibration& calibration = kCalibrations[static_cast<std::uint32_t>(a ^ b) % std::size(kCalibrations)];
  Check(static_cast<bool>(CheckCalibration(calibration)));
  std::string calibrated = "f";
  AppendReportFields(calibrated, ReportColumns::WithRegion, ',', a, b, record, std::nullopt, &calibration);
  Check(calibrated.compare(0, row.size(), row) == 0);
  const std::vector<std::string> keV = Split(calibrated, ',');
  Check(keV.size() == 24 && Split(ReportHeader(ReportColumns::WithRegion, ',', &calibration), ',').size() == 24);
  // The doubles' rounding of energies as large as a0 + a1 n + a2 n^2, a few
  // times over.
  const long double scale = std::fabs(calibration.a0) + std::fabs(calibration.a1) * 2048 +
                            std::fabs(calibration.a2) * 2048 * 2048;
  const long double ulps = 8 * scale * std::numeric_limits<double>::epsilon();
  CheckEnergy(keV[20], EnergyAt(calibration, left), ulps);
  CheckEnergy(keV[21], EnergyAt(calibration, right), ulps);
  // The centroid's energy, and the width's where the peak is.
  std::optional<long double> centroidEnergy, width;
  long double far = scale;
  if (report.centroid) {
    const long double c = *report.centroid;
    far += std::fabs(calibration.a1 * c) + std::fabs(calibration.a2 * c * c);
    centroidEnergy = EnergyAt(calibration, c);
    if (report.fwhm) {
      // E(c + f/2) - E(c - f/2): a0 cancels, and (c + h)^2 - (c - h)^2 is
      // 4ch, here without the rounding of two squares of a far centroid.
      const long double h = static_cast<long double>(*report.fwhm) / 2;
      width = calibration.a1 * 2 * h + calibration.a2 * 4 * c * h;
    }
  }
  CheckEnergy(keV[22], centroidEnergy, 8 * far * std::numeric_limits<double>::epsilon());
  // The width keeps its digits however large a0 is: held to the width's own
  // size, not the energies'.
  if (width) {
    const long double slope = std::fabs(calibration.a1) + 2 * std::fabs(calibration.a2 * *report.centroid);
    CheckEnergy(keV[23], width, 8 * slope * *report.fwhm * std::numeric_limits<double>::epsilon() + 1e-300L);
  } else {
    Check(keV[23].empty());
  }
  return 0;
}
