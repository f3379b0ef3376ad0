#include "tavrin/reference_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavrin/coordinates.h"
#include "tavrin/render_graph.h"

using namespace tavrin;

namespace {

using graph_colors::kBackground;
using graph_colors::kInk;
using graph_colors::kReferenceLine;

using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(const Canvas& canvas, Color color) {
  Pixels found;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == color) found.insert({x, y});
  return found;
}

Pixels Column(int x, int top, int bottom) {
  Pixels column;
  for (int y = top; y <= bottom; ++y) column.insert({x, y});
  return column;
}

std::vector<std::string> Names(const std::vector<const Nuclide*>& nuclides) {
  std::vector<std::string> names;
  for (const Nuclide* nuclide : nuclides) names.push_back(nuclide->name);
  return names;
}

Canvas White(int w, int h) {
  Canvas canvas(w, h);
  canvas.FillRect(0, 0, w, h, kBackground);
  return canvas;
}

}  // namespace

TEST(FindNuclides, ReadsNamesInAnyCaseAndSpellingSeparatedByCommasOrSpaces) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const struct {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {" , ,\t", {}},
      {"Cs-137", {"Cs-137"}},
      {"cs137,CO-60", {"Cs-137", "Co-60"}},
      {"co60 cs137", {"Co-60", "Cs-137"}},
      {"Cs 137 60Co", {"Cs-137", "Co-60"}},  // a name with a space inside is read whole
      {"137 Cs, co 60", {"Cs-137", "Co-60"}},
      {"Cs-137, cs137, 137CS", {"Cs-137"}},  // each once, where first named
      {"am241\nBA-133", {"Am-241", "Ba-133"}},
      {"tc99m, annihilation", {"Tc-99m", "Annihilation"}},
  };
  for (const auto& c : cases) {
    const Result<std::vector<const Nuclide*>> found = FindNuclides(library, c.typed);
    ASSERT_TRUE(found) << c.typed << ": " << found.Why();
    EXPECT_EQ(Names(*found), c.names) << c.typed;
  }
}

TEST(FindNuclides, RefusesNamingEveryUnknownOneAsTyped) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const struct {
    const char* typed;
    const char* why;
  } cases[] = {
      {"Cs-137, Xx-1, foo", "not in the nuclide library: Xx-1, foo"},
      {"Cs", "not in the nuclide library: Cs"},
      {"Cs,137", "not in the nuclide library: Cs, 137"},  // a comma parts a name
      {"Co-61 co60", "not in the nuclide library: Co-61"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<const Nuclide*>> found = FindNuclides(library, c.typed);
    ASSERT_FALSE(found) << c.typed;
    EXPECT_EQ(found.Why(), c.why);
  }
}

TEST(FindNuclides, JoinedNamesReadBackTheSame) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const Result<std::vector<const Nuclide*>> found = FindNuclides(library, "ag110m 137cs co 60");
  ASSERT_TRUE(found);
  EXPECT_EQ(JoinNuclideNames(*found), "Ag-110m, Cs-137, Co-60");
  const Result<std::vector<const Nuclide*>> again = FindNuclides(library, JoinNuclideNames(*found));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *found);
  EXPECT_EQ(JoinNuclideNames({}), "");
}

TEST(ChannelOfEnergy, InvertsTheCalibrationWithinTheChannelsOnly) {
  const Calibration calibrations[] = {{0, 1, 0}, {-3.5, 0.73, 0}, {12, 1.4, 2.5e-4}, {0.5, 0.2, -5e-5}};
  for (const Calibration& k : calibrations) {
    ASSERT_TRUE(CheckCalibration(k));
    for (const double channel : {1.0, 1.5, 100.25, 511.0, 1023.9, 1024.0}) {
      const std::optional<double> found = ChannelOfEnergy(k, Energy(k, channel));
      ASSERT_TRUE(found) << channel;
      EXPECT_NEAR(*found, channel, 1e-9) << k.a0 << "," << k.a1 << "," << k.a2;
    }
    EXPECT_EQ(ChannelOfEnergy(k, Energy(k, 1)), 1.0);
    EXPECT_EQ(ChannelOfEnergy(k, Energy(k, 1024)), 1024.0);
    EXPECT_FALSE(ChannelOfEnergy(k, std::nextafter(Energy(k, 1), -1e300)));
    EXPECT_FALSE(ChannelOfEnergy(k, std::nextafter(Energy(k, 1024), 1e300)));
    EXPECT_FALSE(ChannelOfEnergy(k, std::nan("")));
  }
}

TEST(PlaceReferenceLines, PutsEachLineAtItsChannelAndLeavesOutThoseBeyondTheEnds) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const Result<std::vector<const Nuclide*>> found = FindNuclides(library, "Co-60 Cs-137 Am-241");
  ASSERT_TRUE(found);
  // 1 keV a channel: Co-60's 1173 and 1332 keV lie beyond channel 1024.
  const ReferenceLines placed = PlaceReferenceLines(*found, {0, 1, 0});
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].name, "Co-60");
  EXPECT_TRUE(placed[0].lines.empty());
  EXPECT_EQ(placed[1].name, "Cs-137");
  std::vector<std::pair<double, double>> cs;
  for (const ReferenceLine& line : placed[1].lines) cs.emplace_back(line.channel, line.intensity_percent);
  // Cs-137's lines within 1..1024 keV: its Ba K X-rays are not in the library, the 661.655 keV line is.
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_NEAR(cs[0].first, 661.655, 1e-9);
  EXPECT_EQ(cs[0].second, 85.05);
  // Half a keV a channel from 100 keV: Co-60 now shows both its lines.
  const ReferenceLines wide = PlaceReferenceLines(*found, {100, 1.5, 0});
  ASSERT_EQ(wide[0].lines.size(), 2u);
  EXPECT_NEAR(wide[0].lines[0].channel, (1173.228 - 100) / 1.5, 1e-9);
  EXPECT_NEAR(wide[0].lines[1].channel, (1332.492 - 100) / 1.5, 1e-9);
  // Am-241's 59.5 keV line lies below E(1) = 101.5 keV.
  for (const ReferenceLine& line : wide[2].lines) EXPECT_GE(line.channel, 1.0);
}

TEST(DrawReferenceLines, HeightsFollowTheProbabilityTheStrongestToTheTop) {
  const ReferenceLines lines = {
      {"A-1", {{100, 50}, {500, 100}}},
      {"B-2", {{1024, 0.01}, {300.4, 25}}},
  };
  for (const auto& [w, h] : {std::pair{400, 300}, {800, 601}}) {
    Canvas canvas = White(w, h);
    DrawReferenceLines(canvas, lines);
    Pixels expected;
    for (const auto& [channel, rows] :
         {std::pair{100.0, h / 2}, {500.0, h}, {1024.0, 1}, {300.4, static_cast<int>(0.25 * h)}}) {
      const Pixels column = Column(PointX(channel, w), h - rows, h - 1);
      expected.insert(column.begin(), column.end());
    }
    EXPECT_EQ(PixelsOf(canvas, kReferenceLine), expected) << w << "x" << h;
  }
  // Columns worked by hand: trunc(400 * 100 / 1024 - 0.5) = 38, and a whole
  // channel stands on its point's column.
  EXPECT_EQ(PointX(100.0, 400), 38);
  EXPECT_EQ(PointX(300.4, 400), 116);
  for (int channel : {1, 2, 511, 1024}) EXPECT_EQ(PointX(static_cast<double>(channel), 733), PointX(channel, 733));
}

// Zoomed, the lines of the channels shown take their places in the range,
// the others are left out, and the strongest shown reaches the top.
TEST(DrawReferenceLines, InAShownRangeOnlyItsLinesOnItsScale) {
  const ReferenceLines lines = {
      {"A-1", {{100, 50}, {500, 100}}},
      {"B-2", {{300.4, 25}, {310, 10}}},
  };
  const ChannelRange range{290, 353};
  Canvas canvas = White(400, 300);
  DrawReferenceLines(canvas, lines, range);
  Pixels expected;
  for (const auto& [channel, rows] : {std::pair{300.4, 300}, {310.0, 120}}) {
    const Pixels column = Column(PointX(channel, 400, range), 300 - rows, 299);
    expected.insert(column.begin(), column.end());
  }
  EXPECT_EQ(PixelsOf(canvas, kReferenceLine), expected);
  // By hand: trunc(400 * 11.4 / 64 - 0.5) = 70; a whole channel on its point's column.
  EXPECT_EQ(PointX(300.4, 400, range), 70);
  for (int channel : {290, 300, 353}) EXPECT_EQ(PointX(static_cast<double>(channel), 400, range), PointX(channel, 400, range));
  // The full range is the picture without one.
  for (const double channel : {1.0, 100.0, 300.4, 1023.75}) EXPECT_EQ(PointX(channel, 733, ChannelRange{}), PointX(channel, 733));
  // The name goes beside the strongest line shown: none for A-1 here.
  Canvas names = White(400, 300);
  DrawReferenceNames(names, lines, {600, 700});
  EXPECT_EQ(PixelsOf(names, kBackground).size(), 400u * 300u);
}

TEST(DrawReferenceLines, NothingWithoutLines) {
  for (const ReferenceLines& lines : {ReferenceLines{}, ReferenceLines{{"Co-60", {}}}}) {
    Canvas canvas = White(50, 40);
    DrawReferenceLines(canvas, lines);
    DrawReferenceNames(canvas, lines);
    EXPECT_EQ(PixelsOf(canvas, kBackground).size(), 50u * 40u);
  }
}

TEST(GraphText, LettersAreTheirBitmapsAtEveryScale) {
  // "L1": L's bar and foot, then 1 six columns on.
  const char* rows[] = {"X.......X..", "X......XX..", "X.......X..", "X.......X..",
                        "X.......X..", "X.......X..", "XXXXX..XXX."};
  for (const int s : {1, 2, 3}) {
    Canvas canvas = White(40, 40);
    DrawGraphText(canvas, 3, 4, "L1", s, kInk);
    Pixels expected;
    for (int row = 0; row < 7; ++row)
      for (int column = 0; rows[row][column] != '\0'; ++column)
        if (rows[row][column] == 'X')
          for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx) expected.insert({3 + column * s + dx, 4 + row * s + dy});
    EXPECT_EQ(PixelsOf(canvas, kInk), expected) << "scale " << s;
    EXPECT_EQ(GraphTextWidth("L1", s), 11 * s);
    EXPECT_EQ(GraphTextHeight(s), 9 * s);
  }
  // A descender reaches the ninth row; every letter of the library's names
  // has a bitmap of its own, none the box of an unknown character.
  Canvas g = White(10, 12);
  DrawGraphText(g, 0, 0, "g", 1, kInk);
  EXPECT_EQ(g.PixelAt(1, 8), kInk);
  Canvas box = White(10, 12);
  DrawGraphText(box, 0, 0, "#", 1, kInk);
  for (const Nuclide& nuclide : BuiltInNuclideLibrary().Nuclides()) {
    for (const char c : nuclide.name) {
      Canvas letter = White(10, 12);
      DrawGraphText(letter, 0, 0, std::string(1, c), 1, kInk);
      EXPECT_NE(PixelsOf(letter, kInk), PixelsOf(box, kInk)) << c;
    }
  }
}

TEST(DrawReferenceNames, NameStandsBesideTheStrongestLineAndInsideThePicture) {
  const int w = 400, h = 300;
  // Right of the strongest line, its top on the line's top row.
  {
    const ReferenceLines lines = {{"Co-60", {{200, 10}, {300, 40}, {400, 20}}}, {"X-1", {{900, 80}}}};
    Canvas canvas = White(w, h);
    DrawReferenceNames(canvas, lines);
    Canvas alone = White(w, h);
    DrawGraphText(alone, PointX(300.0, w) + 2, h - 150, "Co-60", 1, kReferenceLine);
    DrawGraphText(alone, PointX(900.0, w) + 2, 0, "X-1", 1, kReferenceLine);
    EXPECT_EQ(PixelsOf(canvas, kReferenceLine), PixelsOf(alone, kReferenceLine));
  }
  // Past the right edge it goes left of the line; a short line's name is
  // lifted to fit above the bottom; at twice the height, twice the letters.
  for (const int scale : {1, 2}) {
    const ReferenceLines lines = {{"Tc-99m", {{1020, 100}}}, {"Na-22", {{10, 0.5}}}};
    Canvas canvas = White(w * scale, h * scale);
    DrawReferenceNames(canvas, lines);
    Canvas alone = White(w * scale, h * scale);
    const int tc = PointX(1020.0, w * scale) - 2 * scale - GraphTextWidth("Tc-99m", scale);
    DrawGraphText(alone, tc, 0, "Tc-99m", scale, kReferenceLine);
    DrawGraphText(alone, PointX(10.0, w * scale) + 2 * scale, h * scale - 9 * scale, "Na-22", scale, kReferenceLine);
    EXPECT_EQ(PixelsOf(canvas, kReferenceLine), PixelsOf(alone, kReferenceLine)) << "scale " << scale;
  }
}

TEST(DrawReferenceNames, NamesThatWouldOverlapStepDown) {
  const ReferenceLines lines = {{"Cs-137", {{500, 100}}}, {"Ba-133", {{503, 100}}}, {"I-131", {{506, 100}}}};
  Canvas canvas = White(400, 300);
  DrawReferenceNames(canvas, lines);
  Canvas alone = White(400, 300);
  DrawGraphText(alone, PointX(500.0, 400) + 2, 0, "Cs-137", 1, kReferenceLine);
  DrawGraphText(alone, PointX(503.0, 400) + 2, 10, "Ba-133", 1, kReferenceLine);
  DrawGraphText(alone, PointX(506.0, 400) + 2, 20, "I-131", 1, kReferenceLine);
  EXPECT_EQ(PixelsOf(canvas, kReferenceLine), PixelsOf(alone, kReferenceLine));
}

TEST(RenderGraph, ReferenceLinesUnderTheCurveTheirNamesOverIt) {
  SpectrumRecord s{};
  s.upperEdge = 1000;
  s.loaded = true;
  for (int i = 1; i <= 1024; ++i) s.words[i] = 500;  // a flat run across the field at row 150
  GraphOptions options;
  options.grid = true;
  options.ticks = true;
  const ReferenceLines lines = {{"Cs-137", {{600, 85.05}}}};
  Canvas without(400, 300), empty(400, 300), with(400, 300);
  RenderGraph(without, s, options);
  const ReferenceLines none;
  RenderGraph(empty, s, options, nullptr, &none);
  EXPECT_EQ(PixelsOf(empty, kInk), PixelsOf(without, kInk));
  EXPECT_TRUE(PixelsOf(empty, kReferenceLine).empty());
  RenderGraph(with, s, options, nullptr, &lines);
  const int x = PointX(600.0, 400);
  EXPECT_EQ(with.PixelAt(x, PointY(500, 1000, 300)), kInk);  // the curve's dot on the line
  EXPECT_EQ(with.PixelAt(x, 299), kReferenceLine);
  EXPECT_EQ(with.PixelAt(x, 0), kReferenceLine);
  // The name, drawn over the whole picture; the cursors over everything.
  Canvas names(400, 300);
  RenderGraph(names, s, options);
  DrawReferenceNames(names, lines);
  for (int y = 0; y < 9; ++y)
    for (int px = x + 2; px < x + 2 + GraphTextWidth("Cs-137", 1); ++px)
      EXPECT_EQ(with.PixelAt(px, y), names.PixelAt(px, y) == kReferenceLine ? kReferenceLine : without.PixelAt(px, y));
  EXPECT_EQ(with.PixelAt(CursorX(1, 400), 0), graph_colors::kCursor);
}

// With reference lines too, moving the cursors of a kept picture gives
// exactly the picture drawn anew.
TEST(CursorGraph, KeepsTheReferenceLinesAsRenderGraphDrawsThem) {
  std::mt19937 random(20261218);
  const Result<std::vector<const Nuclide*>> found = FindNuclides(BuiltInNuclideLibrary(), "Eu-152 Cs-137 Co-60");
  ASSERT_TRUE(found);
  const ReferenceLines lines = PlaceReferenceLines(*found, {2, 1.4, 0});
  for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {400, 300}, {810, 620}}) {
    SpectrumRecord s{};
    s.upperEdge = 1000;
    for (int i = 1; i <= 1024; ++i) s.words[i] = static_cast<std::int32_t>(random() % 1100);
    GraphOptions options;
    options.joined = true;
    CursorGraph graph;
    graph.Render(s, options, w, h, nullptr, &lines);
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<Color> picture(size);
    graph.DrawPicture(picture.data());
    for (int move = 0; move < 20; ++move) {
      options.cursorA = static_cast<std::int32_t>(random() % 1024 + 1);
      options.cursorB = static_cast<std::int32_t>(random() % 1024 + 1);
      graph.MoveCursors(picture.data(), options.cursorA, options.cursorB);
      Canvas fresh(w, h);
      RenderGraph(fresh, s, options, nullptr, &lines);
      ASSERT_EQ(picture, std::vector<Color>(fresh.Pixels(), fresh.Pixels() + size)) << w << "x" << h;
    }
  }
}
