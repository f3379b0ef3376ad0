#include "tavrin/region_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <locale>
#include <optional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// A spectrum whose channel n counts count(n).
SpectrumRecord Counts(const std::function<std::int32_t(int)>& count) {
  SpectrumRecord s{};
  s.words[0] = 600;
  for (int n = 1; n <= kChannelCount; ++n) s.words[n] = count(n);
  return s;
}

// Counts of a Gaussian peak of height `height` at `centre` with width
// `sigma`, rounded to whole counts, on top of `background(n)`.
SpectrumRecord GaussianOn(double height, double centre, double sigma, const std::function<double(int)>& background) {
  return Counts([=](int n) {
    const double x = (n - centre) / sigma;
    return static_cast<std::int32_t>(std::lround(background(n) + height * std::exp(-x * x / 2)));
  });
}

// The same with a duration of its own.
SpectrumRecord Lasting(std::int32_t seconds, SpectrumRecord spectrum) {
  spectrum.words[0] = seconds;
  return spectrum;
}

void ExpectSame(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_DOUBLE_EQ(*got, *want) << what;
  }
}

const std::optional<double> kNone;

}  // namespace

// Regions whose report follows by hand from the definition; each is checked
// with the cursors in both orders.
TEST(ReportRegion, CasesWorkedByHand) {
  struct Case {
    const char* name;
    SpectrumRecord spectrum;
    std::int32_t a, b;
    double background, netArea;
    std::optional<double> sigma, centroid, fwhm;
  };
  const std::int32_t big = INT32_MAX;
  const std::int32_t small = INT32_MIN;
  const Case cases[] = {
      // Left edge is channel 1 alone (mean 1); right edge 5..8 (sum 26, mean
      // 6.5). Area 15, background 5 * 7.5 / 2; the net counts fall from 0 at
      // channel 1, so there is no peak.
      {"ramp touching channel 1", Counts([](int n) { return n; }), 1, 5, 18.75, -3.75,
       std::sqrt(15 + 2.5 * 2.5 * (1.0 + 26.0 / 16)), kNone, kNone},
      // The mirror image at the other end: edges 1017..1020 and 1024 alone.
      {"ramp touching channel 1024", Counts([](int n) { return 1025 - n; }), 1020, 1024, 18.75, -3.75,
       std::sqrt(15 + 2.5 * 2.5 * (26.0 / 16 + 1.0)), kNone, kNone},
      // One channel: left edge 1..2 (10 + 30), right edge 2..5 (30 + 3 * 10);
      // the background is the mean of the two edges' means, 17.5. A positive
      // net count in one channel puts the centroid on it.
      {"one channel beside channel 1", Counts([](int n) { return n == 2 ? 30 : 10; }), 2, 2, 17.5, 12.5,
       std::sqrt(30 + 0.25 * (40.0 / 4 + 60.0 / 16)), 2, kNone},
      {"one channel", Counts([](int n) { return n == 500 ? 180 : 100; }), 500, 500, 120, 60,
       std::sqrt(180 + 0.25 * (480.0 / 16 + 480.0 / 16)), 500, kNone},
      // Two channels: edge means 120 and 110; net counts 60 and 30, with no
      // channel left of the highest, so no peak inside; their mean channel
      // is 500 + 30 / 90.
      {"two channels", Counts([](int n) { return n == 500 ? 180 : n == 501 ? 140 : 100; }), 501, 500, 230, 90,
       std::sqrt(320 + 1.0 * (480.0 / 16 + 440.0 / 16)), 500 + 30.0 / 90, kNone},
      // Flat: the background is the Area, nothing is net.
      {"flat spectrum, whole range", Counts([](int) { return 37; }), 1024, 1, 37888, 0,
       std::sqrt(37888 + 512.0 * 512.0 * (37.0 + 37.0)), kNone, kNone},
      {"flat spectrum inside", Counts([](int) { return 37; }), 100, 200, 3737, 0,
       std::sqrt(3737 + 50.5 * 50.5 * (148.0 / 16 + 148.0 / 16)), kNone, kNone},
      // 100 + 2n: the straight background is exact, W * (100 + L + R); the
      // net counts fall from 3 at L to -3 at R.
      {"sloped background", Counts([](int n) { return 100 + 2 * n; }), 200, 260, 34160, 0,
       std::sqrt(34160 + 30.5 * 30.5 * (1988.0 / 16 + 2492.0 / 16)), kNone, kNone},
      // A plateau wider than the region: the edges are on it too.
      {"peak wider than the region", Counts([](int n) { return n >= 90 && n <= 120 ? 100 : 10; }), 100, 110, 1100,
       0, std::sqrt(1100 + 5.5 * 5.5 * (400.0 / 16 + 400.0 / 16)), kNone, kNone},
      // Counts 0, 60, 100, 100 at 100..103, then 0: the edge means are 0 and
      // 25, and the net counts stay above half the highest up to R, so there
      // is no width. The net counts are 0, 155/3, 250/3 and 75: their moment
      // about 100 is 1330/3, over the net area 210.
      {"peak running past the right cursor",
       Counts([](int n) { return n == 101 ? 60 : (n == 102 || n == 103) ? 100 : 0; }), 100, 103, 50, 210,
       std::sqrt(260 + 4.0 * (0.0 + 100.0 / 16)), 100 + 19.0 / 9, kNone},
      // A dip: the highest net count is 0.
      {"negative peak", Counts([](int n) { return n == 50 ? 20 : 100; }), 45, 55, 1100, -80,
       std::sqrt(1020 + 5.5 * 5.5 * (400.0 / 16 + 400.0 / 16)), kNone, kNone},
      // Negative counts are no counts: nothing under the root.
      {"negative counts", Counts([](int) { return -5; }), 10, 20, -55, 0, kNone, kNone, kNone},
      // 1024 times the largest count: every sum exact.
      {"largest counts", Counts([=](int) { return big; }), 1, 1024, 1024.0 * big, 0,
       std::sqrt(1024.0 * big + 512.0 * 512.0 * (2.0 * big)), kNone, kNone},
      // 0, 2^31 - 1, 0 at 500..502 on the smallest counts: net counts 2^31,
      // 2^32 - 1, 2^31, half the highest 2^31 - 1/2. The centroid is 501 (the
      // net counts are symmetric about it); the half height is crossed 2^-32
      // inside 500 and 502.
      {"extreme peak", Counts([=](int n) { return n == 501 ? big : (n == 500 || n == 502) ? 0 : small; }), 495, 507,
       13.0 * small, 8589934591.0, kNone, 501, 2 + std::ldexp(1.0, -31)},
      // A triangle 10, 20, 30, 20, 10 on a background of 10: net counts 0,
      // 10, 20, 10, 0 at 200..204, centred on 202. Half the highest is 10;
      // the first below it are 200 and 204, and the half height is reached
      // exactly at 201 and 203.
      {"triangle", Counts([](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; }), 198,
       206, 90, 40, std::sqrt(130 + 4.5 * 4.5 * (40.0 / 16 + 40.0 / 16)), 202, 2},
      // Lopsided: net counts 4, 20, 40, 10, 0 at 200..204, whose moment about
      // L = 198 is 2 * 4 + 3 * 20 + 4 * 40 + 5 * 10 = 278 over the net area 74.
      // Half is 20; the first below it are 200 and 203, so the half height is
      // crossed at 201 and 203 - 10/30.
      {"lopsided peak", Counts([](int n) { return n >= 200 && n <= 203 ? 10 + (n == 200 ? 4 : n == 201 ? 20 : n == 202 ? 40 : 10) : 10; }),
       206, 198, 90, 74, std::sqrt(164 + 4.5 * 4.5 * (40.0 / 16 + 40.0 / 16)), 198 + 278.0 / 74,
       (203 - 1.0 / 3) - 201},
      // Counts of -11 and a 1 at channel 500: the edge sums are both -32, and
      // 1 + (1/2)^2 * 2 * (-32 / 16) is exactly 0, which still has a root.
      {"nothing under the root", Counts([](int n) { return n == 500 ? 1 : -11; }), 500, 500, -8, 9, 0.0, 500,
       kNone},
      // Two equal peaks of 20 net counts with 0 between: the first is the
      // peak for the width, from 0 on its left to 0 on its right, crossing
      // half at +-0.5; the centroid is midway between the two.
      {"two equal peaks, the first at an odd step from L", Counts([](int n) { return n == 200 || n == 203 ? 30 : 10; }),
       197, 206, 100, 40, std::sqrt(140 + 5.0 * 5.0 * (40.0 / 16 + 40.0 / 16)), 201.5, 1},
      {"two equal peaks, the first at an even step from L", Counts([](int n) { return n == 199 || n == 202 ? 30 : 10; }),
       197, 206, 100, 40, std::sqrt(140 + 5.0 * 5.0 * (40.0 / 16 + 40.0 / 16)), 200.5, 1},
      // Positions outside 1..1024 are clamped as the sliders clamp them.
      {"cursors clamped", Counts([](int) { return 37; }), -5, 5000, 37888, 0,
       std::sqrt(37888 + 512.0 * 512.0 * (37.0 + 37.0)), kNone, kNone},
  };
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", cursors reversed" : ""));
      const RegionReport r = reversed ? ReportRegion(c.b, c.a, c.spectrum) : ReportRegion(c.a, c.b, c.spectrum);
      EXPECT_DOUBLE_EQ(r.background, c.background);
      EXPECT_DOUBLE_EQ(r.netArea, c.netArea);
      ExpectSame(r.netAreaSigma, c.sigma, "net_area_sigma");
      ExpectSame(r.centroid, c.centroid, "centroid");
      ExpectSame(r.fwhm, c.fwhm, "fwhm");
    }
  }
}

// Gaussian peaks, against the curve they were sampled from: the centre
// within a quarter channel, the FWHM within 2 % of 2.3548 sigma, the net
// area within 1 % of height * sigma * sqrt(2 pi).
TEST(ReportRegion, GaussianPeaksOnFlatAndSlopedBackgrounds) {
  struct Case {
    const char* name;
    double height, centre, sigma;
    std::function<double(int)> background;
    std::int32_t a, b;
  };
  const Case cases[] = {
      {"flat, centre on a channel", 1000, 512.0, 4.0, [](int) { return 50.0; }, 492, 532},
      {"flat, centre off a channel", 1000, 512.3, 4.0, [](int) { return 50.0; }, 532, 492},
      {"flat, centre between channels", 1000, 512.5, 4.0, [](int) { return 50.0; }, 492, 533},
      {"flat, wide and low", 200, 300.75, 6.0, [](int) { return 20.0; }, 270, 332},
      {"sloped", 1000, 230.4, 4.0, [](int n) { return 100.0 + 2.0 * n; }, 205, 256},
      {"falling slope", 800, 700.2, 5.0, [](int n) { return 3000.0 - 2.5 * n; }, 672, 728},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegionReport r = ReportRegion(c.a, c.b, GaussianOn(c.height, c.centre, c.sigma, c.background));
    const double trueArea = c.height * c.sigma * std::sqrt(2 * std::acos(-1.0));
    EXPECT_NEAR(r.netArea, trueArea, 0.01 * trueArea);
    ASSERT_TRUE(r.centroid.has_value());
    EXPECT_NEAR(*r.centroid, c.centre, 0.25);
    ASSERT_TRUE(r.fwhm.has_value());
    EXPECT_NEAR(*r.fwhm, 2.3548 * c.sigma, 0.02 * 2.3548 * c.sigma);
    // Counting statistics: at least the root of the peak's own counts.
    ASSERT_TRUE(r.netAreaSigma.has_value());
    EXPECT_GT(*r.netAreaSigma, std::sqrt(trueArea));
  }
}

// The detection limits, and the report on the difference with a background
// spectrum, worked by hand from their definitions. s0^2 is the variance of
// the net area without a peak, worked out here; the limits follow from it:
// critical level K s0, detection limit K^2 + 2 K s0, that per second.
TEST(ReportRegion, LimitsAndBackgroundsWorkedByHand) {
  struct Case {
    const char* name;
    SpectrumRecord spectrum;
    std::optional<SpectrumRecord> background;
    std::int32_t a, b;
    double background_, netArea;
    std::optional<double> sigma, centroid, fwhm;
    std::optional<double> nullVariance;       // s0^2; none when it is negative
    std::optional<double> backgroundArea, scale;  // k sum(b) over L..R, and k
  };
  const auto flat = [](std::int32_t count) { return Counts([=](int) { return count; }); };
  // 10 counts a channel, a triangle 0, 10, 20, 10, 0 on them at 200..204,
  // and a line of 8 counts at 300 that the room gives too: its background,
  // measured for half the time, has 2 a channel and 4 more at 300.
  const SpectrumRecord sample = Counts([](int n) {
    return 10 + (n >= 200 && n <= 204 ? 10 * (2 - std::abs(n - 202)) : 0) + (n == 300 ? 8 : 0);
  });
  const SpectrumRecord room = Lasting(300, Counts([](int n) { return n == 300 ? 6 : 2; }));
  const Case cases[] = {
      // Without a background: s0^2 = background + (W/2)^2 (SL/nL^2 + SR/nR^2).
      {"flat", flat(37), std::nullopt, 100, 200, 3737, 0, std::sqrt(3737 + 50.5 * 50.5 * (148.0 / 16 + 148.0 / 16)),
       kNone, kNone, 3737 + 50.5 * 50.5 * (148.0 / 16 + 148.0 / 16), kNone, kNone},
      // Edges of one channel (1 alone) and four (5..8, 26 counts).
      {"ramp touching channel 1", Counts([](int n) { return n; }), std::nullopt, 1, 5, 18.75, -3.75,
       std::sqrt(15 + 6.25 * (1 + 26.0 / 16)), kNone, kNone, 18.75 + 6.25 * (1 + 26.0 / 16), kNone, kNone},
      {"ramp touching channel 1024", Counts([](int n) { return 1025 - n; }), std::nullopt, 1020, 1024, 18.75, -3.75,
       std::sqrt(15 + 6.25 * (26.0 / 16 + 1)), kNone, kNone, 18.75 + 6.25 * (26.0 / 16 + 1), kNone, kNone},
      // W = 1: edges 497..500 and 500..503, 480 counts each.
      {"one channel", Counts([](int n) { return n == 500 ? 180 : 100; }), std::nullopt, 500, 500, 120, 60,
       std::sqrt(180 + 0.25 * (30 + 30)), 500, kNone, 120 + 0.25 * (30 + 30), kNone, kNone},
      // The line at 300 is a peak of 8 counts over the 90 of the line.
      {"the room's line, nothing subtracted", sample, std::nullopt, 296, 304, 90, 8,
       std::sqrt(98 + 20.25 * (40.0 / 16 + 40.0 / 16)), 300, 1, 90 + 20.25 * 5, kNone, kNone},
      // No duration: limits, but none per second.
      {"no duration", Lasting(0, sample), std::nullopt, 198, 206, 90, 40,
       std::sqrt(130 + 20.25 * 5), 202, 2, 90 + 20.25 * 5, kNone, kNone},
      // Negative counts: -55 + 5.5^2 (-20/16 - 20/16) < 0.
      {"negative counts", flat(-5), std::nullopt, 10, 20, -55, 0, kNone, kNone, kNone, kNone, kNone, kNone},

      // With a background, k = t / t_b; d = c - k b, each channel's variance c + k^2 b;
      // s0^2 = background + (W/2)^2 (VL/nL^2 + VR/nR^2) + (k + k^2) sum(b).
      // Twice as long (k = 1/2): d = 100 - 5 = 95, variance 100 + 10/4 =
      // 102.5, the edges' VL = VR = 410. Nothing but background: s0 is the
      // net area's own sigma.
      {"background twice as long", Lasting(600, flat(100)), Lasting(1200, flat(10)), 100, 200, 101 * 95, 0,
       std::sqrt(101 * 102.5 + 50.5 * 50.5 * (410.0 / 16 + 410.0 / 16)), kNone, kNone,
       101 * 95 + 50.5 * 50.5 * (410.0 / 16 + 410.0 / 16) + 0.75 * 1010, 505, 0.5},
      // Half as long (k = 2): d is 6 a channel, the triangle on it; the
      // variances 18 a channel, the triangle's 40 counts more in 198..206.
      // The edges' VL = VR = 72; 18 counts of the room's in the region.
      {"background half as long, the sample's own peak", sample, room, 198, 206, 54, 40,
       std::sqrt(202 + 20.25 * (72.0 / 16 + 72.0 / 16)), 202, 2, 54 + 20.25 * 9 + 6 * 18, 36, 2},
      // The room's line is gone: d is 6 at 300 too (18 - 2 * 6), its
      // variance 18 + 4 * 6 = 42; the room gave 8 * 2 + 6 = 22 counts.
      {"background half as long, the room's line", sample, room, 296, 304, 54, 0,
       std::sqrt(8 * 18 + 42 + 20.25 * 9), kNone, kNone, 54 + 20.25 * 9 + 6 * 22, 44, 2},
      // Four times as long (k = 1/4), one channel at 1024: d = 40 - 4, its
      // variance 40 + 16/16; edges 1021..1024 (VL = 164) and 1024 alone (41).
      {"one channel at 1024, background four times as long", Lasting(300, flat(40)), Lasting(1200, flat(16)), 1024,
       1024, 36, 0, std::sqrt(41 + 0.25 * (164.0 / 16 + 41)), kNone, kNone, 36 + 0.25 * (164.0 / 16 + 41) + 0.3125 * 16,
       4, 0.25},
      // c = 20 + n, b = 4 (k = 1/4): d = 19 + n, variance 20.25 + n. Left
      // edge channel 1 alone (20, VL = 21.25), right edge 3..6 (mean 23.5,
      // VR = 99); the region holds 63 of d.
      {"ramp touching channel 1 less a background", Lasting(100, Counts([](int n) { return 20 + n; })),
       Lasting(400, flat(4)), 3, 1, 65.25, -2.25, std::sqrt(66.75 + 2.25 * (21.25 + 99.0 / 16)), kNone, kNone,
       65.25 + 2.25 * (21.25 + 99.0 / 16) + 0.3125 * 12, 3, 0.25},
      // Negative counts again: d = -8 - 4, variance -8 + 4; s0^2 = -132 +
      // 5.5^2 (-16/16 - 16/16) + 2 * 44 < 0.
      {"negative counts less a background", Lasting(100, flat(-8)), Lasting(100, flat(4)), 10, 20, -132, 0, kNone,
       kNone, kNone, kNone, 44, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScaledBackground> scaled;
    if (c.background) {
      const Result<ScaledBackground> made = ScaleBackground(c.spectrum.words, c.background->words);
      ASSERT_TRUE(made) << made.Why();
      scaled = *made;
    }
    const RegionReport r = ReportRegion(c.a, c.b, c.spectrum, nullptr, scaled ? &*scaled : nullptr);
    EXPECT_DOUBLE_EQ(r.background, c.background_);
    EXPECT_DOUBLE_EQ(r.netArea, c.netArea);
    ExpectSame(r.netAreaSigma, c.sigma, "net_area_sigma");
    ExpectSame(r.centroid, c.centroid, "centroid");
    ExpectSame(r.fwhm, c.fwhm, "fwhm");
    const std::optional<double> critical =
        c.nullVariance ? std::optional<double>(1.6448536269514722 * std::sqrt(*c.nullVariance)) : kNone;
    const std::optional<double> limit =
        critical ? std::optional<double>(1.6448536269514722 * 1.6448536269514722 + 2 * *critical) : kNone;
    const std::int32_t t = c.spectrum.words[0];
    ExpectSame(r.criticalLevel, critical, "critical_level");
    ExpectSame(r.detectionLimit, limit, "detection_limit");
    ExpectSame(r.detectionLimitPerSecond, limit && t > 0 ? std::optional<double>(*limit / t) : kNone,
               "detection_limit_per_s");
    ExpectSame(r.backgroundSpectrumArea, c.backgroundArea, "background_spectrum_area");
    ExpectSame(r.backgroundSpectrumScale, c.scale, "background_spectrum_scale");
    // The Area and its rate stay the gross counts.
    EXPECT_EQ(r.region.area, SummariseRegion(c.a, c.b, c.spectrum).area);
  }
}

// A background of no counts changes nothing but adds its two columns; the
// spectrum less itself leaves nothing net, with the variance of both.
TEST(ReportRegion, BackgroundsOfNothingAndOfItself) {
  const SpectrumRecord peak = GaussianOn(1000, 512.3, 4.0, [](int n) { return 300.0 - n / 8.0; });
  const SpectrumRecord nothing = Lasting(7, Counts([](int) { return 0; }));
  const Result<ScaledBackground> empty = ScaleBackground(peak.words, nothing.words);
  ASSERT_TRUE(empty);
  const RegionReport plain = ReportRegion(492, 533, peak);
  const RegionReport less = ReportRegion(492, 533, peak, nullptr, &*empty);
  EXPECT_EQ(less.background, plain.background);
  EXPECT_EQ(less.netArea, plain.netArea);
  EXPECT_EQ(less.netAreaSigma, plain.netAreaSigma);
  EXPECT_EQ(less.centroid, plain.centroid);
  EXPECT_EQ(less.fwhm, plain.fwhm);
  EXPECT_EQ(less.criticalLevel, plain.criticalLevel);
  EXPECT_EQ(less.detectionLimit, plain.detectionLimit);
  EXPECT_EQ(less.backgroundSpectrumArea, 0.0);
  EXPECT_EQ(less.backgroundSpectrumScale, 600.0 / 7);
  EXPECT_FALSE(plain.backgroundSpectrumArea || plain.backgroundSpectrumScale);

  const Result<ScaledBackground> itself = ScaleBackground(peak.words, peak.words);
  ASSERT_TRUE(itself);
  const RegionReport none = ReportRegion(492, 533, peak, nullptr, &*itself);
  EXPECT_EQ(none.netArea, 0);
  EXPECT_EQ(none.background, 0);
  EXPECT_FALSE(none.centroid || none.fwhm);
  ASSERT_TRUE(none.netAreaSigma && plain.netAreaSigma);
  EXPECT_DOUBLE_EQ(*none.netAreaSigma, *plain.netAreaSigma * std::sqrt(2.0));
  EXPECT_EQ(none.backgroundSpectrumArea, static_cast<double>(plain.region.area));
}

// Nothing can be scaled by a time of 0 or less: the background's is checked
// first (it is read once), then the spectrum's.
TEST(ScaleBackground, RefusesDurationsOfZeroOrLess) {
  SpectrumRecord spectrum = Counts([](int) { return 5; });
  SpectrumRecord background = Counts([](int) { return 1; });
  for (const std::int32_t t : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(t);
    background.words[0] = t;
    const Result<ScaledBackground> bad = ScaleBackground(spectrum.words, background.words);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.Fault().part, 1);
    EXPECT_EQ(bad.Why(), "its duration is " + std::to_string(t) + " s: a background spectrum needs a positive one");
    EXPECT_FALSE(CheckBackgroundDuration(t));
    background.words[0] = 1800;
    spectrum.words[0] = t;
    const Result<ScaledBackground> unscalable = ScaleBackground(spectrum.words, background.words);
    ASSERT_FALSE(unscalable);
    EXPECT_EQ(unscalable.Fault().part, 0);
    EXPECT_EQ(unscalable.Why(), "its duration is " + std::to_string(t) + " s: the background cannot be scaled to it");
    spectrum.words[0] = 600;
  }
  background.words[0] = INT32_MAX;
  const Result<ScaledBackground> scaled = ScaleBackground(spectrum.words, background.words);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->scale, 600.0 / INT32_MAX);
  EXPECT_EQ(scaled->words, &background.words);
  EXPECT_TRUE(CheckBackgroundDuration(1));
}

TEST(ReportRegion, APeakOutsideTheRegionHasNoCentroidOrWidth) {
  const SpectrumRecord s = GaussianOn(1000, 512.0, 4.0, [](int) { return 50.0; });
  // On its flank the net counts rise to the right cursor: no half height
  // there. The flank bends away from the straight line between the edges, so
  // the net area is negative: no centroid either. Far from it nothing is net.
  for (const auto& [a, b] : {std::pair{480, 505}, std::pair{540, 520}, std::pair{600, 700}}) {
    SCOPED_TRACE(std::to_string(a) + ".." + std::to_string(b));
    const RegionReport r = ReportRegion(a, b, s);
    EXPECT_LE(r.netArea, 0);
    EXPECT_FALSE(r.centroid.has_value());
    EXPECT_FALSE(r.fwhm.has_value());
  }
}

// Noise-free Gaussians (each channel the integral of the curve over it, in
// large counts so that whole counts round off nothing that matters), with
// sigma 2 to 6 and the centre at 21 places from one channel to the next: the
// centroid over a region of +-6 sigma finds the centre within 0.02 channel,
// wherever it falls between channels.
TEST(ReportRegion, TheCentroidHasNoBiasBetweenChannels) {
  const double root2 = std::sqrt(2.0);
  for (const double sigma : {2.0, 3.0, 4.0, 5.0, 6.0}) {
    for (int step = 0; step <= 20; ++step) {
      const double centre = 400 + step / 20.0;
      SCOPED_TRACE("sigma " + std::to_string(sigma) + ", centre " + std::to_string(centre));
      const SpectrumRecord s = Counts([&](int n) {
        const double inside = std::erf((n + 0.5 - centre) / (root2 * sigma)) - std::erf((n - 0.5 - centre) / (root2 * sigma));
        return static_cast<std::int32_t>(std::lround(1e8 * inside / 2));
      });
      const int reach = static_cast<int>(std::ceil(6 * sigma));
      const RegionReport r = ReportRegion(400 - reach, 401 + reach, s);
      ASSERT_TRUE(r.centroid.has_value());
      EXPECT_NEAR(*r.centroid, centre, 0.02);
    }
  }
}

TEST(ReportFields, HeaderAndRowsForBothColumnSets) {
  EXPECT_EQ(ReportHeader(ReportColumns::SpectrumOnly, ','), "file,duration_s,upper_edge");
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, ','),
            "file,duration_s,upper_edge,left_pos,left_count,right_pos,right_count,area,area_per_s,"
            "background,net_area,net_area_sigma,centroid,fwhm,net_area_per_s,net_area_per_s_sigma,mtime,"
            "critical_level,detection_limit,detection_limit_per_s");
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, '\t'),
            "file\tduration_s\tupper_edge\tleft_pos\tleft_count\tright_pos\tright_count\tarea\tarea_per_s\t"
            "background\tnet_area\tnet_area_sigma\tcentroid\tfwhm\tnet_area_per_s\tnet_area_per_s_sigma\tmtime\t"
            "critical_level\tdetection_limit\tdetection_limit_per_s");

  SpectrumRecord ramp = Counts([](int n) { return n; });
  ramp.words[0] = 600;
  ramp.upperEdge = 1126;
  std::string row = "f";
  AppendReportFields(row, ReportColumns::SpectrumOnly, ',', 5, 1, ramp);
  EXPECT_EQ(row, "f,600,1126");
  // Area 15 in 600 s; the report of the ramp worked above, its root as the
  // shortest decimal that reads back (Python's repr gives the same digits),
  // the net area and its root over 600 s, the file's time, and the limits
  // of s0^2 = 18.75 + 2.5^2 (1 + 26/16) = 35.15625.
  row = "f";
  AppendReportFields(row, ReportColumns::WithRegion, ',', 5, 1, ramp, 1709210096);
  EXPECT_EQ(row, "f,600,1126,1,1,5,5,15,0.025,18.75,-3.75,5.604127942864974,,,-0.00625,0.00934021323810829,"
                 "2024-02-29T12:34:56Z,9.7527822726667,22.211107999428812,0.037018513332381354");
  // No time known: an empty field.
  row = "f";
  AppendReportFields(row, ReportColumns::WithRegion, ',', 5, 1, ramp);
  EXPECT_EQ(row, "f,600,1126,1,1,5,5,15,0.025,18.75,-3.75,5.604127942864974,,,-0.00625,0.00934021323810829,,"
                 "9.7527822726667,22.211107999428812,0.037018513332381354");

  // The triangle: every field filled; no duration to divide by. s0^2 =
  // 90 + 4.5^2 (40/16 + 40/16).
  SpectrumRecord triangle = Counts([](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; });
  triangle.words[0] = 0;
  triangle.upperEdge = 33;
  row.clear();
  AppendReportFields(row, ReportColumns::WithRegion, '\t', 206, 198, triangle, -1);
  EXPECT_EQ(row, "\t0\t33\t198\t10\t206\t10\t130\t\t90\t40\t15.20690632574555\t202\t2\t\t\t1969-12-31T23:59:59Z"
                 "\t22.747201709127822\t48.199946872351056\t");
  // A negative duration gives no rates either.
  triangle.words[0] = -1;
  row.clear();
  AppendReportFields(row, ReportColumns::WithRegion, ',', 206, 198, triangle, 0);
  EXPECT_EQ(row, ",-1,33,198,10,206,10,130,,90,40,15.20690632574555,202,2,,,1970-01-01T00:00:00Z,22.747201709127822,"
                 "48.199946872351056,");

  // Extreme counts: the area beyond 32 bits, and no root of a negative.
  SpectrumRecord extreme = Counts([](int n) { return n == 501 ? INT32_MAX : (n == 500 || n == 502) ? 0 : INT32_MIN; });
  extreme.words[0] = 3;
  extreme.upperEdge = INT32_MIN;
  row.clear();
  AppendReportFields(row, ReportColumns::WithRegion, ',', 495, 507, extreme);
  // With no uncertainty, none per second, and no limits.
  EXPECT_EQ(row, ",3,-2147483648,495,-2147483648,507,-2147483648,-19327352833,-6.44245e+09,-27917287424,8589934591,,"
                 "501,2.0000000004656613,2863311530.3333335,,,,,");
}

// The fields of a row, split at `separator` (no quoting in these rows).
std::vector<std::string> Fields(const std::string& row, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = row.find(separator, start);
    fields.push_back(row.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

TEST(ReportFields, EnergyColumnsFollowTheTimeWithACalibration) {
  // Coefficients of few binary digits, so that every energy below is exact
  // and its shortest decimal is the one written here: E(n) = 10 + n/2 + n^2/512.
  const Calibration quadratic{10, 0.5, 1.0 / 512};
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, ',', &quadratic),
            "file,duration_s,upper_edge,left_pos,left_count,right_pos,right_count,area,area_per_s,"
            "background,net_area,net_area_sigma,centroid,fwhm,net_area_per_s,net_area_per_s_sigma,mtime,"
            "critical_level,detection_limit,detection_limit_per_s,left_keV,right_keV,centroid_keV,fwhm_keV");
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, '\t', &quadratic),
            ReportHeader(ReportColumns::WithRegion, '\t') + "\tleft_keV\tright_keV\tcentroid_keV\tfwhm_keV");
  // The spectrum's own columns have no region to give energies of.
  EXPECT_EQ(ReportHeader(ReportColumns::SpectrumOnly, ',', &quadratic), "file,duration_s,upper_edge");
  std::string spectrumOnly;
  AppendReportFields(spectrumOnly, ReportColumns::SpectrumOnly, ',', 1, 5, Counts([](int n) { return n; }), 0,
                     &quadratic);
  EXPECT_EQ(spectrumOnly, ",600,0");

  struct Case {
    const char* name;
    SpectrumRecord spectrum;
    std::int32_t a, b;
    std::optional<std::int64_t> modified;
    const char* withoutEnergies;  // the row as it is without a calibration
    const char* energies;         // what the calibration appends
  };
  const Case cases[] = {
      // The triangle of 5 channels: centroid 202, FWHM 2. E(198) = 109 +
      // 39204/512, E(206) = 113 + 42436/512, E(202) = 111 + 40804/512, and
      // E(203) - E(201) = 1 + 808/512.
      {"triangle", Counts([](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; }), 206,
       198, 0, ",600,0,198,10,206,10,130,0.216667,90,40,15.20690632574555,202,2,0.06666666666666667,"
       "0.025344843876242584,1970-01-01T00:00:00Z,22.747201709127822,48.199946872351056,0.08033324478725176",
       ",185.5703125,195.8828125,190.6953125,2.578125"},
      // No centroid and no width: only the cursors' energies, E(1) and E(5),
      // after an empty time.
      {"ramp", Counts([](int n) { return n; }), 5, 1, std::nullopt,
       ",600,0,1,1,5,5,15,0.025,18.75,-3.75,5.604127942864974,,,-0.00625,0.00934021323810829,,9.7527822726667,"
       "22.211107999428812,0.037018513332381354",
       ",10.501953125,12.548828125,,"},
      // A width (a bump of 10 net counts at 115, half crossed at 114.5 and
      // 115.5) but no centroid (a dip of 1000 below the line at 105 makes the
      // net area -990): the width in keV needs both, so it stays empty.
      // E(100) = 60 + 10000/512, E(120) = 70 + 14400/512.
      {"width without a centroid", Counts([](int n) { return n == 105 ? 0 : n == 115 ? 1010 : 1000; }), 100, 120,
       std::nullopt,
       ",600,0,100,1000,120,1000,20010,33.35,21000,-990,274.1076430893528,,1,-1.65,0.456846071815588,,"
       "453.8276054219413,910.360754297978,1.5172679238299633",
       ",79.53125,98.125,,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string without;
    AppendReportFields(without, ReportColumns::WithRegion, ',', c.a, c.b, c.spectrum, c.modified);
    EXPECT_EQ(without, c.withoutEnergies);
    std::string with;
    AppendReportFields(with, ReportColumns::WithRegion, ',', c.a, c.b, c.spectrum, c.modified, &quadratic);
    EXPECT_EQ(with, std::string(c.withoutEnergies) + c.energies);
  }
}

// A background's two columns come after the limits and before the keV
// columns; the row is the difference's report. The sample and its room
// background of the hand-worked cases, k = 2.
TEST(ReportFields, BackgroundColumnsFollowTheLimits) {
  const Calibration quadratic{10, 0.5, 1.0 / 512};
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, ',', nullptr, true),
            ReportHeader(ReportColumns::WithRegion, ',') + ",background_spectrum_area,background_spectrum_scale");
  EXPECT_EQ(ReportHeader(ReportColumns::WithRegion, '\t', &quadratic, true),
            ReportHeader(ReportColumns::WithRegion, '\t') +
                "\tbackground_spectrum_area\tbackground_spectrum_scale\tleft_keV\tright_keV\tcentroid_keV\tfwhm_keV");
  EXPECT_EQ(ReportHeader(ReportColumns::SpectrumOnly, ',', &quadratic, true), "file,duration_s,upper_edge");

  const SpectrumRecord sample = Counts([](int n) {
    return 10 + (n >= 200 && n <= 204 ? 10 * (2 - std::abs(n - 202)) : 0) + (n == 300 ? 8 : 0);
  });
  const SpectrumRecord room = Lasting(300, Counts([](int n) { return n == 300 ? 6 : 2; }));
  const Result<ScaledBackground> scaled = ScaleBackground(sample.words, room.words);
  ASSERT_TRUE(scaled);
  std::string row;
  AppendReportFields(row, ReportColumns::WithRegion, ',', 206, 198, sample, 0, &quadratic, &*scaled);
  // The gross Area 130 and its rate; background 54 and net 40 of the
  // difference, sqrt(384.25) and the rates; the limits of s0^2 = 344.25;
  // 36 counts of the room's at k = 2; the energies as without a background.
  EXPECT_EQ(row, ",600,0,198,10,206,10,130,0.216667,54,40,19.60229578391266,202,2,0.06666666666666667,"
                 "0.03267049297318776,1970-01-01T00:00:00Z,30.518573591705525,63.74269063750646,0.10623781772917744,"
                 "36,2,185.5703125,195.8828125,190.6953125,2.578125");
  const std::vector<std::string> fields = Fields(row, ',');
  EXPECT_EQ(fields.size(), Fields(ReportHeader(ReportColumns::WithRegion, ',', &quadratic, true), ',').size());
}

TEST(ReportFields, EnergyWidthKeepsItsDigitsBesideALargeOffset) {
  // E(n) = 10^15 + 0.3 n: the energies near 10^15 are on a grid of 1/8 keV,
  // so E(203) - E(201) taken as a difference would be 0.625; the width is
  // 2 channels of 0.3 keV.
  const Calibration offset{1e15, 0.3, 0};
  const SpectrumRecord triangle =
      Counts([](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; });
  std::string row;
  AppendReportFields(row, ReportColumns::WithRegion, ',', 198, 206, triangle, std::nullopt, &offset);
  const std::vector<std::string> fields = Fields(row, ',');
  ASSERT_EQ(fields.size(), 24u);  // an empty file name first
  EXPECT_EQ(fields.back(), "0.6");
}

// Net counts below the straight line are negative weights: beside a steep
// edge they can put the weighted mean outside L..R, where it says nothing
// of the peak. It is left empty then, as is its energy and (needing it) the
// width's.
TEST(ReportRegion, ACentroidOutsideItsRegionIsEmpty) {
  // A steep edge falling from 100 counts (channels 15..18) to 10 (27..30),
  // and a peak at 25 beside it. The line from 100 at 18 to 10 at 27 falls
  // 10 a channel; the net counts at 19..26 are -50, -60, -60, -50, -40, 60,
  // 170 and 80: the net area 600 - 550 = 50, their moment about 18 is 1440,
  // so the mean is 18 + 1440 / 50 = 46.8. The width is the peak's own: half
  // of 170 crossed at 24 + 25/110 and 26 - 5/90.
  const std::int32_t edge[] = {100, 40, 20, 10, 10, 10, 100, 200, 100, 10};
  const SpectrumRecord steep = Counts([&](int n) { return n <= 18 ? 100 : n <= 27 ? edge[n - 18] : 10; });
  const RegionReport r = ReportRegion(18, 27, steep);
  EXPECT_DOUBLE_EQ(r.netArea, 50);
  EXPECT_FALSE(r.centroid.has_value());
  ASSERT_TRUE(r.fwhm.has_value());
  EXPECT_DOUBLE_EQ(*r.fwhm, (26 - 5.0 / 90) - (24 + 25.0 / 110));
  // Around the peak alone, clear of the edge, it has its centroid.
  const std::optional<double> alone = ReportRegion(23, 27, steep).centroid;
  ASSERT_TRUE(alone.has_value());
  EXPECT_NEAR(*alone, 25, 0.1);

  // The row: no centroid, and of the energies only the cursors'. E(n) = 2n.
  const Calibration linear{0, 2, 0};
  std::string row;
  AppendReportFields(row, ReportColumns::WithRegion, ',', 18, 27, steep, std::nullopt, &linear);
  std::vector<std::string> fields = Fields(row, ',');
  ASSERT_EQ(fields.size(), 24u);  // an empty file name first
  EXPECT_EQ(fields[12], "");
  EXPECT_NE(fields[13], "");
  EXPECT_EQ(fields[20], "36");
  EXPECT_EQ(fields[21], "54");
  EXPECT_EQ(fields[22], "");
  EXPECT_EQ(fields[23], "");

  // Extreme weights: -2e9 at 101 and 2e9 + 1 at 109 on zeros, a net area of
  // 1 whose mean would be channel 16000000109.
  const SpectrumRecord extreme = Counts([](int n) { return n == 101 ? -2000000000 : n == 109 ? 2000000001 : 0; });
  EXPECT_FALSE(ReportRegion(100, 110, extreme).centroid.has_value());
  EXPECT_DOUBLE_EQ(ReportRegion(100, 110, extreme).netArea, 1);
  row.clear();
  const Calibration steepCurve{0, 1, 1e300};
  AppendReportFields(row, ReportColumns::WithRegion, ',', 100, 110, extreme, std::nullopt, &steepCurve);
  fields = Fields(row, ',');
  ASSERT_EQ(fields.size(), 24u);
  EXPECT_EQ(fields[20], "1.0000000000000001e+304");
  EXPECT_EQ(fields[21], "1.21e+304");
  EXPECT_EQ(fields[22], "");
  EXPECT_EQ(fields[23], "");
}

// The half-height width of a narrow peak reads wide: a Gaussian whose FWHM
// is 2.0 channels, binned as a detector bins it (each channel the integral
// over its width, in counts large enough that rounding is nothing), reads
// 2.17 with its centre on a channel and 2.41 midway between two; the
// straight line between samples cuts the rounded top short of the curve,
// and binning alone widens it to 2.11. Wider peaks come closer: a true 6.0
// reads 6.04 to 6.15.
TEST(ReportRegion, TheWidthOfANarrowPeakReadsWide) {
  const double root2 = std::sqrt(2.0);
  const double sigmaPerFwhm = 1 / (2 * std::sqrt(2 * std::log(2.0)));
  const struct {
    double fwhm;
    double fewest, most;  // the range of what the report reads
  } cases[] = {{2.0, 2.16, 2.42}, {6.0, 6.03, 6.16}};
  for (const auto& c : cases) {
    const double sigma = c.fwhm * sigmaPerFwhm;
    double fewest = HUGE_VAL;
    double most = -HUGE_VAL;
    for (int step = 0; step <= 20; ++step) {
      const double centre = 500 + step / 20.0;
      SCOPED_TRACE("FWHM " + std::to_string(c.fwhm) + ", centre " + std::to_string(centre));
      const SpectrumRecord s = Counts([&](int n) {
        const double inside = std::erf((n + 0.5 - centre) / (root2 * sigma)) - std::erf((n - 0.5 - centre) / (root2 * sigma));
        return static_cast<std::int32_t>(std::lround(1e8 * inside / 2));
      });
      const int reach = static_cast<int>(std::ceil(4 * c.fwhm));
      const RegionReport r = ReportRegion(500 - reach, 501 + reach, s);
      ASSERT_TRUE(r.fwhm.has_value());
      fewest = std::min(fewest, *r.fwhm);
      most = std::max(most, *r.fwhm);
    }
    EXPECT_GE(fewest, c.fewest) << c.fwhm;
    EXPECT_LE(most, c.most) << c.fwhm;
    // The spread is real: it depends on where the centre falls.
    EXPECT_GT(most - fewest, (c.most - c.fewest) / 2) << c.fwhm;
  }
}

// Every figure the row, the window and the clipboard show comes from the
// one report: its rates and energies are the ones the row writes.
TEST(ReportRegion, RatesAndEnergiesAreTheRowsFigures) {
  const SpectrumRecord triangle =
      Counts([](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; });
  const Calibration quadratic{10, 0.5, 1.0 / 512};
  const RegionReport r = ReportRegion(206, 198, triangle, &quadratic);
  EXPECT_EQ(r.region.left, 198);
  EXPECT_EQ(r.region.right, 206);
  EXPECT_EQ(r.region.area, 130);
  ASSERT_TRUE(r.areaPerSecond && r.netAreaPerSecond && r.netAreaPerSecondSigma && r.netAreaSigma);
  EXPECT_EQ(*r.areaPerSecond, 130.0 / 600);
  EXPECT_EQ(*r.netAreaPerSecond, 40.0 / 600);
  EXPECT_EQ(*r.netAreaPerSecondSigma, *r.netAreaSigma / 600);
  // E(198), E(206), E(202), and f (a1 + 2 a2 c) = 2 (0.5 + 202/256), all exact.
  EXPECT_EQ(r.leftEnergy, 109 + 39204.0 / 512);
  EXPECT_EQ(r.rightEnergy, 113 + 42436.0 / 512);
  EXPECT_EQ(r.centroidEnergy, 111 + 40804.0 / 512);
  EXPECT_EQ(r.fwhmEnergy, 1 + 808.0 / 512);
  // No calibration, no energies; no duration, no rates.
  SpectrumRecord still = triangle;
  still.words[0] = 0;
  const RegionReport plain = ReportRegion(206, 198, still);
  EXPECT_FALSE(plain.leftEnergy || plain.rightEnergy || plain.centroidEnergy || plain.fwhmEnergy);
  EXPECT_FALSE(plain.areaPerSecond || plain.netAreaPerSecond || plain.netAreaPerSecondSigma);
  // Counts from elsewhere, laid out as a file's words, give the same.
  const RegionReport fromWords = ReportRegion(198, 206, triangle.words, &quadratic);
  EXPECT_EQ(fromWords.netArea, r.netArea);
  EXPECT_EQ(fromWords.centroid, r.centroid);
  EXPECT_EQ(fromWords.fwhmEnergy, r.fwhmEnergy);
}

// A locale whose decimal point is a comma, as in much of Europe.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ReportFields, NumbersHaveAPointWhateverTheLocale) {
  SpectrumRecord ramp = Counts([](int n) { return n; });
  ramp.upperEdge = 1126;
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  std::string row;
  AppendReportFields(row, ReportColumns::WithRegion, ';', 1, 5, ramp, 951782400);
  std::locale::global(previous);
  EXPECT_EQ(row, ";600;1126;1;1;5;5;15;0.025;18.75;-3.75;5.604127942864974;;;-0.00625;0.00934021323810829;"
                 "2000-02-29T00:00:00Z;9.7527822726667;22.211107999428812;0.037018513332381354");
}

TEST(ReportFields, QuotingAsRfc4180) {
  struct Case {
    const char* text;
    char separator;
    const char* quoted;
  };
  const Case cases[] = {
      {"", ',', ""},
      {"runs/run7.dat", ',', "runs/run7.dat"},
      {"run 7, cold.dat", ',', "\"run 7, cold.dat\""},
      {"say \"cold\".dat", ',', "\"say \"\"cold\"\".dat\""},
      {"two\nlines", ',', "\"two\nlines\""},
      {"cr\r", ',', "\"cr\r\""},
      {"run 7, cold.dat", '\t', "run 7, cold.dat"},
      {"tab\there", '\t', "\"tab\there\""},
      {"tab\there", ',', "tab\there"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteField(c.text, c.separator), c.quoted) << c.text;
}
