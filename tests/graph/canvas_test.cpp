#include "tavrin/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <utility>

using namespace tavrin;

namespace {

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kRed = Rgb(255, 0, 0);

using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(const Canvas& canvas, Color color) {
  Pixels found;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == color) found.insert({x, y});
  return found;
}

Canvas WhiteCanvas(int w, int h) {
  Canvas canvas(w, h);
  canvas.FillRect(0, 0, w, h, kWhite);
  return canvas;
}

}  // namespace

TEST(Canvas, FillClipsAndSetsTheBackground) {
  Canvas canvas(4, 3);
  canvas.FillRect(-10, -10, 100, 100, kWhite);
  EXPECT_EQ(PixelsOf(canvas, kWhite).size(), 12u);
  canvas.FillRect(2, 1, 5, 1, kRed);
  EXPECT_EQ(PixelsOf(canvas, kRed), (Pixels{{2, 1}, {3, 1}}));
  canvas.FillRect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, kBlack);
  EXPECT_TRUE(PixelsOf(canvas, kBlack).empty());
  // The last fill's colour fills the gaps of a dotted line.
  canvas.SelectPen({PenStyle::Dot, 1, kBlack});
  canvas.MoveTo(0, 0);
  canvas.LineTo(4, 0);
  EXPECT_EQ(canvas.PixelAt(1, 0), kBlack);  // the failed fill still set the background
}

TEST(Canvas, LinesSetTheStartAndLeaveOutTheEnd) {
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {{2, 5, 9, 5}, {9, 5, 2, 5}, {4, 1, 4, 8}, {4, 8, 4, 1}, {1, 1, 8, 8}, {8, 1, 1, 8},
                        {0, 0, 9, 3}, {9, 3, 0, 0}, {2, 9, 5, 0}, {7, 2, 0, 7}, {3, 3, 4, 4}, {0, 9, 1, 0}};
  for (const Case& c : cases) {
    Canvas canvas = WhiteCanvas(10, 10);
    canvas.SelectPen({PenStyle::Solid, 1, kBlack});
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    const Pixels line = PixelsOf(canvas, kBlack);
    const int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    // One pixel per step along the longer axis, the start in, the end out.
    EXPECT_EQ(line.size(), static_cast<std::size_t>(steps));
    EXPECT_TRUE(line.count({c.x0, c.y0}));
    EXPECT_FALSE(line.count({c.x1, c.y1}));
    // Every pixel within half a pixel of the ideal line, across its major axis.
    for (const auto& [x, y] : line) {
      if (std::abs(dx) >= std::abs(dy)) {
        const double ideal = c.y0 + double(dy) * (x - c.x0) / dx;
        EXPECT_LE(std::abs(y - ideal), 0.5) << x << "," << y;
      } else {
        const double ideal = c.x0 + double(dx) * (y - c.y0) / dy;
        EXPECT_LE(std::abs(x - ideal), 0.5) << x << "," << y;
      }
    }
  }
  // A zero-length line draws nothing; the current position follows LineTo.
  Canvas canvas = WhiteCanvas(4, 4);
  canvas.MoveTo(1, 1);
  canvas.LineTo(1, 1);
  canvas.LineTo(3, 1);
  EXPECT_EQ(PixelsOf(canvas, kBlack), (Pixels{{1, 1}, {2, 1}}));
}

TEST(Canvas, HugeCoordinatesClipToTheSameLine) {
  Canvas canvas = WhiteCanvas(20, 30);
  canvas.SelectPen({PenStyle::Solid, 1, kBlack});
  canvas.MoveTo(5, 10);
  canvas.LineTo(6, INT32_MAX);  // nearly vertical, nearly endless
  canvas.MoveTo(INT32_MIN, 3);
  canvas.LineTo(INT32_MAX, 3);
  canvas.MoveTo(INT32_MIN, INT32_MIN);
  canvas.LineTo(INT32_MAX, INT32_MAX);  // the diagonal through the origin
  canvas.SetPixel(INT32_MIN, 0, kRed);
  canvas.SetPixel(20, 0, kRed);
  Pixels expected;
  for (int y = 10; y < 30; ++y) expected.insert({5, y});
  for (int x = 0; x < 20; ++x) expected.insert({x, 3});
  for (int i = 0; i < 20; ++i) expected.insert({i, i});
  EXPECT_EQ(PixelsOf(canvas, kBlack), expected);
  EXPECT_TRUE(PixelsOf(canvas, kRed).empty());
}

TEST(Canvas, AFarStartRoundsExactlyWhereProductsPass64Bits) {
  // Slope 1 - 1/(2^32 - 1): at x = 0 the exact offset 2^31 * (2^32 - 2) / (2^32 - 1)
  // lies just under a half below 2^31, so the line runs one row under the diagonal.
  Canvas canvas = WhiteCanvas(20, 30);
  canvas.SelectPen({PenStyle::Solid, 1, kBlack});
  canvas.MoveTo(INT32_MIN, INT32_MIN);
  canvas.LineTo(INT32_MAX, INT32_MAX - 1);
  Pixels expected;
  for (int x = 1; x < 20; ++x) expected.insert({x, x - 1});
  EXPECT_EQ(PixelsOf(canvas, kBlack), expected);
}

TEST(Canvas, DottedPenAlternatesDotsAndBackground) {
  Canvas canvas(12, 3);
  canvas.FillRect(0, 0, 12, 3, kWhite);
  canvas.FillRect(0, 0, 12, 3, kRed);
  canvas.SelectPen({PenStyle::Dot, 1, kBlack});
  canvas.MoveTo(0, 1);
  canvas.LineTo(12, 1);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(canvas.PixelAt(x, 1), x % 2 == 0 ? kBlack : kRed) << x;  // one-pixel dots, gaps in background
  }
  // Gaps paint over what was there: a later dotted line decides a crossing.
  canvas.SelectPen({PenStyle::Dot, 1, kWhite});
  canvas.MoveTo(4, 0);
  canvas.LineTo(4, 3);
  EXPECT_EQ(canvas.PixelAt(4, 1), kRed);
}

TEST(Canvas, TwoPixelPenCoversTwoPixelsAcrossCentredOnTheLine) {
  for (const bool horizontal : {true, false}) {
    Canvas canvas = WhiteCanvas(12, 12);
    canvas.SelectPen({PenStyle::Solid, 2, kBlack});
    if (horizontal) {
      canvas.MoveTo(2, 6);
      canvas.LineTo(8, 6);
    } else {
      canvas.MoveTo(6, 8);
      canvas.LineTo(6, 2);
    }
    const Pixels stroke = PixelsOf(canvas, kBlack);
    for (const auto& [x, y] : stroke) {
      const int along = horizontal ? x : y;
      const int across = horizontal ? y : x;
      EXPECT_TRUE(along >= 2 && along <= 8) << x << "," << y;
      EXPECT_TRUE(across == 5 || across == 6 || across == 7) << x << "," << y;
    }
    // Exactly two pixels across at each step, one of them on the line itself.
    for (int along = 3; along <= 7; ++along) {
      int count = 0;
      for (int across = 0; across < 12; ++across) {
        count += static_cast<int>(stroke.count(horizontal ? std::pair{along, across} : std::pair{across, along}));
      }
      EXPECT_EQ(count, 2) << along;
      EXPECT_TRUE(stroke.count(horizontal ? std::pair{along, 6} : std::pair{6, along})) << along;
    }
  }
}

TEST(Canvas, UnpaintedPixelsReadAsZero) {
  Canvas fresh(3, 2);
  EXPECT_EQ(fresh.PixelAt(2, 1), 0u);
  EXPECT_TRUE(std::all_of(fresh.Pixels(), fresh.Pixels() + 6, [](Color c) { return c == 0; }));
  Canvas partly(3, 2);
  partly.SetPixel(1, 1, kRed);
  partly.FillRect(0, 0, 1, 1, kWhite);
  const Color expected[] = {kWhite, 0, 0, 0, kRed, 0};
  EXPECT_TRUE(std::equal(partly.Pixels(), partly.Pixels() + 6, expected));
}
