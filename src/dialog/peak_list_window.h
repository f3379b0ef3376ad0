#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_template.h"
#include "tavrin/calibration.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/peak_search.h"

namespace tavrin {

// The graph menu's "Peak List": a small tool window beside the main one,
// listing the peaks found in the spectrum as the graph shows it, a row a
// peak by ascending centroid, and the button "Calibrate from Peaks..."
// under the list.
const DialogTemplate& PeakListDialogTemplate();

// A column of the list: its title, its width in horizontal dialog units,
// and whether its cells are numbers (set flush right).
struct PeakListColumn {
  std::u16string_view title;
  int width;
  bool numeric;
};

// What the list shows: its columns, and a row of cells for each peak.
struct PeakListTable {
  std::vector<PeakListColumn> columns;
  std::vector<std::vector<std::u16string>> rows;
  bool operator==(const PeakListTable& other) const;
};

// The list for these peaks: the peak's number (from 1), its centroid and
// FWHM in channels (two decimals), its net area ± sigma (to the sigma's
// first two significant digits); with a calibration also the centroid's
// energy in keV (two decimals) and the nuclides it may come from
// (PeakNuclides), space-separated.
PeakListTable PeakListRows(const std::vector<Peak>& peaks, const std::optional<Calibration>& calibration,
                           const NuclideLibrary& library);

// The names of the nuclides a peak may come from through the calibration:
// those with a line of emission probability >= 1 % within max(0.5 x the
// FWHM in keV, 2 x the energy's uncertainty from the centroid's), at most
// three, nearest first (NuclideLibrary::Candidates). The FWHM in keV is
// the FWHM times dE/dn at the centroid, as the region report has it; the
// energy's uncertainty the centroid's times |dE/dn|.
std::vector<std::string> PeakNuclides(const Peak& peak, const Calibration& calibration,
                                      const NuclideLibrary& library);

}  // namespace tavrin
