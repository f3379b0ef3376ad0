#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// Copy Region Report's text for a spreadsheet: the header and the row of all
// the report's columns for `file` and the cursors, TAB-separated, each line
// ended by CR LF, so it pastes as one row under its header. `modified` is the
// file's modification time for the mtime column (seconds since 1970 UTC).
// With a background (scaled to this spectrum) the report is the
// difference's, with the background's columns; with a calibration the keV
// columns follow.
std::u16string RegionReportClipboardText(std::u16string_view file, std::int32_t cursorA, std::int32_t cursorB,
                                         const SpectrumRecord& spectrum,
                                         std::optional<std::int64_t> modified = std::nullopt,
                                         const std::optional<Calibration>& calibration = std::nullopt,
                                         const ScaledBackground* background = nullptr);

}  // namespace tavrin
