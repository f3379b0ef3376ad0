#include "tavrin/cursor_column.h"

#include <cstdint>

#include "tavrin/coordinates.h"
#include "tavrin/spectrum.h"

namespace tavrin {

std::int32_t CursorAtColumn(std::int32_t column, std::int32_t width) {
  // Asked by a press or a drag step, never by a drawing: trying every
  // channel keeps the rule plain.
  std::int32_t best = 1;
  std::int64_t bestDistance = INT64_MAX;
  for (std::int32_t p = 1; p <= kChannelCount; ++p) {
    const std::int64_t d = std::int64_t{CursorX(p, width)} - column;
    const std::int64_t distance = d < 0 ? -d : d;
    if (distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tavrin
