#include "dialog/region_report_window.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "dialog/resource.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

constexpr ControlTemplate kRegionReportControls[] = {
    ReportView(IDC_REGION_REPORT_TEXT, {4, 4, 156, 74}, kBorder | kTabStop),
};

constexpr DialogTemplate kRegionReport = DialogOf(u"Region Report", 164, 82, kRegionReportControls).AsToolWindow();

constexpr std::u16string_view kNone = u"-";

// `value` with `decimals` digits after the point; a value that rounds to
// zero has no sign. "-" for what has no finite value.
void AppendFixed(std::u16string& out, double value, int decimals) {
  // The widest finite double in fixed notation has 309 digits before the point.
  char digits[400];
  const std::to_chars_result end =
      std::isfinite(value) ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals)
                           : std::to_chars_result{digits, std::errc::value_too_large};
  if (end.ec != std::errc()) {
    out.append(kNone);
    return;
  }
  std::string_view text(digits, static_cast<std::size_t>(end.ptr - digits));
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out.append(text.begin(), text.end());
}

void AppendFixed(std::u16string& out, const std::optional<double>& value, int decimals) {
  if (value) {
    AppendFixed(out, *value, decimals);
  } else {
    out.append(kNone);
  }
}

// "value +- sigma", both to the same place; "-" alone without a value.
void AppendWithSigma(std::u16string& out, const std::optional<double>& value, const std::optional<double>& sigma,
                     int decimals) {
  AppendFixed(out, value, decimals);
  if (!value) return;
  out.append(u" +- ");
  AppendFixed(out, sigma, decimals);
}

// Digits after the point for a value with this uncertainty: the
// uncertainty's first two significant digits, as a result is written down.
// Without one (or a zero one): `fallback`.
int DecimalsFor(const std::optional<double>& sigma, int fallback) {
  if (!sigma || !(*sigma > 0) || !std::isfinite(*sigma)) return fallback;
  const double place = 1 - std::floor(std::log10(*sigma));
  return place < 0 ? 0 : (place > 6 ? 6 : static_cast<int>(place));
}

// About four significant digits for a rate without an uncertainty.
int DecimalsForRate(double value) {
  if (!(std::fabs(value) > 0) || !std::isfinite(value)) return 1;
  const double place = 3 - std::floor(std::log10(std::fabs(value)));
  return place < 0 ? 0 : (place > 6 ? 6 : static_cast<int>(place));
}

class Lines {
 public:
  explicit Lines(const std::optional<Calibration>& calibration) : m_calibration(calibration) {}

  std::u16string& Start(std::u16string_view label) {
    if (!m_text.empty()) m_text.append(u"\r\n");
    m_text.append(label);
    m_text.push_back(u'\t');
    return m_text;
  }
  // The keV column, with a calibration: the energy of `channel`, or the
  // difference of the energies of two channels.
  void Energy(const std::optional<double>& channel) {
    if (!m_calibration) return;
    m_text.push_back(u'\t');
    AppendFixed(m_text, channel ? std::optional<double>(tavrin::Energy(*m_calibration, *channel)) : std::nullopt, 2);
    m_text.append(u" keV");
  }
  void EnergySpan(const std::optional<double>& from, const std::optional<double>& to) {
    if (!m_calibration) return;
    m_text.push_back(u'\t');
    std::optional<double> span;
    if (from && to) span = tavrin::Energy(*m_calibration, *to) - tavrin::Energy(*m_calibration, *from);
    AppendFixed(m_text, span, 2);
    m_text.append(u" keV");
  }
  std::u16string Take() { return std::move(m_text); }

 private:
  const std::optional<Calibration>& m_calibration;
  std::u16string m_text;
};

}  // namespace

const DialogTemplate& RegionReportDialogTemplate() { return kRegionReport; }

std::u16string RegionReportWindowText(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord* spectrum,
                                      const std::optional<Calibration>& calibration) {
  // The positions as the summary clamps and orders them, with or without counts.
  static const SpectrumRecord kEmpty{};
  const RegionSummary region = SummariseRegion(cursorA, cursorB, spectrum != nullptr ? *spectrum : kEmpty);
  Lines lines(calibration);
  AppendDecimal(lines.Start(u"Left:"), region.left);
  lines.Energy(region.left);
  AppendDecimal(lines.Start(u"Right:"), region.right);
  lines.Energy(region.right);

  // Without a spectrum the report is empty: no values at all.
  const bool measured = spectrum != nullptr;
  const RegionReport report =
      measured ? ReportRegion(cursorA, cursorB, *spectrum) : RegionReport{0, 0, std::nullopt, std::nullopt, std::nullopt};
  std::u16string& area = lines.Start(u"Area:");
  if (measured) {
    AppendDecimal(area, region.area);
  } else {
    area.append(kNone);
  }
  AppendFixed(lines.Start(u"Background:"), measured ? std::optional<double>(report.background) : std::nullopt, 1);

  std::optional<double> net, rate, rateSigma;
  if (measured) {
    net = report.netArea;
    const std::int32_t duration = spectrum->words[0];
    if (duration > 0) {
      rate = report.netArea / duration;
      if (report.netAreaSigma) rateSigma = *report.netAreaSigma / duration;
    }
  }
  const int netDecimals = DecimalsFor(report.netAreaSigma, 1);
  AppendWithSigma(lines.Start(u"Net area:"), net, report.netAreaSigma, netDecimals);
  const int rateDecimals = DecimalsFor(rateSigma, rate ? DecimalsForRate(*rate) : 1);
  AppendWithSigma(lines.Start(u"Net area/s:"), rate, rateSigma, rateDecimals);

  AppendFixed(lines.Start(u"Centroid:"), report.centroid, 2);
  lines.Energy(report.centroid);
  AppendFixed(lines.Start(u"FWHM:"), report.fwhm, 2);
  if (report.centroid && report.fwhm) {
    lines.EnergySpan(*report.centroid - *report.fwhm / 2, *report.centroid + *report.fwhm / 2);
  } else {
    lines.EnergySpan(std::nullopt, std::nullopt);
  }
  return lines.Take();
}

}  // namespace tavrin
