#include "tavrin/cursor_column.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "tavrin/coordinates.h"

using namespace tavrin;

namespace {

// The rule worked out another way: p1, the first channel whose line is at x
// or right of it, against the channel before it, whose line is left of x;
// the nearer wins, the left one when both are as near, and a column shared
// by several channels goes to the first of them.
std::int32_t Expected(std::int64_t x, std::int64_t w) {
  if (x <= 0) return 1;
  if (x >= w) return 1024;
  const std::int64_t p1 = (x * 1024 + w - 1) / w;  // ceil(x * 1024 / w)
  if (p1 <= 1) return 1;
  const std::int64_t c1 = w * p1 / 1024;
  const std::int64_t c0 = w * (p1 - 1) / 1024;
  if (c1 - x < x - c0) return static_cast<std::int32_t>(p1);
  return static_cast<std::int32_t>(c0 == 0 ? 1 : (c0 * 1024 + w - 1) / w);  // the first channel on column c0
}

}  // namespace

TEST(CursorColumn, WorkedCasesAtTheEndsAndBetween) {
  const struct {
    std::int32_t column, width, position;
  } cases[] = {
      // 270 device columns (the frame at density 1): 100 is first reached by
      // channel 380 (270 * 379 / 1024 = 99.9), 200 by 759.
      {100, 270, 380}, {200, 270, 759}, {0, 270, 1}, {-40, 270, 1}, {269, 270, 1021}, {270, 270, 1024},
      {5000, 270, 1024}, {1, 270, 4},
      // 2048 columns: every other column has no channel; the odd one between
      // two lines is as near to both and goes to the left one.
      {0, 2048, 1}, {1, 2048, 1}, {2, 2048, 1}, {3, 2048, 1}, {4, 2048, 2}, {5, 2048, 2}, {2047, 2048, 1023},
      {2048, 2048, 1024},
      // 1024: one channel a column, cx(p) = p.
      {0, 1024, 1}, {1, 1024, 1}, {512, 1024, 512}, {1023, 1024, 1023}, {1024, 1024, 1024},
      // Extremes stay defined.
      {INT32_MIN, 270, 1}, {INT32_MAX, 270, 1024}, {0, 0, 1}, {7, 0, 1}, {3, 1, 1024}, {0, 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CursorAtColumn(c.column, c.width), c.position) << c.column << " of " << c.width;
}

TEST(CursorColumn, EveryColumnOfManyWidthsFollowsTheRule) {
  for (const std::int32_t w : {1, 7, 270, 337, 338, 405, 506, 540, 1023, 1024, 1025, 1500, 2047, 4096}) {
    for (std::int32_t x = -3; x <= w + 3; ++x) {
      const std::int32_t p = CursorAtColumn(x, w);
      ASSERT_EQ(p, Expected(x, w)) << x << " of " << w;
      // No channel's line is nearer, and none before p is as near.
      const std::int64_t d = std::llabs(std::int64_t{CursorX(p, w)} - x);
      for (const std::int32_t q : {p - 1, p + 1}) {
        if (q < 1 || q > 1024) continue;
        const std::int64_t dq = std::llabs(std::int64_t{CursorX(q, w)} - x);
        if (q < p) {
          ASSERT_GT(dq, d) << x << " of " << w;
        } else {
          ASSERT_GE(dq, d) << x << " of " << w;
        }
      }
    }
  }
}
