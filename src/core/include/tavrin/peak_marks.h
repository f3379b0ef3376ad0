#pragma once

#include <cstdint>
#include <vector>

#include "tavrin/background.h"
#include "tavrin/canvas.h"
#include "tavrin/channel_range.h"
#include "tavrin/peak_search.h"
#include "tavrin/spectrum.h"

namespace tavrin {

namespace graph_colors {
constexpr Color kPeakMark = Rgb(220, 0, 0);  // the marks of the peaks found
}  // namespace graph_colors

// The peaks of a spectrum as the graph shows it: of the spectrum itself, or,
// with `subtracted`, of the difference c - k b, each channel's variance
// c + k^2 b.
PeakSearch SearchShownPeaks(const SpectrumRecord& spectrum, const ScaledBackground* subtracted);

// The centroids of the peaks found, by ascending centroid.
std::vector<double> PeakCentroids(const PeakSearch& search);

// The channel whose point a peak's mark stands over: the channel nearest
// the centroid (a half rounds up), within 1..1024.
std::int32_t MarkedChannel(double centroid);

// Marks a peak at the top of a W x H picture of the channels `range`: a
// small triangle pointing down at column x = PointX(MarkedChannel(centroid),
// W, range), in rows 0 to 3, row y covering columns x - (3 - y) to
// x + (3 - y) (7, 5, 3 and 1 pixels), in graph_colors::kPeakMark, clipped to
// the picture; none when that channel is not shown.
void DrawPeakMark(Canvas& canvas, double centroid, const ChannelRange& range = {});

}  // namespace tavrin
