#include "tavrin/log_scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

using namespace tavrin;

// The rows below were worked out apart from this code: log(1 + c) and
// log(1 + U) to 50 digits, each rounded to the nearest double, then the
// quotient, the product with H and the subtraction of 0.5 in doubles.
TEST(LogScale, RowsFollowTheFormulaOverWideRanges) {
  const struct {
    std::int32_t count, upperEdge, height, row;
  } cases[] = {
      // Below zero lies where zero does; equal to U lands on row 1.
      {INT32_MIN, 1100, 300, 300}, {-1, 1100, 300, 300}, {0, 1100, 300, 300}, {1, 1100, 300, 271},
      {2, 1100, 300, 254}, {5, 1100, 300, 224}, {6, 1100, 300, 218}, {10, 1100, 300, 198},
      {100, 1100, 300, 103}, {550, 1100, 300, 31}, {1000, 1100, 300, 5}, {1099, 1100, 300, 1},
      {1100, 1100, 300, 1}, {1101, 1100, 300, 1}, {1200, 1100, 300, -3}, {100000, 1100, 300, -192},
      // The smallest scales: counts above U climb far over the top.
      {0, 1, 300, 300}, {1, 1, 300, 1}, {2, 1, 300, -174}, {3, 1, 300, -299}, {1000, 1, 300, -2689},
      {INT32_MAX, 1, 300, -8999}, {0, 2, 7, 7}, {1, 2, 7, 4}, {2, 2, 7, 1}, {3, 2, 7, -1},
      // A day's background: every decade of counts gets its share of the height.
      {0, 65535, 1080, 1080}, {1, 65535, 1080, 1013}, {9, 65535, 1080, 857}, {99, 65535, 1080, 633},
      {999, 65535, 1080, 408}, {9999, 65535, 1080, 184}, {65535, 65535, 1080, 1}, {65536, 65535, 1080, 1},
      // The largest scales.
      {0, 1952257861, 4096, 4096}, {1, 1952257861, 4096, 3964}, {1000, 1952257861, 4096, 2774},
      {1952257861, 1952257861, 4096, 1}, {INT32_MAX, 1952257861, 4096, -17}, {0, INT32_MAX, 300, 300},
      {1, INT32_MAX, 300, 291}, {INT32_MAX, INT32_MAX, 300, 1},
      // One row, and the tallest picture, whose rows leave the 32-bit range above.
      {0, 7, 1, 1}, {1, 7, 1, 1}, {7, 7, 1, 1}, {100, 7, 1, 0}, {0, 5000, INT32_MAX, INT32_MAX},
      {1, 5000, INT32_MAX, 1972720994}, {INT32_MAX, 5000, INT32_MAX, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogRows(c.upperEdge, c.height)(c.count), c.row) << c.count << " / " << c.upperEdge << " x " << c.height;
  }
}

TEST(LogScale, NoScaleBelowOnePlacesNothingOnTheField) {
  for (const std::int32_t u : {0, -1, INT32_MIN}) {
    for (const std::int32_t c : {INT32_MIN, 0, 1, 1000, INT32_MAX}) {
      const std::int32_t row = LogRows(u, 300)(c);
      EXPECT_TRUE(row < 0 || row >= 300) << c << " / " << u;
    }
  }
}

// Values that glibc's log or MinGW's rounds to the other neighbour; the
// expected doubles are log(n + 1) to 50 digits, rounded to nearest.
TEST(LogScale, NaturalLogIsCorrectlyRoundedWhereTheLibrariesDisagree) {
  const struct {
    std::int32_t n;
    double log;
  } cases[] = {
      {330033, 0x1.969f579dcbce6p+3}, {351496, 0x1.98a37bb861bcap+3}, {504273, 0x1.a43020df84722p+3},
      {507327, 0x1.a4619767dec98p+3}, {622816, 0x1.aaf1bacabcc2ap+3}, {664678, 0x1.ad06a1a308866p+3},
      {7284, 0x1.1c9825d0638abp+3},   {11447, 0x1.2b0ee97d85b2bp+3},  {19142, 0x1.3b82999ed20cfp+3},
      {28885, 0x1.48acf3c29b19fp+3},  {37280, 0x1.50d6f35d81b23p+3},  {37626, 0x1.5122a0fd84a3dp+3},
  };
  for (const auto& c : cases) EXPECT_EQ(NaturalLog(1.0 + c.n), c.log) << c.n;
  EXPECT_EQ(NaturalLog(1.0), 0.0);
  EXPECT_EQ(NaturalLog(2.0), 0x1.62e42fefa39efp-1);    // ln 2 rounded
  EXPECT_EQ(NaturalLog(1024.0), 0x1.bb9d3beb8c86bp+2);  // 10 ln 2 rounded
}

TEST(LogScale, NaturalLogStaysWithinAnUlpOfTheLibraryOverTheCountRange) {
  // A different log would show as a difference of many ulps somewhere.
  for (std::int64_t n = 0; n <= INT32_MAX; n = n < 4096 ? n + 1 : n + n / 7 + 1) {
    const double x = 1.0 + static_cast<double>(n);
    const double ours = NaturalLog(x);
    const double library = std::log(x);
    EXPECT_LE(std::fabs(ours - library), std::nextafter(library, 100.0) - library) << n;
  }
  EXPECT_EQ(NaturalLog(0.0), 0.0);
  EXPECT_EQ(NaturalLog(-3.0), 0.0);
  EXPECT_EQ(NaturalLog(INFINITY), 0.0);
}
