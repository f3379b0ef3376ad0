// The peaks' marks on the graph: their pixels, where they stand, what they
// cover and what covers them, and the search they come from (of the spectrum
// or of the difference with a background).
#include "tavrin/peak_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "tavrin/coordinates.h"
#include "tavrin/render_graph.h"
#include "test_support.h"

using namespace tavrin;

namespace {

std::set<std::pair<int, int>> PixelsOf(const Canvas& canvas, Color color) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == color) found.insert({x, y});
  return found;
}

// The triangle's pixels at column x, clipped to a picture `width` wide.
std::set<std::pair<int, int>> Triangle(int x, int width) {
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; y < 4; ++y)
    for (int c = x - (3 - y); c <= x + (3 - y); ++c)
      if (c >= 0 && c < width) pixels.insert({c, y});
  return pixels;
}

// A Gaussian line of `area` counts, FWHM `fwhm` channels, at `centre`,
// rounded to whole counts a channel.
void AddPeak(SpectrumRecord& s, double centre, double fwhm, double area) {
  for (int n = 1; n <= kChannelCount; ++n) {
    s.words[n] += static_cast<std::int32_t>(std::lround(GaussianLine(centre, fwhm, area, n)));
  }
}

SpectrumRecord Flat(std::int32_t duration, std::int32_t counts) {
  SpectrumRecord s{};
  s.words[0] = duration;
  for (int n = 1; n <= kChannelCount; ++n) s.words[n] = counts;
  s.loaded = true;
  return s;
}

}  // namespace

TEST(PeakMarks, ChannelNearestTheCentroidWithinTheSpectrum) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double centroid;
    std::int32_t channel;
  } cases[] = {{500.0, 500},  {500.49, 500}, {500.5, 501}, {499.51, 500}, {1.2, 1},     {0.3, 1},
               {-1e300, 1},   {kNaN, 1},     {-kInf, 1},   {1023.5, 1024}, {1024.2, 1024}, {kInf, 1024},
               {1e300, 1024}};
  for (const auto& c : cases) EXPECT_EQ(MarkedChannel(c.centroid), c.channel) << c.centroid;
}

TEST(PeakMarks, ASmallTriangleAtTheTopOverTheCentroidsPoint) {
  // 400 x 300: channel 512's point is column trunc(400 * 0.5 - 0.5) = 199.
  Canvas canvas(400, 300);
  canvas.FillRect(0, 0, 400, 300, graph_colors::kBackground);
  DrawPeakMark(canvas, 511.7);
  EXPECT_EQ(PixelsOf(canvas, graph_colors::kPeakMark),
            (std::set<std::pair<int, int>>{{196, 0}, {197, 0}, {198, 0}, {199, 0}, {200, 0}, {201, 0}, {202, 0},
                                           {197, 1}, {198, 1}, {199, 1}, {200, 1}, {201, 1},
                                           {198, 2}, {199, 2}, {200, 2},
                                           {199, 3}}));
  EXPECT_EQ(graph_colors::kPeakMark, Rgb(220, 0, 0));
}

TEST(PeakMarks, ClippedAtTheEdgesOfAnyPicture) {
  for (const auto& [w, h] : {std::pair{400, 300}, {733, 2}, {1, 1}, {5, 3}, {2048, 400}}) {
    for (const double centroid : {1.0, 2.0, 1024.0, 1023.0}) {
      Canvas canvas(w, h);
      canvas.FillRect(0, 0, w, h, graph_colors::kBackground);
      DrawPeakMark(canvas, centroid);
      std::set<std::pair<int, int>> expected;
      for (const auto& p : Triangle(PointX(MarkedChannel(centroid), w), w))
        if (p.second < h) expected.insert(p);
      EXPECT_EQ(PixelsOf(canvas, graph_colors::kPeakMark), expected) << w << "x" << h << " at " << centroid;
    }
  }
  Canvas empty(0, 0);
  DrawPeakMark(empty, 100);  // nothing to draw on, nothing drawn
}

TEST(PeakMarks, OverTheCurveAndUnderTheCursors) {
  SpectrumRecord s{};
  s.upperEdge = 1000;
  s.loaded = true;
  s.words[300] = 1000;  // its dot at row 300 - trunc(300 - 0.5) = 1, column trunc(400 * 300/1024 - 0.5) = 116
  GraphOptions o;
  o.cursorA = 1;
  o.cursorB = 1024;
  const std::vector<double> marks = {300.2, 700};
  Canvas plain(400, 300);
  RenderGraph(plain, s, o);
  Canvas marked(400, 300);
  RenderGraph(marked, s, o, nullptr, nullptr, &marks);
  ASSERT_EQ(plain.PixelAt(116, 1), graph_colors::kInk);
  EXPECT_EQ(marked.PixelAt(116, 1), graph_colors::kPeakMark);
  std::set<std::pair<int, int>> expected = Triangle(116, 400);
  for (const auto& p : Triangle(PointX(700, 400), 400)) expected.insert(p);
  EXPECT_EQ(PixelsOf(marked, graph_colors::kPeakMark), expected);
  // Everything else is the picture without marks.
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (expected.count({x, y}) == 0) {
        ASSERT_EQ(marked.PixelAt(x, y), plain.PixelAt(x, y)) << x << "," << y;
      }
    }
  }

  // A cursor on the mark's column covers it.
  o.cursorA = 300;  // column trunc(400 * 300 / 1024) = 117
  Canvas covered(400, 300);
  RenderGraph(covered, s, o, nullptr, nullptr, &marks);
  for (int y = 0; y < 300; ++y) EXPECT_EQ(covered.PixelAt(117, y), graph_colors::kCursor);
  EXPECT_EQ(covered.PixelAt(116, 0), graph_colors::kPeakMark);
  EXPECT_EQ(covered.PixelAt(118, 1), graph_colors::kPeakMark);

  // No peaks: the picture has no mark, as without the list.
  const std::vector<double> none;
  Canvas unmarked(400, 300);
  RenderGraph(unmarked, s, o, nullptr, nullptr, &none);
  EXPECT_TRUE(PixelsOf(unmarked, graph_colors::kPeakMark).empty());
}

TEST(PeakMarks, CursorGraphKeepsTheMarksUnderMovingCursors) {
  SpectrumRecord s{};
  s.upperEdge = 900;
  for (int n = 1; n <= kChannelCount; ++n) s.words[n] = (n * 37) % 900;
  const std::vector<double> marks = {1, 40.4, 41.6, 300, 512.5, 1024};
  GraphOptions o;
  o.joined = true;
  o.ticks = true;
  CursorGraph graph;
  graph.Render(s, o, 517, 203, nullptr, nullptr, &marks);
  std::vector<Color> picture(517 * 203);
  graph.DrawPicture(picture.data());
  // Each cursor walks over every marked column and off it again.
  for (std::int32_t a = 1, b = 1024; a <= 1024; a += 3, b -= 5) {
    graph.MoveCursors(picture.data(), a, b < 1 ? 1 : b);
    o.cursorA = a;
    o.cursorB = b < 1 ? 1 : b;
    Canvas whole(517, 203);
    RenderGraph(whole, s, o, nullptr, nullptr, &marks);
    ASSERT_TRUE(std::equal(picture.begin(), picture.end(), whole.Pixels())) << a << "," << b;
  }
}

TEST(PeakMarks, TheSearchRunsOnTheSpectrumOrOnTheDifference) {
  // The sample: two lines on 50 counts a channel over 1000 s. The room's
  // background over 2000 s (k = 0.5) holds the second line, twice as
  // strong, on 100 counts a channel: the difference keeps the first alone.
  SpectrumRecord sample = Flat(1000, 50);
  AddPeak(sample, 300.3, 6, 20000);
  AddPeak(sample, 700.0, 9, 30000);
  SpectrumRecord room = Flat(2000, 100);
  AddPeak(room, 700.0, 9, 60000);

  const std::vector<double> gross = PeakCentroids(SearchShownPeaks(sample, nullptr));
  ASSERT_EQ(gross.size(), 2u);
  EXPECT_NEAR(gross[0], 300.3, 0.05);
  EXPECT_NEAR(gross[1], 700.0, 0.05);

  const Result<ScaledBackground> scaled = ScaleBackground(sample.words, room.words);
  ASSERT_TRUE(scaled);
  const PeakSearch net = SearchShownPeaks(sample, &*scaled);
  ASSERT_EQ(net.peaks.size(), 1u);
  EXPECT_NEAR(net.peaks[0].centroid, 300.3, 0.05);
  // The difference's variance counts the background's noise too: the area's
  // sigma is larger than on the spectrum alone.
  const PeakSearch alone = SearchShownPeaks(sample, nullptr);
  EXPECT_GT(net.peaks[0].netAreaSigma, alone.peaks[0].netAreaSigma);
}
