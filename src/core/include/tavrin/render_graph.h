#pragma once

#include <cstdint>

#include "tavrin/canvas.h"
#include "tavrin/spectrum.h"

namespace tavrin {

namespace graph_colors {
constexpr Color kBackground = Rgb(255, 255, 255);
constexpr Color kGrid = Rgb(255, 128, 0);
constexpr Color kInk = Rgb(0, 0, 0);  // ticks, curve and dots
constexpr Color kCursor = Rgb(0, 0, 255);
}  // namespace graph_colors

// What a picture shows besides the spectrum itself.
struct GraphOptions {
  bool grid = false;    // dotted quarter lines
  bool ticks = false;   // tick marks along the left and bottom edges
  bool joined = false;  // a joined curve instead of one dot a channel
  std::int32_t cursorA = 1;
  std::int32_t cursorB = kChannelCount;
};

// Draws one whole picture of the spectrum over the whole canvas: background,
// grid, ticks, the curve (dots or joined) and the two cursor lines, in that
// order. Reads channels 1..1024 and upperEdge only.
void RenderGraph(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options);

}  // namespace tavrin
