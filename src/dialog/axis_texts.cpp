#include "dialog/axis_texts.h"

#include <cmath>
#include <cstddef>

#include "tavrin/text.h"

namespace tavrin {

int EnergyDecimals(double keVPerPixel) {
  // Whole powers of ten, so each product is one rounding the same on every build.
  constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  constexpr int kMostDecimals = 6;
  int decimals = 0;
  while (decimals < kMostDecimals && !(keVPerPixel * kPowers[decimals] >= 1.0)) ++decimals;
  return decimals;
}

std::optional<std::array<std::u16string, 3>> GraphAxisTexts(const ChannelRange& range,
                                                            const std::optional<Calibration>& calibration,
                                                            std::int32_t width) {
  if (range.IsFull() && !calibration) return std::nullopt;
  const AxisChannels axis = AxisChannelsOf(range);
  const std::int32_t channels[3] = {axis.first, axis.middle, axis.last};
  std::array<std::u16string, 3> texts;
  if (!calibration) {
    for (std::size_t i = 0; i < texts.size(); ++i) AppendDecimal(texts[i], channels[i]);
    return texts;
  }
  // The picture spans the energies from channel first - 1's cursor column
  // (its left edge) to last's (its right edge) over its width.
  const double span = std::fabs(Energy(*calibration, range.last) - Energy(*calibration, range.first - 1));
  const int decimals = EnergyDecimals(span / static_cast<double>(width > 0 ? width : 1));
  for (std::size_t i = 0; i < texts.size(); ++i) AppendFixed(texts[i], Energy(*calibration, channels[i]), decimals);
  texts[2] += u" keV";
  return texts;
}

}  // namespace tavrin
