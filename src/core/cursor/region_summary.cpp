#include "tavrin/region_summary.h"

#include "tavrin/text.h"

namespace tavrin {

namespace {

std::int32_t ClampChannel(std::int32_t position) {
  return position < 1 ? 1 : (position > kChannelCount ? kChannelCount : position);
}

}  // namespace

RegionSummary SummariseRegion(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum) {
  return SummariseRegion(cursorA, cursorB, spectrum.words);
}

RegionSummary SummariseRegion(std::int32_t cursorA, std::int32_t cursorB, const std::int32_t (&words)[kWordCount]) {
  const std::int32_t a = ClampChannel(cursorA);
  const std::int32_t b = ClampChannel(cursorB);
  const std::int32_t left = a < b ? a : b;
  const std::int32_t right = a < b ? b : a;
  // At most 1024 terms of magnitude up to 2^31: the sum stays far inside 64 bits.
  std::int64_t area = 0;
  for (std::int32_t c = left; c <= right; ++c) area += words[c];
  return {left, words[left], right, words[right], area};
}

std::u16string FormatRegionSummary(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum) {
  const RegionSummary region = SummariseRegion(cursorA, cursorB, spectrum);
  std::u16string text = u"\r\nLeft Pos:\r\n";
  AppendDecimal(text, region.left);
  text.append(u"\r\nLeft Count:\r\n");
  AppendDecimal(text, region.leftCount);
  text.append(u"\r\n\r\nRight Pos:\r\n");
  AppendDecimal(text, region.right);
  text.append(u"\r\nRight Count:\r\n");
  AppendDecimal(text, region.rightCount);
  text.append(u"\r\n\r\n------------\r\nArea:\r\n");
  AppendDecimal(text, region.area);
  return text;
}

}  // namespace tavrin
