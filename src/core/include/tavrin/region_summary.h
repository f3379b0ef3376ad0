#pragma once

#include <cstdint>
#include <string>

#include "tavrin/spectrum.h"

namespace tavrin {

// The region between two cursors: the left and right positions with their
// counts, and the Area, the sum of the counts from left to right, both
// included. Up to 1024 signed 32-bit counts: the exact sum needs 64 bits.
struct RegionSummary {
  std::int32_t left;
  std::int32_t leftCount;
  std::int32_t right;
  std::int32_t rightCount;
  std::int64_t area;
};

// The region for cursors at channels a and b, in either order. Positions are
// clamped to 1..1024, the range the sliders give.
RegionSummary SummariseRegion(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum);
// The same on words laid out as a spectrum file has them (word n channel n's count).
RegionSummary SummariseRegion(std::int32_t cursorA, std::int32_t cursorB, const std::int32_t (&words)[kWordCount]);

// The Result text of that region: its 14 lines with the positions, counts
// and the exact Area.
std::u16string FormatRegionSummary(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum);

}  // namespace tavrin
