#include "tavrin/coordinates.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tavrin;

TEST(Coordinates, WorkedValuesFor400By300AndScale1100) {
  const struct { std::int32_t channel, x; } points[] = {{1, 0}, {2, 0}, {4, 1}, {512, 199}, {1024, 399}};
  for (const auto& p : points) EXPECT_EQ(PointX(p.channel, 400), p.x) << p.channel;

  const struct { std::int32_t position, x; } cursors[] = {{1, 0}, {3, 1}, {512, 200}, {1024, 400}};
  for (const auto& c : cursors) EXPECT_EQ(CursorX(c.position, 400), c.x) << c.position;

  const struct {
    std::int32_t count, y;
  } rows[] = {{0, 300},  {5, 300},  {6, 299},    {550, 151}, {1000, 28},  {1100, 1},
              {1101, 1}, {1102, 0}, {1200, -26}, {-1, 300},  {-1000, 573}};
  for (const auto& r : rows) EXPECT_EQ(PointY(r.count, 1100, 300), r.y) << r.count;

  const std::int32_t quarterRows[] = {0, 75, 150, 225, 300, 375};
  const std::int32_t quarterColumns[] = {0, 100, 200, 300, 400, 500};
  for (std::int32_t k = 0; k <= 5; ++k) {
    EXPECT_EQ(QuarterRow(k, 300), quarterRows[k]);
    EXPECT_EQ(QuarterColumn(k, 400), quarterColumns[k]);
  }
}

TEST(Coordinates, DoublesDecideTheBorderline) {
  // (11 / 120) * 300 is 27.499999999999996 in doubles: row 274, not 273.
  EXPECT_EQ(PointY(11, 120, 300), 274);
  EXPECT_EQ(PointX(1, 1535), 0);
  EXPECT_EQ(PointX(1, 1536), 1);
  EXPECT_EQ(PointX(2, 767), 0);
  EXPECT_EQ(PointX(2, 768), 1);
  for (std::int32_t w : {1, 7, 400, 1023, 1024, 1920, 4096}) {
    EXPECT_EQ(PointX(1024, w), w - 1) << w;
    for (std::int32_t p = 1; p <= 1024; p += 37) {
      EXPECT_EQ(CursorX(p, w), static_cast<std::int32_t>(std::int64_t{w} * p / 1024)) << w << " " << p;
      const std::int64_t wi = std::int64_t{w} * p;
      EXPECT_EQ(PointX(p, w), wi < 512 ? 0 : static_cast<std::int32_t>((wi - 512) / 1024)) << w << " " << p;
    }
  }
}

TEST(Coordinates, ExtremesAreDefinedAndLandOffTheField) {
  // A count of INT32_MIN over a scale of 1 is far below any field.
  EXPECT_EQ(PointY(INT32_MIN, 1, 300), INT32_MAX);
  EXPECT_EQ(PointY(INT32_MIN, 1, 4096), INT32_MAX);
  // ... and a huge count over a tiny scale far above it.
  EXPECT_EQ(PointY(INT32_MAX, 1, 300), INT32_MIN);
  // The scale that stands for "too large": non-negative counts fall to row H or below.
  EXPECT_EQ(PointY(0, INT32_MIN, 300), 300);
  EXPECT_GE(PointY(INT32_MAX, INT32_MIN, 300), 300);
  EXPECT_EQ(PointY(INT32_MIN, INT32_MIN, 300), 1);
  // Rows near the 32-bit edge saturate rather than wrap.
  EXPECT_EQ(PointY(-1, 1, INT32_MAX), INT32_MAX);
  for (std::int32_t h : {0, 1}) {
    EXPECT_EQ(PointY(5, 10, h), h);
  }
  EXPECT_EQ(QuarterColumn(5, INT32_MAX), INT32_MAX);
  EXPECT_EQ(CursorX(INT32_MAX, 4096), INT32_MAX);
  EXPECT_EQ(CursorX(INT32_MIN, 4096), INT32_MIN);
}

// The range's rule in integers gives the full picture's columns bit for bit.
TEST(Coordinates, TheFullRangeGivesTheFullPicturesColumns) {
  const ChannelRange full;
  for (std::int32_t w = 0; w <= 2100; ++w) {
    for (std::int32_t i = 1; i <= 1024; ++i) {
      ASSERT_EQ(PointX(i, w, full), PointX(i, w)) << i << " of " << w;
      ASSERT_EQ(CursorX(i, w, full), CursorX(i, w)) << i << " of " << w;
    }
  }
  for (const std::int32_t w : {4095, 65536, 1000003, INT32_MAX}) {
    for (const std::int32_t i : {-5, 0, 1, 2, 3, 511, 512, 513, 1023, 1024, 1025, 4000}) {
      EXPECT_EQ(PointX(i, w, full), PointX(i, w)) << i << " of " << w;
      EXPECT_EQ(CursorX(i, w, full), CursorX(i, w)) << i << " of " << w;
    }
  }
}

TEST(Coordinates, AZoomedRangeTakesTheWholeWidth) {
  // 400 columns for channels 101..200 (n = 100): four columns a channel.
  const ChannelRange hundred{101, 200};
  const struct { std::int32_t channel, point, cursor; } cases[] = {
      {101, 3, 4},      // k = 1: (800 - 100) / 200 = 3.5; 400 * 1 / 100
      {150, 199, 200},  // (40000 - 100) / 200 = 199.5; 400 * 50 / 100
      {199, 395, 396},
      {200, 399, 400},  // the last point on the last column, its cursor one past it
      {100, 0, 0},      // k = 0, outside: -100 / 200 truncates toward zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointX(c.channel, 400, hundred), c.point) << c.channel;
    EXPECT_EQ(CursorX(c.channel, 400, hundred), c.cursor) << c.channel;
  }
  // 17 channels on 270 columns, about 15.9 columns apart: the integers
  // decide, (540 k - 17) / 34 and 270 k / 17.
  const ChannelRange seventeen{1000, 1016};
  EXPECT_EQ(PointX(1000, 270, seventeen), 15);   // 523 / 34 = 15.38
  EXPECT_EQ(PointX(1016, 270, seventeen), 269);  // 9163 / 34 = 269.5
  EXPECT_EQ(CursorX(1008, 270, seventeen), 142);  // 270 * 9 / 17 = 142.9
  // Far channels stay defined and off the picture on their side.
  EXPECT_LT(PointX(INT32_MIN, INT32_MAX, hundred), 0);
  EXPECT_GT(PointX(INT32_MAX, INT32_MAX, hundred), INT32_MAX / 2);
  EXPECT_EQ(CursorX(INT32_MAX, INT32_MAX, seventeen), INT32_MAX);
  EXPECT_EQ(CursorX(INT32_MIN, INT32_MAX, seventeen), INT32_MIN);
}
