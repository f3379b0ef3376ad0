// The search works as an analyser told nothing about the detector must:
// it learns the widths from the spectrum first.
//  1. Square-wave filters (a central box less the scaled sum of two side
//     boxes: zero area, so a straight continuum gives nothing; the box form
//     of Mariscotti's smoothed second difference, evaluated in two reads of
//     running sums) at widths from 1.2 channels up by factors of 2 mark the
//     places that clearly stand out. A few of the clearest, alone in their
//     region, are fitted with a free width; FWHM^2 = a + b x through their
//     widths (a, b not negative: electronic noise and counting statistics)
//     is the spectrum's width curve.
//  2. Filters matched to the curve's width at each place give the
//     candidates (3 sigma). Candidates closer than four widths form one
//     region, fitted as Gaussians (integrated over each channel) of one
//     shared width, drawn towards the curve by a prior as loose as the
//     curve is unsure, on a straight continuum (a parabola under strong
//     peaks), by Levenberg-Marquardt with Poisson weights from the model
//     itself (so the minimum is the likelihood's; see region_fit.h). Peaks
//     whose area falls below 2 sigma leave the fit; a peak of the region's
//     width is added where the residuals stand out most, while one does.
//  3. The spectrum less all fitted peaks is searched again inside the
//     regions: a peak that stood in a stronger one's side boxes shows
//     there, and its region is fitted anew with it.
// A peak is reported when its area is 3.5 of its standard deviations. With
// no clear peak the filters of all widths give the candidates and each
// region's width is free.
#include "tavrin/peak_search.h"

#include <Eigen/Cholesky>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "normal.h"
#include "peak_candidates.h"
#include "region_fit.h"

namespace tavrin {

using analysis::Candidate;
using analysis::kMaxPeaks;
using analysis::RegionFitter;
using analysis::RegionModel;
using analysis::Vector;

double ContinuumAt(const PeakContinuum& continuum, double channel) {
  const double u = channel - continuum.origin;
  return continuum.c0 + u * (continuum.c1 + u * continuum.c2);
}

double FwhmAt(const FwhmCurve& curve, double channel) {
  return std::sqrt(std::max(curve.a + curve.b * channel, 0.25));
}

namespace {

// Filter responses that make a candidate (z over its noise), a clear peak
// to learn widths from, and one more peak in a region's residuals.
constexpr double kCandidateZ = 3.0;
constexpr double kClearZ = 10.0;
constexpr double kResidualZ = 4.0;
// A peak stays in its region's fit while its area is this many sigma.
constexpr double kKeepSignificance = 2.0;
// A region's continuum may curve when its strongest candidate stands out
// this much.
constexpr double kStrongZ = 20.0;
// The fits' work allowed a spectrum (see RegionFitter::Work): forty times
// the median of the benchmark's spectra, nine times their 99th percentile.
constexpr long long kWorkBudget = 1'000'000;
// The most clear peaks fitted to learn the widths from.
constexpr std::size_t kMostClearFits = 5;
// A region reaches this many FWHM (and 2 channels) beyond its outer peaks.
constexpr double kMargin = 2.5;
// The relative spread of real widths about the curve, at least.
constexpr double kWidthScatter = 0.03;

struct WidthPoint {
  double channel;
  double fwhm;
  double sigma;
};

// FWHM^2 = a + b x through the points by weighted least squares, with a
// and b not negative (a detector's noise and its statistics only add to
// the width), dropping the worst point while it lies beyond 3 sigma (a
// doublet taken for one wide peak). One point gives a curve halfway between
// a constant width and one growing as the square root of the channel, held
// loosely. Also gives the relative uncertainty of the width at x.
class WidthCurve {
 public:
  void Fit(std::vector<WidthPoint> points) {
    if (points.empty()) return;
    if (points.size() == 1) {
      const WidthPoint& p = points.front();
      const double squared = p.fwhm * p.fwhm;
      m_curve = {true, 0.5 * squared, 0.5 * squared / p.channel};
      m_scatter = 0.2;
      return;
    }
    for (;;) {
      Eigen::Matrix2d h = Eigen::Matrix2d::Zero();
      Eigen::Vector2d g = Eigen::Vector2d::Zero();
      for (const WidthPoint& p : points) {
        const double w = 1 / Variance(p);
        const Eigen::Vector2d row(1, p.channel);
        h += w * row * row.transpose();
        g += w * p.fwhm * p.fwhm * row;
      }
      // Unconstrained, with a = 0 and with b = 0: the least chi2 of those
      // with neither negative.
      Eigen::Vector2d ab(-1, -1);
      double least = std::numeric_limits<double>::infinity();
      for (int held = -1; held < 2; ++held) {
        Eigen::Matrix2d reduced = h;
        Eigen::Vector2d right = g;
        if (held >= 0) {
          reduced.row(held).setZero();
          reduced.col(held).setZero();
          reduced(held, held) = 1;
          right[held] = 0;
        }
        const Eigen::LDLT<Eigen::Matrix2d> solver(reduced);
        const Eigen::Vector2d trial = solver.solve(right);
        if (solver.info() != Eigen::Success || !trial.allFinite() || trial[0] < 0 || trial[1] < 0) continue;
        const double chi2 = Chi2(points, trial);
        if (chi2 < least) {
          least = chi2;
          ab = trial;
          m_covariance = solver.solve(Eigen::Matrix2d::Identity());
          if (held >= 0) m_covariance(held, held) = 0;
        }
      }
      if (!(least < std::numeric_limits<double>::infinity()) || ab[0] + ab[1] * points.front().channel <= 0) return;
      double chi2 = 0;
      double worst = 0;
      std::size_t worstIndex = 0;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const WidthPoint& p = points[i];
        const double r = (p.fwhm * p.fwhm - ab[0] - ab[1] * p.channel) / std::sqrt(Variance(p));
        chi2 += r * r;
        if (std::fabs(r) > worst) {
          worst = std::fabs(r);
          worstIndex = i;
        }
      }
      if (worst > 3 && points.size() > 2) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(worstIndex));
        continue;
      }
      m_curve = {true, ab[0], ab[1]};
      const double dof = static_cast<double>(points.size()) - 2;
      if (dof > 0 && chi2 > dof) m_covariance *= chi2 / dof;
      m_scatter = points.size() > 2 ? kWidthScatter : 2 * kWidthScatter;
      return;
    }
  }

  const FwhmCurve& Curve() const { return m_curve; }
  double Fwhm(double channel) const { return FwhmAt(m_curve, channel); }
  double RelativeSigma(double channel) const {
    const Eigen::Vector2d row(1, channel);
    const double squared = std::max(m_curve.a + m_curve.b * channel, 0.25);
    const double relative = std::sqrt(std::max(row.dot(m_covariance * row), 0.0)) / (2 * squared);
    return std::hypot(relative, m_scatter);
  }

 private:
  static double Chi2(const std::vector<WidthPoint>& points, const Eigen::Vector2d& ab) {
    double chi2 = 0;
    for (const WidthPoint& p : points) {
      const double r = p.fwhm * p.fwhm - ab[0] - ab[1] * p.channel;
      chi2 += r * r / Variance(p);
    }
    return chi2;
  }

  static double Variance(const WidthPoint& p) {
    const double s = 2 * p.fwhm * p.sigma;
    const double intrinsic = 0.02 * p.fwhm * p.fwhm;
    return s * s + intrinsic * intrinsic;
  }

  FwhmCurve m_curve;
  Eigen::Matrix2d m_covariance = Eigen::Matrix2d::Zero();
  double m_scatter = 0;
};

class Search {
 public:
  Search(const double* counts, const double* variances, int channelCount)
      : m_n(channelCount), m_counts(counts), m_variances(variances), m_fitter(counts, variances) {
    m_sums.Assign(counts, variances, static_cast<std::size_t>(channelCount));
  }

  PeakSearch Run() {
    // The clear peaks stand out even of filters a little off their width
    // or place: a coarse ladder of widths, each tried every half width.
    std::vector<Candidate> clear;
    analysis::ScanScales(m_sums, kClearZ / 2, 2.0, 0.5, clear);
    analysis::KeepStrongest(clear, 0.6, m_n);
    LearnWidths(clear);
    std::vector<Candidate> candidates;
    if (m_widths.Curve().known) {
      std::vector<double> fwhm(static_cast<std::size_t>(m_n));
      for (int i = 0; i < m_n; ++i) fwhm[static_cast<std::size_t>(i)] = m_widths.Fwhm(i + 1);
      m_places = analysis::PlanPlaces(fwhm.data(), m_n);
      analysis::ScanPlaces(m_sums, m_places.data(), m_places.size(), kCandidateZ, candidates);
    } else {
      analysis::ScanScales(m_sums, kCandidateZ, 1.5, 0.25, candidates);
    }
    analysis::KeepStrongest(candidates, 0.6, m_n);
    // A model is some kilobytes: room for all of them at once, not copies
    // at each growth.
    std::vector<RegionModel> regions;
    regions.reserve(candidates.size());
    ForEachGroup(candidates, [&](const Candidate* group, int count, double floor, double ceiling) {
      const RegionModel* fitted = count == 1 ? ClearFit(group[0]) : nullptr;
      RegionModel model;
      if (fitted != nullptr) {
        regions.push_back(*fitted);
      } else if (FitRegion(group, count, floor, ceiling, model)) {
        regions.push_back(model);
      }
    });
    if (m_widths.Curve().known) Rescan(regions);
    for (const RegionModel& model : regions) Report(model);
    std::sort(m_result.peaks.begin(), m_result.peaks.end(),
              [](const Peak& x, const Peak& y) { return x.centroid < y.centroid; });
    m_result.fwhm = m_widths.Curve();
    return std::move(m_result);
  }

 private:
  // The region of peaks from `low` to `high` (channel numbers) of width
  // `fwhm`, with room for the continuum on both sides, kept between
  // `floor` and `ceiling`; false when it holds too few bins to fit. Its
  // continuum is a straight line, or with `strong` peaks over a long
  // region a parabola: its curvature would cost a weak peak more in
  // uncertainty than it gains in truth, but not a strong one.
  bool Frame(RegionModel& model, double low, double high, double fwhm, double floor, double ceiling,
             bool strong) const {
    // Centroids stay within their regions; the bounds keep the casts below
    // defined whatever a fit did.
    if (!(low >= 0 && high <= m_n + 1 && low <= high && fwhm > 0 && fwhm < 1e6)) return false;
    const double margin = kMargin * fwhm + 2;
    double left = std::max({low - margin, floor, 1.0});
    double right = std::min({high + margin, ceiling, static_cast<double>(m_n)});
    model.left = static_cast<int>(std::ceil(left));
    model.right = static_cast<int>(std::floor(right));
    if (model.right < model.left) return false;
    const int length = model.right - model.left + 1;
    model.binWidth = std::max({1, static_cast<int>(fwhm / 2.5), (length + analysis::kMaxBins - 1) / analysis::kMaxBins});
    model.right -= length % model.binWidth;
    model.degree = strong && length >= 24 ? 2 : 1;
    const int bins = (model.right - model.left + 1) / model.binWidth;
    return bins >= model.ParameterCount() + 2;
  }

  // Fits the clear, lone candidates with a free width each (the strongest
  // first, a few being enough) and draws the width curve through them.
  // Their fits are kept for the regions that turn out to hold just them.
  void LearnWidths(const std::vector<Candidate>& candidates) {
    std::vector<const Candidate*> clear;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const Candidate& c = candidates[i];
      if (c.z < 0.7 * kClearZ) continue;
      // Alone in its region: nothing there but what is a tenth as strong at
      // most (which moves its width little). A wider filter's response that
      // takes in a doublet with it fits badly, and is not taken.
      bool alone = true;
      for (std::size_t j = 0; j < candidates.size() && alone; ++j) {
        const Candidate& o = candidates[j];
        alone = j == i || std::fabs(o.position - c.position) >= kMargin * c.fwhm + 2 || o.strength < 0.1 * c.strength;
      }
      if (alone) clear.push_back(&c);
    }
    std::sort(clear.begin(), clear.end(), [](const Candidate* x, const Candidate* y) { return x->z > y->z; });
    if (clear.size() > kMostClearFits) clear.resize(kMostClearFits);
    std::vector<WidthPoint> points;
    m_clear.reserve(clear.size());
    for (const Candidate* coarse : clear) {
      if (OutOfWork()) break;
      // The coarse ladder's width and place, refined: a fit started close
      // needs fewer steps, and its region is the right size.
      const Candidate refined = analysis::Refine(m_sums, *coarse);
      const Candidate* c = &refined;
      RegionModel model;
      model.peakCount = 1;
      model.ratio[0] = 1;
      if (!Frame(model, c->position, c->position, c->fwhm, -1e9, 1e9, true)) continue;
      model.fwhmMin = 0.5;
      model.fwhmMax = 3 * c->fwhm + 1;
      model.parameters.setZero(model.ParameterCount());
      model.parameters[1] = c->position;
      model.parameters[model.WidthIndex()] = c->fwhm;
      if (!m_fitter.Fit(model)) continue;
      const double s = model.Fwhm();
      const double sSigma = std::sqrt(model.covariance(model.WidthIndex(), model.WidthIndex()));
      const double areaZ = model.Area(0) / std::sqrt(model.covariance(0, 0));
      if (areaZ < kClearZ || sSigma > 0.1 * s || model.chi2 > 2.0 * model.dof + 10) continue;
      points.push_back({model.Centroid(0), s, sSigma});
      m_clear.push_back(model);
    }
    m_widths.Fit(std::move(points));
    // Those whose width the curve bears out serve as their regions' fits.
    m_clear.erase(std::remove_if(m_clear.begin(), m_clear.end(),
                                 [&](const RegionModel& m) {
                                   if (!m_widths.Curve().known) return true;
                                   const double fwhm = m_widths.Fwhm(m.Centroid(0));
                                   const double sigma = std::hypot(std::sqrt(m.covariance(m.WidthIndex(), m.WidthIndex())),
                                                                   fwhm * m_widths.RelativeSigma(m.Centroid(0)));
                                   return std::fabs(m.Fwhm() - fwhm) > 3 * sigma;
                                 }),
                  m_clear.end());
  }

  // Whether the fits have done as much work as a spectrum may cost. Counts
  // that are not counts (noise far beyond their variances) make every
  // wiggle a candidate; past this, what is left is not fitted, so that
  // any input costs about two milliseconds at most.
  bool OutOfWork() const { return m_fitter.Work() > kWorkBudget; }

  // The clear peak's fit for a region of the one candidate c, if any.
  const RegionModel* ClearFit(const Candidate& c) const {
    for (const RegionModel& m : m_clear) {
      if (std::fabs(m.Centroid(0) - c.position) < 0.5 * c.fwhm) return &m;
    }
    return nullptr;
  }

  double WidthAt(const Candidate& c) const { return m_widths.Curve().known ? m_widths.Fwhm(c.position) : c.fwhm; }

  // Calls fit(group, count, floor, ceiling) for each run of candidates
  // (by position) closer than four widths, with the midpoints to the
  // neighbouring runs as the bounds of its region.
  template <typename Fit>
  void ForEachGroup(const std::vector<Candidate>& candidates, Fit fit) const {
    std::size_t start = 0;
    while (start < candidates.size()) {
      std::size_t end = start + 1;
      while (end < candidates.size() && end - start < static_cast<std::size_t>(kMaxPeaks)) {
        const double fwhm = std::max(WidthAt(candidates[end - 1]), WidthAt(candidates[end]));
        if (candidates[end].position - candidates[end - 1].position > 4 * fwhm) break;
        ++end;
      }
      const double floor = start > 0 ? 0.5 * (candidates[start - 1].position + candidates[start].position) : 1;
      const double ceiling =
          end < candidates.size() ? 0.5 * (candidates[end - 1].position + candidates[end].position) : m_n;
      fit(&candidates[start], static_cast<int>(end - start), floor, ceiling);
      start = end;
    }
  }

  // Searches the spectrum less the peaks fitted so far: a peak the filters
  // missed beside a stronger one (their side boxes took it for continuum)
  // stands out there. The regions where one does are fitted again, with
  // the peaks they had and the new ones.
  void Rescan(std::vector<RegionModel>& regions) {
    std::vector<double> stripped(m_counts, m_counts + m_n);
    std::vector<Candidate> merged;
    for (std::size_t r = 0; r < regions.size(); ++r) {
      const RegionModel& model = regions[r];
      for (int k = 0; k < model.peakCount; ++k) {
        SubtractGaussian(stripped, model.Area(k), model.Centroid(k), model.Fwhm() * model.ratio[k]);
        const double z = model.Area(k) / std::sqrt(model.covariance(2 * k, 2 * k));
        Candidate old{model.Centroid(k), m_widths.Fwhm(model.Centroid(k)), z, 0};
        old.source = static_cast<int>(r);
        merged.push_back(old);
      }
    }
    // Only where peaks were taken away can something new show: the places
    // within the regions fitted.
    analysis::RunningSums sums;
    sums.Assign(stripped.data(), m_variances, static_cast<std::size_t>(m_n));
    std::vector<Candidate> found;
    const auto place = [&](double channel) {
      return std::lower_bound(m_places.begin(), m_places.end(), channel,
                              [](const analysis::FilterPlace& f, double x) { return f.start + 0.5 * f.centre + 0.5 < x; });
    };
    for (const RegionModel& model : regions) {
      const auto from = place(model.left);
      const auto to = place(model.right + 0.5);
      analysis::ScanPlaces(sums, &*from, static_cast<std::size_t>(to - from), kCandidateZ, found);
    }
    const std::size_t old = merged.size();
    for (const Candidate& c : found) {
      bool near = false;
      for (std::size_t j = 0; j < old && !near; ++j) near = std::fabs(merged[j].position - c.position) < 0.5 * c.fwhm;
      if (!near) merged.push_back(c);
    }
    if (merged.size() == old) return;
    std::sort(merged.begin(), merged.end(),
              [](const Candidate& x, const Candidate& y) { return x.position < y.position; });
    // Groups to fit again: those with a new candidate, then (until none
    // changes) those holding a peak of a region another such group took.
    std::vector<char> dropped(regions.size(), 0);
    std::vector<const Candidate*> refit;
    for (bool changed = true; changed;) {
      changed = false;
      refit.clear();
      ForEachGroup(merged, [&](const Candidate* group, int count, double, double) {
        bool fresh = false;
        for (int j = 0; j < count; ++j) {
          fresh = fresh || group[j].source < 0 || dropped[static_cast<std::size_t>(group[j].source)] != 0;
        }
        if (!fresh) return;
        refit.push_back(group);
        for (int j = 0; j < count; ++j) {
          if (group[j].source >= 0 && dropped[static_cast<std::size_t>(group[j].source)] == 0) {
            dropped[static_cast<std::size_t>(group[j].source)] = 1;
            changed = true;
          }
        }
      });
    }
    std::vector<RegionModel> kept;
    kept.reserve(regions.size() + refit.size());
    for (std::size_t r = 0; r < regions.size(); ++r) {
      if (dropped[r] == 0) kept.push_back(regions[r]);
    }
    ForEachGroup(merged, [&](const Candidate* group, int count, double floor, double ceiling) {
      if (std::find(refit.begin(), refit.end(), group) == refit.end()) return;
      RegionModel model;
      if (FitRegion(group, count, floor, ceiling, model)) kept.push_back(model);
    });
    regions = std::move(kept);
  }

  void SubtractGaussian(std::vector<double>& spectrum, double area, double centroid, double fwhm) const {
    const double sigma = fwhm / analysis::kFwhmPerSigma;
    const int first = static_cast<int>(std::clamp(std::floor(centroid - 8 * sigma), 1.0, 1.0 * m_n + 1));
    const int last = static_cast<int>(std::clamp(std::ceil(centroid + 8 * sigma), 0.0, 1.0 * m_n));
    double below = analysis::StandardNormal((first - 0.5 - centroid) / sigma).cumulative;
    for (int n = first; n <= last; ++n) {
      const double upTo = analysis::StandardNormal((n + 0.5 - centroid) / sigma).cumulative;
      spectrum[static_cast<std::size_t>(n - 1)] -= area * (upTo - below);
      below = upTo;
    }
  }

  // The fit of a group of candidates, peaks dropped and added as the
  // residuals tell; false when nothing of it stands.
  bool FitRegion(const Candidate* group, int count, double floor, double ceiling, RegionModel& model) {
    if (OutOfWork()) return false;
    const double middle = 0.5 * (group[0].position + group[count - 1].position);
    double fwhm = 0;
    if (m_widths.Curve().known) {
      fwhm = m_widths.Fwhm(middle);
      model.fwhmPrior = fwhm;
      model.fwhmPriorSigma = fwhm * m_widths.RelativeSigma(middle);
      model.fwhmMin = 0.5 * fwhm;
      model.fwhmMax = 2 * fwhm;
    } else {
      for (int k = 0; k < count; ++k) fwhm = std::max(fwhm, group[k].fwhm);
      model.fwhmMin = 0.5;
      model.fwhmMax = 3 * fwhm + 1;
    }
    model.peakCount = count;
    double narrowest = fwhm;
    for (int k = 0; k < count; ++k) {
      model.ratio[k] = m_widths.Curve().known ? m_widths.Fwhm(group[k].position) / fwhm : 1;
      narrowest = std::min(narrowest, fwhm * model.ratio[k]);
    }
    double strongest = 0;
    for (int k = 0; k < count; ++k) strongest = std::max(strongest, group[k].z);
    const bool strong = strongest >= kStrongZ;
    const auto frame = [&](RegionModel& m) {
      // The region around the model's centroids; the parameters keep the
      // centroids and width (the areas and continuum are solved anew).
      double low = m.Centroid(0);
      double high = low;
      for (int k = 1; k < m.peakCount; ++k) {
        low = std::min(low, m.Centroid(k));
        high = std::max(high, m.Centroid(k));
      }
      const Vector kept = m.parameters;
      if (!Frame(m, low, high, narrowest, floor, ceiling, strong)) return false;
      m.parameters.setZero(m.ParameterCount());
      m.parameters.head(2 * m.peakCount + 1) = kept.head(2 * m.peakCount + 1);
      return true;
    };
    model.parameters.setZero(2 * count + 1);
    for (int k = 0; k < count; ++k) model.parameters[2 * k + 1] = group[k].position;
    model.parameters[2 * count] = fwhm;
    if (!frame(model)) return false;

    bool fitted = m_fitter.Fit(model);
    // Drop what does not stand out, one peak at a time, and look in the
    // residuals for one more peak while one stands out (before giving up
    // on a lone peak that does not: it may be half of a doublet).
    for (int round = 0; round < 3 * kMaxPeaks && !OutOfWork(); ++round) {
      if (!fitted) {
        if (model.peakCount <= 1) return false;
        model.RemovePeak(WeakestPeak(model, true));
        fitted = frame(model) && m_fitter.Fit(model);
        continue;
      }
      const int weakest = WeakestPeak(model, false);
      if (weakest >= 0 && model.peakCount > 1) {
        model.RemovePeak(weakest);
        fitted = frame(model) && m_fitter.Fit(model);
        continue;
      }
      if (model.peakCount >= kMaxPeaks) break;
      const RegionFitter::Residual residual = m_fitter.LargestResidual(model, 0.5 * model.Fwhm());
      if (residual.z < kResidualZ) break;
      RegionModel grown = model;
      const double ratio = m_widths.Curve().known ? m_widths.Fwhm(residual.position) / fwhm : 1;
      grown.AddPeak(residual.area, residual.position, ratio);
      if (!frame(grown) || !m_fitter.Fit(grown) || WeakestPeak(grown, false) >= 0) break;
      model = grown;
    }
    return fitted;
  }

  // The peak to drop first: the one of least significance when that is
  // below the keeping threshold, or the weaker of two closer than half a
  // FWHM (no fit parts those: a peak wider than the width curve says would
  // come apart into two halves, each too weak to report); -1 for none.
  // With `any`, the least significant whatever it is.
  static int WeakestPeak(const RegionModel& model, bool any) {
    int weakest = -1;
    double least = std::numeric_limits<double>::infinity();
    for (int k = 0; k < model.peakCount; ++k) {
      const double variance = model.covariance.rows() == model.ParameterCount() ? model.covariance(2 * k, 2 * k) : 0;
      const double z = variance > 0 ? model.Area(k) / std::sqrt(variance) : model.Area(k);
      if (!(z >= least)) {  // a NaN first of all
        least = z;
        weakest = k;
      }
    }
    if (any || !(least >= kKeepSignificance)) return weakest;
    for (int k = 0; k + 1 < model.peakCount; ++k) {
      for (int j = k + 1; j < model.peakCount; ++j) {
        if (std::fabs(model.Centroid(k) - model.Centroid(j)) < 0.5 * model.Fwhm()) {
          return model.Area(k) < model.Area(j) ? k : j;
        }
      }
    }
    return -1;
  }

  void Report(const RegionModel& model) {
    const double middle = 0.5 * (model.Low() + model.High());
    const double half = 0.5 * (model.High() - model.Low());
    PeakContinuum continuum;
    continuum.origin = middle;
    const int c = model.ContinuumIndex();
    continuum.c0 = model.parameters[c];
    continuum.c1 = model.parameters[c + 1] / half;
    continuum.c2 = model.degree >= 2 ? model.parameters[c + 2] / (half * half) : 0;
    const int w = model.WidthIndex();
    for (int k = 0; k < model.peakCount; ++k) {
      Peak peak;
      peak.centroid = model.Centroid(k);
      peak.centroidSigma = std::sqrt(model.covariance(2 * k + 1, 2 * k + 1));
      peak.fwhm = model.Fwhm() * model.ratio[k];
      peak.fwhmSigma = std::sqrt(model.covariance(w, w)) * model.ratio[k];
      peak.netArea = model.Area(k);
      peak.netAreaSigma = std::sqrt(model.covariance(2 * k, 2 * k));
      peak.significance = peak.netArea / peak.netAreaSigma;
      peak.left = model.left;
      peak.right = model.right;
      peak.continuum = continuum;
      if (!(peak.significance >= kPeakSignificance)) continue;
      if (!(peak.centroid >= peak.left && peak.centroid <= peak.right)) continue;
      m_result.peaks.push_back(peak);
    }
  }

  int m_n;
  const double* m_counts;
  const double* m_variances;
  analysis::RunningSums m_sums;
  RegionFitter m_fitter;
  WidthCurve m_widths;
  std::vector<RegionModel> m_clear;  // the clear peaks' fits
  std::vector<analysis::FilterPlace> m_places;  // the filters matched to the curve, when known
  PeakSearch m_result;
};

}  // namespace

Result<PeakSearch> SearchPeaks(const double* counts, const double* variances, std::size_t channelCount) {
  if (channelCount == 0) return Failure{"no channels to search"};
  if (channelCount > 1u << 20) return Failure{"more than 1048576 channels"};
  for (std::size_t i = 0; i < channelCount; ++i) {
    if (!std::isfinite(counts[i])) return Failure{"the count of channel " + std::to_string(i + 1) + " is not finite"};
    if (!std::isfinite(variances[i]) || variances[i] < 0) {
      return Failure{"the variance of channel " + std::to_string(i + 1) + " is not a finite number of 0 or more"};
    }
  }
  return Search(counts, variances, static_cast<int>(channelCount)).Run();
}

PeakSearch SearchPeaks(const SpectrumRecord& spectrum) {
  double counts[kChannelCount];
  double variances[kChannelCount];
  for (int i = 0; i < kChannelCount; ++i) {
    counts[i] = spectrum.words[i + 1];
    variances[i] = std::max(counts[i], 0.0);
  }
  return std::move(*SearchPeaks(counts, variances, kChannelCount));
}

}  // namespace tavrin
