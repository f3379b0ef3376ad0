#pragma once

#include <cstdint>
#include <vector>

#include "tavrin/background.h"
#include "tavrin/canvas.h"
#include "tavrin/channel_range.h"
#include "tavrin/reference_lines.h"
#include "tavrin/spectrum.h"

namespace tavrin {

namespace graph_colors {
constexpr Color kBackground = Rgb(255, 255, 255);
constexpr Color kGrid = Rgb(255, 128, 0);
constexpr Color kInk = Rgb(0, 0, 0);  // ticks, curve and dots
constexpr Color kCursor = Rgb(0, 0, 255);
constexpr Color kBackgroundSpectrum = Rgb(160, 160, 160);  // a background spectrum's curve, under the spectrum's
}  // namespace graph_colors

// What a picture shows besides the spectrum itself.
struct GraphOptions {
  bool grid = false;    // dotted quarter lines
  bool ticks = false;   // tick marks along the left and bottom edges
  bool joined = false;  // a joined curve instead of one dot a channel
  std::int32_t cursorA = 1;
  std::int32_t cursorB = kChannelCount;
  bool logarithmic = false;  // rows by log(1 + count) instead of the count
  // With a background spectrum: the curve is the spectrum less it, c - k b.
  bool subtractBackground = false;
  // The channels shown, in the places channels 1..1024 take in the full
  // picture, on the full scale of their own largest count.
  ChannelRange range = {};
};

// Draws one whole picture of the spectrum over the whole canvas: background,
// grid, ticks, the curve (dots or joined) and the two cursor lines, in that
// order. Reads the channels of options.range and, for the full range,
// upperEdge only (RangeUpperEdge is the full scale); a cursor outside the
// range has no line. With `peakMarks` (the centroids of the peaks found),
// each peak's mark (DrawPeakMark) goes over the curve and under the cursor
// lines. With a background
// spectrum, its counts scaled to the spectrum's time (k b) are a grey curve
// under the spectrum's, by the same rule for points or lines on the same
// scale (the spectrum's upper edge, linear or logarithmic), and with
// subtractBackground the spectrum's curve is the difference c - k b. Values
// that are not whole are placed as the counts are. With reference lines,
// their lines come after the ticks, under the curves, and their names after
// the curves (DrawReferenceLines, DrawReferenceNames).
void RenderGraph(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options,
                 const ScaledBackground* background = nullptr, const ReferenceLines* referenceLines = nullptr,
                 const std::vector<double>* peakMarks = nullptr);

// A graph whose cursors move often. The picture without its cursors is kept,
// so a move rewrites only the columns the cursors leave and reach instead of
// drawing everything again. The picture itself is the caller's: Width() x
// Height() pixels, row-major, and after DrawPicture and every MoveCursors it
// holds what RenderGraph draws for the same spectrum, size and options.
class CursorGraph {
 public:
  // The columns a move rewrote, left to right, each once.
  struct Columns {
    std::int32_t x[4] = {};
    int count = 0;
  };

  // Draws everything but the cursors anew, `width` x `height` pixels.
  void Render(const SpectrumRecord& spectrum, const GraphOptions& options, std::int32_t width, std::int32_t height,
              const ScaledBackground* background = nullptr, const ReferenceLines* referenceLines = nullptr,
              const std::vector<double>* peakMarks = nullptr);
  // Fills `picture` with the whole graph, cursors included.
  void DrawPicture(Color* picture) const;
  // Puts the cursors at these positions in `picture`, as DrawPicture or the
  // last move left it; nothing else in it changes.
  Columns MoveCursors(Color* picture, std::int32_t cursorA, std::int32_t cursorB);

  std::int32_t Width() const { return m_base.Width(); }
  std::int32_t Height() const { return m_base.Height(); }
  const GraphOptions& Options() const { return m_options; }

 private:
  void DrawColumn(Color* picture, std::int32_t x) const;

  Canvas m_base{0, 0};  // everything but the cursors
  GraphOptions m_options;
};

}  // namespace tavrin
