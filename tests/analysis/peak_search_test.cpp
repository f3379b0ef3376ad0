#include "tavrin/peak_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

constexpr double kFwhmPerSigma = 2.3548200450309493;  // 2 sqrt(2 ln 2)

struct TruePeak {
  double centroid;
  double area;
  double fwhm;
};

// The expected counts of each channel n = 1..channels: the continuum's
// value at n plus each Gaussian's share of n - 0.5..n + 0.5.
std::vector<double> Expected(const std::vector<TruePeak>& peaks, const std::function<double(double)>& continuum,
                             int channels = kChannelCount) {
  std::vector<double> counts(static_cast<std::size_t>(channels));
  for (int n = 1; n <= channels; ++n) {
    double value = continuum(n);
    for (const TruePeak& p : peaks) {
      const double scale = kFwhmPerSigma / (p.fwhm * std::sqrt(2.0));
      value += p.area * 0.5 * (std::erfc((n - 0.5 - p.centroid) * scale) - std::erfc((n + 0.5 - p.centroid) * scale));
    }
    counts[static_cast<std::size_t>(n - 1)] = value;
  }
  return counts;
}

// Poisson counts about the expected ones, the same for the same seed.
std::vector<double> Noisy(const std::vector<double>& expected, unsigned seed) {
  std::mt19937 engine(seed);
  std::vector<double> counts;
  for (double mean : expected) {
    counts.push_back(mean > 0 ? static_cast<double>(std::poisson_distribution<long long>(mean)(engine)) : 0.0);
  }
  return counts;
}

PeakSearch Search(const std::vector<double>& counts) {
  std::vector<double> variances(counts.size());
  std::transform(counts.begin(), counts.end(), variances.begin(), [](double c) { return std::max(c, 0.0); });
  Result<PeakSearch> found = SearchPeaks(counts.data(), variances.data(), counts.size());
  EXPECT_TRUE(found) << (found ? "" : found.Why());
  return found ? *found : PeakSearch{};
}

// The reported peak nearest to x within half a FWHM, or null.
const Peak* Near(const PeakSearch& found, double x, double fwhm) {
  const Peak* best = nullptr;
  for (const Peak& p : found.peaks) {
    if (std::fabs(p.centroid - x) <= 0.5 * fwhm && (!best || std::fabs(p.centroid - x) < std::fabs(best->centroid - x))) {
      best = &p;
    }
  }
  return best;
}

// What holds for every peak reported, whatever the input.
void ExpectWellFormed(const PeakSearch& found, int channels = kChannelCount) {
  for (std::size_t i = 0; i < found.peaks.size(); ++i) {
    const Peak& p = found.peaks[i];
    SCOPED_TRACE("peak at " + std::to_string(p.centroid));
    if (i > 0) {
      EXPECT_LE(found.peaks[i - 1].centroid, p.centroid);
    }
    for (double v : {p.centroid, p.centroidSigma, p.fwhm, p.fwhmSigma, p.netArea, p.netAreaSigma, p.significance}) {
      EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(p.centroidSigma, 0);
    EXPECT_GT(p.fwhm, 0);
    EXPECT_GT(p.fwhmSigma, 0);
    EXPECT_GT(p.netAreaSigma, 0);
    EXPECT_DOUBLE_EQ(p.significance, p.netArea / p.netAreaSigma);
    EXPECT_GE(p.significance, kPeakSignificance);
    EXPECT_GE(p.left, 1);
    EXPECT_LE(p.right, channels);
    EXPECT_LE(p.left, p.centroid);
    EXPECT_GE(p.right, p.centroid);
    EXPECT_TRUE(std::isfinite(ContinuumAt(p.continuum, p.centroid)));
  }
}

// Each figure of a found peak within `k` of its own sigmas of the truth.
void ExpectWithinSigmas(const Peak& p, const TruePeak& t, double k) {
  EXPECT_NEAR(p.centroid, t.centroid, k * p.centroidSigma);
  EXPECT_NEAR(p.netArea, t.area, k * p.netAreaSigma);
  EXPECT_NEAR(p.fwhm, t.fwhm, k * p.fwhmSigma);
}

const auto kFlat = [](double level) { return [level](double) { return level; }; };

TEST(PeakSearch, ExactCountsGiveTheGaussianBack) {
  // Without noise the fit has nothing to average away: the figures come
  // back to a small part of their uncertainty, which is still reported as
  // the counts would have it.
  const TruePeak truth{412.3, 20000, 3.1};
  const PeakSearch found = Search(Expected({truth}, kFlat(80)));
  ASSERT_EQ(found.peaks.size(), 1u);
  const Peak& p = found.peaks[0];
  EXPECT_NEAR(p.centroid, truth.centroid, 0.05 * p.centroidSigma);
  EXPECT_NEAR(p.netArea, truth.area, 0.05 * p.netAreaSigma);
  EXPECT_NEAR(p.fwhm, truth.fwhm, 0.05 * p.fwhmSigma);
  EXPECT_NEAR(ContinuumAt(p.continuum, p.centroid), 80, 0.5);
  // The area's uncertainty is about that of its counts and of the
  // continuum under it: sqrt(A + 2B) or so, and not far off.
  const double b = 80 * 2.5 * truth.fwhm;
  EXPECT_GT(p.netAreaSigma, 0.8 * std::sqrt(truth.area));
  EXPECT_LT(p.netAreaSigma, 1.5 * std::sqrt(truth.area + 2 * b));
  EXPECT_LE(p.left, 412);
  EXPECT_GE(p.right, 413);
}

// Two clear peaks whose widths grow faster than the width curve allows
// (FWHM^2 = a + b x, a and b not negative): the wider one, held near the
// curve's width, must not come apart into two halves of one place, each
// too weak alone to be reported.
TEST(PeakSearch, APeakWiderThanTheCurveStaysOnePeak) {
  // Each channel's count the rounded height of the Gaussians at its centre.
  std::vector<double> counts;
  for (int n = 1; n <= kChannelCount; ++n) {
    double value = 12;
    for (const TruePeak& p : {TruePeak{448, 2450, 5}, TruePeak{755, 4000, 8}}) {
      const double sigma = p.fwhm / kFwhmPerSigma;
      value += p.area / (sigma * std::sqrt(2 * std::acos(-1.0))) * std::exp(-0.5 * std::pow((n - p.centroid) / sigma, 2));
    }
    counts.push_back(std::round(value));
  }
  const PeakSearch found = Search(counts);
  ASSERT_EQ(found.peaks.size(), 2u);
  EXPECT_NEAR(found.peaks[0].centroid, 448, 0.1);
  EXPECT_NEAR(found.peaks[1].centroid, 755, 0.1);
  EXPECT_NEAR(found.peaks[1].netArea, 4000, 0.02 * 4000);
  EXPECT_GT(found.peaks[1].significance, 20);
}

TEST(PeakSearch, NoisyGaussianWithinItsSigmas) {
  const TruePeak truth{300.6, 4000, 2.4};
  const std::vector<double> expected = Expected({truth}, [](double n) { return 200 * std::exp(-n / 400); });
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PeakSearch found = Search(Noisy(expected, seed));
    ExpectWellFormed(found);
    ASSERT_EQ(found.peaks.size(), 1u);
    ExpectWithinSigmas(found.peaks[0], truth, 4);
    EXPECT_GT(found.peaks[0].significance, 20);
  }
}

TEST(PeakSearch, DoubletOneAndAHalfFwhmApartGivesTwoPeaks) {
  // Two peaks 1.5 FWHM apart, 3:1, among lone ones that show the widths.
  const double fwhm = 4;
  const std::vector<TruePeak> truth = {{150, 6000, fwhm}, {500, 9000, fwhm}, {700, 3000, fwhm}, {706, 1000, fwhm},
                                       {900, 8000, fwhm}};
  const std::vector<double> expected = Expected(truth, kFlat(40));
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PeakSearch found = Search(Noisy(expected, seed));
    ExpectWellFormed(found);
    ASSERT_EQ(found.peaks.size(), truth.size());
    for (const TruePeak& t : truth) {
      const Peak* p = Near(found, t.centroid, t.fwhm);
      ASSERT_NE(p, nullptr) << "no peak near " << t.centroid;
      ExpectWithinSigmas(*p, t, 4);
    }
    // The doublet's members share their region.
    const Peak* a = Near(found, 700, fwhm);
    const Peak* b = Near(found, 706, fwhm);
    EXPECT_EQ(a->left, b->left);
    EXPECT_EQ(a->right, b->right);
  }
}

TEST(PeakSearch, ContinuaAloneGiveNoPeak) {
  // Over flat and falling continua of many levels, a false peak now and
  // then is the price of finding weak ones: at most one in twenty spectra.
  const std::vector<std::function<double(double)>> continua = {
      kFlat(100), kFlat(3), kFlat(0.2), [](double n) { return 5000 * std::exp(-n / 150) + 20; },
      [](double n) { return 800 * std::exp(-n / 300) + 100 * std::exp(-n / 1200); }};
  int falsePeaks = 0;
  int spectra = 0;
  for (const auto& continuum : continua) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const PeakSearch found = Search(Noisy(Expected({}, continuum), seed));
      ExpectWellFormed(found);
      falsePeaks += static_cast<int>(found.peaks.size());
      ++spectra;
    }
  }
  EXPECT_EQ(spectra, 20);
  EXPECT_LE(falsePeaks, 1);
}

TEST(PeakSearch, NarrowAndWideWidthsFound) {
  const struct {
    const char* detector;
    std::vector<TruePeak> peaks;
    std::function<double(double)> continuum;
  } cases[] = {
      {"semiconductor, FWHM 1.5 to 2",
       {{60, 900, 1.5}, {250, 3000, 1.6}, {480, 500, 1.7}, {720, 2000, 1.8}, {1000, 700, 2.0}},
       [](double n) { return 300 * std::exp(-n / 250) + 5; }},
      // FWHM^2 = 4 + 1.5 n, as a scintillator's widths grow about as the
      // root of the energy.
      {"scintillator, FWHM 10 to 37",
       {{60, 20000, 9.70}, {300, 15000, 21.3}, {640, 8000, 31.0}, {900, 6000, 36.8}},
       [](double n) { return 600 * std::exp(-n / 200) + 10; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detector);
    const std::vector<double> expected = Expected(c.peaks, c.continuum);
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      const PeakSearch found = Search(Noisy(expected, seed));
      ExpectWellFormed(found);
      EXPECT_EQ(found.peaks.size(), c.peaks.size());
      EXPECT_TRUE(found.fwhm.known);
      for (const TruePeak& t : c.peaks) {
        const Peak* p = Near(found, t.centroid, t.fwhm);
        ASSERT_NE(p, nullptr) << "no peak near " << t.centroid;
        ExpectWithinSigmas(*p, t, 4);
        EXPECT_NEAR(FwhmAt(found.fwhm, t.centroid), t.fwhm, 0.1 * t.fwhm);
      }
    }
  }
}

TEST(PeakSearch, PeaksAtTheEdgesStayInsideTheSpectrum) {
  // Peaks whose tails leave the spectrum at either end, and some whose
  // centre does: whatever is reported lies inside, with finite figures.
  for (const double first : {0.2, 1.0, 2.5, 4.0}) {
    SCOPED_TRACE("first peak at " + std::to_string(first));
    const std::vector<TruePeak> truth = {
        {first, 5000, 3}, {500, 4000, 3}, {kChannelCount + 1 - first, 5000, 3}};
    const std::vector<double> expected = Expected(truth, kFlat(30));
    const PeakSearch found = Search(Noisy(expected, 3));
    ExpectWellFormed(found);
    EXPECT_NE(Near(found, 500, 3), nullptr);
  }
  // Spectra too short for a region, or for any filter.
  for (int channels : {1, 2, 3, 5, 8, 13, 30}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    std::vector<double> counts = Expected({{channels / 2.0 + 0.5, 1000, 2}}, kFlat(10), channels);
    std::vector<double> variances = counts;
    const Result<PeakSearch> found = SearchPeaks(counts.data(), variances.data(), counts.size());
    ASSERT_TRUE(found);
    ExpectWellFormed(*found, channels);
  }
}

TEST(PeakSearch, ZeroAndHugeCounts) {
  // No counts at all: nothing, and no width curve.
  const PeakSearch none = Search(std::vector<double>(kChannelCount, 0.0));
  EXPECT_TRUE(none.peaks.empty());
  EXPECT_FALSE(none.fwhm.known);

  // A peak on a spectrum of mostly empty channels.
  const TruePeak lone{640.4, 400, 2.5};
  const PeakSearch sparse = Search(Noisy(Expected({lone}, kFlat(0.01)), 5));
  ExpectWellFormed(sparse);
  ASSERT_EQ(sparse.peaks.size(), 1u);
  ExpectWithinSigmas(sparse.peaks[0], lone, 4);

  // Counts near the top of a 32-bit word, from a spectrum file.
  const std::vector<TruePeak> huge = {{200.3, 3e9, 3}, {700.8, 2e9, 3.5}};
  const std::vector<double> expected = Expected(huge, kFlat(1e9));
  SpectrumRecord record{};
  for (int n = 1; n <= kChannelCount; ++n) {
    record.words[n] = static_cast<std::int32_t>(std::min(expected[static_cast<std::size_t>(n - 1)], 2147483647.0));
  }
  const PeakSearch big = SearchPeaks(record);
  ExpectWellFormed(big);
  ASSERT_EQ(big.peaks.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(big.peaks[i].centroid, huge[i].centroid, 0.01);
    EXPECT_NEAR(big.peaks[i].netArea / huge[i].area, 1, 0.01);
  }

  // All channels at the largest count, and alternating extremes.
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = 2147483647;
  EXPECT_TRUE(SearchPeaks(record).peaks.empty());
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = n % 2 ? 2147483647 : std::numeric_limits<std::int32_t>::min();
  ExpectWellFormed(SearchPeaks(record));
}

TEST(PeakSearch, DifferenceSpectrumUsesTheGivenVariances) {
  // A measured spectrum less a background measured as long: the continuum
  // cancels, the peak stays, and its area's uncertainty holds both parts'
  // counts, so it is wider than the peak's own counts would make it.
  const TruePeak truth{510.2, 3000, 3};
  const std::vector<double> background = Expected({}, [](double n) { return 400 * std::exp(-n / 500); });
  const std::vector<double> gross = Expected({truth}, [](double n) { return 400 * std::exp(-n / 500); });
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<double> g = Noisy(gross, seed);
    const std::vector<double> b = Noisy(background, seed + 100);
    std::vector<double> difference;
    std::vector<double> variances;
    for (std::size_t i = 0; i < g.size(); ++i) {
      difference.push_back(g[i] - b[i]);
      variances.push_back(g[i] + b[i]);
    }
    const Result<PeakSearch> found = SearchPeaks(difference.data(), variances.data(), difference.size());
    ASSERT_TRUE(found);
    ExpectWellFormed(*found);
    const Peak* p = Near(*found, truth.centroid, truth.fwhm);
    ASSERT_NE(p, nullptr);
    ExpectWithinSigmas(*p, truth, 4);
    const double under = 400 * std::exp(-truth.centroid / 500) * 2.5 * truth.fwhm;  // continuum within +-1.25 FWHM
    EXPECT_GT(p->netAreaSigma, std::sqrt(truth.area + under));
  }
}

TEST(PeakSearch, RefusedInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<double> counts;
    std::vector<double> variances;
    const char* why;
  } cases[] = {
      {{}, {}, "no channels"},
      {{1, nan, 3}, {1, 1, 1}, "count of channel 2 is not finite"},
      {{1, 2, -inf}, {1, 1, 1}, "count of channel 3 is not finite"},
      {{1, 2, 3}, {1, -1, 1}, "variance of channel 2"},
      {{1, 2, 3}, {inf, 1, 1}, "variance of channel 1"},
  };
  for (const auto& c : cases) {
    const Result<PeakSearch> found = SearchPeaks(c.counts.data(), c.variances.data(), c.counts.size());
    ASSERT_FALSE(found) << c.why;
    EXPECT_NE(found.Why().find(c.why), std::string::npos) << found.Why();
  }
}

TEST(PeakSearch, SpectrumFileSameAsItsCounts) {
  const std::vector<double> counts =
      Noisy(Expected({{100, 3000, 2}, {400, 800, 2.5}, {800, 5000, 3}}, kFlat(50)), 11);
  SpectrumRecord record{};
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = static_cast<std::int32_t>(counts[static_cast<std::size_t>(n - 1)]);
  const PeakSearch fromFile = SearchPeaks(record);
  const PeakSearch fromCounts = Search(counts);
  ASSERT_EQ(fromFile.peaks.size(), 3u);
  ASSERT_EQ(fromFile.peaks.size(), fromCounts.peaks.size());
  for (std::size_t i = 0; i < fromFile.peaks.size(); ++i) {
    EXPECT_EQ(fromFile.peaks[i].centroid, fromCounts.peaks[i].centroid);
    EXPECT_EQ(fromFile.peaks[i].netArea, fromCounts.peaks[i].netArea);
  }
}

}  // namespace
