#include "tavrin/peak_marks.h"

#include <cmath>

#include "tavrin/coordinates.h"

namespace tavrin {

namespace {

constexpr std::int32_t kMarkRows = 4;

}  // namespace

PeakSearch SearchShownPeaks(const SpectrumRecord& spectrum, const ScaledBackground* subtracted) {
  if (subtracted == nullptr) return SearchPeaks(spectrum);
  ChannelCounts difference;
  SubtractBackground(spectrum.words, *subtracted, difference);
  // Finite counts and non-negative variances, of the 1024 channels: never refused.
  return std::move(*SearchPeaks(difference.counts + 1, difference.variances + 1, kChannelCount));
}

std::vector<double> PeakCentroids(const PeakSearch& search) {
  std::vector<double> centroids;
  centroids.reserve(search.peaks.size());
  for (const Peak& peak : search.peaks) centroids.push_back(peak.centroid);
  return centroids;
}

std::int32_t MarkedChannel(double centroid) {
  // Compared before any conversion, so that no value is out of range for it.
  if (!(centroid >= 1)) return 1;
  if (centroid >= kChannelCount) return kChannelCount;
  return static_cast<std::int32_t>(std::floor(centroid + 0.5));
}

void DrawPeakMark(Canvas& canvas, double centroid, const ChannelRange& range) {
  const std::int32_t channel = MarkedChannel(centroid);
  if (!range.Contains(channel)) return;
  const std::int32_t x = PointX(channel, canvas.Width(), range);
  for (std::int32_t y = 0; y < kMarkRows; ++y) {
    const std::int32_t half = kMarkRows - 1 - y;
    for (std::int64_t column = std::int64_t{x} - half; column <= std::int64_t{x} + half; ++column) {
      if (column >= 0 && column < canvas.Width()) {
        canvas.SetPixel(static_cast<std::int32_t>(column), y, graph_colors::kPeakMark);
      }
    }
  }
}

}  // namespace tavrin
