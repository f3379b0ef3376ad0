#include "tavrin/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace tavrin;

TEST(Calibration, TextsAcceptedAndRefused) {
  const struct {
    const char* text;
    std::optional<Calibration> accepted;
    const char* why;  // a part of the reason when refused
  } cases[] = {
      {"0,1", Calibration{0, 1, 0}, ""},
      {"-1.5,2.9", Calibration{-1.5, 2.9, 0}, ""},
      {" 1.5 , 2.9 ,1e-4", Calibration{1.5, 2.9, 1e-4}, ""},
      {"+3,+0.5,-1e-5", Calibration{3, 0.5, -1e-5}, ""},  // turns over only past 25,000
      {"0,1,0.01", Calibration{0, 1, 0.01}, ""},
      {"1.7e308,1e305,0", std::nullopt, "not a finite number over channels"},  // E(1024) overflows
      {"0,1e306,1e306", std::nullopt, "not a finite number over channels"},
      {"1", std::nullopt, "two or three numbers"},
      {"", std::nullopt, "two or three numbers"},
      {"1,2,3,4", std::nullopt, "two or three numbers"},
      {"1,x", std::nullopt, "a1 is not a number: \"x\""},
      {"1,,2", std::nullopt, "a1 is not a number"},
      {"1,2 3", std::nullopt, "a1 is not a number"},
      {"0x10,1", std::nullopt, "a0 is not a number"},
      {"+-1,1", std::nullopt, "a0 is not a number"},
      {"1,2e999", std::nullopt, "a1 is not a number"},  // beyond a double
      {"nan,1", std::nullopt, "not a finite number"},
      {"0,inf", std::nullopt, "not a finite number"},
      {"0,0", std::nullopt, "does not rise from channel 1 to 2"},
      {"0,-1", std::nullopt, "does not rise from channel 1 to 2"},
      {"100,-1,0.01", std::nullopt, "does not rise from channel 1 to 2"},  // falls first, then rises
      {"0,1,-0.001", std::nullopt, "does not rise from channel 1023 to 1024"},  // turns over inside
      // Flat at the last step: 2047/1024 - 2047/1024 is exactly 0.
      {"0,1.9990234375,-0.0009765625", std::nullopt, "does not rise from channel 1023 to 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Calibration read{7, 7, 7};
    std::string why;
    const bool ok = ParseCalibration(c.text, read, why);
    ASSERT_EQ(ok, c.accepted.has_value()) << why;
    if (c.accepted) {
      EXPECT_EQ(read.a0, c.accepted->a0);
      EXPECT_EQ(read.a1, c.accepted->a1);
      EXPECT_EQ(read.a2, c.accepted->a2);
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_EQ(read.a0, 7);  // untouched
    }
  }
}

TEST(Calibration, EnergyAndTheShortestTextReadBack) {
  const Calibration c{-0.1, 2.9, 1.0 / 3 * 1e-5};
  EXPECT_DOUBLE_EQ(Energy(c, 1), -0.1 + 2.9 + 1.0 / 3 * 1e-5);
  EXPECT_DOUBLE_EQ(Energy(c, 662.5), -0.1 + 2.9 * 662.5 + 1.0 / 3 * 1e-5 * 662.5 * 662.5);
  EXPECT_EQ(FormatCalibration({0, 1, 0}), "0,1,0");
  EXPECT_EQ(FormatCalibration({-1.5, 0.1, 2e-5}), "-1.5,0.1,2e-05");
  Calibration back;
  std::string why;
  ASSERT_TRUE(ParseCalibration(FormatCalibration(c), back, why)) << why;
  EXPECT_EQ(back.a0, c.a0);
  EXPECT_EQ(back.a1, c.a1);
  EXPECT_EQ(back.a2, c.a2);
}

namespace {

// The least-squares quadratic by the normal equations in long double and
// Cramer's rule: another way to the same answer, for points that keep it
// well conditioned.
Calibration NormalEquations(const std::vector<CalibrationPoint>& points) {
  long double s[5] = {0, 0, 0, 0, 0};
  long double t[3] = {0, 0, 0};
  for (const CalibrationPoint& p : points) {
    long double power = 1;
    for (int i = 0; i < 5; ++i) {
      s[i] += power;
      if (i < 3) t[i] += power * p.energy;
      power *= p.channel;
    }
  }
  const auto det = [](long double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  long double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  const long double d = det(m);
  double a[3];
  for (int col = 0; col < 3; ++col) {
    long double mc[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) mc[r][c] = c == col ? t[r] : m[r][c];
    }
    a[col] = static_cast<double>(det(mc) / d);
  }
  return {a[0], a[1], a[2]};
}

void ExpectClose(const Calibration& got, const Calibration& want) {
  EXPECT_NEAR(got.a0, want.a0, 1e-9 * (1 + std::abs(want.a0)));
  EXPECT_NEAR(got.a1, want.a1, 1e-9 * (1 + std::abs(want.a1)));
  EXPECT_NEAR(got.a2, want.a2, 1e-12 + 1e-9 * std::abs(want.a2));
}

}  // namespace

TEST(Calibration, FitsThroughTwoThreeAndMorePoints) {
  std::string why;
  Calibration fit;
  // Two points: the line through both, no curvature.
  ASSERT_TRUE(FitCalibration({{100, 200}, {300, 600}}, fit, why)) << why;
  ExpectClose(fit, {0, 2, 0});
  EXPECT_EQ(fit.a2, 0);
  // A round line gives back its round numbers, which the user then types
  // into --calib or the window (a centred fit left an offset of -3e-13).
  ASSERT_TRUE(FitCalibration({{100, 290}, {400, 1160}}, fit, why)) << why;
  EXPECT_EQ(FormatCalibration(fit), "0,2.9,0");
  ASSERT_TRUE(FitCalibration({{400, 1160}, {100, 290}}, fit, why)) << why;
  EXPECT_EQ(FormatCalibration(fit), "0,2.9,0");
  ASSERT_TRUE(FitCalibration({{477.5, 662}, {918.25, 1332.5}}, fit, why)) << why;
  EXPECT_NEAR(Energy(fit, 477.5), 662, 1e-9);
  EXPECT_NEAR(Energy(fit, 918.25), 1332.5, 1e-9);

  // Three points: the quadratic through all three, whatever their order,
  // also when they sit close together far from channel 0.
  const Calibration curve{-3.25, 2.9, 2.5e-4};
  for (const std::vector<double>& channels :
       {std::vector<double>{100, 512, 900}, {900, 100, 512}, {1000, 1000.5, 1001.25}, {1.5, 2, 1024}}) {
    std::vector<CalibrationPoint> points;
    for (const double n : channels) points.push_back({n, Energy(curve, n)});
    ASSERT_TRUE(FitCalibration(points, fit, why)) << why;
    for (const CalibrationPoint& p : points) EXPECT_NEAR(Energy(fit, p.channel), p.energy, 1e-7) << p.channel;
  }

  // Four and more: the least squares, as the normal equations give it.
  const std::vector<CalibrationPoint> scattered = {
      {59.5, 170.1}, {231, 662.3}, {408.7, 1173.9}, {465.2, 1332.2}, {511.9, 1460.5}, {880, 2614.8}};
  ASSERT_TRUE(FitCalibration(scattered, fit, why)) << why;
  ExpectClose(fit, NormalEquations(scattered));
  const std::vector<CalibrationPoint> four = {{10, 30}, {20, 61}, {30, 89}, {40, 121}};
  ASSERT_TRUE(FitCalibration(four, fit, why)) << why;
  ExpectClose(fit, NormalEquations(four));
  // Points exactly on a quadratic give it back.
  std::vector<CalibrationPoint> exact;
  for (const double n : {50.0, 300.0, 333.0, 700.0, 1020.0}) exact.push_back({n, Energy(curve, n)});
  ASSERT_TRUE(FitCalibration(exact, fit, why)) << why;
  ExpectClose(fit, curve);
}

TEST(Calibration, FitsRefused) {
  const struct {
    const char* name;
    std::vector<CalibrationPoint> points;
    const char* why;
  } cases[] = {
      {"no point", {}, "at least two points"},
      {"one point", {{100, 300}}, "at least two points"},
      {"a channel twice", {{100, 300}, {200, 600}, {100, 301}}, "given twice"},
      {"falling", {{100, 600}, {200, 300}}, "does not rise"},
      {"turning over inside", {{100, 300}, {500, 1000}, {900, 300}}, "does not rise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calibration fit{7, 7, 7};
    std::string why;
    EXPECT_FALSE(FitCalibration(c.points, fit, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(fit.a0, 7);
  }
}

TEST(Calibration, PointsAsTyped) {
  std::vector<CalibrationPoint> points;
  std::string why;
  ASSERT_TRUE(ParseCalibrationPoints("231=662, 465.2=1332.5 ,880=2614.5", points, why)) << why;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1].channel, 465.2);
  EXPECT_EQ(points[1].energy, 1332.5);
  for (const char* bad : {"", "231", "231=", "=662", "231=662,", "231=x", "231=662=1", "nan=1", "1=inf"}) {
    SCOPED_TRACE(bad);
    points = {{1, 1}};
    EXPECT_FALSE(ParseCalibrationPoints(bad, points, why));
    EXPECT_NE(why.find("CHANNEL=KEV"), std::string::npos) << why;
    EXPECT_EQ(points.size(), 1u);
  }
}
