#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavrin/calibration.h"

namespace tavrin {

// The pointer tip's text for a channel of the graph and its count, with the
// channel's energy while a calibration is set:
// "Channel 512: 1234 counts" or "Channel 512: 1234 counts, 661.7 keV".
// The energy has as many decimals as the channel's width in keV justifies:
// the first place where the width, E(n + 1/2) - E(n - 1/2), shows a digit
// (none from 1 keV up, at most 6).
std::u16string PointerReadout(std::int32_t channel, std::int32_t count, const std::optional<Calibration>& calibration);

}  // namespace tavrin
