#include "dialog/region_report_window.h"

#include <cmath>
#include <string_view>

#include "dialog/resource.h"
#include "tavrin/region_report.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

// Twelve lines: eleven, and "Subtracted:" while a background is subtracted.
constexpr ControlTemplate kRegionReportControls[] = {
    ReportView(IDC_REGION_REPORT_TEXT, {4, 4, 156, 106}, kBorder | kTabStop),
};

constexpr DialogTemplate kRegionReport = DialogOf(u"Region Report", 164, 114, kRegionReportControls).AsToolWindow();

constexpr std::u16string_view kNone = u"-";

// `value` with `decimals` digits after the point; "-" for what has no
// finite value.
void AppendFixed(std::u16string& out, const std::optional<double>& value, int decimals) {
  if (value && std::isfinite(*value)) {
    tavrin::AppendFixed(out, *value, decimals);
  } else {
    out.append(kNone);
  }
}

// "value ± sigma", both to the same place; "-" alone without a value.
void AppendWithSigma(std::u16string& out, const std::optional<double>& value, const std::optional<double>& sigma,
                     int decimals) {
  AppendFixed(out, value, decimals);
  if (!value) return;
  out.append(u" \u00B1 ");
  AppendFixed(out, sigma, decimals);
}

// About four significant digits for a rate without an uncertainty.
int DecimalsForRate(double value) {
  if (!(std::fabs(value) > 0) || !std::isfinite(value)) return 1;
  const double place = 3 - std::floor(std::log10(std::fabs(value)));
  return place < 0 ? 0 : (place > 6 ? 6 : static_cast<int>(place));
}

// About four significant digits, without the zeros that end them: a
// scale such as 0.25 or 0.3333.
void AppendScale(std::u16string& out, double value) {
  std::u16string digits;
  tavrin::AppendFixed(digits, value, DecimalsForRate(value));
  if (digits.find(u'.') != std::u16string::npos) {
    while (digits.back() == u'0') digits.pop_back();
    if (digits.back() == u'.') digits.pop_back();
  }
  out.append(digits);
}

class Lines {
 public:
  explicit Lines(bool calibrated) : m_calibrated(calibrated) {}

  std::u16string& Start(std::u16string_view label) {
    if (!m_text.empty()) m_text.append(u"\r\n");
    m_text.append(label);
    m_text.push_back(u'\t');
    return m_text;
  }
  // The keV column, with a calibration.
  void Energy(const std::optional<double>& energy) {
    if (!m_calibrated) return;
    m_text.push_back(u'\t');
    AppendFixed(m_text, energy, 2);
    m_text.append(u" keV");
  }
  std::u16string Take() { return std::move(m_text); }

 private:
  bool m_calibrated;
  std::u16string m_text;
};

}  // namespace

const DialogTemplate& RegionReportDialogTemplate() { return kRegionReport; }

int DecimalsForSigma(const std::optional<double>& sigma, int fallback) {
  if (!sigma || !(*sigma > 0) || !std::isfinite(*sigma)) return fallback;
  const double place = 1 - std::floor(std::log10(*sigma));
  return place < 0 ? 0 : (place > 6 ? 6 : static_cast<int>(place));
}

std::u16string RegionReportWindowText(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord* spectrum,
                                      const std::optional<Calibration>& calibration,
                                      std::optional<const ScaledBackground*> subtracted) {
  // Without a spectrum the report is empty: the positions as the report
  // clamps and orders them, with their energies, and no values at all.
  static const SpectrumRecord kEmpty{};
  const bool measured = spectrum != nullptr;
  const ScaledBackground* background = measured && subtracted ? *subtracted : nullptr;
  const RegionReport report = ReportRegion(cursorA, cursorB, measured ? *spectrum : kEmpty,
                                           calibration ? &*calibration : nullptr, background);
  const auto ifMeasured = [measured](const std::optional<double>& value) {
    return measured ? value : std::nullopt;
  };
  Lines lines(calibration.has_value());
  AppendDecimal(lines.Start(u"Left:"), report.region.left);
  lines.Energy(report.leftEnergy);
  AppendDecimal(lines.Start(u"Right:"), report.region.right);
  lines.Energy(report.rightEnergy);

  std::u16string& area = lines.Start(u"Area:");
  if (measured) {
    AppendDecimal(area, report.region.area);
  } else {
    area.append(kNone);
  }
  if (subtracted) {
    std::u16string& line = lines.Start(u"Subtracted:");
    AppendFixed(line, report.backgroundSpectrumArea, 1);
    if (report.backgroundSpectrumScale) {
      line.append(u" (k = ");
      AppendScale(line, *report.backgroundSpectrumScale);
      line.push_back(u')');
    }
  }
  AppendFixed(lines.Start(u"Background:"), ifMeasured(report.background), 1);
  const std::optional<double> sigma = ifMeasured(report.netAreaSigma);
  AppendWithSigma(lines.Start(u"Net area:"), ifMeasured(report.netArea), sigma, DecimalsForSigma(sigma, 1));
  const std::optional<double> rate = ifMeasured(report.netAreaPerSecond);
  const std::optional<double> rateSigma = ifMeasured(report.netAreaPerSecondSigma);
  AppendWithSigma(lines.Start(u"Net area/s:"), rate, rateSigma,
                  DecimalsForSigma(rateSigma, rate ? DecimalsForRate(*rate) : 1));

  AppendFixed(lines.Start(u"Centroid:"), ifMeasured(report.centroid), 2);
  lines.Energy(ifMeasured(report.centroidEnergy));
  AppendFixed(lines.Start(u"FWHM:"), ifMeasured(report.fwhm), 2);
  lines.Energy(ifMeasured(report.fwhmEnergy));

  // Currie's decision: a net area above the critical level is a peak found.
  const std::optional<double> critical = ifMeasured(report.criticalLevel);
  AppendFixed(lines.Start(u"Crit. level:"), critical, 1);
  AppendFixed(lines.Start(u"Det. limit:"), ifMeasured(report.detectionLimit), 1);
  lines.Start(u"Detected:").append(!critical                        ? kNone
                                   : report.netArea > *critical ? u"yes, above the critical level"
                                                                : u"no, not above the critical level");
  return lines.Take();
}

}  // namespace tavrin
