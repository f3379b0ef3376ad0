#include "tavrin/channel_range.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {

namespace {

// `count` channels from `first`, moved inside 1..1024.
ChannelRange Inside(std::int64_t first, std::int32_t count) {
  const std::int64_t lowest = 1;
  const std::int64_t highest = kChannelCount - count + 1;
  const auto start = static_cast<std::int32_t>(std::clamp(first, lowest, highest));
  return {start, start + count - 1};
}

std::int32_t ClampChannel(std::int32_t channel) { return std::clamp(channel, 1, kChannelCount); }

}  // namespace

ChannelRange ShownRange(std::int32_t a, std::int32_t b) {
  const std::int32_t low = ClampChannel(std::min(a, b));
  const std::int32_t high = ClampChannel(std::max(a, b));
  const std::int32_t count = high - low + 1;
  if (count >= kMinimumShownChannels) return {low, high};
  return Inside(std::int64_t{low} - (kMinimumShownChannels - count) / 2, kMinimumShownChannels);
}

ChannelRange ZoomAround(const ChannelRange& range, std::int32_t anchor, std::int32_t notches) {
  const std::int32_t count = range.Count();
  std::int32_t shown = count;
  // Past the ends nothing changes any more: a few steps suffice for any count.
  for (std::int32_t i = 0; i < notches && shown > kMinimumShownChannels; ++i) {
    shown = std::max(kMinimumShownChannels, shown / 2);
  }
  for (std::int32_t i = 0; i > notches && shown < kChannelCount; --i) shown = std::min(kChannelCount, shown * 2);
  const std::int32_t at = std::clamp(anchor, range.first, range.last);
  // The anchor's place (its cursor column over the width, k / n) stays:
  // k scales with the channels shown, rounded, and stays on the picture.
  const std::int64_t k = at - range.first + 1;
  const std::int64_t place = std::clamp<std::int64_t>((k * shown + count / 2) / count, 1, shown);
  return Inside(at - place + 1, shown);
}

ChannelRange Pan(const ChannelRange& range, std::int32_t channels) {
  return Inside(std::int64_t{range.first} + channels, range.Count());
}

ChannelRange Follow(const ChannelRange& range, std::int32_t position) {
  const std::int32_t p = ClampChannel(position);
  if (p < range.first) return Inside(p, range.Count());
  if (p >= range.last && range.last < kChannelCount) {
    return Inside(std::int64_t{std::min(p + 1, kChannelCount)} - range.Count() + 1, range.Count());
  }
  return range;
}

std::int32_t RangeUpperEdge(const SpectrumRecord& spectrum, const ChannelRange& range) {
  if (range.IsFull()) return spectrum.upperEdge;
  std::int32_t m = 0;
  for (std::int32_t i = range.first; i <= range.last; ++i) m = std::max(m, spectrum.words[i]);
  return UpperEdgeOf(m);
}

AxisChannels AxisChannelsOf(const ChannelRange& range) {
  return {range.first, range.first - 1 + range.Count() / 2, range.last};
}

}  // namespace tavrin
