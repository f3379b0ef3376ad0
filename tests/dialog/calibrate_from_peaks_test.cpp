// "Calibrate from Peaks" without any toolkit: its rows, the fit and the
// residuals as energies are typed, what OK takes or refuses, and the
// window's command that sets the fit as the Energy Calibration box sets a
// calibration.
#include "dialog/calibrate_from_peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "dialog/energy_calibration_dialog.h"
#include "dialog/main_dialog.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "recording_boxes.h"
#include "recording_window.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

int Energy(int row) { return IDC_PEAK_ENERGY_FIRST + row; }
int ResidualOf(int row) { return IDC_PEAK_RESIDUAL_FIRST + row; }

// Types into row `row`'s box as a user does: the text, then the change.
void Type(CalibrateFromPeaksDialog& box, RecordingBoxes& view, int row, const std::u16string& text) {
  view.boxes[Energy(row)] = text;
  box.OnEditChange(view, Energy(row));
}

std::vector<std::string> Residuals(const RecordingBoxes& view, int rows) {
  std::vector<std::string> shown;
  for (int row = 0; row < rows; ++row) shown.push_back(view.Shown(ResidualOf(row)));
  return shown;
}

}  // namespace

TEST(CalibrateFromPeaksBox, ARowForEachPeakInTabOrderWithinTheBox) {
  for (const std::vector<double>& centroids :
       {std::vector<double>{228.04, 404.4}, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 1023.999}}) {
    const CalibrateFromPeaksDialog box(centroids);
    const DialogTemplate& t = box.Template();
    EXPECT_TRUE(t.caption == u"Calibrate from Peaks");
    std::vector<int> stops;
    std::vector<std::string> labels;
    std::set<int> ids;
    for (std::size_t i = 0; i < t.controlCount; ++i) {
      const ControlTemplate& c = t.controls[i];
      if (c.flags & kTabStop) stops.push_back(c.id);
      if (c.id != IDC_STATIC) {
        EXPECT_TRUE(ids.insert(c.id).second) << "identifier " << c.id << " twice";
      }
      if (c.kind == ControlKind::Text && ToUtf8(c.caption).rfind("Channel ", 0) == 0) {
        labels.push_back(ToUtf8(c.caption));
      }
      EXPECT_GE(c.x, 0) << i;
      EXPECT_LE(c.x + c.width, t.width) << i;
      EXPECT_LE(c.y + c.height, t.height) << i;
      for (std::size_t j = 0; j < i; ++j) {
        const ControlTemplate& o = t.controls[j];
        const bool apart = c.x >= o.x + o.width || o.x >= c.x + c.width || c.y >= o.y + o.height || o.y >= c.y + c.height;
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
    std::vector<int> expected;
    for (std::size_t row = 0; row < centroids.size(); ++row) expected.push_back(Energy(static_cast<int>(row)));
    expected.insert(expected.end(), {IDOK, IDCANCEL});
    EXPECT_EQ(stops, expected);
    EXPECT_EQ(labels.size(), centroids.size());
    EXPECT_EQ(labels.front(), centroids.size() == 2 ? "Channel 228.04:" : "Channel 1.00:");
    EXPECT_EQ(labels.back(), centroids.size() == 2 ? "Channel 404.40:" : "Channel 1024.00:");
  }
}

// The fit follows the typing: nothing to show before two energies; then
// the fit through those typed, each row's residual beside it.
TEST(CalibrateFromPeaksBox, ResidualsFollowTheTyping) {
  // Four channels evenly spaced on E = 3n but the last typed 20 keV high:
  // the quadratic of least squares misses them by 20/20 * (1, -3, 3, -1).
  CalibrateFromPeaksDialog box({100, 200, 300, 400});
  RecordingBoxes view;
  EXPECT_TRUE(box.OnInitDialog(view));
  EXPECT_EQ(Residuals(view, 4), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(view.Shown(IDC_PEAK_FIT), "Type two energies or more.");
  Type(box, view, 0, u"300");
  EXPECT_EQ(view.Shown(IDC_PEAK_FIT), "Type two energies or more.");
  Type(box, view, 2, u" 900 ");
  EXPECT_EQ(Residuals(view, 4), (std::vector<std::string>{"0.000 keV", "", "0.000 keV", ""}));
  EXPECT_EQ(view.Shown(IDC_PEAK_FIT), "Fitted a0,a1,a2:\r\n0,3,0");
  Type(box, view, 1, u"600");
  Type(box, view, 3, u"1220");
  EXPECT_EQ(Residuals(view, 4), (std::vector<std::string>{"1.000 keV", "-3.000 keV", "3.000 keV", "-1.000 keV"}));
  // A box that holds no number leaves its row out.
  Type(box, view, 3, u"1220 keV");
  EXPECT_EQ(Residuals(view, 4), (std::vector<std::string>{"0.000 keV", "0.000 keV", "0.000 keV", ""}));
  // Energies that fall give no fit, and say why.
  Type(box, view, 1, u"100");
  Type(box, view, 2, u"50");
  EXPECT_EQ(Residuals(view, 4), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(view.Shown(IDC_PEAK_FIT),
            "The fitted calibration cannot be used: the energy does not rise from channel 1 to 2.");
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.ended.empty());
}

TEST(CalibrateFromPeaksBox, OkTakesTheFitThroughEveryPeakOrSaysWhatIsMissing) {
  const struct {
    std::vector<std::u16string> typed;
    const char* message;  // empty: taken
    int focused;          // the row
  } cases[] = {
      {{u"661.657", u"1173.228", u"1332.492"}, "", 0},
      {{u"661.657", u"", u"1332.492"}, "The peak at channel 404.40: type its energy in keV.", 1},
      {{u"661.657", u"1173.228", u"1332,492"},
       "The peak at channel 459.30: \"1332,492\" is not an energy in keV (write it as 661.657).", 2},
      {{u"nan", u"1173.228", u"1332.492"},
       "The peak at channel 228.00: \"nan\" is not an energy in keV (write it as 661.657).", 0},
      // Typed the wrong way round: the parabola through them turns over.
      {{u"1332.492", u"1173.228", u"661.657"},
       "The fitted calibration cannot be used: the energy does not rise from channel 304 to 305.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    CalibrateFromPeaksDialog box({228.0, 404.4, 459.3});
    RecordingBoxes view;
    box.OnInitDialog(view);
    for (int row = 0; row < 3; ++row) Type(box, view, row, c.typed[static_cast<std::size_t>(row)]);
    box.OnOK(view);
    if (*c.message == '\0') {
      EXPECT_TRUE(view.messages.empty());
      EXPECT_EQ(view.ended, std::vector<int>{IDOK});
      ASSERT_TRUE(box.FittedCalibration().has_value());
      // What --fit-calib prints for these points.
      EXPECT_EQ(FormatCalibration(*box.FittedCalibration()),
                FormatCalibration(*FitCalibration({{228.0, 661.657}, {404.4, 1173.228}, {459.3, 1332.492}})));
    } else {
      EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
      EXPECT_EQ(view.focused, std::vector<int>{Energy(c.focused)});
      EXPECT_TRUE(view.ended.empty());
      EXPECT_FALSE(box.FittedCalibration().has_value());
    }
  }
}

// The window's command: the box over the peaks given, its fit set on OK as
// the Energy Calibration box sets one (the Region Report window follows,
// and the Energy Calibration box then opens with it); Cancel changes
// nothing; fewer than two peaks or more than nine get a message instead.
TEST(CalibrateFromPeaksCommand, SetsTheFitAsTheEnergyCalibrationBoxDoes) {
  TempDir dir;
  RecordingWindow w;
  w.OpenPeak(dir);
  w.dialog.OnCommand(ID_GRAPH_REPORT_WINDOW);
  ASSERT_TRUE(w.view.reportShown);
  w.view.boxAnswers.push_back({{{Energy(0), "100"}, {Energy(1), "300"}}});
  w.dialog.CalibrateFromPeaks({100.0, 200.0});
  ASSERT_EQ(w.view.boxRuns.size(), 1u);
  EXPECT_EQ(w.view.boxRuns[0].caption, "Calibrate from Peaks");
  EXPECT_EQ(w.view.boxRuns[0].result, IDOK);
  ASSERT_TRUE(w.dialog.EnergyCalibration().has_value());
  EXPECT_EQ(FormatCalibration(*w.dialog.EnergyCalibration()), "-100,2,0");
  const std::int32_t a = w.view.SliderPosition(IDC_CURSOR_A), b = w.view.SliderPosition(IDC_CURSOR_B);
  EXPECT_EQ(w.view.texts[IDC_REGION_REPORT_TEXT],
            ToUtf8(RegionReportWindowText(a, b, &Spectrum, Calibration{-100, 2, 0})));
  w.dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);  // no answers: cancelled
  ASSERT_EQ(w.view.boxRuns.size(), 2u);
  EXPECT_EQ(w.view.boxRuns[1].shown,
            (RecordingView::BoxTexts{{IDC_CALIBRATION_A0, "-100"}, {IDC_CALIBRATION_A1, "2"}, {IDC_CALIBRATION_A2, "0"}}));

  // Cancelled, even after a refusal: the calibration stays.
  w.view.boxAnswers.push_back({{{Energy(0), "x"}, {Energy(1), "1"}, {Energy(2), "2"}}});
  w.dialog.CalibrateFromPeaks({10.0, 20.0, 30.0});
  EXPECT_EQ(w.view.boxRuns.back().result, IDCANCEL);
  EXPECT_EQ(w.view.messages.size(), 1u);
  EXPECT_EQ(FormatCalibration(*w.dialog.EnergyCalibration()), "-100,2,0");

  // No box for fewer than two peaks (a centroid that is no number is none)
  // or more than nine.
  const std::size_t runs = w.view.boxRuns.size();
  w.view.messages.clear();
  w.dialog.CalibrateFromPeaks({});
  w.dialog.CalibrateFromPeaks({300.5, std::nan("")});
  w.dialog.CalibrateFromPeaks(std::vector<double>(10, 1.0));
  EXPECT_EQ(w.view.messages, (std::vector<std::string>{"Select two peaks or more to calibrate from.",
                                                       "Select two peaks or more to calibrate from.",
                                                       "Select nine peaks or fewer to calibrate from."}));
  EXPECT_EQ(w.view.boxRuns.size(), runs);
  EXPECT_EQ(FormatCalibration(*w.dialog.EnergyCalibration()), "-100,2,0");
}
