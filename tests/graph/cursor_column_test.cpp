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
std::int32_t ExpectedIn(std::int64_t x, std::int64_t w, std::int64_t first, std::int64_t n) {
  if (x <= 0) return static_cast<std::int32_t>(first);
  if (x >= w) return static_cast<std::int32_t>(first + n - 1);
  const std::int64_t k1 = (x * n + w - 1) / w;  // ceil(x * n / w)
  if (k1 <= 1) return static_cast<std::int32_t>(first);
  const std::int64_t c1 = w * k1 / n;
  const std::int64_t c0 = w * (k1 - 1) / n;
  if (c1 - x < x - c0) return static_cast<std::int32_t>(first - 1 + k1);
  return static_cast<std::int32_t>(first - 1 + (c0 == 0 ? 1 : (c0 * n + w - 1) / w));  // the first channel on column c0
}

std::int32_t Expected(std::int64_t x, std::int64_t w) { return ExpectedIn(x, w, 1, 1024); }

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

// A zoomed picture: the range's channels only, by the same rule with the
// range's count in place of 1024; the full range is the plain rule.
TEST(CursorColumn, AZoomedPictureOffersOnlyItsOwnChannels) {
  const ChannelRange ranges[] = {{1, 1024}, {1, 16}, {100, 115}, {300, 700}, {1009, 1024}, {2, 1023}, {512, 611}};
  for (const ChannelRange& range : ranges) {
    for (const std::int32_t w : {1, 7, 270, 405, 1024, 1500}) {
      for (std::int32_t x = -3; x <= w + 3; ++x) {
        const std::int32_t p = CursorAtColumn(x, w, range);
        ASSERT_EQ(p, ExpectedIn(x, w, range.first, range.Count()))
            << x << " of " << w << " in " << range.first << ".." << range.last;
        if (range.IsFull()) {
          ASSERT_EQ(p, CursorAtColumn(x, w));
        }
      }
    }
  }
  // 400 columns for channels 101..200: four columns a channel, channel 150's
  // line on column 200, and the ends of the picture on the range's ends.
  const ChannelRange hundred{101, 200};
  EXPECT_EQ(CursorAtColumn(200, 400, hundred), 150);
  EXPECT_EQ(CursorAtColumn(201, 400, hundred), 150);
  EXPECT_EQ(CursorAtColumn(202, 400, hundred), 150);  // as near to 151's column 204: the left one
  EXPECT_EQ(CursorAtColumn(203, 400, hundred), 151);
  EXPECT_EQ(CursorAtColumn(0, 400, hundred), 101);
  EXPECT_EQ(CursorAtColumn(-50, 400, hundred), 101);
  EXPECT_EQ(CursorAtColumn(399, 400, hundred), 200);
  EXPECT_EQ(CursorAtColumn(INT32_MAX, 400, hundred), 200);
}
