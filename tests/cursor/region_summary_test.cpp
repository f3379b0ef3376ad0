/*
 * Checks the region summary both as text and as numbers, over records filled by hand. Summary
 * converts the formatted text to UTF-8, and Expected builds the same layout from plain numbers, so
 * most cases compare two whole strings. One test spells the text out literally, which keeps the
 * layout from resting on Expected alone. Words 1 to 1024 hold the channel counts; word 0 is the
 * duration and stays out of the area.
 */
#include "tavrin/region_summary.h"

#include <gtest/gtest.h>

#include <climits>

#include "tavrin/text.h"

using namespace tavrin;

namespace {

std::string Summary(std::int32_t a, std::int32_t b, const SpectrumRecord& s) {
  return ToUtf8(FormatRegionSummary(a, b, s));
}

// Left must already be the lower position, since nothing is reordered here. The area is long long
// because a sum of counts can outgrow 32 bits, and no line break follows it.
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
  // Swaps channel 500's old count for the new one in the total: 500 % 7 - 2 is 1, so the total
  // falls by 41.
  total += -40 - (500 % 7 - 2);
  EXPECT_EQ(Summary(1, 1024, s), Expected(1, s.words[1], 1024, s.words[1024], total));
  EXPECT_EQ(Summary(500, 500, s), Expected(500, -40, 500, -40, -40));
  // Both ends are inclusive: channels 499 to 501 hold 0, -40 and 2, giving -38.
  EXPECT_EQ(Summary(501, 499, s), Expected(499, s.words[499], 501, s.words[501], s.words[499] - 40 + s.words[501]));
}

TEST(FormatRegionSummary, TheAreaIsTheExactSumBeyond32Bits) {
  SpectrumRecord s{};
  s.words[10] = INT32_MAX;
  s.words[11] = INT32_MAX;
  EXPECT_EQ(Summary(10, 11, s), Expected(10, INT32_MAX, 11, INT32_MAX, 4294967294LL));
  s.words[12] = INT32_MIN;
  s.words[13] = INT32_MIN;
  EXPECT_EQ(Summary(12, 13, s), Expected(12, INT32_MIN, 13, INT32_MIN, -4294967296LL));
  // Negative counts still lower it: the four together cancel to -2.
  EXPECT_EQ(Summary(10, 13, s), Expected(10, INT32_MAX, 13, INT32_MIN, -2));
  for (int n = 1; n <= 1024; ++n) s.words[n] = INT32_MIN;
  // 1024 * -2^31 is -2^41, the lowest area a record can give.
  EXPECT_EQ(Summary(1, 1024, s), Expected(1, INT32_MIN, 1024, INT32_MIN, -2199023255552LL));
  for (int n = 1; n <= 1024; ++n) s.words[n] = INT32_MAX;
  EXPECT_EQ(Summary(1024, 1, s), Expected(1, INT32_MAX, 1024, INT32_MAX, 2199023254528LL));
}

TEST(SummariseRegion, GivesTheNumbersOfTheText) {
  SpectrumRecord s{};
  for (int n = 1; n <= 1024; ++n) s.words[n] = n % 2 == 0 ? 3000000 : -n;
  const struct {
    std::int32_t a, b;
    RegionSummary expected;
  } cases[] = {
      {5, 2, {2, 3000000, 5, -5, 3000000 - 3 + 3000000 - 5}},
      {7, 7, {7, -7, 7, -7, -7}},
      {-4, 2000, {1, -1, 1024, 3000000, 512LL * 3000000 - 512LL * 512}},  // odd 1..1023 sum to 512^2
  };
  for (const auto& c : cases) {
    const RegionSummary r = SummariseRegion(c.a, c.b, s);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.leftCount, c.expected.leftCount);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.rightCount, c.expected.rightCount);
    EXPECT_EQ(r.area, c.expected.area);
    // Built from the returned fields, so the text and the struct must agree.
    EXPECT_EQ(Summary(c.a, c.b, s), Expected(r.left, r.leftCount, r.right, r.rightCount, r.area));
  }
}

TEST(FormatRegionSummary, PositionsOutsideTheSliderRangeAreClamped) {
  SpectrumRecord s{};
  s.words[0] = 77;
  s.words[1] = 3;
  s.words[1024] = 4;
  // Both cursors clamp to 1, leaving a one-channel region; the 77 in word 0 would show up if
  // position 0 were read.
  EXPECT_EQ(Summary(0, INT32_MIN, s), Expected(1, 3, 1, 3, 3));
  EXPECT_EQ(Summary(INT32_MAX, 1025, s), Expected(1024, 4, 1024, 4, 4));
}
