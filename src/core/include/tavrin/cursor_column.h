#pragma once

#include <cstdint>

namespace tavrin {

// The cursor position a pointer at device column x of a W-wide graph picks:
// the channel p in 1..1024 whose cursor column cx(p) = trunc(W * (p / 1024))
// is nearest to x, the smallest such p. A column left or right of the graph
// picks an end. 1 when the graph has no width.
std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width);

}  // namespace tavrin
