#include "tavrin/render_graph.h"

#include <algorithm>
#include <iterator>

#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"
#include "tavrin/log_scale.h"
#include "tavrin/peak_marks.h"

namespace tavrin {

namespace {

constexpr Pen kCurvePen{PenStyle::Solid, 1, graph_colors::kInk};
constexpr Pen kGridPen{PenStyle::Dot, 1, graph_colors::kGrid};
constexpr Pen kTickPen{PenStyle::Solid, 2, graph_colors::kInk};
constexpr Pen kCursorPen{PenStyle::Solid, 1, graph_colors::kCursor};
constexpr Pen kBackgroundSpectrumPen{PenStyle::Solid, 1, graph_colors::kBackgroundSpectrum};

std::int32_t Minus(std::int32_t a, std::int32_t b) {
  const std::int64_t v = std::int64_t{a} - b;
  return v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

// One curve of the range's channels: `row(i)` the row of channel i's value.
template <typename Row>
void DrawCurve(Canvas& canvas, const GraphOptions& options, const Pen& pen, const Row& row) {
  const std::int32_t w = canvas.Width();
  const ChannelRange& range = options.range;
  canvas.SelectPen(pen);
  // The joined curve starts at x = 1, whatever column the first channel maps to.
  canvas.MoveTo(1, row(range.first));
  if (options.joined) {
    for (std::int32_t i = range.first + 1; i <= range.last; ++i) canvas.LineTo(PointX(i, w, range), row(i));
  } else {
    for (std::int32_t i = range.first; i <= range.last; ++i) canvas.SetPixel(PointX(i, w, range), row(i), pen.color);
  }
}

void DrawCurves(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options,
                const ScaledBackground* background);

// Everything but the cursor lines.
void RenderWithoutCursors(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options,
                          const ScaledBackground* background, const ReferenceLines* referenceLines,
                          const std::vector<double>* peakMarks) {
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

  // The library's lines stand under the data, their names over it.
  if (referenceLines) DrawReferenceLines(canvas, *referenceLines, options.range);
  DrawCurves(canvas, spectrum, options, background);
  if (referenceLines) DrawReferenceNames(canvas, *referenceLines, options.range);
  // The peaks' marks over the curves, under the cursors.
  if (peakMarks) {
    for (const double centroid : *peakMarks) DrawPeakMark(canvas, centroid, options.range);
  }
}

// The background's curve and the spectrum's.
void DrawCurves(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options,
                const ScaledBackground* background) {
  const std::int32_t h = canvas.Height();
  // With a full scale of 0 no point has a place, in either mode; on the
  // logarithmic scale none has one below a scale of 1 either.
  const std::int32_t u = RangeUpperEdge(spectrum, options.range);
  if (!(options.logarithmic ? u > 0 : u != 0)) return;
  const LogRows logRows(u, h);
  const auto rowOf = [&](auto value) { return options.logarithmic ? logRows(value) : PointY(value, u, h); };
  if (background) {
    DrawCurve(canvas, options, kBackgroundSpectrumPen,
              [&](std::int32_t i) { return rowOf(ScaledCount(*background, i)); });
  }
  if (background && options.subtractBackground) {
    DrawCurve(canvas, options, kCurvePen,
              [&](std::int32_t i) { return rowOf(spectrum.words[i] - ScaledCount(*background, i)); });
  } else {
    DrawCurve(canvas, options, kCurvePen, [&](std::int32_t i) { return rowOf(spectrum.words[i]); });
  }
}

bool OnPicture(std::int32_t x, std::int32_t width) { return x >= 0 && x < width; }

// The column of a cursor's line; one off the picture (-1) for a cursor
// outside the range, which has none.
std::int32_t CursorLineX(std::int32_t position, std::int32_t width, const ChannelRange& range) {
  return range.Contains(position) ? CursorX(position, width, range) : -1;
}

}  // namespace

void RenderGraph(Canvas& canvas, const SpectrumRecord& spectrum, const GraphOptions& options,
                 const ScaledBackground* background, const ReferenceLines* referenceLines,
                 const std::vector<double>* peakMarks) {
  RenderWithoutCursors(canvas, spectrum, options, background, referenceLines, peakMarks);
  canvas.SelectPen(kCursorPen);
  for (const std::int32_t position : {options.cursorA, options.cursorB}) {
    if (!options.range.Contains(position)) continue;
    const std::int32_t cx = CursorX(position, canvas.Width(), options.range);
    canvas.MoveTo(cx, 0);
    canvas.LineTo(cx, canvas.Height());
  }
}

void CursorGraph::Render(const SpectrumRecord& spectrum, const GraphOptions& options, std::int32_t width,
                         std::int32_t height, const ScaledBackground* background,
                         const ReferenceLines* referenceLines, const std::vector<double>* peakMarks) {
  m_base = Canvas(width, height);
  RenderWithoutCursors(m_base, spectrum, options, background, referenceLines, peakMarks);
  m_options = options;
}

void CursorGraph::DrawPicture(Color* picture) const {
  const Color* base = m_base.Pixels();
  std::copy(base, base + static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()), picture);
  for (const std::int32_t position : {m_options.cursorA, m_options.cursorB}) {
    DrawColumn(picture, CursorLineX(position, Width(), m_options.range));
  }
}

CursorGraph::Columns CursorGraph::MoveCursors(Color* picture, std::int32_t cursorA, std::int32_t cursorB) {
  const std::int32_t w = Width();
  const ChannelRange& range = m_options.range;
  const std::int32_t before[2] = {CursorLineX(m_options.cursorA, w, range), CursorLineX(m_options.cursorB, w, range)};
  const std::int32_t after[2] = {CursorLineX(cursorA, w, range), CursorLineX(cursorB, w, range)};
  m_options.cursorA = cursorA;
  m_options.cursorB = cursorB;
  // A column changes when it gains or loses a cursor line; one that keeps
  // one (the other cursor was or is there) stays as it is.
  const auto hasCursor = [](const std::int32_t (&columns)[2], std::int32_t x) {
    return columns[0] == x || columns[1] == x;
  };
  std::int32_t candidates[4] = {before[0], before[1], after[0], after[1]};
  std::sort(std::begin(candidates), std::end(candidates));
  Columns changed;
  for (int i = 0; i < 4; ++i) {
    const std::int32_t x = candidates[i];
    if ((i > 0 && candidates[i - 1] == x) || !OnPicture(x, w) || hasCursor(before, x) == hasCursor(after, x)) continue;
    DrawColumn(picture, x);
    changed.x[changed.count++] = x;
  }
  return changed;
}

// Gives column x its pixels: the cursor colour where a cursor stands (its
// line covers the whole column), the picture without cursors elsewhere.
void CursorGraph::DrawColumn(Color* picture, std::int32_t x) const {
  const std::int32_t w = Width();
  if (!OnPicture(x, w)) return;
  const bool cursor =
      x == CursorLineX(m_options.cursorA, w, m_options.range) || x == CursorLineX(m_options.cursorB, w, m_options.range);
  const Color* base = m_base.Pixels();
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(Height());
  for (std::size_t i = static_cast<std::size_t>(x); i < size; i += static_cast<std::size_t>(w)) {
    picture[i] = cursor ? kCursorPen.color : base[i];
  }
}

}  // namespace tavrin
