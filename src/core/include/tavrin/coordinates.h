#pragma once

#include <cstdint>

#include "tavrin/channel_range.h"

namespace tavrin {

// Where things land on a W x H graph. Each quantity is formed in doubles one
// operation at a time, in the order written, and truncated toward zero; a
// value beyond the 32-bit range saturates instead of being undefined.

// Column of channel i's point: trunc(W * (i / 1024) - 0.5).
std::int32_t PointX(std::int32_t channel, std::int32_t width);
// The same for a channel that need not be whole (a library line's); a whole
// channel lands where its point does.
std::int32_t PointX(double channel, std::int32_t width);
// Row of a count c with full scale U (not 0): H - trunc((c / U) * H - 0.5).
// A point whose row leaves the 32-bit range goes far below the field when
// c / U is negative and far above it when c / U is positive.
std::int32_t PointY(std::int32_t count, std::int32_t upperEdge, std::int32_t height);
// The same for a value that need not be whole (a difference of spectra); a
// whole count lands where the count does.
std::int32_t PointY(double value, std::int32_t upperEdge, std::int32_t height);
// Column of a cursor at channel p: trunc(W * (p / 1024)).
std::int32_t CursorX(std::int32_t position, std::int32_t width);
// The same places in a picture of the channels `range` shows, with
// n = range.Count() and k = i - range.first + 1 for channel i (or position
// p): the point's column trunc((2 W k - n) / (2 n)) and the cursor's
// trunc(W k / n), in exact integer arithmetic. For the full range they are
// the columns above, bit for bit. A channel more than 2^20 from the range
// lands where one 2^20 from it does, far off the picture on its side.
std::int32_t PointX(std::int32_t channel, std::int32_t width, const ChannelRange& range);
std::int32_t CursorX(std::int32_t position, std::int32_t width, const ChannelRange& range);
// A place between channels in such a picture: trunc(W (c - first + 1) / n
// - 0.5), the column of PointX(double, W) for the full range.
std::int32_t PointX(double channel, std::int32_t width, const ChannelRange& range);
// Grid and tick rows trunc(k * (H * 0.25)) and columns trunc((W * 0.25) * k).
std::int32_t QuarterRow(std::int32_t k, std::int32_t height);
std::int32_t QuarterColumn(std::int32_t k, std::int32_t width);

}  // namespace tavrin
