#include "peak_candidates.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tavrin::analysis {

void RunningSums::Assign(const double* counts, const double* variances, std::size_t channelCount) {
  m_size = static_cast<int>(channelCount);
  m_counts.reset(new double[channelCount + 1]);
  m_variances.reset(new double[channelCount + 1]);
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

// max(x, 0) and max(x, 1) without a branch: the compiler's comparison
// would be mispredicted at every other place along noise.
double AtLeastOne(double x) { return 0.5 * (x + 1 + std::fabs(x - 1)); }

Boxes BoxesFor(double wanted) {
  // Within what a spectrum of at most 2^20 channels can hold, so that the
  // casts below are defined whatever width a curve gives.
  const double fwhm = std::clamp(wanted, 0.0, 1e7);
  // A centre of 1.2 FWHM holds 84 % of a Gaussian; the gap keeps the side
  // boxes (which measure the continuum) off most of its tails.
  const int centre = std::max(1, static_cast<int>(1.2 * fwhm + 0.5));
  const int gap = static_cast<int>(0.3 * fwhm + 0.5);
  const int side = std::max(1, static_cast<int>(1.2 * fwhm + 0.5));
  return {centre, gap, side};
}

}  // namespace

void ScanScales(const RunningSums& sums, double threshold, double ratio, double stepPerFwhm,
                std::vector<Candidate>& out) {
  const int n = sums.Size();
  const double threshold2 = threshold * threshold;
  const double* counts = sums.CountsData();
  const double* variances = sums.VariancesData();
  // Scratch for one scale's places, written before it is read.
  const std::unique_ptr<double[]> net(new double[static_cast<std::size_t>(n)]);
  const std::unique_ptr<double[]> variance(new double[static_cast<std::size_t>(n)]);
  const std::unique_ptr<double[]> excess(new double[static_cast<std::size_t>(n)]);
  for (double fwhm = 1.2; fwhm <= 80; fwhm *= ratio) {
    const Boxes boxes = BoxesFor(fwhm);
    // Place a is the central box on channel indices [a, a + centre); all
    // boxes must lie in the spectrum.
    const int first = boxes.gap + boxes.side;
    const int last = n - boxes.centre - first;
    if (last < first) break;
    const int step = std::max(1, static_cast<int>(fwhm * stepPerFwhm));
    const int places = (last - first) / step + 1;
    const double scale = 0.5 * boxes.centre / boxes.side;
    const double scale2 = scale * scale;
    // Offsets of the six box edges from a, in the running sums.
    const int c1 = boxes.centre;
    const int l0 = -boxes.gap - boxes.side;
    const int l1 = -boxes.gap;
    const int r0 = boxes.centre + boxes.gap;
    const int r1 = r0 + boxes.side;
    // The net counts (the central box less the side boxes scaled to its
    // width) and their variance at each place: plain arithmetic without a
    // division, as most places stay far below the threshold.
    // For a stride the compiler knows as well (the narrow filters', a
    // channel apart, most of the places), so that it runs several places at
    // once: each place's arithmetic stays as it is.
    const auto scan = [&](auto stride) {
      double* const __restrict netOut = net.get();
      double* const __restrict varianceOut = variance.get();
      double* const __restrict excessOut = excess.get();
      for (int p = 0; p < places; ++p) {
        const double* c = counts + first + p * stride;
        const double* v = variances + first + p * stride;
        const double x = c[c1] - c[0] - scale * (c[l1] - c[l0] + c[r1] - c[r0]);
        const double positive = 0.5 * (x + std::fabs(x));
        const double var = AtLeastOne(v[c1] - v[0]) + scale2 * AtLeastOne(v[l1] - v[l0] + v[r1] - v[r0]);
        netOut[p] = x;
        varianceOut[p] = var;
        // Not negative where z reaches the threshold.
        excessOut[p] = positive * positive - threshold2 * var;
      }
    };
    if (step == 1) {
      scan(std::integral_constant<int, 1>());
    } else {
      scan(step);
    }
    // Local maxima of z at or above the threshold. The strength, the net
    // counts over the filter's gain on white noise, does not grow with the
    // box once the box holds the peak, so it tells which width matches best.
    const double gain = std::sqrt(boxes.centre + scale2 * 2 * boxes.side);
    const auto z2 = [&](int p) {
      const double x = net[static_cast<std::size_t>(p)];
      return x > 0 ? x * x / variance[static_cast<std::size_t>(p)] : 0.0;
    };
    for (int p = 0; p < places; ++p) {
      if (excess[static_cast<std::size_t>(p)] < 0) continue;
      const double x = net[static_cast<std::size_t>(p)];
      if (x <= 0) continue;
      const double z = z2(p);
      if ((p > 0 && z <= z2(p - 1)) || (p + 1 < places && z < z2(p + 1))) continue;
      out.push_back({first + p * step + 0.5 * boxes.centre + 0.5, fwhm, std::sqrt(z), x / gain});
    }
  }
}

std::vector<FilterPlace> PlanPlaces(const double* fwhm, int channelCount) {
  std::vector<FilterPlace> places;
  places.reserve(static_cast<std::size_t>(channelCount));
  FilterPlace place{};
  for (int i = 0; i < channelCount;) {
    const double w = fwhm[i];
    const Boxes boxes = BoxesFor(w);
    if (boxes.centre != place.centre || boxes.gap != place.gap || boxes.side != place.side) {
      place.centre = boxes.centre;
      place.gap = boxes.gap;
      place.side = boxes.side;
      place.scale = 0.5 * boxes.centre / boxes.side;
      place.inverseGain = 1 / std::sqrt(boxes.centre + place.scale * place.scale * 2 * boxes.side);
    }
    place.start = i - (boxes.centre - 1) / 2;
    place.fwhm = w;
    if (place.start - boxes.gap - boxes.side >= 0 && place.start + boxes.centre + boxes.gap + boxes.side <= channelCount) {
      places.push_back(place);
    }
    // Every channel while a quarter width is under two channels.
    i += w < 8 ? 1 : static_cast<int>(std::min(w, 1e7) / 4);
  }
  return places;
}

void ScanPlaces(const RunningSums& sums, const FilterPlace* places, std::size_t count, double threshold,
                std::vector<Candidate>& out) {
  Candidate before{0, 0, 0, 0};
  Candidate current{0, 0, 0, 0};
  const auto flush = [&](const Candidate& next) {
    if (current.z >= threshold && current.z > before.z && current.z >= next.z) out.push_back(current);
    before = current;
    current = next;
  };
  for (std::size_t p = 0; p < count; ++p) {
    const FilterPlace& place = places[p];
    const int a = place.start;
    const int b = a + place.centre;
    const int left = a - place.gap - place.side;
    const int right = b + place.gap + place.side;
    Candidate at{a + 0.5 * place.centre + 0.5, place.fwhm, 0, 0};
    const double net =
        sums.Counts(a, b) - place.scale * (sums.Counts(left, a - place.gap) + sums.Counts(b + place.gap, right));
    if (net > 0) {
      const double variance = std::max(sums.Variance(a, b), 1.0) +
                              place.scale * place.scale *
                                  std::max(sums.Variance(left, a - place.gap) + sums.Variance(b + place.gap, right), 1.0);
      at.z = net / std::sqrt(variance);
      at.strength = net * place.inverseGain;
    }
    flush(at);
  }
  flush(Candidate{0, 0, 0, 0});
}

Candidate Refine(const RunningSums& sums, const Candidate& candidate) {
  Candidate best = candidate;
  const int n = sums.Size();
  const int reach = std::max(1, static_cast<int>(candidate.fwhm / 4));
  for (const double factor : {0.6, 0.75, 1.0, 1.3, 1.6}) {
    const double fwhm = candidate.fwhm * factor;
    const Boxes boxes = BoxesFor(fwhm);
    const double scale = 0.5 * boxes.centre / boxes.side;
    const double inverseGain = 1 / std::sqrt(boxes.centre + scale * scale * 2 * boxes.side);
    // Central boxes around the candidate's place, a channel apart.
    const int middle = static_cast<int>(std::clamp(candidate.position - 0.5 * boxes.centre - 0.5, 0.0, 1.0 * n));
    for (int a = middle - reach; a <= middle + reach; ++a) {
      const int b = a + boxes.centre;
      const int left = a - boxes.gap - boxes.side;
      const int right = b + boxes.gap + boxes.side;
      if (left < 0 || right > n) continue;
      const double net = sums.Counts(a, b) - scale * (sums.Counts(left, a - boxes.gap) + sums.Counts(b + boxes.gap, right));
      if (net * inverseGain > best.strength) best = {a + 0.5 * boxes.centre + 0.5, fwhm, best.z, net * inverseGain};
    }
  }
  return best;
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
