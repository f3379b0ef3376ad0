#include "dialog/pointer_readout.h"

#include <cmath>

#include "tavrin/text.h"

namespace tavrin {

namespace {

constexpr int kMostDecimals = 6;

int EnergyDecimals(const Calibration& calibration, std::int32_t channel) {
  const double width = Energy(calibration, channel + 0.5) - Energy(calibration, channel - 0.5);
  if (!(width > 0) || !std::isfinite(width)) return kMostDecimals;
  if (width >= 1) return 0;
  // Compared before the conversion: a width of 1e-300 asks for 300 places.
  const double places = std::ceil(-std::log10(width));
  return places >= kMostDecimals ? kMostDecimals : static_cast<int>(places);
}

}  // namespace

std::u16string PointerReadout(std::int32_t channel, std::int32_t count, const std::optional<Calibration>& calibration) {
  std::u16string text = u"Channel ";
  AppendDecimal(text, channel);
  text += u": ";
  AppendDecimal(text, count);
  text += count == 1 ? u" count" : u" counts";
  if (calibration) {
    text += u", ";
    AppendFixed(text, Energy(*calibration, channel), EnergyDecimals(*calibration, channel));
    text += u" keV";
  }
  return text;
}

}  // namespace tavrin
