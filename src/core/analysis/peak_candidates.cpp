#include "peak_candidates.h"

#include <algorithm>
#include <cmath>

namespace tavrin::analysis {

void RunningSums::Assign(const double* counts, const double* variances, std::size_t channelCount) {
  m_size = static_cast<int>(channelCount);
  m_counts.resize(channelCount + 1);
  m_variances.resize(channelCount + 1);
  m_counts[0] = 0;
  m_variances[0] = 0;
  for (std::size_t i = 0; i < channelCount; ++i) {
    m_counts[i + 1] = m_counts[i] + counts[i];
    m_variances[i + 1] = m_variances[i] + variances[i];
  }
}

namespace {

// A filter's boxes in channels: the centre, the gap on each side of it, and
// each side box.
struct Boxes {
  int centre;
  int gap;
  int side;
};

Boxes BoxesFor(double fwhm) {
  // A centre of 1.2 FWHM holds 84 % of a Gaussian; the gap keeps the side
  // boxes (which measure the continuum) off most of its tails.
  const int centre = std::max(1, static_cast<int>(std::lround(1.2 * fwhm)));
  const int gap = static_cast<int>(std::lround(0.3 * fwhm));
  const int side = std::max(1, static_cast<int>(std::lround(1.2 * fwhm)));
  return {centre, gap, side};
}

struct Response {
  double z;         // the net counts over their standard deviation
  double strength;  // the net counts over the filter's gain on white noise
};

// The filter with its central box on [a, a + centre), or zeros where its
// boxes do not fit in the spectrum or it shows nothing. The z decides
// whether a place stands out; the strength, which does not grow with the
// box once the box holds the peak, which width matches it best.
Response Filter(const RunningSums& sums, const Boxes& boxes, int a) {
  const int b = a + boxes.centre;
  const int left = a - boxes.gap - boxes.side;
  const int right = b + boxes.gap + boxes.side;
  if (left < 0 || right > sums.Size()) return {0, 0};
  const double scale = 0.5 * boxes.centre / boxes.side;
  const double net = sums.Counts(a, b) - scale * (sums.Counts(left, a - boxes.gap) + sums.Counts(b + boxes.gap, right));
  if (net <= 0) return {0, 0};
  const double variance = std::max(sums.Variance(a, b), 1.0) +
                          scale * scale * std::max(sums.Variance(left, a - boxes.gap) + sums.Variance(b + boxes.gap, right), 1.0);
  const double gain = std::sqrt(boxes.centre + scale * scale * 2 * boxes.side);
  return {net / std::sqrt(variance), net / gain};
}

}  // namespace

void ScanScales(const RunningSums& sums, double threshold, std::vector<Candidate>& out) {
  const int n = sums.Size();
  for (double fwhm = 1.2; fwhm <= 80; fwhm *= 1.35) {
    const Boxes boxes = BoxesFor(fwhm);
    const int span = boxes.centre + 2 * (boxes.gap + boxes.side);
    if (span > n) break;
    const int step = std::max(1, static_cast<int>(fwhm / 4));
    // Slide along, keeping the last two values to spot local maxima of z.
    Response before{0, 0};
    Response current{0, 0};
    int currentStart = 0;
    const int first = boxes.gap + boxes.side;
    for (int a = first; a <= n - boxes.centre - first + step; a += step) {
      const Response at = a <= n - boxes.centre - first ? Filter(sums, boxes, a) : Response{0, 0};
      if (current.z >= threshold && current.z > before.z && current.z >= at.z) {
        out.push_back({currentStart + 0.5 * boxes.centre + 0.5, fwhm, current.z, current.strength});
      }
      before = current;
      current = at;
      currentStart = a;
    }
  }
}

void KeepStrongest(std::vector<Candidate>& candidates, double separation, int channelCount) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return x.strength != y.strength ? x.strength > y.strength : x.position < y.position;
  });
  // By channel: whether a kept candidate sits there, and whether one's reach
  // covers it; each test then costs the candidate's own reach, not the
  // number kept.
  std::vector<char> kept(static_cast<std::size_t>(channelCount) + 2, 0);
  std::vector<char> covered(kept.size(), 0);
  const auto index = [&](double x) {
    return static_cast<std::size_t>(std::clamp(x, 0.0, static_cast<double>(channelCount) + 1));
  };
  std::size_t count = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    const double reach = separation * c.fwhm;
    bool near = covered[index(c.position + 0.5)] != 0;
    for (std::size_t k = index(c.position - reach + 0.5); !near && k <= index(c.position + reach + 0.5); ++k) {
      near = kept[k] != 0;
    }
    if (near) continue;
    kept[index(c.position + 0.5)] = 1;
    for (std::size_t k = index(c.position - reach + 1); k <= index(c.position + reach); ++k) covered[k] = 1;
    candidates[count++] = c;
  }
  candidates.resize(count);
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& x, const Candidate& y) { return x.position < y.position; });
}

}  // namespace tavrin::analysis
