#include "tavrin/cursor_column.h"

#include <cstdint>

#include "tavrin/coordinates.h"

namespace tavrin {

std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width) { return CursorAtColumn(column, width, {}); }

std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width, const ChannelRange& range) {
  // Asked by a press or a drag step, never by a drawing: trying every
  // channel keeps the rule plain.
  std::int32_t best = range.first;
  std::int64_t bestDistance = INT64_MAX;
  for (std::int32_t p = range.first; p <= range.last; ++p) {
    const std::int64_t d = std::int64_t{CursorX(p, width, range)} - column;
    const std::int64_t distance = d < 0 ? -d : d;
    if (distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tavrin
