#pragma once

#include <cstdint>

#include "tavrin/spectrum.h"

namespace tavrin {

// The channels a graph shows, first..last, which take the places channels
// 1..1024 take in the full picture. Always at least kMinimumShownChannels
// channels inside 1..1024.
struct ChannelRange {
  std::int32_t first = 1;
  std::int32_t last = kChannelCount;

  std::int32_t Count() const { return last - first + 1; }
  bool IsFull() const { return first == 1 && last == kChannelCount; }
  bool Contains(std::int32_t channel) const { return channel >= first && channel <= last; }
  bool operator==(const ChannelRange& o) const { return first == o.first && last == o.last; }
  bool operator!=(const ChannelRange& o) const { return !(*this == o); }
};

// Fewer channels than this are never shown: a closer look shows no more.
constexpr std::int32_t kMinimumShownChannels = 16;

// The range a..b (either order) as the graph can show it: widened about its
// middle to kMinimumShownChannels where narrower, then moved inside 1..1024.
ChannelRange ShownRange(std::int32_t a, std::int32_t b);

// A wheel's notches on the channel `anchor` (the one under the pointer):
// each notch forward halves the channels shown, each one back doubles them,
// and `anchor` keeps its place in the picture as far as the ends allow.
ChannelRange ZoomAround(const ChannelRange& range, std::int32_t anchor, std::int32_t notches);
// The same range moved by `channels` (to higher channels when positive),
// stopping at either end of 1..1024.
ChannelRange Pan(const ChannelRange& range, std::int32_t channels);
// The least move of the range that puts a cursor at `position` on the
// picture: its line shows on columns left of the picture's width, so a
// cursor at `last` is one step past the right edge unless `last` is 1024.
// The same range when the cursor shows already.
ChannelRange Follow(const ChannelRange& range, std::int32_t position);

// The vertical full scale of a picture of this range: the spectrum's upper
// edge for the full range, else the largest of 0 and the counts of the
// range, times 1.1 in double precision, truncated (-2147483648 once that
// product leaves the 32-bit range), as the upper edge is formed.
std::int32_t RangeUpperEdge(const SpectrumRecord& spectrum, const ChannelRange& range);

// The three channels named under the graph while it is zoomed: the range's
// first, its middle (first - 1 + Count() / 2, whose point lies at the
// middle of the picture as channel 512's does in the full one) and its last.
struct AxisChannels {
  std::int32_t first, middle, last;
};
AxisChannels AxisChannelsOf(const ChannelRange& range);

}  // namespace tavrin
