#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/spectrum.h"

namespace tavrin {

// Copy Region Report's text for a spreadsheet: the header and the row of all
// the report's columns for `file` and the cursors, TAB-separated, each line
// ended by CR LF, so it pastes as one row under its header.
std::u16string RegionReportClipboardText(std::u16string_view file, std::int32_t cursorA, std::int32_t cursorB,
                                         const SpectrumRecord& spectrum);

}  // namespace tavrin
