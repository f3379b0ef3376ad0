#include "tavrin/region_summary.h"

#include "tavrin/text.h"
#include "tavrin/wrap.h"

namespace tavrin {

namespace {

std::int32_t ClampChannel(std::int32_t position) {
  return position < 1 ? 1 : (position > kChannelCount ? kChannelCount : position);
}

}  // namespace

std::u16string FormatRegionSummary(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum) {
  const std::int32_t a = ClampChannel(cursorA);
  const std::int32_t b = ClampChannel(cursorB);
  const std::int32_t left = a < b ? a : b;
  const std::int32_t right = a < b ? b : a;

  // Unsigned arithmetic wraps by definition; the sum modulo 2^32 is the Area.
  std::uint32_t sum = 0;
  for (std::int32_t c = left; c <= right; ++c) sum += static_cast<std::uint32_t>(spectrum.words[c]);
  const std::int32_t area = WrapToInt32(sum);

  std::u16string text = u"\r\nLeft Pos:\r\n";
  AppendDecimal(text, left);
  text.append(u"\r\nLeft Count:\r\n");
  AppendDecimal(text, spectrum.words[left]);
  text.append(u"\r\n\r\nRight Pos:\r\n");
  AppendDecimal(text, right);
  text.append(u"\r\nRight Count:\r\n");
  AppendDecimal(text, spectrum.words[right]);
  text.append(u"\r\n\r\n------------\r\nArea:\r\n");
  AppendDecimal(text, area);
  return text;
}

}  // namespace tavrin
