#include "dialog/placement.h"

#include <algorithm>

namespace tavrin {

namespace {

// One axis; 64-bit sums, so that no screen coordinate can overflow.
std::int32_t Centred(std::int64_t over, std::int64_t overSize, std::int64_t size, std::int64_t area,
                     std::int64_t areaSize) {
  std::int64_t at = over + (overSize - size) / 2;
  at = std::min(at, area + areaSize - size);
  at = std::max(at, area);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, INT32_MIN, INT32_MAX));
}

}  // namespace

ScreenPoint CentredWithin(const ScreenRect& over, std::int32_t width, std::int32_t height, const ScreenRect& area) {
  return {Centred(over.x, over.width, width, area.x, area.width),
          Centred(over.y, over.height, height, area.y, area.height)};
}

}  // namespace tavrin
