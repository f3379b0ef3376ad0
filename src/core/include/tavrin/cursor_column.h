#pragma once

#include <cstdint>

#include "tavrin/channel_range.h"

namespace tavrin {

// The cursor position a pointer at device column x of a W-wide graph picks:
// the channel p in 1..1024 whose cursor column cx(p) = trunc(W * (p / 1024))
// is nearest to x, the smallest such p. A column left or right of the graph
// picks an end. 1 when the graph has no width.
std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width);
// The same on a picture of the channels `range` shows: the channel of the
// range whose cursor column there (CursorX with the range) is nearest to x.
// Every channel the pointer picks, and the one under it, is found by this.
std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width, const ChannelRange& range);

}  // namespace tavrin
