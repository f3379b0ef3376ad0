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

std::int32_t Within(std::int64_t at, std::int64_t size, std::int64_t area, std::int64_t areaSize) {
  at = std::min(at, area + areaSize - size);
  at = std::max(at, area);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, INT32_MIN, INT32_MAX));
}

}  // namespace

ScreenPoint CentredWithin(const ScreenRect& over, std::int32_t width, std::int32_t height, const ScreenRect& area) {
  return {Centred(over.x, over.width, width, area.x, area.width),
          Centred(over.y, over.height, height, area.y, area.height)};
}

ScreenPoint BesideWithin(const ScreenRect& owner, std::int32_t width, std::int32_t height, const ScreenRect& area) {
  const std::int64_t areaRight = std::int64_t{area.x} + area.width;
  const std::int64_t areaBottom = std::int64_t{area.y} + area.height;
  const std::int64_t right = std::int64_t{owner.x} + owner.width;
  const std::int64_t bottom = std::int64_t{owner.y} + owner.height;
  std::int64_t x = right;
  std::int64_t y = owner.y;
  if (right + width > areaRight) {
    if (std::int64_t{owner.x} - width >= area.x) {
      x = std::int64_t{owner.x} - width;  // on the left
    } else {
      // Below, or else above, its right edge level with the owner's.
      x = right - width;
      if (bottom + height <= areaBottom) {
        y = bottom;
      } else if (std::int64_t{owner.y} - height >= area.y) {
        y = std::int64_t{owner.y} - height;
      } else {
        x = areaRight - width;  // nowhere free: against the area's right edge
      }
    }
  }
  return {Within(x, width, area.x, area.width), Within(y, height, area.y, area.height)};
}

}  // namespace tavrin
