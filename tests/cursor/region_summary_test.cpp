#include "tavrin/region_summary.h"

#include <gtest/gtest.h>

#include <climits>

#include "tavrin/text.h"

using namespace tavrin;

namespace {

std::string Summary(std::int32_t a, std::int32_t b, const SpectrumRecord& s) {
  return ToUtf8(FormatRegionSummary(a, b, s));
}

std::string Expected(int left, int leftCount, int right, int rightCount, long long area) {
  return "\r\nLeft Pos:\r\n" + std::to_string(left) + "\r\nLeft Count:\r\n" + std::to_string(leftCount) +
         "\r\n\r\nRight Pos:\r\n" + std::to_string(right) + "\r\nRight Count:\r\n" + std::to_string(rightCount) +
         "\r\n\r\n------------\r\nArea:\r\n" + std::to_string(area);
}

}  // namespace

TEST(FormatRegionSummary, WorkedExampleWithCursorsReversed) {
  SpectrumRecord s{};
  s.words[1] = 5;
  s.words[2] = 7;
  s.words[3] = 9;
  EXPECT_EQ(Summary(3, 1, s),
            "\r\nLeft Pos:\r\n1\r\nLeft Count:\r\n5\r\n\r\nRight Pos:\r\n3\r\nRight Count:\r\n9\r\n\r\n"
            "------------\r\nArea:\r\n21");
  EXPECT_EQ(Summary(1, 3, s), Summary(3, 1, s));
}

TEST(FormatRegionSummary, Cases) {
  SpectrumRecord s{};
  s.words[0] = 1000000;  // the duration never counts
  long long total = 0;
  for (int n = 1; n <= 1024; ++n) {
    s.words[n] = n % 7 - 2;
    total += s.words[n];
  }
  s.words[500] = -40;
  total += -40 - (500 % 7 - 2);
  EXPECT_EQ(Summary(1, 1024, s), Expected(1, s.words[1], 1024, s.words[1024], total));
  EXPECT_EQ(Summary(500, 500, s), Expected(500, -40, 500, -40, -40));
  EXPECT_EQ(Summary(501, 499, s), Expected(499, s.words[499], 501, s.words[501], s.words[499] - 40 + s.words[501]));
}

TEST(FormatRegionSummary, TheAreaWrapsAt32Bits) {
  SpectrumRecord s{};
  s.words[10] = INT32_MAX;
  s.words[11] = INT32_MAX;
  EXPECT_EQ(Summary(10, 11, s), Expected(10, INT32_MAX, 11, INT32_MAX, -2));
  s.words[12] = INT32_MIN;
  s.words[13] = INT32_MIN;
  EXPECT_EQ(Summary(12, 13, s), Expected(12, INT32_MIN, 13, INT32_MIN, 0));
  for (int n = 1; n <= 1024; ++n) s.words[n] = INT32_MIN;
  EXPECT_EQ(Summary(1, 1024, s), Expected(1, INT32_MIN, 1024, INT32_MIN, 0));
}

TEST(FormatRegionSummary, PositionsOutsideTheSliderRangeAreClamped) {
  SpectrumRecord s{};
  s.words[0] = 77;
  s.words[1] = 3;
  s.words[1024] = 4;
  EXPECT_EQ(Summary(0, INT32_MIN, s), Expected(1, 3, 1, 3, 3));
  EXPECT_EQ(Summary(INT32_MAX, 1025, s), Expected(1024, 4, 1024, 4, 4));
}
