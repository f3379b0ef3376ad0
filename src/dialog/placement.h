#pragma once

#include <cstdint>

namespace tavrin {

// A rectangle of the screen, in the platform's pixels.
struct ScreenRect {
  std::int32_t x, y, width, height;
};

struct ScreenPoint {
  std::int32_t x, y;
};

// Where a window of `width` x `height` (frame included) opens: centred over
// `over`, then moved the least that keeps it inside `area`, its top-left
// corner first when it is larger. The main window opens over its work area,
// the About box over the main window within that window's work area.
ScreenPoint CentredWithin(const ScreenRect& over, std::int32_t width, std::int32_t height, const ScreenRect& area);

// Where a tool window of the main window opens, leaving the main window in
// sight: beside `owner`, top edges level, on its right where the area has
// room, else on its left; else below it, else above it, right edges level;
// else against the area's right edge. Then moved the least that keeps it
// inside `area`, its top-left corner first.
ScreenPoint BesideWithin(const ScreenRect& owner, std::int32_t width, std::int32_t height, const ScreenRect& area);

}  // namespace tavrin
