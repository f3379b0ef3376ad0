#include "tavrin/render_graph.h"

#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"

namespace tavrin {

namespace {

constexpr Pen kCurvePen{PenStyle::Solid, 1, graph_colors::kInk};
constexpr Pen kGridPen{PenStyle::Dot, 1, graph_colors::kGrid};
constexpr Pen kTickPen{PenStyle::Solid, 2, graph_colors::kInk};
constexpr Pen kCursorPen{PenStyle::Solid, 1, graph_colors::kCursor};

std::int32_t Minus(std::int32_t a, std::int32_t b) {
  const std::int64_t v = std::int64_t{a} - b;
  return v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

}  // namespace

void RenderGraph(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options) {
  const std::int32_t w = canvas.Width();
  const std::int32_t h = canvas.Height();

  canvas.FillRect(0, 0, w, h, graph_colors::kBackground);

  if (options.grid) {
    canvas.SelectPen(kGridPen);
    for (std::int32_t k = 1; k <= 3; ++k) {
      const std::int32_t gy = QuarterRow(k, h);
      const std::int32_t gx = QuarterColumn(k, w);
      canvas.MoveTo(0, gy);
      canvas.LineTo(w, gy);
      canvas.MoveTo(gx, 0);
      canvas.LineTo(gx, h);
    }
  }

  if (options.ticks) {
    canvas.SelectPen(kTickPen);
    for (std::int32_t k = 0; k <= 5; ++k) {
      const std::int32_t length = k % 2 == 0 ? 10 : 5;
      const std::int32_t ty = QuarterRow(k, h);
      const std::int32_t tx = QuarterColumn(k, w);
      canvas.MoveTo(0, ty);
      canvas.LineTo(length, ty);
      canvas.MoveTo(tx, h);
      canvas.LineTo(tx, Minus(h, length));
    }
  }

  // With a full scale of 0 no point has a place, in either mode.
  const std::int32_t u = spectrum.upperEdge;
  if (u != 0) {
    canvas.SelectPen(kCurvePen);
    // The joined curve starts at x = 1, whatever column channel 1 maps to.
    canvas.MoveTo(1, PointY(spectrum.words[1], u, h));
    if (options.joined) {
      for (std::int32_t i = 2; i <= kChannelCount; ++i) canvas.LineTo(PointX(i, w), PointY(spectrum.words[i], u, h));
    } else {
      for (std::int32_t i = 1; i <= kChannelCount; ++i) {
        canvas.SetPixel(PointX(i, w), PointY(spectrum.words[i], u, h), graph_colors::kInk);
      }
    }
  }

  canvas.SelectPen(kCursorPen);
  for (const std::int32_t position : {options.cursorA, options.cursorB}) {
    const std::int32_t cx = CursorX(position, w);
    canvas.MoveTo(cx, 0);
    canvas.LineTo(cx, h);
  }
}

}  // namespace tavrin
