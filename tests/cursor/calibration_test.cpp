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
      {"1,2e999", std::nullopt, "a1 is out of range: \"2e999\""},  // beyond a double
      {"1e-999,1", std::nullopt, "a0 is out of range"},             // below the smallest
      {"nan,1", std::nullopt, "not a finite number"},
      {"0,inf", std::nullopt, "not a finite number"},
      {"0,0", std::nullopt, "does not rise from channel 1 to 2"},
      {"0,-1", std::nullopt, "does not rise from channel 1 to 2"},
      {"100,-1,0.01", std::nullopt, "does not rise from channel 1 to 2"},  // falls first, then rises
      {"0,1,-0.001", std::nullopt, "does not rise from channel 500 to 501"},  // turns over inside: the first step
      // Rising exactly, but not as the doubles compute it: the last step of
      // 1 - 2047 * 0.000488... = 2.2e-16 keV is lost beside 10,000 keV, and
      // every step of 1 keV beside 1e20 keV.
      {"10000,1,-0.0004885197850512945", std::nullopt, "does not rise from channel 1023 to 1024"},
      {"1e20,1", std::nullopt, "does not rise from channel 1 to 2"},
      // Flat at the last step: 2047/1024 - 2047/1024 is exactly 0.
      {"0,1.9990234375,-0.0009765625", std::nullopt, "does not rise from channel 1023 to 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Calibration> read = ParseCalibration(c.text);
    ASSERT_EQ(static_cast<bool>(read), c.accepted.has_value()) << (read ? "" : read.Why());
    if (c.accepted) {
      EXPECT_EQ(read->a0, c.accepted->a0);
      EXPECT_EQ(read->a1, c.accepted->a1);
      EXPECT_EQ(read->a2, c.accepted->a2);
    } else {
      EXPECT_NE(read.Why().find(c.why), std::string::npos) << read.Why();
    }
  }
}

TEST(Calibration, EnergyAndTheShortestTextReadBack) {
  const Calibration c{-0.1, 2.9, 1.0 / 3 * 1e-5};
  EXPECT_DOUBLE_EQ(Energy(c, 1), -0.1 + 2.9 + 1.0 / 3 * 1e-5);
  EXPECT_DOUBLE_EQ(Energy(c, 662.5), -0.1 + 2.9 * 662.5 + 1.0 / 3 * 1e-5 * 662.5 * 662.5);
  EXPECT_EQ(FormatCalibration({0, 1, 0}), "0,1,0");
  EXPECT_EQ(FormatCalibration({-1.5, 0.1, 2e-5}), "-1.5,0.1,2e-05");
  const Result<Calibration> back = ParseCalibration(FormatCalibration(c));
  ASSERT_TRUE(back) << back.Why();
  EXPECT_EQ(back->a0, c.a0);
  EXPECT_EQ(back->a1, c.a1);
  EXPECT_EQ(back->a2, c.a2);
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

// The fit, or a test failure saying why there is none.
Calibration Fit(const std::vector<CalibrationPoint>& points) {
  const Result<Calibration> fit = FitCalibration(points);
  if (!fit) {
    ADD_FAILURE() << fit.Why();
    return {};
  }
  return *fit;
}

}  // namespace

TEST(Calibration, FitsThroughTwoThreeAndMorePoints) {
  // Two points: the line through both, no curvature.
  Calibration fit = Fit({{100, 200}, {300, 600}});
  ExpectClose(fit, {0, 2, 0});
  EXPECT_EQ(fit.a2, 0);
  // A round line gives back its round numbers, which the user then types
  // into --calib or the window (a centred fit left an offset of -3e-13).
  fit = Fit({{100, 290}, {400, 1160}});
  EXPECT_EQ(FormatCalibration(fit), "0,2.9,0");
  fit = Fit({{400, 1160}, {100, 290}});
  EXPECT_EQ(FormatCalibration(fit), "0,2.9,0");
  fit = Fit({{477.5, 662}, {918.25, 1332.5}});
  EXPECT_NEAR(Energy(fit, 477.5), 662, 1e-9);
  EXPECT_NEAR(Energy(fit, 918.25), 1332.5, 1e-9);

  // Three points: the quadratic through all three, whatever their order,
  // also when they sit close together far from channel 0.
  const Calibration curve{-3.25, 2.9, 2.5e-4};
  for (const std::vector<double>& channels :
       {std::vector<double>{100, 512, 900}, {900, 100, 512}, {1000, 1000.5, 1001.25}, {1.5, 2, 1024}}) {
    std::vector<CalibrationPoint> points;
    for (const double n : channels) points.push_back({n, Energy(curve, n)});
    fit = Fit(points);
    for (const CalibrationPoint& p : points) EXPECT_NEAR(Energy(fit, p.channel), p.energy, 1e-7) << p.channel;
  }

  // Four and more: the least squares, as the normal equations give it.
  const std::vector<CalibrationPoint> scattered = {
      {59.5, 170.1}, {231, 662.3}, {408.7, 1173.9}, {465.2, 1332.2}, {511.9, 1460.5}, {880, 2614.8}};
  fit = Fit(scattered);
  ExpectClose(fit, NormalEquations(scattered));
  const std::vector<CalibrationPoint> four = {{10, 30}, {20, 61}, {30, 89}, {40, 121}};
  fit = Fit(four);
  ExpectClose(fit, NormalEquations(four));
  // Points exactly on a quadratic give it back.
  std::vector<CalibrationPoint> exact;
  for (const double n : {50.0, 300.0, 333.0, 700.0, 1020.0}) exact.push_back({n, Energy(curve, n)});
  fit = Fit(exact);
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
      // Points on E = 2n at two places only (three a step of a double apart):
      // nothing settles a curvature, which a solver without a rank test made
      // of rounding (a0 = -84.6, a2 = -0.0013) and passed as a calibration.
      {"three channels a step of a double apart and one more",
       {{140, 280},
        {std::nextafter(140.0, 200.0), 2 * std::nextafter(140.0, 200.0)},
        {std::nextafter(std::nextafter(140.0, 200.0), 200.0), 2 * std::nextafter(std::nextafter(140.0, 200.0), 200.0)},
        {467, 934}},
       "the points do not determine a calibration"},
      // Channels whose sum leaves the doubles.
      {"channels beyond the doubles' sums", {{1e308, 1}, {1.5e308, 2}, {1.7e308, 3}},
       "the points do not determine a calibration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Calibration> fit = FitCalibration(c.points);
    ASSERT_FALSE(fit);
    EXPECT_NE(fit.Why().find(c.why), std::string::npos) << fit.Why();
  }
}

// The residuals of a least-squares fit are orthogonal to each column it
// fits, 1, n and n^2: a property of the least squares that needs no second
// solver. A mistyped peak (1173 for 1332.5) stands out by its residual.
TEST(Calibration, ResidualsOfTheLeastSquares) {
  EXPECT_EQ(Residual({1, 2, 0}, {100, 199}), 2);
  EXPECT_EQ(Residual({1, 2, 0.5}, {2, 7}), 0);
  const std::vector<CalibrationPoint> points = {
      {59.5, 170.1}, {231, 662.3}, {408.7, 1173.9}, {465.2, 1173}, {511.9, 1460.5}, {880, 2614.8}};
  const Calibration fit = Fit(points);
  long double moments[3] = {0, 0, 0};
  long double scale[3] = {0, 0, 0};
  double largest = 0;
  std::size_t worst = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long double r = Residual(fit, points[i]);
    const long double n = points[i].channel;
    const long double powers[3] = {1, n, n * n};
    for (int k = 0; k < 3; ++k) {
      moments[k] += r * powers[k];
      scale[k] += std::fabs(points[i].energy * powers[k]);
    }
    if (std::fabs(static_cast<double>(r)) > largest) {
      largest = std::fabs(static_cast<double>(r));
      worst = i;
    }
  }
  for (int k = 0; k < 3; ++k) EXPECT_LT(std::fabs(moments[k]), 1e-12L * scale[k]) << "column " << k;
  EXPECT_EQ(worst, 3u);
  EXPECT_GT(largest, 50);
}

// The rule of a usable calibration, and the coefficient each refusal names
// for the box to point at.
TEST(Calibration, CheckNamesTheCoefficientAtFault) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Calibration calibration;
    const char* why;  // empty: usable
    int part;
  } cases[] = {
      {{0, 1, 0}, "", -1},
      {{-1e6, 1e-3, 1e-9}, "", -1},
      {{0, 1, -4.8e-4}, "", -1},  // still rising at the last step: 1 - 2047 * 4.8e-4 > 0
      // Not finite: the first that is not.
      {{nan, 1, 0}, "a coefficient is not a finite number", 0},
      {{0, inf, nan}, "a coefficient is not a finite number", 1},
      {{0, 1, -inf}, "a coefficient is not a finite number", 2},
      // Falling or flat from the start: the slope, whatever the curvature.
      {{0, -0.5, 0}, "the energy does not rise from channel 1 to 2", 1},
      {{0, 0, 0}, "the energy does not rise from channel 1 to 2", 1},
      {{0, -1, 0.01}, "the energy does not rise from channel 1 to 2", 1},
      // A positive slope turned over by the curvature, inside or at once.
      {{0, 1, -0.001}, "the energy does not rise from channel 500 to 501", 2},
      {{0, 1, -0.4}, "the energy does not rise from channel 1 to 2", 2},
      // A rise the doubles round away: the term that swamps it, there.
      {{10000, 1, -0.0004885197850512945}, "the energy does not rise from channel 1023 to 1024", 0},
      {{1e20, 1, 0}, "the energy does not rise from channel 1 to 2", 0},
      // Finite coefficients whose energy is not: the largest term at 1024.
      {{1e308, 1e306, 0}, "the energy is not a finite number over channels 1 to 1024", 1},
      {{0, 1, 1e303}, "the energy is not a finite number over channels 1 to 1024", 2},
      {{1.7e308, 1e305, 0}, "the energy is not a finite number over channels 1 to 1024", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatCalibration(c.calibration));
    const Result<Ok> check = CheckCalibration(c.calibration);
    ASSERT_EQ(static_cast<bool>(check), *c.why == '\0');
    if (check) continue;
    EXPECT_EQ(check.Why(), c.why);
    EXPECT_EQ(check.Fault().part, c.part);
    // A text of the same numbers is refused for the same reason and part.
    const Result<Calibration> read = ParseCalibration(FormatCalibration(c.calibration));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.Why(), c.why);
    EXPECT_EQ(read.Fault().part, c.part);
  }
  // A number that is not one names its own coefficient.
  for (const auto& [text, part] : {std::pair{"x,1", 0}, std::pair{"0,1e999", 1}, std::pair{"0,1,+-2", 2}}) {
    const Result<Calibration> read = ParseCalibration(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.Fault().part, part) << text;
  }
}

TEST(Calibration, PointsAsTyped) {
  const Result<std::vector<CalibrationPoint>> points = ParseCalibrationPoints("231=662, 465.2=1332.5 ,880=2614.5");
  ASSERT_TRUE(points) << points.Why();
  ASSERT_EQ(points->size(), 3u);
  EXPECT_EQ((*points)[1].channel, 465.2);
  EXPECT_EQ((*points)[1].energy, 1332.5);
  const struct {
    const char* text;
    int part;  // the point at fault
  } bad[] = {{"", 0},         {"231", 0},        {"231=", 0},    {"=662", 0},   {"231=662,", 1},
             {"231=x", 0},    {"231=662=1", 0},  {"nan=1", 0},   {"1=inf", 0},  {"1=2,3=4,5=-inf", 2}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    const Result<std::vector<CalibrationPoint>> read = ParseCalibrationPoints(c.text);
    ASSERT_FALSE(read);
    EXPECT_NE(read.Why().find("CHANNEL=KEV"), std::string::npos) << read.Why();
    EXPECT_EQ(read.Fault().part, c.part);
  }
}
