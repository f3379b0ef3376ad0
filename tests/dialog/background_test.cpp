// The graph menu's background spectrum on a recording view: loaded as a
// spectrum is opened, subtracted by default, shown in grey under the curve,
// subtracted in the picture, the Region Report window and Copy Region
// Report (Result keeps the gross counts), refused with the open's messages
// or for its time, and removed to leave everything as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/region_report_text.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "recording_window.h"
#include "tavrin/background.h"
#include "tavrin/file_time.h"
#include "tavrin/messages.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// The room: 2 counts a channel and a line of 600 at 300, over 3600 s.
std::int32_t Room(int channel) { return 2 + (channel == 300 ? 600 : 0); }
// A sample measured in it for 1800 s (k = 1/2): its own peak, and the
// room's line at half the room's counts.
std::int32_t Sample(int channel) { return PeakCounts(channel) + (channel == 300 ? 300 : 0); }

class Window : public RecordingWindow {
 public:
  // "Load Background...", the file dialog answering `path` (nothing: cancelled).
  void LoadBackground(const std::optional<std::string>& path) {
    view.openAnswers.push_back(path);
    dialog.OnCommand(ID_GRAPH_LOAD_BACKGROUND);
  }

  // The picture the renderer draws for the spectrum, the controls and the
  // background as they stand.
  std::vector<Color> Expected(const ScaledBackground* background, bool subtract) const {
    GraphOptions options;
    options.ticks = view.IsChecked(IDC_SHOW_LABEL);
    options.cursorA = view.SliderPosition(IDC_CURSOR_A);
    options.cursorB = view.SliderPosition(IDC_CURSOR_B);
    options.subtractBackground = subtract;
    Canvas canvas(view.graphSize.width, view.graphSize.height);
    RenderGraph(canvas, Spectrum, options, background);
    const Color* pixels = canvas.Pixels();
    return {pixels, pixels + static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height())};
  }
  std::string ReportText(std::optional<const ScaledBackground*> subtracted) const {
    return ToUtf8(RegionReportWindowText(view.SliderPosition(IDC_CURSOR_A), view.SliderPosition(IDC_CURSOR_B),
                                         &Spectrum, std::nullopt, subtracted));
  }
  std::string Clipboard(const std::string& file, const ScaledBackground* background) const {
    return ToUtf8(RegionReportClipboardText(PathFromNative(file), view.SliderPosition(IDC_CURSOR_A),
                                            view.SliderPosition(IDC_CURSOR_B), Spectrum,
                                            FileModificationTime(PathFromNative(file)), std::nullopt, background));
  }
  bool Enabled(int command) const { return dialog.IsCommandEnabled(command); }
  std::optional<bool> Checked(int command) const { return dialog.CommandCheck(command); }
};

class Background : public FreshSpectrum {};

}  // namespace

TEST(BackgroundMenu, ThreeItemsAfterTheOthers) {
  const MenuTemplate& menu = GraphMenuTemplate();
  ASSERT_GE(menu.itemCount, 10u);
  EXPECT_EQ(menu.items[6].command, ID_GRAPH_REPORT_WINDOW);
  EXPECT_EQ(menu.items[7].command, ID_GRAPH_LOAD_BACKGROUND);
  EXPECT_EQ(menu.items[7].text, u"Load &Background...");
  EXPECT_EQ(menu.items[8].command, ID_GRAPH_REMOVE_BACKGROUND);
  EXPECT_EQ(menu.items[8].text, u"Remove Back&ground");
  EXPECT_EQ(menu.items[9].command, ID_GRAPH_SUBTRACT_BACKGROUND);
  EXPECT_EQ(menu.items[9].text, u"Subtrac&t Background");
  // Every access key once in the menu, whatever its case.
  std::u16string keys;
  for (std::size_t i = 0; i < menu.itemCount; ++i) {
    const std::u16string_view text = menu.items[i].text;
    const std::size_t amp = text.find(u'&');
    ASSERT_NE(amp, std::u16string_view::npos);
    char16_t key = text[amp + 1];
    if (key >= u'a' && key <= u'z') key = static_cast<char16_t>(key - u'a' + u'A');
    EXPECT_EQ(keys.find(key), std::u16string::npos) << ToUtf8(std::u16string(text));
    keys.push_back(key);
  }
}

// Loaded before any spectrum (it belongs to the room) and on while loaded:
// the first spectrum opened is drawn less it, with it in grey; the Region
// Report window and Copy Region Report give the difference's report;
// Result keeps the gross counts. Unchecked: the gross curve over the grey
// one and the gross report; removed: all as before.
TEST_F(Background, LoadedSubtractedUncheckedAndRemoved) {
  TempDir dir;
  WriteBytes(dir / "room.dat", SpectrumFile(3600, Room));
  WriteBytes(dir / "sample.dat", SpectrumFile(1800, Sample));
  Window w;
  EXPECT_TRUE(w.Enabled(ID_GRAPH_LOAD_BACKGROUND));
  EXPECT_FALSE(w.Enabled(ID_GRAPH_REMOVE_BACKGROUND));
  EXPECT_FALSE(w.Enabled(ID_GRAPH_SUBTRACT_BACKGROUND));
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
  EXPECT_EQ(w.Checked(ID_GRAPH_LOAD_BACKGROUND), std::nullopt);
  EXPECT_EQ(w.Checked(ID_GRAPH_REMOVE_BACKGROUND), std::nullopt);

  w.LoadBackground(dir / "room.dat");
  EXPECT_TRUE(w.view.messages.empty());
  // The file dialog as Open's.
  EXPECT_EQ(w.view.openFilters, (std::vector<std::string>{"Dat File(*.dat)|*.dat", "All Files(*.*)|*.*"}));
  ASSERT_TRUE(w.dialog.BackgroundSpectrum().has_value());
  EXPECT_EQ(w.dialog.BackgroundSpectrum()->words[300], 602);
  EXPECT_TRUE(w.Enabled(ID_GRAPH_REMOVE_BACKGROUND));
  EXPECT_TRUE(w.Enabled(ID_GRAPH_SUBTRACT_BACKGROUND));
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(true));
  EXPECT_EQ(w.view.wholePictures, 0);  // nothing to draw yet
  EXPECT_FALSE(w.dialog.ScaledBackgroundNow().has_value());

  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  w.Open(dir / "sample.dat");
  w.Move(IDC_CURSOR_A, 290);
  w.Move(IDC_CURSOR_B, 330);
  const std::optional<ScaledBackground> scaled = w.dialog.ScaledBackgroundNow();
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(scaled->scale, 0.5);
  EXPECT_EQ(w.dialog.SubtractedBackground()->scale, 0.5);
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, true));
  EXPECT_NE(w.view.shown, w.Expected(nullptr, false));
  EXPECT_EQ(w.view.texts[IDC_RESULT], ToUtf8(FormatRegionSummary(290, 330, Spectrum)));
  // The report of the difference: k (2 * 41 + 600) = 341 counts of the room
  // under the region, the room's line at 300 gone from the net area (less
  // its 300 counts: the edges are 1 lower each, so the line under the peak
  // takes 41 less), the sample's own peak staying.
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(&*scaled));
  EXPECT_NE(w.view.texts[IDC_REGION_REPORT_TEXT].find("\r\nSubtracted:\t341.0 (k = 0.5)\r\n"), std::string::npos)
      << w.view.texts[IDC_REGION_REPORT_TEXT];
  const RegionReport less = ReportRegion(290, 330, Spectrum, nullptr, &*scaled);
  const RegionReport gross = ReportRegion(290, 330, Spectrum);
  EXPECT_DOUBLE_EQ(gross.netArea - less.netArea, 300);
  ASSERT_TRUE(less.centroid && gross.centroid);
  EXPECT_NEAR(*less.centroid, 310, 0.5);
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_EQ(w.view.clipboardText, w.Clipboard(dir / "sample.dat", &*scaled));
  EXPECT_NE(w.view.clipboardText.find("\tbackground_spectrum_area\tbackground_spectrum_scale\r\n"), std::string::npos);
  // A cursor step keeps it all.
  w.Move(IDC_CURSOR_B, 331);
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, true));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(&*scaled));

  // Unchecked: the spectrum itself over the background, and its own report.
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
  EXPECT_FALSE(w.dialog.SubtractedBackground().has_value());
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, false));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(std::nullopt));
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_EQ(w.view.clipboardText, w.Clipboard(dir / "sample.dat", nullptr));
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, true));

  // Removed: the picture, the texts and the menu as before any background.
  w.dialog.OnCommand(ID_GRAPH_REMOVE_BACKGROUND);
  EXPECT_FALSE(w.dialog.BackgroundSpectrum().has_value());
  EXPECT_EQ(w.view.shown, w.Expected(nullptr, false));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(std::nullopt));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT].find("Subtracted"), std::string::npos);
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_EQ(w.view.clipboardText, w.Clipboard(dir / "sample.dat", nullptr));
  EXPECT_FALSE(w.Enabled(ID_GRAPH_REMOVE_BACKGROUND));
  EXPECT_FALSE(w.Enabled(ID_GRAPH_SUBTRACT_BACKGROUND));
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);  // greyed: nothing happens
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
  EXPECT_EQ(w.view.shown, w.Expected(nullptr, false));
  EXPECT_EQ(w.view.texts[IDC_RESULT], ToUtf8(FormatRegionSummary(290, 331, Spectrum)));
  EXPECT_TRUE(w.view.messages.empty());
}

// Each spectrum opened takes the background scaled to its own time; one of
// no time cannot: it is drawn and reported as it is, and the window says
// nothing was subtracted.
TEST_F(Background, ScaledToEachSpectrumOpened) {
  TempDir dir;
  WriteBytes(dir / "room.dat", SpectrumFile(3600, Room));
  WriteBytes(dir / "sample.dat", SpectrumFile(1800, Sample));
  WriteBytes(dir / "long.dat", SpectrumFile(7200, [](int n) { return 4 * Sample(n); }));
  WriteBytes(dir / "still.dat", SpectrumFile(0, Sample));
  Window w;
  w.OpenPeak(dir);
  const std::vector<Color> plain = w.Expected(nullptr, false);
  EXPECT_EQ(w.view.shown, plain);
  w.LoadBackground(dir / "room.dat");
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  std::optional<ScaledBackground> scaled = w.dialog.ScaledBackgroundNow();
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(scaled->scale, 0.5);
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, true));
  w.Open(dir / "long.dat");
  scaled = w.dialog.ScaledBackgroundNow();
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(scaled->scale, 2.0);
  EXPECT_EQ(w.view.shown, w.Expected(&*scaled, true));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(&*scaled));

  w.Open(dir / "still.dat");
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_FALSE(w.dialog.ScaledBackgroundNow().has_value());
  EXPECT_EQ(w.view.shown, w.Expected(nullptr, true));
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT], w.ReportText(static_cast<const ScaledBackground*>(nullptr)));
  EXPECT_NE(w.view.texts[IDC_REGION_REPORT_TEXT].find("\r\nSubtracted:\t-\r\n"), std::string::npos);
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_EQ(w.view.clipboardText, w.Clipboard(dir / "still.dat", nullptr));
}

// The background is read with Open's checks and messages, and refused for
// a time of 0 or less; a refused one leaves the one loaded before, and a
// cancelled dialog changes nothing.
TEST_F(Background, RefusedOrCancelledLeavesTheOneBefore) {
  TempDir dir;
  WriteBytes(dir / "room.dat", SpectrumFile(3600, Room));
  WriteBytes(dir / "short.dat", std::string(2048, '\0'));
  WriteBytes(dir / "still.dat", SpectrumFile(0, Room));
  WriteBytes(dir / "backwards.dat", SpectrumFile(-60, Room));
  Window w;
  w.OpenPeak(dir);
  w.LoadBackground(dir / "room.dat");
  const std::vector<Color> withRoom = w.view.shown;
  const int pictures = w.view.wholePictures;
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"missing.dat", ToUtf8(messages::kUnableToOpen)},
      {"short.dat", ToUtf8(messages::kWrongLength)},
      {"still.dat", "The background spectrum cannot be used:\r\n" + dir / "still.dat" +
                        "\r\n\r\nIts duration is 0 s: a background spectrum needs a positive one."},
      {"backwards.dat", "The background spectrum cannot be used:\r\n" + dir / "backwards.dat" +
                            "\r\n\r\nIts duration is -60 s: a background spectrum needs a positive one."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    w.view.messages.clear();
    w.LoadBackground(dir / c.file);
    EXPECT_EQ(w.view.messages, std::vector<std::string>{c.message});
    ASSERT_TRUE(w.dialog.BackgroundSpectrum().has_value());
    EXPECT_EQ(w.dialog.BackgroundSpectrum()->words[0], 3600);
    EXPECT_EQ(w.view.shown, withRoom);
    EXPECT_EQ(w.view.wholePictures, pictures);
  }
  w.view.messages.clear();
  w.LoadBackground(std::nullopt);
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.dialog.BackgroundSpectrum()->words[0], 3600);
  EXPECT_EQ(w.view.wholePictures, pictures);
  // Unchecked, then loaded again: on again.
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);
  w.LoadBackground(dir / "room.dat");
  EXPECT_EQ(w.Checked(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(true));
  EXPECT_EQ(w.view.shown, withRoom);
  // Neither the spectrum nor its texts were touched.
  EXPECT_EQ(Spectrum.words[0], 1800);
}
