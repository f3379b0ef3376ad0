// The Region Report window: its text for known spectra and cursors, with and
// without a calibration, and how the main window's behaviour keeps it
// current (cursor steps, opens, a new calibration, closing and reopening),
// on a recording view.
#include "dialog/region_report_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "recording_window.h"
#include "tavrin/region_summary.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// 100 counts in every channel, and above it a triangle over channels 500 to
// 510 rising by 200 a channel to 1000 at 505. Between cursors 495 and 515
// (21 channels, every edge channel at 100): Area 2100 + 5000, Background
// 2100, Net area 5000 ± sqrt(7100 + 10.5^2 * (400/16 + 400/16)) = 112.3,
// per second over 100 s 50.0 ± 1.123; Centroid 505 by symmetry; the half
// maximum (500 net) is crossed halfway between 502 (400) and 503 (600) and
// between 507 and 508: FWHM 5.
std::int32_t Triangle(int channel) {
  const int d = channel < 505 ? 505 - channel : channel - 505;
  return 100 + (d <= 5 ? 200 * (5 - d) : 0);
}

SpectrumRecord Record(std::int32_t duration, std::int32_t (*count)(int)) {
  SpectrumRecord record{};
  record.words[0] = duration;
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = count(n);
  record.loaded = true;
  return record;
}

std::int32_t Flat(int) { return 100; }

std::string Text(std::int32_t a, std::int32_t b, const SpectrumRecord* spectrum,
                 const std::optional<Calibration>& calibration = std::nullopt) {
  return ToUtf8(RegionReportWindowText(a, b, spectrum, calibration));
}

}  // namespace

TEST(RegionReportWindowText, ValuesForKnownSpectraAndCursors) {
  const SpectrumRecord triangle = Record(100, Triangle);
  const SpectrumRecord flat = Record(100, Flat);
  const SpectrumRecord noTime = Record(0, Triangle);
  const Calibration linear{1, 2, 0};
  // E(n) = 1 + 2n + 0.0004 n^2: E(495) = 1089.01, E(505) = 1113.01, E(515) =
  // 1137.09, and over the FWHM 2 * 5 + 0.0004 * ((507.5)^2 - (502.5)^2) = 12.02.
  const Calibration quadratic{1, 2, 0.0004};
  // The limits of s0^2 = 2100 + 10.5^2 (400/16 + 400/16) = 7612.5, the same
  // for the peak and the flat spectrum: critical level 1.6449 * 87.25 =
  // 143.5, detection limit 1.6449^2 + 2 * 143.5 = 289.7. The peak's 5000
  // is above it, the flat spectrum's 0 is not.
  const struct {
    const char* name;
    std::int32_t a, b;
    const SpectrumRecord* spectrum;
    std::optional<Calibration> calibration;
    const char* text;
  } cases[] = {
      {"a peak", 495, 515, &triangle, std::nullopt,
       "Left:\t495\r\nRight:\t515\r\nArea:\t7100\r\nBackground:\t2100.0\r\nNet area:\t5000 ± 112\r\n"
       "Net area/s:\t50.0 ± 1.1\r\nCentroid:\t505.00\r\nFWHM:\t5.00\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tyes, above the critical level"},
      {"cursors in either order", 515, 495, &triangle, std::nullopt,
       "Left:\t495\r\nRight:\t515\r\nArea:\t7100\r\nBackground:\t2100.0\r\nNet area:\t5000 ± 112\r\n"
       "Net area/s:\t50.0 ± 1.1\r\nCentroid:\t505.00\r\nFWHM:\t5.00\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tyes, above the critical level"},
      {"a linear calibration", 495, 515, &triangle, linear,
       "Left:\t495\t991.00 keV\r\nRight:\t515\t1031.00 keV\r\nArea:\t7100\r\nBackground:\t2100.0\r\n"
       "Net area:\t5000 ± 112\r\nNet area/s:\t50.0 ± 1.1\r\nCentroid:\t505.00\t1011.00 keV\r\n"
       "FWHM:\t5.00\t10.00 keV\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tyes, above the critical level"},
      {"a quadratic calibration", 495, 515, &triangle, quadratic,
       "Left:\t495\t1089.01 keV\r\nRight:\t515\t1137.09 keV\r\nArea:\t7100\r\nBackground:\t2100.0\r\n"
       "Net area:\t5000 ± 112\r\nNet area/s:\t50.0 ± 1.1\r\nCentroid:\t505.00\t1113.01 keV\r\n"
       "FWHM:\t5.00\t12.02 keV\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tyes, above the critical level"},
      // No peak: the net area is 0 ± sqrt(2100 + 5512.5) = 87.2, no centroid, no width.
      {"no peak", 495, 515, &flat, std::nullopt,
       "Left:\t495\r\nRight:\t515\r\nArea:\t2100\r\nBackground:\t2100.0\r\nNet area:\t0 ± 87\r\n"
       "Net area/s:\t0.00 ± 0.87\r\nCentroid:\t-\r\nFWHM:\t-\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tno, not above the critical level"},
      {"no peak, a calibration", 495, 515, &flat, linear,
       "Left:\t495\t991.00 keV\r\nRight:\t515\t1031.00 keV\r\nArea:\t2100\r\nBackground:\t2100.0\r\n"
       "Net area:\t0 ± 87\r\nNet area/s:\t0.00 ± 0.87\r\nCentroid:\t-\t- keV\r\nFWHM:\t-\t- keV\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tno, not above the critical level"},
      {"no duration: no rate", 495, 515, &noTime, std::nullopt,
       "Left:\t495\r\nRight:\t515\r\nArea:\t7100\r\nBackground:\t2100.0\r\nNet area:\t5000 ± 112\r\n"
       "Net area/s:\t-\r\nCentroid:\t505.00\r\nFWHM:\t5.00\r\n"
       "Crit. level:\t143.5\r\nDet. limit:\t289.7\r\nDetected:\tyes, above the critical level"},
      {"no spectrum", 1024, 0, nullptr, std::nullopt,
       "Left:\t1\r\nRight:\t1024\r\nArea:\t-\r\nBackground:\t-\r\nNet area:\t-\r\nNet area/s:\t-\r\n"
       "Centroid:\t-\r\nFWHM:\t-\r\n"
       "Crit. level:\t-\r\nDet. limit:\t-\r\nDetected:\t-"},
      {"no spectrum, a calibration", 1, 1024, nullptr, linear,
       "Left:\t1\t3.00 keV\r\nRight:\t1024\t2049.00 keV\r\nArea:\t-\r\nBackground:\t-\r\nNet area:\t-\r\n"
       "Net area/s:\t-\r\nCentroid:\t-\t- keV\r\nFWHM:\t-\t- keV\r\n"
       "Crit. level:\t-\r\nDet. limit:\t-\r\nDetected:\t-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.a, c.b, c.spectrum, c.calibration), c.text) << c.name;
}

// The window formats the report's own figures: with a large offset the
// width in keV is the row's f (a1 + 2 a2 c) = 5 * 0.29, not a difference of
// two energies near 10^15, which the doubles hold only to 1/8 keV (147.125
// less 145.75 would show 1.38); and a centroid outside its region is "-"
// here as well.
TEST(RegionReportWindowText, TheReportsFiguresFormatted) {
  const SpectrumRecord triangle = Record(100, Triangle);
  const Calibration offset{1e15, 0.29, 0};
  const std::string text = Text(495, 515, &triangle, offset);
  EXPECT_NE(text.find("\r\nFWHM:\t5.00\t1.45 keV"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nCentroid:\t505.00\t1000000000000146.50 keV\r\n"), std::string::npos) << text;

  // A steep edge beside a peak: net counts below the line at 19..23 pull the
  // weighted mean of 18..27 out to 46.8 (worked in the report's tests). The
  // net area's sigma is sqrt(600 + 5^2 * (400/16 + 40/16)) = 35.9; the
  // critical level 1.6449 sqrt(550 + 687.5) = 57.9 is above the net area.
  const SpectrumRecord steep = Record(100, [](int n) -> std::int32_t {
    const std::int32_t edge[] = {100, 40, 20, 10, 10, 10, 100, 200, 100, 10};
    return n <= 18 ? 100 : n <= 27 ? edge[n - 18] : 10;
  });
  EXPECT_EQ(Text(18, 27, &steep, Calibration{0, 2, 0}),
            "Left:\t18\t36.00 keV\r\nRight:\t27\t54.00 keV\r\nArea:\t600\r\nBackground:\t550.0\r\n"
            "Net area:\t50 ± 36\r\nNet area/s:\t0.50 ± 0.36\r\nCentroid:\t-\t- keV\r\nFWHM:\t1.72\t- keV\r\n"
            "Crit. level:\t57.9\r\nDet. limit:\t118.4\r\nDetected:\tno, not above the critical level");
}

// The uncertainty's first two digits set the place of a value and its
// sigma; a value that rounds to zero shows no sign; a sigma the report
// cannot give (a negative root) shows as "-".
TEST(RegionReportWindowText, PlacesFollowTheUncertainty) {
  const auto line = [](const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label + "\t");
    const std::size_t end = text.find("\r\n", at);
    return text.substr(at + label.size() + 1, end == std::string::npos ? std::string::npos : end - at - label.size() - 1);
  };
  // One channel of 4 counts between edges of 4: net 0 ± sqrt(4 + 0.25 *
  // (16/16 + 16/16)) = 2.12, over 1000 s 0 ± 0.00212.
  SpectrumRecord even = Record(1000, [](int) { return 4; });
  const std::string text = Text(600, 600, &even);
  EXPECT_EQ(line(text, "Net area:"), "0.0 ± 2.1");
  EXPECT_EQ(line(text, "Net area/s:"), "0.0000 ± 0.0021");
  // A dip below a higher background: channel 600 empty, its edges' means
  // 7500: net -7500 ± sqrt(0.25 * 2 * 30000/16) = 30.6, over 10 s -750 ± 3.06.
  SpectrumRecord dip = Record(10, [](int n) { return n == 600 ? 0 : 10000; });
  EXPECT_EQ(line(Text(600, 600, &dip), "Net area:"), "-7500 ± 31");
  EXPECT_EQ(line(Text(600, 600, &dip), "Net area/s:"), "-750.0 ± 3.1");
  // Negative counts: the root's argument is negative, so there is no sigma.
  SpectrumRecord negative = Record(10, [](int) { return -50; });
  EXPECT_EQ(line(Text(600, 610, &negative), "Net area:"), "0.0 ± -");
  EXPECT_EQ(line(Text(600, 610, &negative), "Net area/s:"), "0.0 ± -");
}

namespace {

// The main window's behaviour, and what its Region Report window shows.
class Window : public RecordingWindow {
 public:
  std::ptrdiff_t Writes() const {
    return std::count(view.textWrites.begin(), view.textWrites.end(), IDC_REGION_REPORT_TEXT);
  }
  std::string Shown() { return view.texts[IDC_REGION_REPORT_TEXT]; }
  std::string Expected() const {
    return ToUtf8(RegionReportWindowText(view.SliderPosition(IDC_CURSOR_A), view.SliderPosition(IDC_CURSOR_B),
                                         Spectrum.loaded ? &Spectrum : nullptr, dialog.EnergyCalibration()));
  }
};

class ReportWindow : public FreshSpectrum {};

}  // namespace

TEST_F(ReportWindow, OpensFromTheMenuWithItsCheckMarkAndClosesFromItAgain) {
  Window w;
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_REPORT_WINDOW), std::optional<bool>(false));
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_REPORT_WINDOW));  // before any spectrum too
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  EXPECT_TRUE(w.view.reportShown);
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_REPORT_WINDOW), std::optional<bool>(true));
  // Before any spectrum: the cursors' channels, every other value "-".
  EXPECT_EQ(w.Shown(), Text(1, 1024, nullptr));
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  EXPECT_FALSE(w.view.reportShown);
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_REPORT_WINDOW), std::optional<bool>(false));
  EXPECT_TRUE(w.view.messages.empty());
}

TEST_F(ReportWindow, FollowsEveryStepOpenAndCalibrationAndRepaintsOnlyAChange) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "b.dat", SpectrumFile(60, [](int n) { return 3 * PeakCounts(n); }));
  Window w;
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  w.Move(IDC_CURSOR_A, 290);  // before any spectrum
  EXPECT_EQ(w.Shown(), Text(290, 1024, nullptr));
  w.Open(dir / "a.dat");
  EXPECT_EQ(w.Shown(), w.Expected());
  EXPECT_NE(w.Shown().find("Area:\t"), std::string::npos);
  const struct {
    int slider;
    std::int32_t to;
  } steps[] = {{IDC_CURSOR_B, 330}, {IDC_CURSOR_A, 291}, {IDC_CURSOR_B, 329}, {IDC_CURSOR_A, 2000}, {IDC_CURSOR_B, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "slider " << s.slider << " to " << s.to);
    const std::string before = w.Shown();
    const std::ptrdiff_t writes = w.Writes();
    w.Move(s.slider, s.to);
    EXPECT_EQ(w.Shown(), w.Expected());
    EXPECT_NE(w.Shown(), before);
    EXPECT_EQ(w.Writes(), writes + 1);
    // The main window's Result is as it is without the report window.
    EXPECT_EQ(w.view.texts[IDC_RESULT], ToUtf8(FormatRegionSummary(w.view.SliderPosition(IDC_CURSOR_A),
                                                                    w.view.SliderPosition(IDC_CURSOR_B), Spectrum)));
  }
  // Paints without a move, and a step to where the text stays the same (the
  // same region from the other side), write nothing.
  const std::ptrdiff_t writes = w.Writes();
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_A);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_B);
  ASSERT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 1024);
  ASSERT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 1);
  w.view.MoveSlider(IDC_CURSOR_A, 1);
  w.view.MoveSlider(IDC_CURSOR_B, 1024);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_A);
  w.dialog.OnNotifyCustomDraw(IDC_CURSOR_B);
  EXPECT_EQ(w.Writes(), writes);
  // A step on the graph, and Set Cursors.
  w.dialog.OnGraphPress(w.view.graphSize.width / 2);
  w.dialog.OnGraphRelease();
  EXPECT_EQ(w.Shown(), w.Expected());
  w.view.boxAnswers.push_back({{{IDC_SET_CURSOR_A, "301"}, {IDC_SET_CURSOR_B, "319"}}});
  w.dialog.OnCommand(ID_GRAPH_SET_CURSORS);
  EXPECT_EQ(w.Shown(), Text(301, 319, &Spectrum));
  // Another spectrum.
  w.Open(dir / "b.dat");
  EXPECT_EQ(w.Shown(), Text(301, 319, &Spectrum));
  EXPECT_NE(w.Shown().find("Area:\t" + std::to_string(SummariseRegion(301, 319, Spectrum).area)), std::string::npos);
  // A calibration set and taken away.
  w.Calibrate("-0.5", "1.5", "");
  EXPECT_EQ(w.Shown(), Text(301, 319, &Spectrum, Calibration{-0.5, 1.5, 0}));
  EXPECT_NE(w.Shown().find("Left:\t301\t451.00 keV"), std::string::npos);
  const std::ptrdiff_t calibrated = w.Writes();
  w.Calibrate("-0.5", "1.5", "0");  // the same: nothing to write
  EXPECT_EQ(w.Writes(), calibrated);
  w.Calibrate("", "", "");
  EXPECT_EQ(w.Shown(), Text(301, 319, &Spectrum));
  EXPECT_TRUE(w.view.messages.empty());
}

TEST_F(ReportWindow, ClosedByTheUserItIsLeftAloneAndReopensCurrent) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  // Never opened: a step, an open and a calibration write nothing to it.
  w.Move(IDC_CURSOR_A, 300);
  w.Calibrate("0", "2", "0");
  EXPECT_EQ(w.Writes(), 0);
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  EXPECT_EQ(w.Shown(), w.Expected());
  EXPECT_NE(w.Shown().find(" keV"), std::string::npos);
  // The close box or Esc: the view hides it.
  w.view.reportShown = false;
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_REPORT_WINDOW), std::optional<bool>(false));
  const std::ptrdiff_t writes = w.Writes();
  w.Move(IDC_CURSOR_A, 305);
  w.Calibrate("", "", "");
  w.Open(dir / "a.dat");
  EXPECT_EQ(w.Writes(), writes);
  // Opened again: what is current now, even where the text it showed when
  // closed is what it would show again.
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  EXPECT_TRUE(w.view.reportShown);
  EXPECT_EQ(w.Writes(), writes + 1);
  EXPECT_EQ(w.Shown(), w.Expected());
  EXPECT_EQ(w.Shown().find(" keV"), std::string::npos);
  w.view.reportShown = false;
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  EXPECT_EQ(w.Writes(), writes + 2);
}

TEST(RegionReportDialogTemplate, OneReportViewInASmallToolWindow) {
  const DialogTemplate& t = RegionReportDialogTemplate();
  EXPECT_TRUE(t.toolWindow);
  EXPECT_FALSE(t.minimizeBox);
  ASSERT_EQ(t.controlCount, 1u);
  const ControlTemplate& text = t.controls[0];
  EXPECT_EQ(text.id, IDC_REGION_REPORT_TEXT);
  EXPECT_EQ(text.kind, ControlKind::ReportView);
  // Inside the client area, with room for twelve lines of 8 units and the
  // three tab columns.
  EXPECT_GE(text.x, 0);
  EXPECT_GE(text.y, 0);
  EXPECT_LE(text.x + text.width, t.width);
  EXPECT_LE(text.y + text.height, t.height);
  EXPECT_GE(text.height, 12 * 8);
  EXPECT_GE(text.width, 3 * kRegionReportTabStop);
}
