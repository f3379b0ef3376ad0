#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin::analysis {

// Running sums of a spectrum's counts and variances, so that the sum over
// any run of channels costs two reads whatever its length.
class RunningSums {
 public:
  void Assign(const double* counts, const double* variances, std::size_t channelCount);
  int Size() const { return m_size; }
  // The sums before each channel index, Size() + 1 of them.
  const double* CountsData() const { return m_counts.get(); }
  const double* VariancesData() const { return m_variances.get(); }
  // Over channel indices [from, to) (index i is channel number i + 1).
  double Counts(int from, int to) const { return m_counts[static_cast<std::size_t>(to)] - m_counts[static_cast<std::size_t>(from)]; }
  double Variance(int from, int to) const {
    return m_variances[static_cast<std::size_t>(to)] - m_variances[static_cast<std::size_t>(from)];
  }

 private:
  // Written in full before any read: not cleared first.
  std::unique_ptr<double[]> m_counts;
  std::unique_ptr<double[]> m_variances;
  int m_size = 0;
};

// A place where a zero-area square-wave filter (a central box less the mean
// of two side boxes) stands out of the noise.
struct Candidate {
  double position;  // channel number of the central box's middle
  double fwhm;      // the peak width that filter is matched to
  double z;         // the filter's response over its standard deviation
  double strength;  // the response over the filter's gain on white noise
  int source = -1;  // for the search's own use: which fit a candidate came from
};

// The local maxima of z, at least `threshold`, of filters matched to widths
// from 1.2 channels up by factors of `ratio` (each scale's boxes have whole
// channels, so the sums are exact), evaluated every `stepPerFwhm` of a width
// where all its boxes lie in the spectrum.
void ScanScales(const RunningSums& sums, double threshold, double ratio, double stepPerFwhm,
                std::vector<Candidate>& out);

// A filter matched to the width at one place: its boxes in channel indices
// (the centre on [start, start + centre)), the side boxes' scale to the
// centre's width, and one over its gain on white noise.
struct FilterPlace {
  int start;
  int centre;
  int gap;
  int side;
  double scale;
  double inverseGain;
  double fwhm;
};

// The places every quarter width where a filter matched to the width there
// (`fwhm[i]` for channel index i) lies in the spectrum, by position.
std::vector<FilterPlace> PlanPlaces(const double* fwhm, int channelCount);

// The local maxima of z, at least `threshold`, along the `count` places.
void ScanPlaces(const RunningSums& sums, const FilterPlace* places, std::size_t count, double threshold,
                std::vector<Candidate>& out);

// The candidate moved to the width (from 0.6 to 1.6 times its own) and
// place (within a quarter width) where the filter's strength is greatest;
// z stays as it was.
Candidate Refine(const RunningSums& sums, const Candidate& candidate);

// Keeps the candidates of most strength, dropping each that lies within
// `separation` times the larger of the two widths of one kept (to the
// channel); by ascending position.
void KeepStrongest(std::vector<Candidate>& candidates, double separation, int channelCount);

}  // namespace tavrin::analysis
