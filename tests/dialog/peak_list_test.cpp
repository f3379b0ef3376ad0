// The Peak List window, Next Peak and Previous Peak and the peaks' marks on
// a recording view: the list's rows for a spectrum of known peaks, with and
// without a calibration; the list, the marks and the walk following every
// open, calibration and background; a row chosen or a step of the walk
// moving the cursors as keys do; "Calibrate from Peaks..." greyed until two
// rows are selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/peak_list_window.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "recording_window.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/peak_marks.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

using namespace tavrin;

namespace {

constexpr const KnownLine* kLines = kKnownLines;
std::int32_t Lines(int channel) { return KnownLinesCounts(channel); }

// The room: 10 counts a channel and the 850 line, twice as strong, over twice the time.
std::int32_t Room(int channel) { return static_cast<std::int32_t>(std::lround(10 + GaussianLine(850, 8, 80000, channel))); }

std::int32_t Flat(int) { return 40; }

class Window : public RecordingWindow {
 public:
  void OpenFile(const TempDir& dir, const std::string& name, std::int32_t duration, std::int32_t (*count)(int)) {
    WriteBytes(dir / name, SpectrumFile(duration, count));
    Open(dir / name);
  }
  void LoadBackground(const std::string& path) {
    view.openAnswers.push_back(path);
    dialog.OnCommand(ID_GRAPH_LOAD_BACKGROUND);
  }
  // The user closes the list with its close box: the view hides it and says so.
  void ClosePeakList() {
    view.peakListShown = false;
    dialog.OnPeakListHidden();
  }
  std::pair<std::int32_t, std::int32_t> Cursors() const {
    return {view.SliderPosition(IDC_CURSOR_A), view.SliderPosition(IDC_CURSOR_B)};
  }
  // The renderer's picture for the spectrum and the cursors as they stand,
  // with these marks.
  std::vector<Color> Expected(const std::vector<double>* marks) const {
    GraphOptions options;
    options.ticks = view.IsChecked(IDC_SHOW_LABEL);
    options.cursorA = view.SliderPosition(IDC_CURSOR_A);
    options.cursorB = view.SliderPosition(IDC_CURSOR_B);
    Canvas canvas(view.graphSize.width, view.graphSize.height);
    RenderGraph(canvas, Spectrum, options, nullptr, nullptr, marks);
    const Color* pixels = canvas.Pixels();
    return {pixels, pixels + static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height())};
  }
  std::vector<std::string> Column(std::size_t column) const {
    std::vector<std::string> cells;
    for (const auto& row : view.peakList.rows) cells.push_back(ToUtf8(row.at(column)));
    return cells;
  }
};

class PeakList : public FreshSpectrum {};

std::vector<double> CentroidsOf(const std::vector<Peak>& peaks) {
  std::vector<double> centroids;
  for (const Peak& peak : peaks) centroids.push_back(peak.centroid);
  return centroids;
}

}  // namespace

TEST(PeakListMenu, ThreeItemsAfterTheTenAndTheirState) {
  const MenuTemplate& menu = GraphMenuTemplate();
  ASSERT_GE(menu.itemCount, 13u);
  EXPECT_EQ(menu.items[9].command, ID_GRAPH_SUBTRACT_BACKGROUND);
  EXPECT_EQ(menu.items[10].command, ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(menu.items[10].text, u"&Peak List");
  EXPECT_EQ(menu.items[11].command, ID_GRAPH_NEXT_PEAK);
  EXPECT_EQ(menu.items[11].text, u"&Next Peak");
  EXPECT_EQ(menu.items[12].command, ID_GRAPH_PREVIOUS_PEAK);
  EXPECT_EQ(menu.items[12].text, u"Pre&vious Peak");

  const DialogTemplate& window = PeakListDialogTemplate();
  EXPECT_EQ(window.caption, u"Peak List");
  EXPECT_TRUE(window.toolWindow);
  ASSERT_EQ(window.controlCount, 2u);
  EXPECT_EQ(window.controls[0].kind, ControlKind::ListView);
  EXPECT_EQ(window.controls[0].id, IDC_PEAK_LIST);
  EXPECT_EQ(window.controls[1].id, ID_PEAKS_CALIBRATE);
  EXPECT_EQ(window.controls[1].caption, u"&Calibrate from Peaks...");
}

TEST_F(PeakList, RowsOfTheKnownPeaksInChannelsThenInKeV) {
  TempDir dir;
  Window w;
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_PEAK_LIST), std::optional<bool>(false));
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_PEAK_LIST), std::optional<bool>(true));
  EXPECT_TRUE(w.view.peakListShown);
  EXPECT_TRUE(w.view.peakList.rows.empty());  // no spectrum, no peak
  ASSERT_EQ(w.view.peakList.columns.size(), 4u);

  w.OpenFile(dir, "lines.dat", 600, Lines);
  const PeakListTable& list = w.view.peakList;
  ASSERT_EQ(list.rows.size(), std::size(kKnownLines));
  EXPECT_EQ(w.Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  for (std::size_t i = 0; i < std::size(kKnownLines); ++i) {
    EXPECT_NEAR(std::stod(w.Column(1)[i]), kLines[i].centre, 0.15) << i;
    EXPECT_NEAR(std::stod(w.Column(2)[i]), kLines[i].fwhm, 0.1 * kLines[i].fwhm) << i;
    // "area ± sigma": the area near the line's, sigma about sqrt(area + continuum).
    const std::string cell = w.Column(3)[i];
    const std::size_t pm = cell.find(" ± ");
    ASSERT_NE(pm, std::string::npos) << cell;
    EXPECT_NEAR(std::stod(cell.substr(0, pm)), kLines[i].area, 4 * std::sqrt(kLines[i].area)) << cell;
    EXPECT_GT(std::stod(cell.substr(pm + 4)), 0.5 * std::sqrt(kLines[i].area)) << cell;
  }
  const std::vector<PeakListColumn> channels = list.columns;
  EXPECT_EQ(channels[0].title, u"Peak");
  EXPECT_EQ(channels[3].title, u"Net area");

  // A calibration of 1.5 keV a channel adds the energy and the nuclides.
  const int writes = w.view.peakListWrites;
  w.Calibrate("0", "1.5", "0");
  EXPECT_EQ(w.view.peakListWrites, writes + 1);
  ASSERT_EQ(list.columns.size(), 6u);
  EXPECT_EQ(list.columns[4].title, u"Energy (keV)");
  EXPECT_EQ(list.columns[5].title, u"Nuclides");
  EXPECT_NEAR(std::stod(w.Column(4)[1]), 661.65, 0.2);
  EXPECT_EQ(w.Column(5)[1].rfind("Cs-137", 0), 0u) << w.Column(5)[1];
  // The names are the converter's candidates: nearest first, three at most.
  const std::vector<Peak>& peaks = w.dialog.Peaks();
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    std::string names;
    for (const std::string& name : PeakNuclides(peaks[i], Calibration{0, 1.5, 0}, BuiltInNuclideLibrary())) {
      names += (names.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(w.Column(5)[i], names);
  }
  // The same calibration again changes nothing shown.
  w.Calibrate("0", "1.5", "0");
  EXPECT_EQ(w.view.peakListWrites, writes + 1);
  w.Calibrate("", "", "");
  EXPECT_EQ(list.columns.size(), 4u);
}

TEST(PeakNuclides, ToleranceIsHalfTheWidthOrTwiceTheEnergysUncertainty) {
  // Cs-137's 661.657 keV line, and a peak 3 keV off it at 1 keV a channel.
  Peak peak;
  peak.centroid = 664.657;
  peak.fwhm = 5.8;  // 2.9 keV either side: not enough
  peak.centroidSigma = 0.1;
  const Calibration keV{0, 1, 0};
  const auto hasCs = [&] {
    for (const std::string& name : PeakNuclides(peak, keV, BuiltInNuclideLibrary()))
      if (name == "Cs-137") return true;
    return false;
  };
  EXPECT_FALSE(hasCs());
  peak.fwhm = 6.2;  // 3.1 keV
  EXPECT_TRUE(hasCs());
  peak.fwhm = 1;
  peak.centroidSigma = 1.45;  // 2.9 keV
  EXPECT_FALSE(hasCs());
  peak.centroidSigma = 1.55;  // 3.1 keV
  EXPECT_TRUE(hasCs());
  // A quadratic calibration's slope at the centroid: 0.5 + 2 * 0.0005 * 500 = 1 keV a channel.
  peak.centroid = 500 + 3;
  peak.centroidSigma = 0;
  peak.fwhm = 6.2;
  const Calibration curved{661.657 - 0.5 * 500 - 0.0005 * 500 * 500, 0.5, 0.0005};
  std::vector<std::string> names = PeakNuclides(peak, curved, BuiltInNuclideLibrary());
  EXPECT_NE(std::find(names.begin(), names.end(), "Cs-137"), names.end());
  EXPECT_LE(names.size(), 3u);
}

TEST_F(PeakList, FollowsOpensAndTheBackgroundAndWritesNothingWhileHidden) {
  TempDir dir;
  Window w;
  w.OpenFile(dir, "lines.dat", 600, Lines);
  EXPECT_EQ(w.view.peakListWrites, 0);  // hidden: nothing written
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.view.peakList.rows.size(), 5u);

  w.OpenFile(dir, "flat.dat", 600, Flat);
  EXPECT_TRUE(w.view.peakList.rows.empty());
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_NEXT_PEAK));
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_PREVIOUS_PEAK));

  // A refused open: the list shows what the spectrum now is.
  w.Open(dir / "missing.dat");
  ASSERT_EQ(w.view.messages.size(), 1u);
  EXPECT_TRUE(w.view.peakList.rows.empty());

  // The room's background, subtracted: the line it explains is gone.
  WriteBytes(dir / "room.dat", SpectrumFile(1200, Room));
  w.OpenFile(dir, "lines.dat", 600, Lines);
  ASSERT_EQ(w.view.peakList.rows.size(), 5u);
  w.LoadBackground(dir / "room.dat");
  EXPECT_EQ(w.view.peakList.rows.size(), 4u);
  EXPECT_TRUE(std::all_of(w.dialog.Peaks().begin(), w.dialog.Peaks().end(),
                          [](const Peak& p) { return std::fabs(p.centroid - 850) > 20; }));
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);  // off: the gross spectrum's peaks again
  EXPECT_EQ(w.view.peakList.rows.size(), 5u);
  w.dialog.OnCommand(ID_GRAPH_SUBTRACT_BACKGROUND);
  EXPECT_EQ(w.view.peakList.rows.size(), 4u);
  w.dialog.OnCommand(ID_GRAPH_REMOVE_BACKGROUND);
  EXPECT_EQ(w.view.peakList.rows.size(), 5u);

  // Hidden and shown again: it shows what is current, written anew.
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_FALSE(w.view.peakListShown);
  const int writes = w.view.peakListWrites;
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.view.peakListWrites, writes + 1);
  EXPECT_EQ(w.view.peakListShows, 2);
}

TEST_F(PeakList, AChosenRowPutsTheCursorsAroundItsPeakAsKeysWould) {
  TempDir dir;
  Window w;
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  w.OpenFile(dir, "lines.dat", 600, Lines);
  const std::vector<Peak> peaks = w.dialog.Peaks();
  ASSERT_EQ(peaks.size(), 5u);
  for (const int row : {1, 4, 0}) {
    w.view.sliderSets.clear();
    w.dialog.OnPeakChosen(row);
    const Peak& peak = peaks[static_cast<std::size_t>(row)];
    EXPECT_LT(peak.left, peak.centroid);
    EXPECT_GT(peak.right, peak.centroid);
    EXPECT_EQ(w.Cursors(), std::make_pair(peak.left, peak.right));
    EXPECT_EQ(w.view.sliderSets, (std::vector<std::pair<int, std::int32_t>>{{IDC_CURSOR_A, peak.left},
                                                                            {IDC_CURSOR_B, peak.right}}));
    // Result, the Region Report window and the graph follow, as after keys.
    EXPECT_EQ(w.view.texts[IDC_RESULT], ToUtf8(FormatRegionSummary(peak.left, peak.right, Spectrum)));
    EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT],
              ToUtf8(RegionReportWindowText(peak.left, peak.right, &Spectrum, std::nullopt)));
    EXPECT_EQ(w.view.texts[IDC_CURSOR_A_POS], std::to_string(peak.left));
    const std::vector<double> marks = CentroidsOf(peaks);
    EXPECT_EQ(w.view.shown, w.Expected(&marks));
    EXPECT_EQ(w.view.peakSelection, std::vector<int>{row});
  }
  // A row that is not there moves nothing.
  const auto before = w.Cursors();
  w.dialog.OnPeakChosen(5);
  w.dialog.OnPeakChosen(-1);
  EXPECT_EQ(w.Cursors(), before);
}

TEST_F(PeakList, NextAndPreviousWalkThePeaksOneStepEach) {
  TempDir dir;
  Window w;
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_GRAPH_NEXT_PEAK));  // no spectrum
  w.OpenFile(dir, "lines.dat", 600, Lines);
  // The list closed: the search runs when the walk needs it.
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_NEXT_PEAK));
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_PREVIOUS_PEAK));
  const std::vector<Peak> peaks = w.dialog.Peaks();
  ASSERT_EQ(peaks.size(), 5u);
  const auto around = [&](std::size_t k) { return std::make_pair(peaks[k].left, peaks[k].right); };

  // From the cursors at 1 and 1024: Next goes to the first peak and on to
  // the last, through both members of the doublet even where they share
  // their region; past the last it stays.
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    w.dialog.OnCommand(ID_GRAPH_NEXT_PEAK);
    EXPECT_EQ(w.Cursors(), around(k)) << k;
    EXPECT_EQ(w.view.texts[IDC_RESULT], ToUtf8(FormatRegionSummary(peaks[k].left, peaks[k].right, Spectrum)));
  }
  w.dialog.OnCommand(ID_GRAPH_NEXT_PEAK);
  EXPECT_EQ(w.Cursors(), around(4));
  for (std::size_t k = peaks.size() - 1; k-- > 0;) {
    w.dialog.OnCommand(ID_GRAPH_PREVIOUS_PEAK);
    EXPECT_EQ(w.Cursors(), around(k)) << k;
  }
  w.dialog.OnCommand(ID_GRAPH_PREVIOUS_PEAK);
  EXPECT_EQ(w.Cursors(), around(0));

  // Cursors moved by hand: Next goes to the first peak right of the left
  // cursor, Previous to the last left of the right one.
  w.Move(IDC_CURSOR_A, 500);
  w.Move(IDC_CURSOR_B, 300);
  w.dialog.OnCommand(ID_GRAPH_NEXT_PEAK);
  EXPECT_EQ(w.Cursors(), around(1));  // 441 is right of 300
  w.Move(IDC_CURSOR_A, 700);
  w.Move(IDC_CURSOR_B, 900);
  w.dialog.OnCommand(ID_GRAPH_PREVIOUS_PEAK);
  EXPECT_EQ(w.Cursors(), around(4));  // 850 is left of 900
  w.Move(IDC_CURSOR_A, 1000);
  w.Move(IDC_CURSOR_B, 1010);
  w.dialog.OnCommand(ID_GRAPH_NEXT_PEAK);
  EXPECT_EQ(w.Cursors(), std::make_pair(1000, 1010));  // none right of 1000

  // A new open starts from the cursors again.
  w.OpenFile(dir, "flat.dat", 600, Flat);
  w.dialog.OnCommand(ID_GRAPH_NEXT_PEAK);
  EXPECT_EQ(w.Cursors(), std::make_pair(1000, 1010));
}

TEST_F(PeakList, MarksWhileTheListIsShownAndTheDefaultLookOtherwise) {
  TempDir dir;
  Window w;
  w.OpenFile(dir, "lines.dat", 600, Lines);
  EXPECT_EQ(w.view.shown, w.Expected(nullptr));
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  const std::vector<double> marks = CentroidsOf(w.dialog.Peaks());
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(w.view.shown, w.Expected(&marks));
  // Cursor steps rewrite only columns, and the picture stays the renderer's.
  const int pictures = w.view.wholePictures;
  for (const std::int32_t a : {190, 200, 201, 600, 612, 613}) {
    w.Move(IDC_CURSOR_A, a);
    EXPECT_EQ(w.view.shown, w.Expected(&marks)) << a;
  }
  EXPECT_EQ(w.view.wholePictures, pictures);
  // Closed by its close box: the default look again.
  w.ClosePeakList();
  EXPECT_EQ(w.view.shown, w.Expected(nullptr));
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_PEAK_LIST), std::optional<bool>(false));
  // Shown, then hidden from the menu.
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.view.shown, w.Expected(&marks));
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.view.shown, w.Expected(nullptr));
  // A view hiding it without a word: the next step still redraws without marks.
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  w.view.peakListShown = false;
  w.Move(IDC_CURSOR_B, 700);
  EXPECT_EQ(w.view.shown, w.Expected(nullptr));
}

TEST_F(PeakList, CalibrateFromPeaksWantsTwoSelectedRows) {
  TempDir dir;
  Window w;
  w.OpenFile(dir, "lines.dat", 600, Lines);
  EXPECT_FALSE(w.dialog.IsCommandEnabled(ID_PEAKS_CALIBRATE));
  w.dialog.OnCommand(ID_GRAPH_PEAK_LIST);
  EXPECT_EQ(w.view.peakListEnabled[ID_PEAKS_CALIBRATE], false);
  const std::vector<Peak> peaks = w.dialog.Peaks();
  const struct {
    std::vector<int> rows;
    bool enabled;
  } cases[] = {{{}, false}, {{2}, false}, {{0, 4}, true}, {{0, 1, 3}, true}, {{1}, false}};
  for (const auto& c : cases) {
    w.view.peakSelection = c.rows;
    w.dialog.OnPeakSelectionChanged();
    EXPECT_EQ(w.view.peakListEnabled[ID_PEAKS_CALIBRATE], c.enabled) << c.rows.size();
    EXPECT_EQ(w.dialog.IsCommandEnabled(ID_PEAKS_CALIBRATE), c.enabled);
    std::vector<double> centroids;
    for (const int row : c.rows) centroids.push_back(peaks[static_cast<std::size_t>(row)].centroid);
    EXPECT_EQ(w.dialog.SelectedPeakCentroids(), centroids);
  }
  // New rows come unselected: the button greys again.
  w.view.peakSelection = {0, 1};
  w.dialog.OnPeakSelectionChanged();
  w.Calibrate("0", "1.5", "0");
  EXPECT_EQ(w.view.peakListEnabled[ID_PEAKS_CALIBRATE], false);
  EXPECT_TRUE(w.dialog.SelectedPeakCentroids().empty());

  // The command asks an energy for each peak selected and sets their fit.
  w.view.peakSelection = {0, 4};
  w.dialog.OnPeakSelectionChanged();
  const std::vector<double> chosen = w.dialog.SelectedPeakCentroids();
  ASSERT_EQ(chosen.size(), 2u);
  w.view.boxAnswers.push_back({{{IDC_PEAK_ENERGY_FIRST, "100"}, {IDC_PEAK_ENERGY_FIRST + 1, "900"}}});
  w.dialog.OnCommand(ID_PEAKS_CALIBRATE);
  ASSERT_EQ(w.view.boxRuns.back().caption, "Calibrate from Peaks");
  const std::optional<Calibration> fitted = w.dialog.EnergyCalibration();
  ASSERT_TRUE(fitted.has_value());
  EXPECT_NEAR(Energy(*fitted, chosen[0]), 100, 1e-6);
  EXPECT_NEAR(Energy(*fitted, chosen[1]), 900, 1e-6);
}
