#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/peak_search.h"
#include "tavrin/spectrum.h"

// The tables of --peaks, --nuclide and --lines: the conventions of the
// region report's (a header row, fields joined by commas, RFC 4180 quoting,
// numbers as the shortest decimal that reads back as the same double, an
// empty field where there is no value).
namespace convert {

// The peaks of a spectrum file's counts, or with a background (one that
// ScaleBackground gave for these words) of the difference c - k b, each
// channel's variance c + k^2 b. Counts below 0 (no counter gives them) add
// no variance.
tavrin::PeakSearch SearchSpectrum(const std::int32_t (&words)[tavrin::kWordCount],
                                  const tavrin::ScaledBackground* background);

// file,peak,left,right,centroid,...; with a calibration the keV columns and
// the nuclides follow. No line end.
std::string PeakTableHeader(const tavrin::Calibration* calibration);

// One row a peak, in the search's order (by centroid), numbered from 1;
// `file` as the table shows it (quoted here). The rates need a positive
// duration. Each row ends with LF.
void AppendPeakRows(std::string& out, std::string_view file, std::int32_t duration, const tavrin::PeakSearch& found,
                    const tavrin::Calibration* calibration);

// The energy window a peak is named within: half its FWHM in keV, or twice
// the uncertainty of its energy when that is wider.
double NuclideTolerance(const tavrin::Peak& peak, const tavrin::Calibration& calibration);

// nuclide,energy_keV,intensity_percent,half_life_s and a row a line.
std::string NuclideTableHeader();
void AppendNuclideRow(std::string& out, const tavrin::NuclideLine& line, const tavrin::Nuclide* nuclide);

}  // namespace convert
