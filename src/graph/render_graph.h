#pragma once

#include <cstdint>

#include "graph/canvas.h"
#include "spectrum/spectrum.h"

namespace graph_colors {
constexpr Color kBackground = Rgb(255, 255, 255);
constexpr Color kGrid = Rgb(255, 128, 0);
constexpr Color kInk = Rgb(0, 0, 0);  // ticks, curve and dots
constexpr Color kCursor = Rgb(0, 0, 255);
}  // namespace graph_colors

// Draws one whole picture of the spectrum onto a canvas of width x height:
// background, grid, ticks, the curve (dots or joined) and the two cursor
// lines, in that order. Reads channels 1..1024 and upperEdge only.
void RenderGraph(Canvas& canvas, std::int32_t width, std::int32_t height, const SpectrumRecord& spectrum,
                 bool showGrid, bool showLabel, bool connectPoints, std::int32_t cursorA, std::int32_t cursorB);
