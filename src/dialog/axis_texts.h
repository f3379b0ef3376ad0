#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tavrin/calibration.h"
#include "tavrin/channel_range.h"

namespace tavrin {

// The three texts under the graph, left to right: nothing for the full
// spectrum without a calibration, which keeps the window's own "0", "512"
// and "1024"; otherwise the channels AxisChannelsOf names, as whole numbers,
// or with a calibration their energies, the last followed by " keV".
std::optional<std::array<std::u16string, 3>> GraphAxisTexts(const ChannelRange& range,
                                                            const std::optional<Calibration>& calibration,
                                                            std::int32_t width);

// The decimals an energy under a graph deserves when one pixel of it spans
// `keVPerPixel`: the fewest whose last digit's unit (10^-d keV) is no more
// than a pixel, at most 6; 0 for a pixel of 1 keV or more.
int EnergyDecimals(double keVPerPixel);

}  // namespace tavrin
