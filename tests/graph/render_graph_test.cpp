#include "tavrin/render_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <vector>
#include <set>
#include <utility>

#include "tavrin/coordinates.h"
#include "tavrin/log_scale.h"

using namespace tavrin;

namespace {

using graph_colors::kBackground;
using graph_colors::kCursor;
using graph_colors::kGrid;
using graph_colors::kInk;

Canvas Render(const SpectrumRecord& s, int w, int h, GraphOptions o = {}) {
  Canvas canvas(w, h);
  RenderGraph(canvas, s, o);
  return canvas;
}

// A 400 x 300 graph with the scale 1100 (largest word 1000).
SpectrumRecord Scale1100() {
  SpectrumRecord s{};
  s.upperEdge = 1100;
  s.loaded = true;
  return s;
}

std::set<std::pair<int, int>> PixelsOf(const Canvas& canvas, Color color) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == color) found.insert({x, y});
  return found;
}

std::size_t Count(const Canvas& canvas, Color color) { return PixelsOf(canvas, color).size(); }

}  // namespace

TEST(RenderGraph, DotsLandOnTheWorkedRows) {
  SpectrumRecord s = Scale1100();
  s.words[0] = 999999;  // the duration is never drawn
  s.words[512] = 1000;  // (199, 28)
  s.words[700] = 550;   // px 272, row 151
  s.words[1] = 550;     // channels 1 and 2 share column 0
  s.words[2] = 1000;
  s.words[800] = 5;     // row 300: just below the field
  s.words[801] = 6;     // row 299
  s.words[900] = 1102;  // above the scale: row 0
  s.words[901] = 1200;  // y = -26, off the top
  const Canvas c = Render(s, 400, 300, {false, false, false, 700, 700});
  std::set<std::pair<int, int>> expected = {
      {199, 28}, {272, 151}, {0, 151}, {0, 28}, {PointX(801, 400), 299}, {PointX(900, 400), 0}};
  // Every other channel holds 0: row 300, off the field.
  EXPECT_EQ(PixelsOf(c, kInk), expected);
  // The cursor on column 273 hides nothing here; the dot of channel 700 is on 272.
  EXPECT_EQ(PointX(700, 400), 272);
  for (int y = 0; y < 300; ++y) ASSERT_EQ(c.PixelAt(273, y), kCursor) << y;
  EXPECT_EQ(c.PixelAt(272, 151), kInk);
  EXPECT_EQ(Count(c, kCursor), 300u);  // both cursors on one channel: one line
  EXPECT_EQ(Count(c, kBackground), 400u * 300u - 300u - expected.size());
}

TEST(RenderGraph, BorderlineRowFollowsDoubleArithmetic) {
  SpectrumRecord s{};
  s.upperEdge = 120;
  s.words[300] = 11;
  const Canvas c = Render(s, 400, 300, {false, false, false, 1024, 1024});
  EXPECT_EQ(PixelsOf(c, kInk), (std::set<std::pair<int, int>>{{PointX(300, 400), 274}}));
}

TEST(RenderGraph, JoinedCurveStartsAtXOneAndLeavesOutTheLastPoint) {
  SpectrumRecord s = Scale1100();
  s.words[1] = 550;      // the curve starts at (1, 151) although px(1) is 0
  s.words[1024] = 1000;  // the last segment ends on (399, 28), which stays white
  const Canvas c = Render(s, 400, 300, {false, false, true, 1024, 1024});
  EXPECT_EQ(c.PixelAt(1, 151), kInk);
  EXPECT_EQ(c.PixelAt(0, 151), kBackground);  // the first segment runs from (1, 151) to (0, 300)
  EXPECT_EQ(c.PixelAt(0, 299), kInk);
  EXPECT_EQ(c.PixelAt(399, 28), kBackground);
  EXPECT_EQ(c.PixelAt(399, 29), kInk);  // the segment from (398, 300) climbs column 399
  EXPECT_EQ(Count(c, kCursor), 0u);     // cursors at 1024 stand on column 400
  // Segments between channels of one column run vertically within it.
  SpectrumRecord v = Scale1100();
  v.words[601] = 1000;
  v.words[602] = 550;
  const int x = PointX(601, 400);
  ASSERT_EQ(PointX(602, 400), x);
  const Canvas d = Render(v, 400, 300, {false, false, true, 1024, 1024});
  for (int y = 29; y <= 151; ++y) EXPECT_EQ(d.PixelAt(x, y), kInk) << y;
}

TEST(RenderGraph, NegativeCountsFallBelowTheField) {
  SpectrumRecord s = Scale1100();
  for (int i = 1; i <= 1024; ++i) s.words[i] = -1000;
  s.words[512] = 550;
  const Canvas dots = Render(s, 400, 300, {false, false, false, 1024, 1024});
  EXPECT_EQ(PixelsOf(dots, kInk), (std::set<std::pair<int, int>>{{199, 151}}));
  // Joined, the segments to and from the lone point run down past the bottom.
  const Canvas joined = Render(s, 400, 300, {false, false, true, 1024, 1024});
  for (int y = 152; y < 300; ++y) EXPECT_EQ(joined.PixelAt(199, y), kInk) << y;
  for (int y = 0; y < 151; ++y) EXPECT_EQ(joined.PixelAt(199, y), kBackground) << y;
}

TEST(RenderGraph, NoCurveWithoutAScaleAndExtremeScales) {
  SpectrumRecord zero{};
  for (int i = 1; i <= 1024; ++i) zero.words[i] = -i;
  for (const bool joined : {false, true}) {
    const Canvas c = Render(zero, 400, 300, {true, false, joined, 3, 100});
    EXPECT_EQ(Count(c, kInk), 0u);
    EXPECT_EQ(Count(c, kCursor), 600u);  // the rest is drawn
    EXPECT_GT(Count(c, kGrid), 0u);
  }
  // U = INT32_MIN: counts of 0 or more land on row H or below; INT32_MIN itself on row 1.
  SpectrumRecord huge{};
  huge.upperEdge = INT32_MIN;
  for (int i = 1; i <= 1024; ++i) huge.words[i] = INT32_MAX - i;
  huge.words[100] = INT32_MIN;
  const Canvas c = Render(huge, 400, 300, {false, false, false, 1024, 1024});
  EXPECT_EQ(PixelsOf(c, kInk), (std::set<std::pair<int, int>>{{PointX(100, 400), 1}}));
  // INT32_MIN counts over a scale of 1: far below, and the joined curve
  // towards them stays a bounded amount of work.
  SpectrumRecord tiny{};
  tiny.upperEdge = 1;
  for (int i = 1; i <= 1024; ++i) tiny.words[i] = i % 2 ? INT32_MIN : 1;
  const Canvas t = Render(tiny, 400, 300, {false, false, true, 1024, 1024});
  EXPECT_EQ(t.PixelAt(0, 1), kInk);
}

TEST(RenderGraph, GridTicksCurveAndCursorsLieInThatOrder) {
  SpectrumRecord s = Scale1100();
  // A dot on grid row 75 and on a cursor column.
  const std::int32_t onGrid = 300;  // px 292
  s.words[onGrid] = 828;            // row 75
  s.words[308] = 828;               // px(308) = 119 = cursor column of channel 305
  ASSERT_EQ(PointY(828, 1100, 300), 75);
  ASSERT_EQ(CursorX(305, 400), 119);
  ASSERT_EQ(PointX(308, 400), 119);
  const Canvas c = Render(s, 400, 300, {true, true, false, 305, 1024});
  EXPECT_EQ(c.PixelAt(PointX(onGrid, 400), 75), kInk);  // curve over grid
  EXPECT_EQ(c.PixelAt(119, 75), kCursor);               // cursor over curve
  // Ticks over the grid: the left tick of k = 1 covers the start of grid row 75.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(c.PixelAt(x, 75), kInk) << x;
  EXPECT_NE(c.PixelAt(6, 75), kInk);
  // Grid rows and columns at the quarters: orange dots with white gaps only.
  for (const int row : {75, 150, 225}) {
    std::set<Color> colors;
    for (int x = 12; x < 400; ++x) {
      if (x == 119 || x == 100 || x == 200 || x == 300 || x == PointX(onGrid, 400)) continue;
      colors.insert(c.PixelAt(x, row));
    }
    EXPECT_EQ(colors, (std::set<Color>{kGrid, kBackground})) << row;
  }
  for (const int column : {100, 200, 300}) {
    std::set<Color> colors;
    for (int y = 0; y < 290; ++y) colors.insert(c.PixelAt(column, y));
    EXPECT_EQ(colors, (std::set<Color>{kGrid, kBackground})) << column;
  }
  EXPECT_EQ(c.PixelAt(50, 0), kBackground);  // no grid line on the edges
  // Bottom ticks grow up from the bottom edge, long at even k, short at odd k.
  EXPECT_EQ(c.PixelAt(200, 299), kInk);
  EXPECT_EQ(c.PixelAt(200, 291), kInk);
  EXPECT_NE(c.PixelAt(200, 289), kInk);
  EXPECT_EQ(c.PixelAt(100, 296), kInk);
  EXPECT_NE(c.PixelAt(100, 294), kInk);
  // k = 4 sits just outside the last row and column: only its inner half shows.
  EXPECT_EQ(c.PixelAt(2, 299), kInk);
  EXPECT_EQ(c.PixelAt(399, 296), kInk);
}

TEST(RenderGraph, AllZeroCountsDrawNoCurveButTheRest) {
  SpectrumRecord s{};
  s.words[0] = 600;
  s.upperEdge = 660;
  for (const bool joined : {false, true}) {
    const Canvas c = Render(s, 400, 300, {false, true, joined, 1, 1024});
    for (int y = 0; y < 300; ++y) ASSERT_EQ(c.PixelAt(0, y), kCursor) << y;  // only cursor A shows
    for (int x = 11; x < 398; ++x) {
      for (int y = 11; y < 289; ++y) ASSERT_NE(c.PixelAt(x, y), kInk) << x << "," << y;
    }
  }
}

TEST(RenderGraph, AnySizeIsSafeAndDeterministic) {
  SpectrumRecord s{};
  s.upperEdge = 1;
  for (int i = 1; i <= 1024; ++i) s.words[i] = (i % 3 == 0) ? INT32_MIN : (i % 3 == 1 ? INT32_MAX : 0);
  for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {0, 300}, {400, 0}, {1, 4096}, {4096, 1}, {4096, 4096}}) {
    const Canvas a = Render(s, w, h, {true, true, true, INT32_MIN, INT32_MAX});
    const Canvas b = Render(s, w, h, {true, true, true, INT32_MIN, INT32_MAX});
    ASSERT_EQ(a.Width(), w);
    ASSERT_EQ(a.Height(), h);
    EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + static_cast<std::size_t>(w * h), b.Pixels())) << w << "x" << h;
  }
  const Canvas one = Render(s, 1, 1, {false, false, false, 1024, 1024});
  EXPECT_EQ(one.PixelAt(0, 0), kBackground);
}

// Moving the cursors of a kept picture must give exactly the picture drawn
// anew, and name exactly the columns that differ from the one before, for
// the full range and zoomed ones (cursors leaving and entering the range).
TEST(CursorGraph, MovesGiveTheWholeRenderAndNameTheChangedColumns) {
  std::mt19937 random(20261217);
  const std::int32_t positions[] = {INT32_MIN, -1, 0, 1, 2, 511, 512, 1023, 1024, 1025, INT32_MAX};
  const ChannelRange ranges[] = {{}, {1, 16}, {500, 515}, {1009, 1024}, {300, 700}, {2, 1023}};
  ChannelRange range;
  const auto anyPosition = [&] {
    const std::int32_t edges[] = {range.first - 1, range.first, range.last, range.last + 1};
    switch (random() % 4) {
      case 0:
        return positions[random() % std::size(positions)];
      case 1:
        return edges[random() % std::size(edges)];
      default:
        return static_cast<std::int32_t>(random() % 1024 + 1);
    }
  };
  for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {3, 2}, {400, 300}, {733, 389}, {1024, 7}, {2048, 5}}) {
    SpectrumRecord s{};
    s.upperEdge = 1000;
    for (int i = 1; i <= 1024; ++i) s.words[i] = static_cast<std::int32_t>(random() % 1100);
    for (const bool joined : {false, true})
    for (const ChannelRange& shown : ranges) {
      range = shown;
      GraphOptions options;
      options.range = shown;
      options.grid = true;
      options.ticks = true;
      options.joined = joined;
      options.logarithmic = random() % 2 == 0;  // the cursors move alike on either scale
      options.cursorA = anyPosition();
      options.cursorB = anyPosition();
      CursorGraph graph;
      graph.Render(s, options, w, h);
      const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
      std::vector<Color> picture(size);
      graph.DrawPicture(picture.data());
      const Canvas first = Render(s, w, h, options);
      ASSERT_EQ(picture, std::vector<Color>(first.Pixels(), first.Pixels() + size));
      std::vector<Color> before = picture;
      for (int move = 0; move < 60; ++move) {
        // Mostly one cursor a step, as the sliders do; sometimes both or none.
        const unsigned kind = random() % 4;
        if (kind == 0) options.cursorA = anyPosition();
        if (kind == 2) options.cursorA = options.cursorA < INT32_MAX ? options.cursorA + 1 : 1;  // a single step
        if (kind == 1 || kind == 2) options.cursorB = anyPosition();
        const CursorGraph::Columns changed = graph.MoveCursors(picture.data(), options.cursorA, options.cursorB);
        const Canvas fresh = Render(s, w, h, options);
        const std::vector<Color>& now = picture;
        ASSERT_EQ(now, std::vector<Color>(fresh.Pixels(), fresh.Pixels() + size))
            << w << "x" << h << " move " << move << " to " << options.cursorA << ", " << options.cursorB << " in "
            << shown.first << ".." << shown.last;
        std::vector<std::int32_t> differing;
        for (std::int32_t x = 0; x < w; ++x) {
          for (std::int32_t y = 0; y < h; ++y) {
            const std::size_t at = static_cast<std::size_t>(y * w + x);
            if (now[at] != before[at]) {
              differing.push_back(x);
              break;
            }
          }
        }
        ASSERT_EQ(std::vector<std::int32_t>(changed.x, changed.x + changed.count), differing) << w << "x" << h;
        EXPECT_EQ(graph.Options().cursorA, options.cursorA);
        before = now;
      }
    }
  }
}

namespace {

GraphOptions Logarithmic(bool grid, bool ticks, bool joined, std::int32_t a, std::int32_t b) {
  GraphOptions o{grid, ticks, joined, a, b};
  o.logarithmic = true;
  return o;
}

}  // namespace

TEST(RenderGraph, LogarithmicScaleMovesTheDotsToTheirLogRows) {
  SpectrumRecord s = Scale1100();
  s.words[1] = 1;       // (0, 271): small counts now show
  s.words[512] = 1000;  // (199, 5)
  s.words[700] = 550;   // (272, 31)
  s.words[800] = 10;    // row 198
  s.words[900] = 1200;  // y = -3, off the top
  s.words[901] = -5;    // where 0 lies: row 300, off the field
  const Canvas c = Render(s, 400, 300, Logarithmic(false, false, false, 700, 700));
  EXPECT_EQ(PixelsOf(c, kInk),
            (std::set<std::pair<int, int>>{{0, 271}, {199, 5}, {272, 31}, {PointX(800, 400), 198}}));
  EXPECT_EQ(Count(c, kCursor), 300u);
}

TEST(RenderGraph, LogarithmicJoinedCurveRunsThroughTheLogRows) {
  SpectrumRecord s = Scale1100();
  s.words[1] = 550;   // the curve starts at (1, 31)
  s.words[2] = 1;     // then to (0, 271)
  s.words[512] = 1000;
  s.words[513] = -7;  // down to row 300 and no further
  const Canvas c = Render(s, 400, 300, Logarithmic(false, false, true, 1024, 1024));
  // The same strokes drawn by hand with the rows of the formula.
  Canvas expected(400, 300);
  expected.FillRect(0, 0, 400, 300, kBackground);
  expected.SelectPen({PenStyle::Solid, 1, kInk});
  expected.MoveTo(1, 31);
  for (std::int32_t i = 2; i <= 1024; ++i) {
    const std::int32_t row = i == 2 ? 271 : i == 512 ? 5 : 300;
    expected.LineTo(PointX(i, 400), row);
  }
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(c.PixelAt(x, y), expected.PixelAt(x, y)) << x << "," << y;
  EXPECT_EQ(c.PixelAt(199, 5), kInk);
  EXPECT_EQ(c.PixelAt(199, 4), kBackground);
}

TEST(RenderGraph, LogarithmicScaleLeavesEverythingButTheCurveAsItWas) {
  // Without a scale (0 or the "too large" one), or with every count 0, no
  // point shows, so both scales give the same picture, grid, ticks and cursors included.
  SpectrumRecord zero{};
  SpectrumRecord huge{};
  huge.upperEdge = INT32_MIN;
  for (int i = 1; i <= 1024; ++i) huge.words[i] = INT32_MAX - i;
  SpectrumRecord flat = Scale1100();
  for (const SpectrumRecord* s : {&zero, &huge, &flat}) {
    for (const bool joined : {false, true}) {
      const Canvas linear = Render(*s, 397, 211, {true, true, joined, 3, 700});
      const Canvas log = Render(*s, 397, 211, Logarithmic(true, true, joined, 3, 700));
      EXPECT_EQ(Count(log, kInk), Count(linear, kInk));
      for (int y = 0; y < 211; ++y)
        for (int x = 0; x < 397; ++x) ASSERT_EQ(log.PixelAt(x, y), linear.PixelAt(x, y)) << x << "," << y;
    }
  }
}

namespace {

// The pixels of a curve alone: the canvas of `s` with no cursors on the field.
std::set<std::pair<int, int>> CurvePixels(const SpectrumRecord& s, GraphOptions o) {
  o.cursorA = o.cursorB = kChannelCount;  // column W: off the field
  return PixelsOf(Render(s, 400, 300, o), kInk);
}

}  // namespace

// A background spectrum scaled to the spectrum's time is a grey curve under
// the spectrum's, by the spectrum's own rule: k = 2 makes whole counts, so
// it lies exactly where a spectrum of those counts would, on the same scale;
// the black curve hides it where both fall. Subtracted, the black curve is
// the difference's, and the grey one stays.
TEST(RenderGraph, BackgroundIsAGreyCurveUnderTheSpectrumAndTheDifferenceReplacesIt) {
  SpectrumRecord s = Scale1100();
  SpectrumRecord b{};
  b.words[0] = 300;
  s.words[0] = 600;  // k = 2
  for (int n = 1; n <= kChannelCount; ++n) {
    b.words[n] = 50 + (n % 37) * 3 + (n == 512 ? 200 : 0);
    s.words[n] = 2 * b.words[n] + (n >= 300 && n <= 310 ? 300 : 0) + n % 5;
  }
  const Result<ScaledBackground> scaled = ScaleBackground(s.words, b.words);
  ASSERT_TRUE(scaled);
  SpectrumRecord twice = Scale1100();  // the scaled background as counts
  SpectrumRecord difference = Scale1100();
  for (int n = 1; n <= kChannelCount; ++n) {
    twice.words[n] = 2 * b.words[n];
    difference.words[n] = s.words[n] - 2 * b.words[n];
  }
  for (const bool joined : {false, true}) {
    for (const bool logarithmic : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined" : "dots") + (logarithmic ? ", logarithmic" : ""));
      GraphOptions o;
      o.joined = joined;
      o.logarithmic = logarithmic;
      o.ticks = true;
      o.cursorA = 100;
      o.cursorB = 900;
      for (const bool subtract : {false, true}) {
        o.subtractBackground = subtract;
        Canvas c(400, 300);
        RenderGraph(c, s, o, &*scaled);
        const std::set<std::pair<int, int>> black = CurvePixels(subtract ? difference : s, o);
        std::set<std::pair<int, int>> grey;
        for (const auto& p : CurvePixels(twice, o)) {
          if (black.count(p) == 0 && p.first != CursorX(100, 400) && p.first != CursorX(900, 400)) grey.insert(p);
        }
        ASSERT_FALSE(grey.empty());
        EXPECT_EQ(PixelsOf(c, graph_colors::kBackgroundSpectrum), grey) << (subtract ? "subtracted" : "gross");
        // Everything else is the picture without a background, where the
        // grey curve leaves it.
        Canvas plain(400, 300);
        RenderGraph(plain, subtract ? difference : s, o);
        for (int y = 0; y < 300; ++y) {
          for (int x = 0; x < 400; ++x) {
            if (grey.count({x, y}) == 0) {
              ASSERT_EQ(c.PixelAt(x, y), plain.PixelAt(x, y)) << x << "," << y;
            }
          }
        }
      }
      // Without subtracting, no option changes the spectrum's own curve.
      o.subtractBackground = false;
      Canvas gross(400, 300);
      RenderGraph(gross, s, o, &*scaled);
      EXPECT_EQ(PixelsOf(gross, kInk), PixelsOf(Render(s, 400, 300, o), kInk));
    }
  }
  // Without a background the option changes nothing.
  GraphOptions o;
  o.subtractBackground = true;
  EXPECT_EQ(PixelsOf(Render(s, 400, 300, o), kInk), PixelsOf(Render(s, 400, 300), kInk));
}

// A difference need not be whole: k = 1/3 puts its points between the rows
// of whole counts, each where the row rule puts that value; below zero it
// falls below the field, or on the logarithmic scale where 0 does.
TEST(RenderGraph, TheDifferenceIsPlacedByItsOwnValue) {
  SpectrumRecord s{};
  s.upperEdge = 1100;
  s.words[0] = 100;
  SpectrumRecord b{};
  b.words[0] = 300;  // k = 1/3
  s.words[200] = 550;
  b.words[200] = 1;  // 549.666...: (549.67 / 1100) * 300 - 0.5 = 149.41: row 151
  s.words[300] = 1000;
  b.words[300] = 1000;  // 666.67: 181.32, row 119
  s.words[400] = 0;
  b.words[400] = 30;  // -10: below the field (linear); row 300 (log)
  s.words[500] = 2;
  b.words[500] = 1;  // 5/3: off the field (linear), between the log rows of 1 and 2
  const Result<ScaledBackground> scaled = ScaleBackground(s.words, b.words);
  ASSERT_TRUE(scaled);
  GraphOptions o;
  o.subtractBackground = true;
  o.cursorA = o.cursorB = kChannelCount;
  Canvas c(400, 300);
  RenderGraph(c, s, o, &*scaled);
  EXPECT_EQ(PixelsOf(c, kInk),
            (std::set<std::pair<int, int>>{{PointX(200, 400), 151}, {PointX(300, 400), 119}}));
  EXPECT_EQ(PointY(549.0 + 2.0 / 3, 1100, 300), 151);
  EXPECT_EQ(PointY(1000 - 1000.0 / 3, 1100, 300), 119);
  // The scaled background: 1/3 on row 300 (off), 333.33 on row 210, 10 on row 298.
  EXPECT_EQ(PixelsOf(c, graph_colors::kBackgroundSpectrum),
            (std::set<std::pair<int, int>>{{PointX(300, 400), 210}, {PointX(400, 400), 298}}));
  o.logarithmic = true;
  RenderGraph(c, s, o, &*scaled);
  const LogRows log(1100, 300);
  EXPECT_EQ(log(-10.0), log(0));
  EXPECT_LT(log(2), log(5.0 / 3));
  EXPECT_LT(log(5.0 / 3), log(1));
  EXPECT_EQ(c.PixelAt(PointX(500, 400), log(2 - 1.0 / 3)), kInk);
  EXPECT_EQ(c.PixelAt(PointX(200, 400), log(549.0 + 2.0 / 3)), kInk);
  EXPECT_EQ(c.PixelAt(PointX(300, 400), log(1000 - 1000.0 / 3)), kInk);
}

// The window's graph draws the background as RenderGraph does, before and
// after its cursors move.
TEST(CursorGraph, DrawsTheBackgroundAsRenderGraphDoes) {
  SpectrumRecord s = Scale1100();
  SpectrumRecord b{};
  s.words[0] = 100;
  b.words[0] = 700;
  for (int n = 1; n <= kChannelCount; ++n) {
    s.words[n] = 300 + (n * 7) % 500;
    b.words[n] = 900 + (n * 11) % 700;
  }
  const Result<ScaledBackground> scaled = ScaleBackground(s.words, b.words);
  ASSERT_TRUE(scaled);
  for (const bool subtract : {false, true}) {
    GraphOptions o;
    o.joined = true;
    o.subtractBackground = subtract;
    CursorGraph graph;
    graph.Render(s, o, 333, 222, &*scaled);
    std::vector<Color> picture(333 * 222);
    graph.DrawPicture(picture.data());
    graph.MoveCursors(picture.data(), 400, 10);
    o.cursorA = 400;
    o.cursorB = 10;
    Canvas whole(333, 222);
    RenderGraph(whole, s, o, &*scaled);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), whole.Pixels())) << subtract;
    EXPECT_GT(Count(whole, graph_colors::kBackgroundSpectrum), 100u);
  }
}

// A zoomed picture: the range's channels in the places of 1..1024, on the
// scale of their own largest count; nothing of the channels outside shows.
TEST(RenderGraph, AZoomedRangeFillsThePictureOnItsOwnScale) {
  SpectrumRecord s = Scale1100();
  s.words[50] = 5000;  // outside: neither drawn nor in the scale
  s.words[101] = 550;
  s.words[150] = 1000;  // the range's largest: full scale 1100
  s.words[200] = 1000;
  GraphOptions o;
  o.range = {101, 200};
  o.cursorA = 150;
  o.cursorB = 50;  // outside the range: no line
  const Canvas c = Render(s, 400, 300, o);
  // Points: k = i - 100, column (800 k - 100) / 200; rows as in the full picture for U = 1100.
  const std::set<std::pair<int, int>> ink = PixelsOf(c, kInk);
  EXPECT_EQ(ink, (std::set<std::pair<int, int>>{{3, 151}, {199, 28}, {399, 28}}));
  EXPECT_EQ(PixelsOf(c, kCursor).size(), 300u);
  for (int y = 0; y < 300; ++y) ASSERT_EQ(c.PixelAt(200, y), kCursor) << y;
  // Cursor A on the range's last channel: one column past the picture, as 1024's is.
  o.cursorA = 200;
  EXPECT_EQ(Count(Render(s, 400, 300, o), kCursor), 0u);

  // The joined curve starts at x = 1 and runs through the same points.
  o.joined = true;
  o.cursorA = 1;
  const Canvas joined = Render(s, 400, 300, o);
  EXPECT_EQ(joined.PixelAt(1, 151), kInk);
  EXPECT_EQ(joined.PixelAt(199, 28), kInk);  // channel 150: (40000 - 100) / 200 = 199
  EXPECT_EQ(joined.PixelAt(0, 151), kBackground);

  // The full range is the full picture, whatever the range's own largest count.
  o.range = {};
  s.upperEdge = 5500;
  const Canvas full = Render(s, 400, 300, o);
  EXPECT_EQ(full.PixelAt(PointX(150, 400), PointY(1000, 5500, 300)), kInk);
}
