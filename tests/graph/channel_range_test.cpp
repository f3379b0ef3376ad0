#include "tavrin/channel_range.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace tavrin;

namespace {

::testing::AssertionResult Is(const ChannelRange& got, std::int32_t first, std::int32_t last) {
  if (got.first == first && got.last == last) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.first << ".." << got.last << ", not " << first << ".." << last;
}

}  // namespace

TEST(ChannelRange, ShownRangeKeepsSixteenChannelsInsideTheSpectrum) {
  const struct { std::int32_t a, b, first, last; } cases[] = {
      {10, 500, 10, 500},    {500, 10, 10, 500},     {200, 215, 200, 215},  // sixteen exactly
      {100, 100, 93, 108},   {100, 101, 93, 108},    {1, 1, 1, 16},          // widened about the middle
      {1024, 1020, 1009, 1024}, {0, 2000, 1, 1024}, {INT32_MIN, INT32_MAX, 1, 1024},
      {-7, 3, 1, 16},
  };
  for (const auto& c : cases) EXPECT_TRUE(Is(ShownRange(c.a, c.b), c.first, c.last)) << c.a << ", " << c.b;
  EXPECT_TRUE(ChannelRange{}.IsFull());
  EXPECT_EQ(ChannelRange{}.Count(), 1024);
}

TEST(ChannelRange, TheWheelHalvesAndDoublesAroundTheAnchor) {
  const ChannelRange full;
  const struct { ChannelRange from; std::int32_t anchor, notches, first, last; } cases[] = {
      {full, 512, 1, 257, 768},    // the anchor's place, k / n = 1/2, stays
      {full, 1, 1, 1, 512},        // the left edge stays the left edge
      {full, 1024, 1, 513, 1024},  // and the right one the right one
      {full, 300, 2, 226, 481},    // k = 300 -> 75 of 256
      {{257, 768}, 512, -1, 1, 1024},  // back out where it came from
      {{100, 131}, 110, 3, 105, 120},  // stops at sixteen
      {{100, 115}, 110, 1, 100, 115},
      {full, 700, -2, 1, 1024},        // never past the whole spectrum
      {{900, 1023}, 1000, -1, 777, 1024},  // doubled, then moved inside
      {{300, 400}, 350, 0, 300, 400},
      {{300, 400}, 5, 1, 300, 349},      // an anchor outside counts as the nearer end
      {full, 512, INT32_MAX, 505, 520},  // any number of notches is safe
      {{505, 520}, 512, INT32_MIN, 1, 1024},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Is(ZoomAround(c.from, c.anchor, c.notches), c.first, c.last))
        << c.from.first << ".." << c.from.last << " at " << c.anchor << " by " << c.notches;
  }
}

TEST(ChannelRange, PanAndFollowMoveTheRangeWhole) {
  const struct { ChannelRange from; std::int32_t channels, first, last; } pans[] = {
      {{100, 115}, 10, 110, 125}, {{100, 115}, -200, 1, 16}, {{100, 115}, INT32_MAX, 1009, 1024},
      {{100, 115}, INT32_MIN, 1, 16}, {{}, 50, 1, 1024},
  };
  for (const auto& p : pans) EXPECT_TRUE(Is(Pan(p.from, p.channels), p.first, p.last)) << p.channels;

  // A cursor whose line does not show moves the range the least that shows
  // it: at `last` the line is one column past the picture.
  const struct { ChannelRange from; std::int32_t position, first, last; } follows[] = {
      {{100, 199}, 150, 100, 199}, {{100, 199}, 100, 100, 199}, {{100, 199}, 198, 100, 199},
      {{100, 199}, 99, 99, 198},   {{100, 199}, 50, 50, 149},   {{100, 199}, 199, 101, 200},
      {{100, 199}, 260, 162, 261}, {{100, 199}, 1024, 925, 1024}, {{925, 1024}, 1024, 925, 1024},
      {{100, 199}, INT32_MIN, 1, 100},
  };
  for (const auto& f : follows) EXPECT_TRUE(Is(Follow(f.from, f.position), f.first, f.last)) << f.position;
}

TEST(ChannelRange, TheScaleIsTheRangesOwnLargestCount) {
  SpectrumRecord s{};
  s.words[0] = 90000;  // the duration counts for the full scale only
  s.upperEdge = 7;     // whatever the full picture was given
  s.words[5] = 1000;
  s.words[50] = -3;
  s.words[600] = 1952257862;  // times 1.1 leaves the 32-bit range
  s.words[601] = 1952257861;
  EXPECT_EQ(RangeUpperEdge(s, {}), 7);
  EXPECT_EQ(RangeUpperEdge(s, {1, 16}), 1100);
  EXPECT_EQ(RangeUpperEdge(s, {40, 60}), 0);
  EXPECT_EQ(RangeUpperEdge(s, {590, 605}), INT32_MIN);
  EXPECT_EQ(RangeUpperEdge(s, {601, 700}), 2147483647);
  EXPECT_EQ(RangeUpperEdge(s, {2, 1024}), INT32_MIN);
  EXPECT_EQ(UpperEdgeOf(1000), 1100);
  EXPECT_EQ(UpperEdgeOf(11), 12);  // 12.100000000000001, truncated
}

TEST(ChannelRange, TheAxisNamesFirstMiddleAndLast) {
  const struct { ChannelRange range; std::int32_t first, middle, last; } cases[] = {
      {{}, 1, 512, 1024}, {{101, 200}, 101, 150, 200}, {{1, 16}, 1, 8, 16}, {{10, 26}, 10, 17, 26},
  };
  for (const auto& c : cases) {
    const AxisChannels axis = AxisChannelsOf(c.range);
    EXPECT_EQ(axis.first, c.first);
    EXPECT_EQ(axis.middle, c.middle);
    EXPECT_EQ(axis.last, c.last);
  }
}
