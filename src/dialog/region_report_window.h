#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialog/dialog_template.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// The graph menu's "Region Report Window": a small tool window beside the
// main one, showing the region report between the cursors as one read-only
// text box, a line per value, the label and each value at the box's tab stops.
const DialogTemplate& RegionReportDialogTemplate();

// The tab stops of the window's text, every this many horizontal dialog
// units: wide enough for the longest label ("Background:") and for a
// channel or a centroid before the keV column.
constexpr int kRegionReportTabStop = 48;

// Digits after the point for a value with this uncertainty: the
// uncertainty's first two significant digits, as a result is written down
// (0 to 6). Without one (or a zero one): `fallback`.
int DecimalsForSigma(const std::optional<double>& sigma, int fallback);

// The window's text for cursors a and b (in either order, clamped to
// 1..1024): the two channels, Area, Background, Net area ± its sigma, Net
// area per second ± its sigma, Centroid and FWHM in channels, and, with a
// calibration, the channels', the centroid's and the FWHM's energies in keV;
// then the critical level and the detection limit, and in words whether
// the net area is above the critical level (Detected: yes or no):
// ReportRegion's figures, formatted. A value that does not exist shows as
// "-"; without a spectrum (nullptr) every value but the channels' does.
// `subtracted`, while a background is subtracted: the background scaled to
// the spectrum, whose difference the figures are, with a line
// "Subtracted:" after Area (k times its counts over the region, and k); or
// nullptr where the spectrum's time cannot scale it ("-", and the figures
// of the spectrum itself). Lines end in CR LF, the last has none. Numbers
// have a point whatever the locale.
std::u16string RegionReportWindowText(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord* spectrum,
                                      const std::optional<Calibration>& calibration,
                                      std::optional<const ScaledBackground*> subtracted = std::nullopt);

}  // namespace tavrin
