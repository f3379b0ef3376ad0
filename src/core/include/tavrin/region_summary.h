#pragma once

#include <cstdint>
#include <string>

#include "tavrin/spectrum.h"

namespace tavrin {

// The Result text for cursors at channels a and b, in either order: the
// positions and counts of the left and right cursor and the Area, the sum of
// the counts between them, both included, wrapped to 32 bits. Positions are
// clamped to 1..1024, the range the sliders give.
std::u16string FormatRegionSummary(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum);

}  // namespace tavrin
