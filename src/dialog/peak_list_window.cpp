#include "dialog/peak_list_window.h"

#include <algorithm>
#include <cmath>

#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

constexpr ControlTemplate kPeakListControls[] = {
    ListView(IDC_PEAK_LIST, {4, 4, 300, 130}, kBorder | kTabStop),
    PushButton(ID_PEAKS_CALIBRATE, u"&Calibrate from Peaks...", {214, 138, 90, 14}, kTabStop | kDisabled),
};

constexpr DialogTemplate kPeakList = DialogOf(u"Peak List", 308, 156, kPeakListControls).AsToolWindow();

// The columns, in channels; then those a calibration adds.
constexpr PeakListColumn kChannelColumns[] = {
    {u"Peak", 26, true}, {u"Centroid", 36, true}, {u"FWHM", 28, true}, {u"Net area", 62, true}};
constexpr PeakListColumn kEnergyColumns[] = {{u"Energy (keV)", 46, true}, {u"Nuclides", 98, false}};

std::u16string Fixed(double value, int decimals) {
  std::u16string text;
  if (std::isfinite(value)) {
    AppendFixed(text, value, decimals);
  } else {
    text = u"-";
  }
  return text;
}

}  // namespace

const DialogTemplate& PeakListDialogTemplate() { return kPeakList; }

bool PeakListTable::operator==(const PeakListTable& other) const {
  if (rows != other.rows || columns.size() != other.columns.size()) return false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].title != other.columns[i].title) return false;
  }
  return true;
}

std::vector<std::string> PeakNuclides(const Peak& peak, const Calibration& calibration,
                                      const NuclideLibrary& library) {
  const double slope = calibration.a1 + 2 * calibration.a2 * peak.centroid;  // dE/dn
  const double energy = Energy(calibration, peak.centroid);
  const double tolerance = std::max(0.5 * peak.fwhm * slope, 2 * peak.centroidSigma * std::fabs(slope));
  std::vector<std::string> names;
  // A peak whose energy or tolerance is no number names nothing.
  if (!std::isfinite(energy) || !std::isfinite(tolerance) || tolerance < 0) return names;
  const Result<std::vector<const Nuclide*>> candidates = library.Candidates(energy, tolerance);
  if (!candidates) return names;
  for (const Nuclide* nuclide : *candidates) names.push_back(nuclide->name);
  return names;
}

PeakListTable PeakListRows(const std::vector<Peak>& peaks, const std::optional<Calibration>& calibration,
                           const NuclideLibrary& library) {
  PeakListTable table;
  table.columns.assign(std::begin(kChannelColumns), std::end(kChannelColumns));
  if (calibration) table.columns.insert(table.columns.end(), std::begin(kEnergyColumns), std::end(kEnergyColumns));
  table.rows.reserve(peaks.size());
  std::int32_t number = 0;
  for (const Peak& peak : peaks) {
    std::vector<std::u16string> row;
    row.reserve(table.columns.size());
    std::u16string first;
    AppendDecimal(first, ++number);
    row.push_back(std::move(first));
    row.push_back(Fixed(peak.centroid, 2));
    row.push_back(Fixed(peak.fwhm, 2));
    const int decimals = DecimalsForSigma(peak.netAreaSigma, 0);
    row.push_back(Fixed(peak.netArea, decimals) + u" \u00B1 " + Fixed(peak.netAreaSigma, decimals));
    if (calibration) {
      row.push_back(Fixed(Energy(*calibration, peak.centroid), 2));
      std::u16string names;
      for (const std::string& name : PeakNuclides(peak, *calibration, library)) {
        if (!names.empty()) names.push_back(u' ');
        names.append(name.begin(), name.end());  // ASCII names
      }
      row.push_back(std::move(names));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace tavrin
