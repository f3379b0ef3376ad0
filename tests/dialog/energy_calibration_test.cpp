// The Energy Calibration box's behaviour without any toolkit: what it shows,
// what OK takes, removes or refuses (naming the box, which keeps the focus),
// and that Cancel changes nothing.
#include "dialog/energy_calibration_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dialog/resource.h"
#include "recording_boxes.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

using Boxes = RecordingBoxes;

bool Same(const Calibration& a, const Calibration& b) { return a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2; }

}  // namespace

TEST(EnergyCalibrationBox, OpensEmptyOrWithEachCoefficientsShortestNumber) {
  Boxes empty;
  EnergyCalibrationDialog none(std::nullopt);
  EXPECT_TRUE(none.OnInitDialog(empty));
  for (const int id : {IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2}) EXPECT_EQ(empty.Shown(id), "");

  const struct {
    Calibration calibration;
    const char* a0;
    const char* a1;
    const char* a2;
  } cases[] = {
      {{-1.25, 0.2913, 1e-7}, "-1.25", "0.2913", "1e-07"},
      {{0, 0.5, 0}, "0", "0.5", "0"},
      {{0.1 + 0.2, 2.0 / 3.0, -2.5e-8}, "0.30000000000000004", "0.6666666666666666", "-2.5e-08"},
  };
  for (const auto& c : cases) {
    Boxes view;
    EnergyCalibrationDialog box(c.calibration);
    box.OnInitDialog(view);
    EXPECT_EQ(view.Shown(IDC_CALIBRATION_A0), c.a0);
    EXPECT_EQ(view.Shown(IDC_CALIBRATION_A1), c.a1);
    EXPECT_EQ(view.Shown(IDC_CALIBRATION_A2), c.a2);
    // What it shows, taken back by OK, is the same calibration.
    box.OnOK(view);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.ended, std::vector<int>{IDOK});
    ASSERT_TRUE(box.TakenCalibration().has_value());
    EXPECT_TRUE(Same(*box.TakenCalibration(), c.calibration)) << c.a0;
  }
}

TEST(EnergyCalibrationBox, OkTakesAGoodCalibrationRemovesOnEmptyAndNamesTheBadBox) {
  const Calibration before{1, 2, 0};
  const struct {
    const char16_t* a0;
    const char16_t* a1;
    const char16_t* a2;
    std::optional<Calibration> taken;  // when the box ends
    const char* message;               // empty: it ends
    int focused;
  } cases[] = {
      // Taken; an empty a2 is 0.
      {u"0", u"0.5", u"", Calibration{0, 0.5, 0}, "", 0},
      {u" -1.25 ", u"\t0.2913", u"1e-7 ", Calibration{-1.25, 0.2913, 1e-7}, "", 0},
      {u"+3", u"2.9E-1", u"-1e-5", Calibration{3, 0.29, -1e-5}, "", 0},
      // Removed: every box empty (spaces count as empty).
      {u"", u"", u"", std::nullopt, "", 0},
      {u"  ", u"\t", u"", std::nullopt, "", 0},
      // A missing a0 or a1.
      {u"", u"0.5", u"", {}, "a0: type a number (only a2 may be left empty).", IDC_CALIBRATION_A0},
      {u"0", u" ", u"1e-4", {}, "a1: type a number (only a2 may be left empty).", IDC_CALIBRATION_A1},
      {u"", u"", u"1e-4", {}, "a0: type a number (only a2 may be left empty).", IDC_CALIBRATION_A0},
      // Not numbers.
      {u"abc", u"0.5", u"", {}, "a0: \"abc\" is not a number (write it as 0.2913 or -1.5e-7).", IDC_CALIBRATION_A0},
      {u"0", u"0,5", u"", {}, "a1: \"0,5\" is not a number (write it as 0.2913 or -1.5e-7).", IDC_CALIBRATION_A1},
      {u"0", u"0.5", u"1/2", {}, "a2: \"1/2\" is not a number (write it as 0.2913 or -1.5e-7).", IDC_CALIBRATION_A2},
      // (Text beyond ASCII is echoed isolated from the sentence around it.)
      {u"0", u"\uFF11", u"", {}, "a1: \"\u2068\uFF11\u2069\" is not a number (write it as 0.2913 or -1.5e-7).",
       IDC_CALIBRATION_A1},
      {u"0", u"0.5 keV", u"", {}, "a1: \"0.5 keV\" is not a number (write it as 0.2913 or -1.5e-7).",
       IDC_CALIBRATION_A1},
      // Numbers beyond the doubles.
      {u"0", u"1e400", u"", {}, "a1: \"1e400\" is out of range.", IDC_CALIBRATION_A1},
      {u"-1e-400", u"1", u"", {}, "a0: \"-1e-400\" is out of range.", IDC_CALIBRATION_A0},
      // Not finite.
      {u"inf", u"0.5", u"", {}, "a0: \"inf\" is not a finite number.", IDC_CALIBRATION_A0},
      {u"0", u"nan", u"", {}, "a1: \"nan\" is not a finite number.", IDC_CALIBRATION_A1},
      {u"0", u"0.5", u"-infinity", {}, "a2: \"-infinity\" is not a finite number.", IDC_CALIBRATION_A2},
      // Not rising: falling or flat (a1's fault), turning over inside 1..1024 (a2's).
      {u"0", u"-0.5", u"", {}, "a1: the energy does not rise from channel 1 to 2.", IDC_CALIBRATION_A1},
      {u"0", u"0", u"", {}, "a1: the energy does not rise from channel 1 to 2.", IDC_CALIBRATION_A1},
      {u"0", u"-1", u"0.01", {}, "a1: the energy does not rise from channel 1 to 2.", IDC_CALIBRATION_A1},
      {u"0", u"1", u"-0.001", {}, "a2: the energy does not rise from channel 500 to 501.", IDC_CALIBRATION_A2},
      // Rising exactly, but not as computed: the offset swamps the step.
      {u"10000", u"1", u"-0.0004885197850512945", {}, "a0: the energy does not rise from channel 1023 to 1024.",
       IDC_CALIBRATION_A0},
      {u"0", u"1", u"-0.4", {}, "a2: the energy does not rise from channel 1 to 2.", IDC_CALIBRATION_A2},
      // Finite coefficients whose energy is not: the term too large.
      {u"1e308", u"1e306", u"", {}, "a1: the energy is not a finite number over channels 1 to 1024.",
       IDC_CALIBRATION_A1},
      {u"0", u"1", u"1e303", {}, "a2: the energy is not a finite number over channels 1 to 1024.", IDC_CALIBRATION_A2},
      {u"1.7e308", u"1e305", u"", {}, "a0: the energy is not a finite number over channels 1 to 1024.",
       IDC_CALIBRATION_A0},
  };
  for (const auto& c : cases) {
    Boxes view;
    EnergyCalibrationDialog box(before);
    box.OnInitDialog(view);
    view.boxes[IDC_CALIBRATION_A0] = c.a0;
    view.boxes[IDC_CALIBRATION_A1] = c.a1;
    view.boxes[IDC_CALIBRATION_A2] = c.a2;
    box.OnOK(view);
    const std::string context = ToUtf8(c.a0) + " | " + ToUtf8(c.a1) + " | " + ToUtf8(c.a2);
    if (*c.message == '\0') {
      EXPECT_TRUE(view.messages.empty()) << context;
      EXPECT_EQ(view.ended, std::vector<int>{IDOK}) << context;
      ASSERT_EQ(box.TakenCalibration().has_value(), c.taken.has_value()) << context;
      if (c.taken) {
        EXPECT_TRUE(Same(*box.TakenCalibration(), *c.taken)) << context;
      }
    } else {
      EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << context;
      EXPECT_EQ(view.focused, std::vector<int>{c.focused}) << context;
      EXPECT_TRUE(view.ended.empty()) << "the box stays open: " << context;
      ASSERT_TRUE(box.TakenCalibration().has_value()) << context;
      EXPECT_TRUE(Same(*box.TakenCalibration(), before)) << context;
    }
  }
}

// What was typed comes back in the message cut short and fenced in: a
// right-to-left override in it turns nothing but itself, and a pasted page
// makes no box taller than the screen.
TEST(EnergyCalibrationBox, AnEchoedTextIsShortAndIsolated) {
  const struct {
    std::u16string typed;
    std::u16string echoed;
  } cases[] = {
      {u"1\u202E0", u"\u20681\u202E0\u2069"},
      {u"\u202E" + std::u16string(15000, u'9') + u"x",
       u"\u2068\u202E" + std::u16string(kEchoLength - 1, u'9') + u"\u2026\u2069"},
  };
  for (const auto& c : cases) {
    Boxes view;
    EnergyCalibrationDialog box(std::nullopt);
    box.OnInitDialog(view);
    view.boxes[IDC_CALIBRATION_A0] = c.typed;
    view.boxes[IDC_CALIBRATION_A1] = u"1";
    box.OnOK(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{"a0: \"" + ToUtf8(c.echoed) +
                                                      "\" is not a number (write it as 0.2913 or -1.5e-7)."});
  }
}

TEST(EnergyCalibrationBox, CancelChangesNothingEvenAfterARefusal) {
  Boxes view;
  EnergyCalibrationDialog box(Calibration{1, 2, 0});
  box.OnInitDialog(view);
  view.boxes[IDC_CALIBRATION_A1] = u"-2";
  box.OnOK(view);
  EXPECT_EQ(view.messages.size(), 1u);
  view.boxes[IDC_CALIBRATION_A0] = view.boxes[IDC_CALIBRATION_A1] = view.boxes[IDC_CALIBRATION_A2] = u"";
  box.OnCancel(view);
  EXPECT_EQ(view.ended, std::vector<int>{IDCANCEL});
  ASSERT_TRUE(box.TakenCalibration().has_value());
  EXPECT_TRUE(Same(*box.TakenCalibration(), Calibration{1, 2, 0}));
}

TEST(EnergyCalibrationBox, TheTemplateHasThreeBoxesAndOkAndCancelInTabOrder) {
  const DialogTemplate& t = EnergyCalibrationDialogTemplate();
  EXPECT_TRUE(t.caption == u"Energy Calibration");
  EXPECT_FALSE(t.minimizeBox);
  EXPECT_EQ(FirstTabStop(t), IDC_CALIBRATION_A0);
  std::vector<int> stops;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    const ControlTemplate& c = t.controls[i];
    if (c.flags & kTabStop) stops.push_back(c.id);
    if (c.kind == ControlKind::Text) labels.push_back(ToUtf8(c.caption));
    EXPECT_GE(c.x, 0) << i;
    EXPECT_GE(c.y, 0) << i;
    EXPECT_LE(c.x + c.width, t.width) << i;
    EXPECT_LE(c.y + c.height, t.height) << i;
    // No two controls overlap.
    for (std::size_t j = 0; j < i; ++j) {
      const ControlTemplate& o = t.controls[j];
      const bool apart = c.x >= o.x + o.width || o.x >= c.x + c.width || c.y >= o.y + o.height || o.y >= c.y + c.height;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  EXPECT_EQ(stops, (std::vector<int>{IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2, IDOK, IDCANCEL}));
  // Each box is labelled with the name its messages give it.
  for (const char* name : {"a0:", "a1:", "a2:"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
  }
}
