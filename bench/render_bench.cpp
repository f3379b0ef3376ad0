// The full graph (grid, ticks, joined curve, two cursors) drawn by our
// renderer and, beside it, the same picture drawn by QPainter into a QImage.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "example_spectra.h"
#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"

using namespace tavrin;

namespace {

SpectrumRecord ExampleRecord() {
  SpectrumRecord record{};
  const auto words = GenerateWords(BundledExamples().front());
  std::copy(words.begin(), words.end(), record.words);
  record.upperEdge = ComputeUpperEdge(record.words);
  record.loaded = true;
  return record;
}

const SpectrumRecord kRecord = ExampleRecord();
constexpr int kCursorA = 300;
constexpr int kCursorB = 700;

void BM_RenderGraph(benchmark::State& state) {
  const auto w = static_cast<std::int32_t>(state.range(0));
  const auto h = static_cast<std::int32_t>(state.range(1));
  GraphOptions options;
  options.grid = true;
  options.ticks = true;
  options.joined = true;
  options.cursorA = kCursorA;
  options.cursorB = kCursorB;
  for (auto _ : state) {
    Canvas canvas(w, h);
    RenderGraph(canvas, kRecord, options);
    benchmark::DoNotOptimize(canvas.Pixels());
  }
}

// The same strokes with QPainter: opaque background for the dotted grid,
// no antialiasing, points computed by the same coordinate rules.
void BM_QPainter(benchmark::State& state) {
  const auto w = static_cast<std::int32_t>(state.range(0));
  const auto h = static_cast<std::int32_t>(state.range(1));
  QPen grid(QColor(255, 128, 0), 1);
  grid.setDashPattern({1.0, 1.0});
  grid.setCosmetic(true);
  const QPen ticks(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
  QPen curve(Qt::black, 1);
  curve.setCosmetic(true);
  QPen cursor(QColor(0, 0, 255), 1);
  cursor.setCosmetic(true);
  const std::int32_t u = kRecord.upperEdge;
  for (auto _ : state) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w, h, Qt::white);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.setPen(grid);
    for (int k = 1; k <= 3; ++k) {
      const int gy = QuarterRow(k, h), gx = QuarterColumn(k, w);
      p.drawLine(0, gy, w, gy);
      p.drawLine(gx, 0, gx, h);
    }
    p.setPen(ticks);
    for (int k = 0; k <= 5; ++k) {
      const int length = k % 2 == 0 ? 10 : 5;
      const int ty = QuarterRow(k, h), tx = QuarterColumn(k, w);
      p.drawLine(0, ty, length, ty);
      p.drawLine(tx, h, tx, h - length);
    }
    p.setPen(curve);
    QPolygon points(kChannelCount);
    points[0] = QPoint(1, PointY(kRecord.words[1], u, h));
    for (int i = 2; i <= kChannelCount; ++i) points[i - 1] = QPoint(PointX(i, w), PointY(kRecord.words[i], u, h));
    p.drawPolyline(points);
    p.setPen(cursor);
    for (const int position : {kCursorA, kCursorB}) {
      const int cx = CursorX(position, w);
      p.drawLine(cx, 0, cx, h);
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace

BENCHMARK(BM_RenderGraph)->Args({400, 300})->Args({1920, 1080});
BENCHMARK(BM_QPainter)->Args({400, 300})->Args({1920, 1080});

BENCHMARK_MAIN();
