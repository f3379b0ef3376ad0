// The channels the graph shows, through a recording view: Zoom to Cursors,
// Full Spectrum, the wheel, a pan, the view following a cursor, and the texts
// that name the range; and the converter's --range drawing the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "dialog/axis_texts.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "recording_window.h"
#include "tavrin/channel_range.h"
#include "tavrin/cursor_column.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

using namespace tavrin;

namespace {

class Window : public RecordingWindow {
 public:
  std::string Text(int id) { return view.texts[id]; }
  std::vector<std::string> Axis() { return {Text(IDC_AXIS_FIRST), Text(IDC_AXIS_MIDDLE), Text(IDC_AXIS_LAST)}; }
  ChannelRange Shown() const { return dialog.ShownChannels(); }

  std::vector<Color> Expected(const ChannelRange& range) const { return ExpectedPixels(false, range); }
  // The frame shows the picture of the range shown.
  ::testing::AssertionResult ShowsItsRange() {
    if (view.shown == Expected(Shown())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame is not the picture of " << Shown().first << ".."
                                         << Shown().last;
  }
};

std::string UpperEdgeText(std::int32_t value) { return "Upper edge = " + std::to_string(value); }

class Zoom : public FreshSpectrum {};

::testing::AssertionResult Is(const ChannelRange& got, std::int32_t first, std::int32_t last) {
  if (got.first == first && got.last == last) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.first << ".." << got.last << ", not " << first << ".." << last;
}

}  // namespace

TEST_F(Zoom, ZoomToCursorsShowsTheirChannelsAndFullSpectrumAllAgain) {
  TempDir dir;
  Window w;
  // Nothing to zoom before a picture.
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_ZOOM_TO_CURSORS));
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_FULL_SPECTRUM));
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  EXPECT_TRUE(w.Shown().IsFull());
  EXPECT_FALSE(w.dialog.CommandCheck(ID_GRAPH_ZOOM_TO_CURSORS).has_value());

  w.OpenPeak(dir);  // 20 + channel % 7, and 900 more on 301..319
  const std::string fullEdge = w.Text(IDC_UPPER_EDGE);
  EXPECT_EQ(fullEdge, UpperEdgeText(ComputeUpperEdge(Spectrum.words)));
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_ZOOM_TO_CURSORS));
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_FULL_SPECTRUM));  // it is the full spectrum
  w.view.textWrites.clear();
  w.Move(IDC_CURSOR_A, 330);
  w.Move(IDC_CURSOR_B, 400);  // either order: the channels between them
  EXPECT_EQ(w.view.textWrites, (std::vector<int>{IDC_CURSOR_A_POS, IDC_RESULT, IDC_CURSOR_B_POS, IDC_RESULT}))
      << "the texts under the graph stay as they are in the full view";

  const int pictures = w.view.wholePictures;
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  EXPECT_TRUE(Is(w.Shown(), 330, 400));
  EXPECT_EQ(w.view.wholePictures, pictures + 1);
  EXPECT_TRUE(w.ShowsItsRange());
  EXPECT_NE(w.view.shown, w.Expected({}));
  // No peak channel among them: the largest is 20 + 6, the scale 28.
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), UpperEdgeText(28));
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"330", "364", "400"}));  // 329 + 71 / 2
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_FULL_SPECTRUM));

  // Cursors as close as they go: sixteen channels about them.
  w.Move(IDC_CURSOR_A, 340);
  w.Move(IDC_CURSOR_B, 341);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  EXPECT_TRUE(Is(w.Shown(), 333, 348));
  EXPECT_TRUE(w.ShowsItsRange());

  w.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM);
  EXPECT_TRUE(w.Shown().IsFull());
  EXPECT_TRUE(w.ShowsItsRange());
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), fullEdge);
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"0", "512", "1024"}));  // the window's own texts again
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_FULL_SPECTRUM));
  // Nothing changes: nothing is drawn or written.
  w.view.textWrites.clear();
  const int after = w.view.wholePictures;
  w.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM);
  EXPECT_EQ(w.view.wholePictures, after);
  EXPECT_TRUE(w.view.textWrites.empty());
}

// The zoom stays for the next spectrum opened: its picture of the same
// channels, on their scale in it.
TEST_F(Zoom, TheNextSpectrumOpenedIsShownZoomedAlike) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  w.Move(IDC_CURSOR_A, 300);
  w.Move(IDC_CURSOR_B, 320);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), UpperEdgeText(UpperEdgeOf(926)));  // 20 + 900 + 6 at most
  WriteBytes(dir / "b.dat", SpectrumFile(60, [](int n) { return n; }));
  w.Open(dir / "b.dat");
  EXPECT_TRUE(Is(w.Shown(), 300, 320));
  EXPECT_TRUE(w.ShowsItsRange());
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), UpperEdgeText(UpperEdgeOf(320)));
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"300", "309", "320"}));
  w.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM);
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), UpperEdgeText(UpperEdgeOf(1024)));
}

TEST_F(Zoom, TheWheelZoomsAroundTheChannelUnderThePointer) {
  TempDir dir;
  Window w;
  w.dialog.OnGraphWheel(135, 1);  // before a picture: nothing
  EXPECT_TRUE(w.Shown().IsFull());
  w.OpenPeak(dir);
  // 270 columns: column 135 is channel 512's (270 * 512 / 1024).
  ASSERT_EQ(w.dialog.ChannelAtColumn(135), 512);
  w.dialog.OnGraphWheel(135, 1);
  EXPECT_TRUE(Is(w.Shown(), 257, 768));
  EXPECT_TRUE(w.ShowsItsRange());
  EXPECT_EQ(w.dialog.ChannelAtColumn(135), 512) << "the channel under the pointer stays under it";
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"257", "512", "768"}));
  // The peak is in view: its scale, 1.1 x 926 (the duration counts in the full view only).
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), UpperEdgeText(1018));
  w.dialog.OnGraphWheel(135, 0);
  EXPECT_TRUE(Is(w.Shown(), 257, 768));
  w.dialog.OnGraphWheel(135, -1);
  EXPECT_TRUE(w.Shown().IsFull());
  // At the left edge the first channel stays first; many notches stop at 16.
  w.dialog.OnGraphWheel(0, 1);
  EXPECT_TRUE(Is(w.Shown(), 1, 512));
  w.dialog.OnGraphWheel(0, 40);
  EXPECT_TRUE(Is(w.Shown(), 1, 16));
  EXPECT_TRUE(w.ShowsItsRange());
  w.dialog.OnGraphWheel(269, -3);
  EXPECT_TRUE(Is(w.Shown(), 1, 128));
  w.dialog.OnGraphWheel(100, -100);
  EXPECT_TRUE(w.Shown().IsFull());
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"0", "512", "1024"}));
}

TEST_F(Zoom, APanMovesTheViewWithThePointerAndLeavesTheCursors) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  w.dialog.OnGraphPanStart(100);  // the full view: nothing to pan
  w.dialog.OnGraphPanDrag(200);
  EXPECT_TRUE(w.Shown().IsFull());
  w.dialog.OnGraphPanEnd();

  w.Move(IDC_CURSOR_A, 401);
  w.Move(IDC_CURSOR_B, 500);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);  // 100 channels on 270 columns
  ASSERT_TRUE(Is(w.Shown(), 401, 500));
  const std::int32_t grabbed = w.dialog.ChannelAtColumn(100);
  w.dialog.OnGraphPanStart(100);
  w.dialog.OnGraphPanDrag(154);  // 54 columns right: 20 channels, the view 20 channels lower
  EXPECT_TRUE(Is(w.Shown(), 381, 480));
  EXPECT_EQ(w.dialog.ChannelAtColumn(154), grabbed);
  EXPECT_TRUE(w.ShowsItsRange());
  w.dialog.OnGraphPanDrag(46);  // 54 left of the start
  EXPECT_TRUE(Is(w.Shown(), 421, 520));
  w.dialog.OnGraphPanDrag(100);
  EXPECT_TRUE(Is(w.Shown(), 401, 500));
  w.dialog.OnGraphPanDrag(-100000);  // far past the edge: as at the edge, the first channel under it
  EXPECT_TRUE(Is(w.Shown(), 437, 536));
  w.dialog.OnGraphPanEnd();
  w.dialog.OnGraphPanDrag(100);  // let go: nothing more
  EXPECT_TRUE(Is(w.Shown(), 437, 536));
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 401);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 500);
  // Held on, a pan goes to either end and no further.
  for (int i = 0; i < 12; ++i) {
    w.dialog.OnGraphPanStart(269);
    w.dialog.OnGraphPanDrag(0);
    w.dialog.OnGraphPanEnd();
  }
  EXPECT_TRUE(Is(w.Shown(), 925, 1024));
  EXPECT_TRUE(w.ShowsItsRange());
}

TEST_F(Zoom, AKeyThatMovesACursorOutOfViewScrollsTheViewToIt) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  w.Move(IDC_CURSOR_A, 290);
  w.Move(IDC_CURSOR_B, 330);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  ASSERT_TRUE(Is(w.Shown(), 290, 330));
  const struct {
    int slider;
    std::int32_t position, first, last;
  } steps[] = {
      {IDC_CURSOR_A, 300, 290, 330},  // inside: the view stays
      {IDC_CURSOR_B, 331, 292, 332},  // past the last channel: the least move that shows its line
      {IDC_CURSOR_B, 341, 302, 342},  // Page Down
      {IDC_CURSOR_A, 299, 299, 339},  // back past the left edge
      {IDC_CURSOR_B, 340, 301, 341},  // B was out of view and still is: the view follows it
      {IDC_CURSOR_B, 1024, 984, 1024},
      {IDC_CURSOR_A, 1, 1, 41},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.slider == IDC_CURSOR_A ? "A" : "B") << " to " << s.position);
    w.Move(s.slider, s.position);
    EXPECT_TRUE(Is(w.Shown(), s.first, s.last));
    EXPECT_TRUE(w.ShowsItsRange());
    EXPECT_EQ(w.Axis()[0], std::to_string(s.first));
  }
  // In the full view a cursor never moves the view.
  w.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM);
  w.Move(IDC_CURSOR_B, 700);
  EXPECT_TRUE(w.Shown().IsFull());
}

TEST_F(Zoom, ThePointerPicksTheChannelsOfTheZoomedPicture) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  w.Move(IDC_CURSOR_A, 101);
  w.Move(IDC_CURSOR_B, 200);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);  // 100 channels on 270 columns
  w.dialog.OnGraphPress(135);                    // A (column 2) is nearer than B (270)
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 150);
  w.dialog.OnGraphDrag(27);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 110);
  w.dialog.OnGraphRelease();
  EXPECT_TRUE(Is(w.Shown(), 101, 200));
  EXPECT_TRUE(w.ShowsItsRange());
  // A cursor out of view is far from every column: the one in view moves.
  w.Move(IDC_CURSOR_A, 1);
  EXPECT_TRUE(Is(w.Shown(), 1, 100));
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);  // 1..200 now
  w.Move(IDC_CURSOR_B, 200);
  // 50 channels about channel 199, whose line (268) is as near to 269 as 200's (270).
  w.dialog.OnGraphWheel(269, 2);
  ASSERT_TRUE(Is(w.Shown(), 150, 199));
  w.dialog.OnGraphPress(0);  // A (channel 1) is far left of the picture, B (200) just right of it
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 1);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 150);
  w.dialog.OnGraphRelease();
}

TEST_F(Zoom, WithACalibrationTheTextsUnderTheGraphAreEnergies) {
  TempDir dir;
  Window w;
  // Before a spectrum too: they name places on the axis.
  w.Calibrate("0.25", "0.5", "0");
  // E(0)..E(1024), 512 keV over 270 columns, 1.9 keV a pixel: whole keV.
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"1", "256", "512 keV"}));
  w.OpenPeak(dir);
  w.Move(IDC_CURSOR_A, 290);
  w.Move(IDC_CURSOR_B, 330);
  w.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS);
  // E(289)..E(330): 20.5 keV over 270 columns, 0.076 keV a pixel: hundredths.
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"145.25", "154.75", "165.25 keV"}));
  w.Calibrate("", "", "");  // removed: channels again
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"290", "309", "330"}));
  w.Calibrate("-3", "0.25", "0.0001");
  w.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM);
  // E(0) = -3, E(1024) = 357.8576: 1.34 keV a pixel; E(1) = -2.7499, E(512) = 151.2144.
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"-3", "151", "358 keV"}));
  w.Calibrate("", "", "");
  EXPECT_EQ(w.Axis(), (std::vector<std::string>{"0", "512", "1024"}));
}

TEST(AxisTexts, TheDecimalsAPixelJustifies) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double keVPerPixel;
    int decimals;
  } cases[] = {{250, 0}, {2.5, 0}, {1, 0},   {0.999, 1}, {0.37, 1},  {0.1, 1}, {0.0999, 2},
               {0.05, 2}, {0.002, 3}, {2e-6, 6}, {1e-9, 6},  {0, 6},     {inf, 0}, {std::nan(""), 6}};
  for (const auto& c : cases) EXPECT_EQ(EnergyDecimals(c.keVPerPixel), c.decimals) << c.keVPerPixel;
  // A picture of no width counts as one pixel.
  const auto texts = GraphAxisTexts({101, 200}, Calibration{0, 1, 0}, 0);
  ASSERT_TRUE(texts.has_value());
  EXPECT_EQ((*texts)[2], u"200 keV");
  EXPECT_FALSE(GraphAxisTexts({}, std::nullopt, 270).has_value());
}

// The converter's --range draws the window's zoomed picture, byte for byte
// as Save Graph As writes it.
TEST_F(Zoom, TheConvertersRangeDrawsTheZoomedWindowsPicture) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  w.view.checks[IDC_SHOW_GRID] = true;
  w.view.checks[IDC_CONNECT_POINTS] = true;
  w.dialog.OnCommand(IDC_SHOW_GRID);
  w.Move(IDC_CURSOR_A, 290);
  w.Move(IDC_CURSOR_B, 330);
  const struct {
    const char* name;
    void (*zoom)(Window&);
    const char* range;
  } views[] = {
      {"cursors", [](Window& v) { v.dialog.OnCommand(ID_GRAPH_ZOOM_TO_CURSORS); }, "290,330"},
      {"wheel", [](Window& v) { v.dialog.OnGraphWheel(80, -1); }, "278,359"},
      {"full", [](Window& v) { v.dialog.OnCommand(ID_GRAPH_FULL_SPECTRUM); }, "1,1024"},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    view.zoom(w);
    const std::string window = dir / (std::string(view.name) + "-window.png");
    w.view.saveAnswers.push_back(window);
    w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
    ASSERT_TRUE(w.view.messages.empty());
    const std::string range =
        std::to_string(w.Shown().first) + "," + std::to_string(w.Shown().last);
    EXPECT_EQ(range, view.range);
    const std::string converted = dir / (std::string(view.name) + "-convert.png");
    const std::vector<std::string> args = {"--no-convert", "--png",  converted, "--size",  "270x209",
                                           "--grid",       "--ticks", "--connect", "--cursors", "290,330",
                                           "--range",      range,     dir / "a.dat"};
    std::ostringstream out, err;
    ASSERT_EQ(RunConvert(args, out, err, false), 0) << err.str();
    EXPECT_EQ(ReadBytes(converted), ReadBytes(window));
  }
}
