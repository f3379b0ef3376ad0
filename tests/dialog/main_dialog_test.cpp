// The main window's behaviour, through a recording view: no toolkit, no
// display. What a view must show after each command and cursor step.
#include "dialog/main_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "dialog/region_report_text.h"
#include "dialog/resource.h"
#include "memory_file.h"
#include "recording_window.h"
#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"
#include "tavrin/png_writer.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

using namespace tavrin;

namespace {

std::int32_t Ramp(int n) { return n; }

// The listing as the Raw Data box and the text file hold it.
std::string Listing(const std::function<std::int32_t(int)>& count) {
  std::string text;
  for (int n = 1; n <= 1024; ++n) text += std::to_string(n) + "\t" + std::to_string(count(n)) + "\r\n";
  return text;
}

std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string(1, c) + '\0';
  return bytes;
}

// The main window's behaviour, a click on its check boxes and buttons, and
// the picture it should show.
class Window : public RecordingWindow {
 public:
  void Click(int id, bool toggles = true) {
    if (toggles) view.checks[id] = !view.checks[id];
    dialog.OnCommand(id);
  }
  std::string Text(int id) { return view.texts[id]; }

  // What the renderer draws for the spectrum and the controls as they stand.
  Canvas ExpectedCanvas() const { return RecordingWindow::ExpectedCanvas(logarithmic); }
  std::vector<Color> Expected() const { return ExpectedPixels(logarithmic); }

  bool logarithmic = false;  // the scale the picture should have
};

// What a user types into the Set Cursors box's two boxes.
RecordingView::BoxTexts Typed(const std::string& a, const std::string& b) {
  return {{IDC_SET_CURSOR_A, a}, {IDC_SET_CURSOR_B, b}};
}

// ... and into the Energy Calibration box's three.
RecordingView::BoxTexts Coefficients(const std::string& a0, const std::string& a1, const std::string& a2) {
  return {{IDC_CALIBRATION_A0, a0}, {IDC_CALIBRATION_A1, a1}, {IDC_CALIBRATION_A2, a2}};
}

class MainDialogBehaviour : public FreshSpectrum {};
class OpenCommand : public FreshSpectrum {};
class Cursors : public FreshSpectrum {};
class GraphMenu : public FreshSpectrum {};

}  // namespace

TEST_F(MainDialogBehaviour, InitialisationSetsMarksSlidersBoxesAndTheWindowMenu) {
  Window w;
  EXPECT_TRUE(w.initialised);
  EXPECT_EQ(w.view.checks, (std::map<int, bool>{{IDC_CONVERT_ON_OPEN, true}, {IDC_SHOW_LABEL, true}}));
  for (const auto& [id, position] : {std::pair{IDC_CURSOR_A, 1}, std::pair{IDC_CURSOR_B, 1024}}) {
    const SliderSetup& s = w.view.sliders.at(id).setup;
    EXPECT_EQ(s.minimum, 1) << id;
    EXPECT_EQ(s.maximum, 1024) << id;
    EXPECT_EQ(s.lineSize, 1) << id;
    EXPECT_EQ(s.pageSize, 10) << id;
    EXPECT_EQ(s.position, position) << id;
  }
  EXPECT_EQ(w.view.texts, (std::map<int, std::string>{{IDC_CURSOR_A_POS, "1"}, {IDC_CURSOR_B_POS, "1024"}}));
  ASSERT_EQ(w.view.systemMenu.size(), 1u);
  EXPECT_EQ(w.view.systemMenu[0].first, 0x0010u);
  EXPECT_EQ(w.view.systemMenu[0].second, "关于 Tavrin data processor(&A)...");
  EXPECT_EQ(w.view.wholePictures, 0);
}

// The position boxes show what the sliders give back, not what was asked.
TEST_F(MainDialogBehaviour, PositionBoxesShowThePositionsReadBack) {
  class Narrow : public RecordingView {
    void SetUpSlider(int id, const SliderSetup& setup) override {
      SliderSetup narrowed = setup;
      narrowed.maximum = 500;  // a slider that keeps to a shorter range
      RecordingView::SetUpSlider(id, narrowed);
    }
  } view;
  MainDialog dialog(view);
  dialog.OnInitDialog();
  EXPECT_EQ(view.texts[IDC_CURSOR_B_POS], "500");
}

TEST_F(MainDialogBehaviour, CommandsAboutExitAndTheWindowMenu) {
  const struct {
    const char* name;
    std::function<void(MainDialog&)> act;
    int aboutRuns;
    std::optional<int> ended;
  } cases[] = {
      {"About button", [](MainDialog& d) { d.OnCommand(IDC_ABOUT); }, 1, std::nullopt},
      {"About item", [](MainDialog& d) { EXPECT_TRUE(d.OnSysCommand(0x0010)); }, 1, std::nullopt},
      {"About item, platform bits set", [](MainDialog& d) { EXPECT_TRUE(d.OnSysCommand(0x0013)); }, 1, std::nullopt},
      {"Close is the platform's", [](MainDialog& d) { EXPECT_FALSE(d.OnSysCommand(0xF060)); }, 0, std::nullopt},
      {"Minimize is the platform's", [](MainDialog& d) { EXPECT_FALSE(d.OnSysCommand(0xF020)); }, 0, std::nullopt},
      {"Exit", [](MainDialog& d) { d.OnCommand(IDC_EXIT); }, 0, -1},
      {"Enter off a push button", [](MainDialog& d) { d.OnCommand(IDOK); }, 0, IDOK},
      {"Esc or the close box", [](MainDialog& d) { d.OnCommand(IDCANCEL); }, 0, IDCANCEL},
      {"Convert file when open", [](MainDialog& d) { d.OnCommand(IDC_CONVERT_ON_OPEN); }, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    Window w;
    c.act(w.dialog);
    EXPECT_EQ(w.view.aboutRuns, c.aboutRuns) << c.name;
    EXPECT_EQ(w.view.endedWith, c.ended) << c.name;
    EXPECT_TRUE(w.view.messages.empty()) << c.name;
    EXPECT_EQ(w.view.textWrites.size(), 2u) << c.name;  // the position boxes at initialisation
  }
}

TEST(RegionReportClipboardText, HeaderAndRowTabSeparatedWithCrLf) {
  SpectrumRecord ramp{};
  ramp.words[0] = 600;
  for (int n = 1; n <= 1024; ++n) ramp.words[n] = n;
  ramp.upperEdge = 1126;
  const std::u16string header =
      u"file\tduration_s\tupper_edge\tleft_pos\tleft_count\tright_pos\tright_count\tarea\tarea_per_s\t"
      u"background\tnet_area\tnet_area_sigma\tcentroid\tfwhm\tnet_area_per_s\tnet_area_per_s_sigma\tmtime\t"
      u"critical_level\tdetection_limit\tdetection_limit_per_s\r\n";
  const std::u16string fields =
      u"\t600\t1126\t1\t1\t5\t5\t15\t0.025\t18.75\t-3.75\t5.604127942864974\t\t\t-0.00625\t0.00934021323810829\t"
      u"2100-01-01T00:00:00Z\t9.7527822726667\t22.211107999428812\t0.037018513332381354\r\n";
  // The file's own UTF-16 units, a comma untouched, a TAB or a quote quoted.
  EXPECT_EQ(RegionReportClipboardText(u"/lab/光谱, run 7.dat", 5, 1, ramp, 4102444800), header + u"/lab/光谱, run 7.dat" + fields);
  EXPECT_EQ(RegionReportClipboardText(u"a\tb \"c\".dat", 1, 5, ramp, 4102444800), header + u"\"a\tb \"\"c\"\".dat\"" + fields);
  // A lone surrogate stays as it came (a name of bytes that are no UTF-8).
  const std::u16string odd = {u'x', char16_t(0xDC80), u'.', u'd'};
  EXPECT_EQ(RegionReportClipboardText(odd, 1, 5, ramp, 4102444800), header + odd + fields);
  // A calibration adds the keV columns at the end: E(L), E(R), and no
  // centroid or width where the region has none.
  const std::u16string headerKeV = header.substr(0, header.size() - 2) +
                                   u"\tleft_keV\tright_keV\tcentroid_keV\tfwhm_keV\r\n";
  const std::u16string fieldsKeV = fields.substr(0, fields.size() - 2) + u"\t10.5\t12.5\t\t\r\n";
  EXPECT_EQ(RegionReportClipboardText(u"r.dat", 5, 1, ramp, 4102444800, Calibration{10, 0.5, 0}),
            headerKeV + u"r.dat" + fieldsKeV);
  EXPECT_EQ(RegionReportClipboardText(u"r.dat", 5, 1, ramp, 4102444800, std::nullopt), header + u"r.dat" + fields);
}

TEST(FileFilterExtension, TheExtensionAFilterGivesNames) {
  const struct {
    const char16_t* pattern;
    const char16_t* extension;
  } cases[] = {{u"*.png", u"png"}, {u"*.dat", u"dat"}, {u"*.*", u""}, {u"*", u""}, {u"*.tar.gz", u"gz"}};
  for (const auto& c : cases) EXPECT_EQ(Extension(FileFilter{u"", c.pattern}), c.extension) << ToUtf8(c.pattern);
  EXPECT_EQ(Extension(PictureFileFilter()), u"png");
}

TEST_F(OpenCommand, LoadedWithConversion) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  w.Open(dir / "co60.dat");
  EXPECT_EQ(w.view.openFilters, (std::vector<std::string>{"Dat File(*.dat)|*.dat", "All Files(*.*)|*.*"}));
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.Text(IDC_FILE_PATH), dir / "co60.dat");
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1980");
  EXPECT_EQ(w.Text(IDC_DURATION), "1800");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(PeakCounts));
  EXPECT_EQ(ReadBytes(dir / "co60.dat.1800s.txt"), Utf16Le(Listing(PeakCounts)));
  EXPECT_EQ(w.view.wholePictures, 1);
  EXPECT_EQ(w.view.shownSize, w.view.graphSize);
  EXPECT_EQ(w.view.shown, w.Expected());
  // Channel 1 counts 21, channel 1024 counts 20 + 1024 % 7.
  EXPECT_EQ(w.Text(IDC_RESULT).rfind("\r\nLeft Pos:\r\n1\r\nLeft Count:\r\n21\r\n\r\nRight Pos:\r\n1024\r\n", 0), 0u)
      << w.Text(IDC_RESULT);
}

TEST_F(OpenCommand, LoadedWithoutConversionDrawsAndWritesNothing) {
  TempDir dir;
  WriteBytes(dir / "a.spe", SpectrumFile(600, Ramp));
  Window w;
  w.view.checks[IDC_CONVERT_ON_OPEN] = false;
  w.Open(dir / "a.spe");
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_FALSE(Exists(dir / "a.spe.600s.txt"));
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1126");
  EXPECT_EQ(w.view.shown, w.Expected());
}

TEST_F(OpenCommand, RefusalsAndCancelKeepThePreviousSpectrumShown) {
  TempDir dir;
  WriteBytes(dir / "good.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "short.dat", std::string(4105, '\1'));
  WriteBytes(dir / "long.dat", std::string(4107, '\1'));
  Window w;
  w.Open(dir / "good.dat");
  const RecordingView before = w.view;

  const struct {
    std::string path;
    const char* message;
  } refusals[] = {{dir / "short.dat", "The length of the file is not right!"},
                  {dir / "long.dat", "The length of the file is not right!"},
                  {dir / "typed-but-missing.dat", "Unable to open file!"},
                  {dir.Path(), "Unable to open file!"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.path);
    w.view.messages.clear();
    w.Open(r.path);
    EXPECT_EQ(w.view.messages, std::vector<std::string>{r.message});
    EXPECT_EQ(w.Text(IDC_FILE_PATH), r.path);  // the path names the refused file
    std::map<int, std::string> others = w.view.texts;
    others[IDC_FILE_PATH] = before.texts.at(IDC_FILE_PATH);
    EXPECT_EQ(others, before.texts);
    EXPECT_EQ(w.view.wholePictures, before.wholePictures);
    EXPECT_EQ(w.view.shown, before.shown);
  }
  // Cancelling changes nothing at all, not even the path.
  w.view.messages.clear();
  const std::map<int, std::string> texts = w.view.texts;
  w.view.openAnswers.push_back(std::nullopt);
  w.dialog.OnCommand(IDC_OPEN);
  EXPECT_EQ(w.view.texts, texts);
  EXPECT_TRUE(w.view.messages.empty());
}

TEST_F(OpenCommand, TextFileThatCannotBeCreatedShowsTheNewTextsAndKeepsThePicture) {
  TempDir dir;
  WriteBytes(dir / "first.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "ro.dat", SpectrumFile(600, Ramp));
  WriteBytes(dir / "ro.dat.600s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.600s.txt"));
  Window w;
  w.Open(dir / "first.dat");
  const std::vector<Color> before = w.view.shown;
  const std::string result = w.Text(IDC_RESULT);
  w.Open(dir / "ro.dat");
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"Unable to write file!"});
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1126");
  EXPECT_EQ(w.Text(IDC_DURATION), "600");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Ramp));
  EXPECT_EQ(w.view.wholePictures, 1);
  EXPECT_EQ(w.view.shown, before);
  EXPECT_EQ(w.Text(IDC_RESULT), result);
  EXPECT_EQ(ReadBytes(dir / "ro.dat.600s.txt"), "old");
  // The picture still shows the first spectrum, and Save Graph As names it
  // so; the region report is the new spectrum's, named as such.
  w.view.saveAnswers.push_back(std::nullopt);
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  EXPECT_EQ(w.view.saveRequests.back().proposed, dir / "first.dat.png");
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  const std::string& report = w.view.clipboardText;
  EXPECT_EQ(report.substr(report.find("\r\n") + 2, (dir / "ro.dat").size() + 5), dir / "ro.dat" + "\t600\t") << report;
  // The next drawing shows the new spectrum.
  w.Move(IDC_CURSOR_A, 2);
  EXPECT_EQ(w.view.shown, w.Expected());
  EXPECT_NE(w.Text(IDC_RESULT).find("Area:\r\n524799"), std::string::npos) << w.Text(IDC_RESULT);
  w.view.saveAnswers.push_back(std::nullopt);
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  EXPECT_EQ(w.view.saveRequests.back().proposed, dir / "ro.dat.png");
}

#ifndef _WIN32
TEST_F(OpenCommand, AWriteErrorAfterTheCreateIsReportedWithFileAndCause) {
  FullFolder dir;
  if (!dir.Available()) GTEST_SKIP() << "mounting a small file system needs the superuser";
  WriteBytes(dir / "a.dat", SpectrumFile(5, Ramp));
  WriteBytes(dir / "a.dat.5s.txt", "the old text file");
  dir.Fill();
  Window w;
  w.Open(dir / "a.dat");
  ASSERT_EQ(w.view.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "a.dat.5s.txt"), "the old text file");  // kept whole
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.dat", "a.dat.5s.txt"}));
  EXPECT_EQ(w.view.messages[0],
            "An error occurred with the file\r\n" + dir / "a.dat.5s.txt" + "\r\n\r\nNo space left on device.");
  EXPECT_EQ(w.Text(IDC_DURATION), "5");  // the spectrum and its texts are new
  EXPECT_EQ(w.view.wholePictures, 0);    // the graph was not drawn by this press
  // The window lives on: the next open works.
  w.view.checks[IDC_CONVERT_ON_OPEN] = false;
  w.view.messages.clear();
  w.Open(dir / "a.dat");
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.view.shown, w.Expected());
}
#endif

// The window never shows a spectrum that is in neither file: after a read
// that fails part-way, every text, the graph and the Result still belong to
// the spectrum shown before, and a cursor move still draws that one.
TEST_F(OpenCommand, AReadFailingPartWayKeepsTheEarlierSpectrumWhole) {
  TempDir dir;
  WriteBytes(dir / "first.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "second.dat", SpectrumFile(60, Ramp));
  Window w;
  w.Open(dir / "first.dat");
  const RecordingView first = w.view;
  const SpectrumRecord before = Spectrum;

  // The second file's words come in a short read, then an I/O error, as a
  // disk error or a file rewritten under the reader would make them.
  const std::string bytes = ReadBytes(dir / "second.dat");
  w.dialog.SetSpectrumOpener([&](const std::u16string& path) {
    MemoryFile::Options failing;
    failing.piece = 2000;
    failing.failAt = 6 + 2000;
    failing.name = path;
    return std::make_unique<MemoryFile>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                        bytes.size(), failing);
  });
  w.Open(dir / "second.dat");
  w.dialog.SetSpectrumOpener(nullptr);
  ASSERT_EQ(w.view.messages.size(), 1u);
  EXPECT_EQ(w.view.messages[0], "An error occurred with the file\r\n" + dir / "second.dat" + "\r\n\r\n" +
                                    std::generic_category().message(EIO) + ".");
  EXPECT_EQ(std::memcmp(&Spectrum, &before, sizeof before), 0);
  EXPECT_FALSE(Exists(dir / "second.dat.60s.txt"));
  std::map<int, std::string> texts = w.view.texts;
  texts[IDC_FILE_PATH] = first.texts.at(IDC_FILE_PATH);
  EXPECT_EQ(texts, first.texts);
  EXPECT_EQ(w.view.shown, first.shown);
  // A cursor step redraws from the same, earlier spectrum.
  w.Move(IDC_CURSOR_A, 200);
  w.Move(IDC_CURSOR_A, 1);
  EXPECT_EQ(w.view.shown, first.shown);
  EXPECT_EQ(w.Text(IDC_RESULT), first.texts.at(IDC_RESULT));
}

// A command that runs out of memory ends with a box; the window and what it
// shows stay as they were, and a paint that runs out draws nothing.
TEST_F(OpenCommand, NotEnoughMemoryEndsTheCommandWithItsBox) {
  TempDir dir;
  WriteBytes(dir / "first.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  w.Open(dir / "first.dat");
  const RecordingView before = w.view;
  w.view.whileAsking = [] { throw std::bad_alloc(); };
  w.Open(dir / "first.dat");
  w.view.whileAsking = nullptr;
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"Not enough memory"});
  EXPECT_EQ(w.view.texts, before.texts);
  EXPECT_EQ(w.view.shown, before.shown);
  EXPECT_FALSE(w.view.endedWith.has_value());

#ifndef __SANITIZE_ADDRESS__  // the sanitizer ends the run at an allocation this size
  // A frame too large for any memory: the step draws nothing, the next paint
  // at a sane size draws again.
  w.view.messages.clear();
  w.view.graphSize = {1 << 30, 1 << 30};
  w.Move(IDC_CURSOR_A, 5);
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.view.shown, before.shown);
  w.view.graphSize = before.graphSize;
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_A);
  EXPECT_EQ(w.view.shown, w.Expected());
#endif
}

TEST_F(OpenCommand, ASecondFileReplacesTheListingAndKeepsTheCursors) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "b.dat", SpectrumFile(600, Ramp));
  Window w;
  w.Open(dir / "a.dat");
  w.Move(IDC_CURSOR_A, 300);
  w.Move(IDC_CURSOR_B, 320);
  w.Open(dir / "b.dat");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Ramp));
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 300);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 320);
  EXPECT_EQ(w.Text(IDC_CURSOR_A_POS), "300");
  EXPECT_EQ(w.view.shown, w.Expected());
  // 300 + 301 + ... + 320
  EXPECT_NE(w.Text(IDC_RESULT).find("Area:\r\n6510"), std::string::npos) << w.Text(IDC_RESULT);
}

// Steps of either cursor, single and far, crossing and meeting: each
// rewrites its own box and only the columns that change, and the frame then
// shows what a whole fresh picture shows, with Result to match.
TEST_F(Cursors, EachStepRewritesItsBoxTheChangedColumnsAndResult) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  const struct {
    int slider;
    std::int32_t to;
    std::int32_t shownA, shownB;  // positions after the step (the sliders keep to 1..1024)
  } steps[] = {
      {IDC_CURSOR_A, 2, 2, 1024},    {IDC_CURSOR_A, 12, 12, 1024},  {IDC_CURSOR_B, 1023, 12, 1023},
      {IDC_CURSOR_A, 0, 1, 1023},    {IDC_CURSOR_B, 2000, 1, 1024}, {IDC_CURSOR_A, 700, 700, 1024},
      {IDC_CURSOR_B, 300, 700, 300}, {IDC_CURSOR_B, 700, 700, 700}, {IDC_CURSOR_A, 701, 701, 700},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "slider " << s.slider << " to " << s.to);
    const int otherBox = s.slider == IDC_CURSOR_A ? IDC_CURSOR_B_POS : IDC_CURSOR_A_POS;
    w.view.textWrites.clear();
    w.view.rewrites.clear();
    w.Move(s.slider, s.to);
    // Result changes a few lines a step: the view is told so.
    const auto resultWrites = std::count(w.view.textWrites.begin(), w.view.textWrites.end(), IDC_RESULT);
    EXPECT_EQ(w.view.rewrites, std::vector<int>(static_cast<std::size_t>(resultWrites), IDC_RESULT));
    EXPECT_EQ(w.Text(IDC_CURSOR_A_POS), std::to_string(s.shownA));
    EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), std::to_string(s.shownB));
    EXPECT_EQ(std::count(w.view.textWrites.begin(), w.view.textWrites.end(), otherBox), 0);
    EXPECT_EQ(w.view.wholePictures, 1);  // never drawn whole again
    EXPECT_EQ(w.view.shown, w.Expected());
    EXPECT_NE(w.Text(IDC_RESULT).find("Left Pos:\r\n" + std::to_string(std::min(s.shownA, s.shownB)) + "\r\n"),
              std::string::npos);
    EXPECT_NE(w.Text(IDC_RESULT).find("Right Pos:\r\n" + std::to_string(std::max(s.shownA, s.shownB)) + "\r\n"),
              std::string::npos);
  }
  EXPECT_LE(w.view.columns.size(), 4u * std::size(steps));
  // A paint without a move changes nothing at all.
  w.view.textWrites.clear();
  w.view.columns.clear();
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_A);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_B);
  EXPECT_TRUE(w.view.textWrites.empty());
  EXPECT_TRUE(w.view.columns.empty());
}

TEST_F(Cursors, BeforeAnyFileOnlyThePositionBoxFollows) {
  Window w;
  w.Move(IDC_CURSOR_B, 1023);
  EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), "1023");
  w.Click(IDC_SHOW_GRID);
  EXPECT_EQ(w.view.wholePictures, 0);
  EXPECT_EQ(w.view.texts.count(IDC_RESULT), 0u);
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_COPY));
}

TEST_F(Cursors, OptionBoxesRedrawWholeAndTypedResultTextIsPutBack) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  for (const int id : {IDC_SHOW_GRID, IDC_CONNECT_POINTS, IDC_SHOW_LABEL}) {
    const std::vector<Color> before = w.view.shown;
    const int pictures = w.view.wholePictures;
    w.Click(id);
    EXPECT_EQ(w.view.wholePictures, pictures + 1) << id;
    EXPECT_EQ(w.view.shown, w.Expected()) << id;
    EXPECT_NE(w.view.shown, before) << id;
  }
  const std::string summary = w.Text(IDC_RESULT);
  w.view.texts[IDC_RESULT] = "typed by hand";
  w.dialog.OnEditChange(IDC_RESULT);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_B);  // a repaint without a move
  EXPECT_EQ(w.Text(IDC_RESULT), summary);
  // An edit of another box does not.
  w.view.texts[IDC_RESULT] = "typed by hand";
  w.dialog.OnEditChange(IDC_RAW_DATA);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_B);
  EXPECT_EQ(w.Text(IDC_RESULT), "typed by hand");
}

// The frame changes its device size (the window moved to a denser screen):
// the next step draws the picture whole at the new size.
TEST_F(Cursors, ANewFrameSizeDrawsThePictureWhole) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  for (const DeviceSize size : {DeviceSize{540, 418}, DeviceSize{338, 261}, DeviceSize{0, 261}}) {
    const int pictures = w.view.wholePictures;
    w.view.graphSize = size;
    w.Move(IDC_CURSOR_A, w.view.SliderPosition(IDC_CURSOR_A) + 1);
    if (size.width == 0) {
      EXPECT_EQ(w.view.wholePictures, pictures);  // nothing to show in no area
      continue;
    }
    EXPECT_EQ(w.view.wholePictures, pictures + 1);
    EXPECT_EQ(w.view.shownSize, size);
    EXPECT_EQ(w.view.shown, w.Expected());
  }
}

TEST_F(GraphMenu, GreyedBeforeAPictureThenCopiesThePictureAndTheRegionReport) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  ASSERT_TRUE(SetModificationTime(dir / "co60.dat", 1709210096));
  Window w;
  for (const int command : {ID_GRAPH_COPY, ID_GRAPH_SAVE_AS, ID_GRAPH_COPY_REPORT}) {
    EXPECT_FALSE(w.dialog.IsCommandEnabled(command));
    w.dialog.OnCommand(command);  // greyed: nothing happens
  }
  EXPECT_TRUE(w.view.clipboardPicture.empty());
  EXPECT_TRUE(w.view.clipboardText.empty());
  EXPECT_TRUE(w.view.saveRequests.empty());

  w.Open(dir / "co60.dat");
  for (const int command : {ID_GRAPH_COPY, ID_GRAPH_SAVE_AS, ID_GRAPH_COPY_REPORT}) {
    EXPECT_TRUE(w.dialog.IsCommandEnabled(command));
  }
  w.Move(IDC_CURSOR_A, 330);
  w.Move(IDC_CURSOR_B, 290);
  w.dialog.OnCommand(ID_GRAPH_COPY);
  EXPECT_EQ(w.view.clipboardPicture, w.Expected());
  // The report's row: the file shown, the cursors left to right.
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  const std::string& text = w.view.clipboardText;
  const std::size_t rowStart = text.find("\r\n") + 2;
  ASSERT_EQ(text.rfind("file\tduration_s\tupper_edge\tleft_pos\t", 0), 0u) << text;
  EXPECT_EQ(text.substr(rowStart, (dir / "co60.dat").size() + 6), dir / "co60.dat" + "\t1800\t");
  EXPECT_NE(text.find("\t290\t", rowStart), std::string::npos) << text;
  EXPECT_NE(text.find("\t330\t", rowStart), std::string::npos) << text;
  // The row has the time the file had when it was read, even after the
  // file has changed.
  ASSERT_TRUE(SetModificationTime(dir / "co60.dat", 0));
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_NE(text.find("\t2024-02-29T12:34:56Z\t", rowStart), std::string::npos) << text;
  EXPECT_TRUE(w.view.messages.empty());
}

TEST_F(GraphMenu, SaveProposesANameBesideTheSpectrumAndWritesThePictureOrSaysWhyNot) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / "folder.png")));
  Window w;
  w.Open(dir / "co60.dat");
  w.Move(IDC_CURSOR_B, 500);

  w.view.saveAnswers.push_back(std::nullopt);  // cancelled
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  ASSERT_EQ(w.view.saveRequests.size(), 1u);
  EXPECT_EQ(w.view.saveRequests[0].proposed, dir / "co60.dat.png");
  EXPECT_EQ(w.view.saveRequests[0].filter, "PNG Image(*.png)|*.png");
  EXPECT_FALSE(Exists(dir / "co60.dat.png"));

  // Over an older file of that name: exactly what the writer makes of the
  // picture shown.
  WriteBytes(dir / "graph.png", "old");
  w.view.saveAnswers.push_back(dir / "graph.png");
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  EXPECT_TRUE(w.view.messages.empty());
  PngEncoder encoder;
  ASSERT_FALSE(encoder.Encode(w.ExpectedCanvas()));
  EXPECT_EQ(ReadBytes(dir / "graph.png"), std::string(encoder.Bytes().begin(), encoder.Bytes().end()));

  for (const std::string& target : {dir / "no/such/folder/graph.png", dir / "folder.png"}) {
    SCOPED_TRACE(target);
    w.view.messages.clear();
    w.view.saveAnswers.push_back(target);
    w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
    ASSERT_EQ(w.view.messages.size(), 1u);
    const std::string head = "An error occurred with the file\r\n" + target + "\r\n\r\n";
    EXPECT_EQ(w.view.messages[0].rfind(head, 0), 0u) << w.view.messages[0];
    EXPECT_GT(w.view.messages[0].size(), head.size() + 1) << "no cause given";
  }
  EXPECT_FALSE(Exists(dir / "no"));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(dir / "folder.png")));

  // A refused open keeps the name the picture belongs to.
  w.Open(dir / "missing.dat");
  w.view.saveAnswers.push_back(std::nullopt);
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  EXPECT_EQ(w.view.saveRequests.back().proposed, dir / "co60.dat.png");
}

// Save Graph As never puts the picture over the spectrum it shows, by any
// name of that file; the spectrum keeps its bytes and a box says why. The
// picture's own spectrum counts as well when a refused text file left it
// shown beside a newer spectrum.
TEST_F(GraphMenu, SaveRefusesTheSpectrumFileOfThePicture) {
  TempDir dir;
  const std::string shown = SpectrumFile(1800, PeakCounts);
  WriteBytes(dir / "co60.dat", shown);
  WriteBytes(dir / "ro.dat", SpectrumFile(600, Ramp));
  WriteBytes(dir / "ro.dat.600s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.600s.txt"));
  std::filesystem::create_hard_link(std::filesystem::u8path(dir / "co60.dat"),
                                    std::filesystem::u8path(dir / "hard.png"));
  std::vector<std::string> names = {dir / "co60.dat", dir / "sub/../co60.dat", dir / "hard.png", dir / "ro.dat"};
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / "sub")));
#ifndef _WIN32
  ASSERT_EQ(symlink((dir / "co60.dat").c_str(), (dir / "link.png").c_str()), 0);
  names.push_back(dir / "link.png");
#endif
  Window w;
  w.Open(dir / "co60.dat");
  w.Open(dir / "ro.dat");  // its text file is refused: the picture stays co60's
  ASSERT_EQ(w.view.messages, std::vector<std::string>{"Unable to write file!"});
  for (const std::string& target : names) {
    SCOPED_TRACE(target);
    w.view.messages.clear();
    w.view.saveAnswers.push_back(target);
    w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
    EXPECT_EQ(w.view.messages, std::vector<std::string>{"An error occurred with the file\r\n" + target +
                                                        "\r\n\r\nA picture cannot replace the spectrum file it "
                                                        "is drawn from."});
    EXPECT_EQ(ReadBytes(dir / "co60.dat"), shown);
    EXPECT_EQ(ReadBytes(dir / "ro.dat"), SpectrumFile(600, Ramp));
  }
  // Another file, even one the spectrum was copied to, takes the picture.
  std::filesystem::copy_file(std::filesystem::u8path(dir / "co60.dat"), std::filesystem::u8path(dir / "copy.png"));
  w.view.messages.clear();
  w.view.saveAnswers.push_back(dir / "copy.png");
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(ReadBytes(dir / "copy.png").substr(1, 3), "PNG");
}

#ifndef _WIN32
// Files a lab's share can hold that are no spectrum, opened through the
// command: the right message, the earlier spectrum stays shown, no file changes.
TEST_F(OpenCommand, HostileFilesKeepTheEarlierSpectrumShown) {
  TempDir dir;
  WriteBytes(dir / "first.dat", SpectrumFile(1800, PeakCounts));
  ASSERT_TRUE(MakeHostileFiles(dir));
  const std::string tooLong = dir / std::string(260 - dir.Path().size() - 1, 'x');
  WriteBytes(tooLong, SpectrumFile(7, Ramp));
  Window w;
  w.Open(dir / "first.dat");
  ASSERT_TRUE(w.view.messages.empty());
  const RecordingView first = w.view;

  const std::string lengthWrong = "The length of the file is not right!";
  const std::string cannotOpen = "Unable to open file!";
  WriteBytes(dir / "vanishes.dat", SpectrumFile(5, Ramp));
  WriteBytes(dir / "shrinks.dat", SpectrumFile(6, Ramp));
  const struct {
    std::string path;
    std::string message;
    std::function<void()> between;  // what happens between choosing and opening
  } cases[] = {
      {dir / "empty.dat", lengthWrong, nullptr},
      {dir / "folder.dat", cannotOpen, nullptr},
      {dir / "fifo.dat", lengthWrong, nullptr},
      {ZeroDevice(), lengthWrong, nullptr},
      {dir / "broken.dat", cannotOpen, nullptr},
      {dir / "loop-a.dat", cannotOpen, nullptr},
      {dir / "vanishes.dat", cannotOpen, [&] { std::remove((dir / "vanishes.dat").c_str()); }},
      {dir / "shrinks.dat", lengthWrong, [&] { ASSERT_EQ(truncate((dir / "shrinks.dat").c_str(), 4000), 0); }},
      {tooLong, cannotOpen, nullptr},
      {dir / std::string(4000, 'y'), cannotOpen, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    const std::string before = c.between ? std::string() : RegularFileBytes(c.path);
    w.view.messages.clear();
    w.view.whileAsking = c.between;
    w.Open(c.path);
    w.view.whileAsking = nullptr;
    EXPECT_EQ(w.view.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(w.Text(IDC_FILE_PATH), c.path);
    EXPECT_EQ(w.Text(IDC_RAW_DATA), first.texts.at(IDC_RAW_DATA));
    EXPECT_EQ(w.Text(IDC_RESULT), first.texts.at(IDC_RESULT));
    EXPECT_EQ(w.view.shown, first.shown);
    if (!c.between) {
      EXPECT_EQ(RegularFileBytes(c.path), before);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "first.dat"), SpectrumFile(1800, PeakCounts));
}
#endif

TEST_F(OpenCommand, OddNamesOpenAndConvertBesideThemselves) {
  TempDir dir;
  Window w;
  int seed = 2;
  for (const std::string name : {"with space.dat", "光谱 测量.dat", "no-extension"}) {
    ++seed;
    WriteBytes(dir / name, SpectrumFile(40, [seed](int n) { return (n * seed) % 251; }));
    w.Open(dir / name);
    EXPECT_TRUE(w.view.messages.empty()) << name;
    EXPECT_EQ(w.Text(IDC_FILE_PATH), dir / name);
    EXPECT_EQ(ReadBytes(dir / name + ".40s.txt"), Utf16Le(Listing([seed](int n) { return (n * seed) % 251; }))) << name;
  }
}

TEST_F(GraphMenu, LogarithmicScaleIsACheckMarkThatRedrawsTheCurveAndStartsOff) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  // Off at start, never greyed; the other items carry no mark.
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(false));
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_LOG_SCALE));
  for (const int command : {ID_GRAPH_COPY, ID_GRAPH_SAVE_AS, ID_GRAPH_COPY_REPORT}) {
    EXPECT_FALSE(w.dialog.CommandCheck(command).has_value()) << command;
  }
  // Checked before any spectrum: nothing to draw yet, the first picture follows it.
  w.dialog.OnCommand(ID_GRAPH_LOG_SCALE);
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(true));
  EXPECT_EQ(w.view.wholePictures, 0);
  w.logarithmic = true;
  w.Open(dir / "co60.dat");
  EXPECT_EQ(w.view.shown, w.Expected());
  const std::vector<Color> logPicture = w.view.shown;
  const std::string result = w.Text(IDC_RESULT);
  const std::string upperEdge = w.Text(IDC_UPPER_EDGE);

  // Each choice draws the picture whole on the other scale; the texts stay.
  for (const bool on : {false, true, false, true}) {
    const int pictures = w.view.wholePictures;
    w.dialog.OnCommand(ID_GRAPH_LOG_SCALE);
    w.logarithmic = on;
    EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(on));
    EXPECT_EQ(w.view.wholePictures, pictures + 1);
    EXPECT_EQ(w.view.shown, w.Expected());
    EXPECT_EQ(w.view.shown == logPicture, on);
    EXPECT_EQ(w.Text(IDC_RESULT), result);
    EXPECT_EQ(w.Text(IDC_UPPER_EDGE), upperEdge);
  }
  // Cursor steps and the options keep the scale; a step rewrites columns only.
  const int pictures = w.view.wholePictures;
  w.Move(IDC_CURSOR_A, 305);
  EXPECT_EQ(w.view.wholePictures, pictures);
  EXPECT_EQ(w.view.shown, w.Expected());
  w.Click(IDC_CONNECT_POINTS);
  EXPECT_EQ(w.view.shown, w.Expected());
  // Copy Graph and Save Graph As give the picture shown.
  w.dialog.OnCommand(ID_GRAPH_COPY);
  EXPECT_EQ(w.view.clipboardPicture, w.Expected());
  w.view.saveAnswers.push_back(dir / "log.png");
  w.dialog.OnCommand(ID_GRAPH_SAVE_AS);
  PngEncoder encoder;
  const std::error_code error = encoder.Encode(w.ExpectedCanvas());
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(ReadBytes(dir / "log.png"), std::string(encoder.Bytes().begin(), encoder.Bytes().end()));

  // Nothing is kept: the next run starts on the linear scale.
  Window next;
  EXPECT_EQ(next.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(false));
}

TEST_F(Cursors, APressOnTheGraphTakesTheNearerCursorAndADragKeepsMovingIt) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  w.Open(dir / "a.dat");  // the frame is 270 device pixels wide; A on column 0, B on 270
  enum Pointer { Press, Drag, Release };
  const struct {
    Pointer what;
    std::int32_t column;
    std::int32_t a, b;  // the cursors afterwards
  } steps[] = {
      {Press, 100, 380, 1024},     // A is nearer: to the first channel on column 100
      {Drag, 200, 759, 1024},      // held: A follows, past B's side of the middle
      {Drag, -50, 1, 1024},        // left of the graph: the first channel
      {Drag, 5000, 1024, 1024},    // right of it: the last, with B
      {Release, 5000, 1024, 1024},
      {Drag, 100, 1024, 1024},     // no button: nothing moves
      {Press, 269, 1021, 1024},    // both as near: A
      {Release, 269, 1021, 1024},
      {Press, 270, 1021, 1024},    // B is on 270 already: it stays
      {Drag, 1, 1021, 4},          // and now B follows
      {Release, 1, 1021, 4},
      {Press, 134, 1021, 509},     // B on column 1, A on 269: B is nearer
      {Release, 134, 1021, 509},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step to column " << s.column);
    const int pictures = w.view.wholePictures;
    if (s.what == Press) w.dialog.OnGraphPress(s.column);
    if (s.what == Drag) w.dialog.OnGraphDrag(s.column);
    if (s.what == Release) w.dialog.OnGraphRelease();
    EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), s.a);
    EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), s.b);
    // The way of a key: the boxes, the changed columns and Result follow.
    EXPECT_EQ(w.Text(IDC_CURSOR_A_POS), std::to_string(s.a));
    EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), std::to_string(s.b));
    EXPECT_EQ(w.view.wholePictures, pictures);
    EXPECT_EQ(w.view.shown, w.Expected());
    EXPECT_NE(w.Text(IDC_RESULT).find("Left Pos:\r\n" + std::to_string(std::min(s.a, s.b)) + "\r\n"),
              std::string::npos);
  }
  // A press where the cursor already stands moves no slider.
  w.view.sliderSets.clear();
  w.dialog.OnGraphPress(CursorX(509, 270));
  w.dialog.OnGraphRelease();
  EXPECT_TRUE(w.view.sliderSets.empty());
}

TEST_F(Cursors, ThePointerMovesTheSlidersBeforeAnyFileAndNotWithoutAFrame) {
  Window w;
  w.dialog.OnGraphPress(200);
  EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), "759");  // B on 270 is nearer than A on 0
  EXPECT_EQ(w.view.wholePictures, 0);
  w.dialog.OnGraphRelease();
  w.view.graphSize = {0, 0};
  w.dialog.OnGraphPress(10);
  w.dialog.OnGraphDrag(20);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 1);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 759);
}

TEST_F(Cursors, SetCursorsMovesBothSlidersAsKeysWouldOrNothingWhenCancelled) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_SET_CURSORS));  // also before a spectrum
  EXPECT_FALSE(w.dialog.CommandCheck(ID_GRAPH_SET_CURSORS).has_value());
  w.Open(dir / "a.dat");
  w.Move(IDC_CURSOR_A, 40);
  // A bad value first, then good ones: a message naming the box, then the move.
  w.view.boxAnswers.push_back({Typed("40", "junk"), Typed("662", "301")});
  const int pictures = w.view.wholePictures;
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  ASSERT_EQ(w.view.boxRuns.size(), 1u);
  EXPECT_EQ(w.view.boxRuns.back().caption, "Set Cursors");
  EXPECT_EQ(w.view.boxRuns.back().shown, Typed("40", "1024"));
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"Cursor B: type a channel from 1 to 1024."});
  EXPECT_EQ(w.view.boxRuns.back().focused, std::vector<int>{IDC_SET_CURSOR_B});
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 662);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 301);
  EXPECT_EQ(w.Text(IDC_CURSOR_A_POS), "662");
  EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), "301");
  EXPECT_EQ(w.view.wholePictures, pictures);  // the way of a key: changed columns only
  EXPECT_EQ(w.view.shown, w.Expected());
  EXPECT_NE(w.Text(IDC_RESULT).find("Left Pos:\r\n301\r\n"), std::string::npos);
  EXPECT_NE(w.Text(IDC_RESULT).find("Right Pos:\r\n662\r\n"), std::string::npos);
  // Cancelled (here after a refused value): nothing moves.
  w.view.sliderSets.clear();
  w.view.boxAnswers.push_back({Typed("0", "5")});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_EQ(w.view.boxRuns.back().shown, Typed("662", "301"));
  EXPECT_EQ(w.view.boxRuns.back().result, IDCANCEL);
  EXPECT_TRUE(w.view.sliderSets.empty());
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 662);
  // The same positions again: no slider is set at all.
  w.view.boxAnswers.push_back({Typed("662", "301")});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_TRUE(w.view.sliderSets.empty());
}

// The Energy Calibration box from the graph menu, before any spectrum (a
// calibration belongs to the detector): OK keeps a good one, a bad one is
// named while the box stays open, all boxes empty remove it, Cancel keeps
// what was set. The next box shows what is kept.
TEST_F(GraphMenu, EnergyCalibrationKeepsAGoodOneRemovesOnEmptyAndCancelKeeps) {
  Window w;
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_ENERGY_CALIBRATION));
  EXPECT_FALSE(w.dialog.CommandCheck(ID_GRAPH_ENERGY_CALIBRATION).has_value());
  EXPECT_FALSE(w.dialog.EnergyCalibration().has_value());

  w.view.boxAnswers.push_back({Coefficients("0.5", "x", ""), Coefficients("0.5", "-1", ""),
                               Coefficients("0.5", "0.25", "1e-6")});
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  ASSERT_EQ(w.view.boxRuns.size(), 1u);
  EXPECT_EQ(w.view.boxRuns[0].caption, "Energy Calibration");
  EXPECT_EQ(w.view.boxRuns[0].shown, Coefficients("", "", ""));
  EXPECT_EQ(w.view.messages, (std::vector<std::string>{"a1: \"x\" is not a number (write it as 0.2913 or -1.5e-7).",
                                                       "a1: the energy does not rise from channel 1 to 2."}));
  EXPECT_EQ(w.view.boxRuns[0].focused, (std::vector<int>{IDC_CALIBRATION_A1, IDC_CALIBRATION_A1}));
  EXPECT_EQ(w.view.boxRuns[0].result, IDOK);
  ASSERT_TRUE(w.dialog.EnergyCalibration().has_value());
  EXPECT_EQ(w.dialog.EnergyCalibration()->a0, 0.5);
  EXPECT_EQ(w.dialog.EnergyCalibration()->a1, 0.25);
  EXPECT_EQ(w.dialog.EnergyCalibration()->a2, 1e-6);

  // Refused to the end, then cancelled: the calibration stays.
  w.view.messages.clear();
  w.view.boxAnswers.push_back({Coefficients("", "", "3")});
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  EXPECT_EQ(w.view.boxRuns[1].shown, Coefficients("0.5", "0.25", "1e-06"));
  EXPECT_EQ(w.view.boxRuns[1].result, IDCANCEL);
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"a0: type a number (only a2 may be left empty)."});
  ASSERT_TRUE(w.dialog.EnergyCalibration().has_value());
  EXPECT_EQ(w.dialog.EnergyCalibration()->a1, 0.25);

  // All empty: removed; the next box opens empty.
  w.view.boxAnswers.push_back({Coefficients("", " ", "")});
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  EXPECT_EQ(w.view.boxRuns[2].result, IDOK);
  EXPECT_FALSE(w.dialog.EnergyCalibration().has_value());
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  EXPECT_EQ(w.view.boxRuns[3].shown, Coefficients("", "", ""));
  EXPECT_EQ(w.view.boxRuns[3].result, IDCANCEL);
  EXPECT_FALSE(w.dialog.EnergyCalibration().has_value());
  // Nothing of the window changed: no picture, no text, no slider.
  EXPECT_EQ(w.view.wholePictures, 0);
  EXPECT_TRUE(w.view.sliderSets.empty());
}

// With a calibration the Set Cursors box takes energies, which move the
// sliders as keys would; once it is removed an energy is refused again.
TEST_F(Cursors, SetCursorsTakesAnEnergyOnlyWhileACalibrationIsSet) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  const int pictures = w.view.wholePictures;
  w.view.boxAnswers.push_back({Typed("331 keV", "10")});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"Cursor A: an energy in keV needs an energy calibration "
                                                      "(Energy Calibration... in the graph menu)."});
  EXPECT_EQ(w.view.boxRuns.back().result, IDCANCEL);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 1);

  w.view.messages.clear();
  w.view.boxAnswers.push_back({Coefficients("0", "0.5", "")});  // E(n) = n / 2
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  w.view.boxAnswers.push_back({Typed("331 keV", "10.25keV")});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 662);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 20);  // 20 and 21 as near: the smaller
  EXPECT_EQ(w.Text(IDC_CURSOR_A_POS), "662");
  EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), "20");
  EXPECT_EQ(w.view.wholePictures, pictures);  // the way of a key
  EXPECT_EQ(w.view.shown, w.Expected());
  EXPECT_NE(w.Text(IDC_RESULT).find("Left Pos:\r\n20\r\n"), std::string::npos);
  // Copy Region Report carries the keV columns while the calibration is set.
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  const std::string withKeV = w.view.clipboardText;
  const std::string header = withKeV.substr(0, withKeV.find("\r\n"));
  const std::string tail = "\tmtime\tcritical_level\tdetection_limit\tdetection_limit_per_s\tleft_keV\tright_keV"
                           "\tcentroid_keV\tfwhm_keV";
  EXPECT_EQ(header.substr(header.size() - tail.size()), tail) << header;
  // The row's left_keV and right_keV: E(20) and E(662).
  const std::string row = withKeV.substr(header.size() + 2);
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = row.find_first_of("\t\r", at);
    fields.push_back(row.substr(at, tab - at));
    if (row[tab] == '\r') break;
    at = tab + 1;
  }
  ASSERT_EQ(fields.size(), 24u) << row;
  EXPECT_EQ(fields[20], "10");
  EXPECT_EQ(fields[21], "331");
  EXPECT_FALSE(fields[22].empty()) << "the peak has a centroid";
  EXPECT_FALSE(fields[23].empty()) << "and a width";

  w.view.boxAnswers.push_back({Coefficients("", "", "")});
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  w.view.boxAnswers.push_back({Typed("100 keV", "10")});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_EQ(w.view.messages.size(), 1u);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 662);
  // Removed: the report is as without one.
  w.dialog.OnCommand(ID_GRAPH_COPY_REPORT);
  EXPECT_EQ(w.view.clipboardText.find("keV"), std::string::npos);
  EXPECT_EQ(w.view.clipboardText.substr(0, w.view.clipboardText.find("\r\n")), header.substr(0, header.size() - 41));
}

// Every item of the graph menu has an access key, and no two share one.
TEST(GraphMenuTemplate, EachItemHasAnAccessKeyOfItsOwn) {
  const MenuTemplate& menu = GraphMenuTemplate();
  std::vector<char16_t> keys;
  for (std::size_t i = 0; i < menu.itemCount; ++i) {
    const std::u16string_view text = menu.items[i].text;
    const std::size_t amp = text.find(u'&');
    ASSERT_NE(amp, std::u16string_view::npos) << ToUtf8(text);
    ASSERT_LT(amp + 1, text.size()) << ToUtf8(text);
    EXPECT_EQ(text.find(u'&', amp + 1), std::u16string_view::npos) << ToUtf8(text);
    char16_t key = text[amp + 1];
    if (key >= u'a' && key <= u'z') key = static_cast<char16_t>(key - u'a' + u'A');
    EXPECT_EQ(std::find(keys.begin(), keys.end(), key), keys.end()) << ToUtf8(text);
    keys.push_back(key);
  }
  const auto* calibration = std::find_if(menu.items, menu.items + menu.itemCount,
                                         [](const MenuItemTemplate& item) { return item.command == ID_GRAPH_ENERGY_CALIBRATION; });
  ASSERT_NE(calibration, menu.items + menu.itemCount);
  EXPECT_TRUE(calibration->text == u"&Energy Calibration...");
}
