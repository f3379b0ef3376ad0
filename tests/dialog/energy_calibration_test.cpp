// The Energy Calibration box's behaviour without any toolkit: what it shows,
// what OK takes, removes or refuses (naming the box, which keeps the focus),
// and that Cancel changes nothing.
#include "dialog/energy_calibration_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dialog/resource.h"
#include "recording_boxes.h"
#include "tavrin/calibration_file.h"
#include "tavrin/file.h"
#include "tavrin/text.h"
#include "test_support.h"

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

TEST(EnergyCalibrationBox, TheTemplateHasThreeBoxesTheFileButtonsAndOkAndCancelInTabOrder) {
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
  EXPECT_EQ(stops, (std::vector<int>{IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2, IDC_CALIBRATION_LOAD,
                                     IDC_CALIBRATION_SAVE, IDOK, IDCANCEL}));
  std::map<int, std::string> buttons;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    if (t.controls[i].kind == ControlKind::PushButton) buttons[t.controls[i].id] = ToUtf8(t.controls[i].caption);
  }
  EXPECT_EQ(buttons, (std::map<int, std::string>{{IDOK, "OK"},
                                                 {IDCANCEL, "Cancel"},
                                                 {IDC_CALIBRATION_LOAD, "&Load..."},
                                                 {IDC_CALIBRATION_SAVE, "&Save..."}}));
  // Grown by the file buttons' row alone: 20 units under the 114 it had.
  EXPECT_EQ(t.width, 150);
  EXPECT_EQ(t.height, 134);
  // Each box is labelled with the name its messages give it.
  for (const char* name : {"a0:", "a1:", "a2:"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
  }
}

namespace {

constexpr int kBoxIds[3] = {IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2};

// An edit of one box as the view reports it: its new text, then the change.
void Edit(EnergyCalibrationDialog& box, Boxes& view, int id, const std::u16string& text) {
  view.boxes[id] = text;
  box.OnEditChange(view, id);
}

std::vector<std::string> Shown(const Boxes& view) {
  return {view.Shown(IDC_CALIBRATION_A0), view.Shown(IDC_CALIBRATION_A1), view.Shown(IDC_CALIBRATION_A2)};
}

}  // namespace

// "A0,A1,A2" pasted into any box fills the three, however the numbers are
// spaced; anything else pasted, and the same typed a key at a time, stays
// where it went.
TEST(EnergyCalibrationBox, PastingThreeNumbersIntoAnyBoxFillsAllThree) {
  const struct {
    int into;
    std::u16string before;  // the box's text before the paste
    std::u16string after;   // after it
    std::vector<std::string> shown;
  } cases[] = {
      {IDC_CALIBRATION_A0, u"", u"0.810019837688825,2.8975435627179165,3.982915178254653e-06",
       {"0.810019837688825", "2.8975435627179165", "3.982915178254653e-06"}},
      {IDC_CALIBRATION_A2, u"", u"1, 2, 3", {"1", "2", "3"}},
      {IDC_CALIBRATION_A1, u"", u" -1.5 ,\t0.29 , 1e-7 ", {"-1.5", "0.29", "1e-7"}},
      {IDC_CALIBRATION_A1, u"", u"-1.5\t0.29\t1e-7", {"-1.5", "0.29", "1e-7"}},
      {IDC_CALIBRATION_A0, u"", u"-1.5  0.29 1e-7", {"-1.5", "0.29", "1e-7"}},
      {IDC_CALIBRATION_A0, u"", u"1,2,3\r\n", {"1", "2", "3"}},  // copied with its line end
      // Over the box's own text, selected: what the box then holds counts,
      // even where it starts as the old text did.
      {IDC_CALIBRATION_A0, u"0.5", u"0.81,2.89,3.9e-06", {"0.81", "2.89", "3.9e-06"}},
      {IDC_CALIBRATION_A2, u"1e-7", u"1e-7,1,2", {"1e-7", "1", "2"}},
      // Anything else stays in its box, for OK to refuse.
      {IDC_CALIBRATION_A0, u"", u"1,2", {"1,2", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,2,3,4", {"1,2,3,4", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,x,3", {"1,x,3", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,inf,3", {"1,inf,3", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,,2,3", {"1,,2,3", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,2 3", {"1,2 3", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1,2,3\r\n4", {"1,2,3\r\n4", "b", "c"}},
      {IDC_CALIBRATION_A0, u"", u"1\uFF0C2,3", {"1\uFF0C2,3", "b", "c"}},
      // One key: the last of "1,2,3" typed.
      {IDC_CALIBRATION_A0, u"1,2,", u"1,2,3", {"1,2,3", "b", "c"}},
  };
  for (const auto& c : cases) {
    const std::string context = ToUtf8(c.after);
    Boxes view;
    EnergyCalibrationDialog box(std::nullopt);
    box.OnInitDialog(view);
    Edit(box, view, IDC_CALIBRATION_A1, u"b");
    Edit(box, view, IDC_CALIBRATION_A2, u"c");
    Edit(box, view, IDC_CALIBRATION_A0, u"a");
    Edit(box, view, c.into, c.before);
    std::vector<std::string> expected = c.shown;
    if (c.shown[1] == "b") {  // unchanged: the pasted box holds it, the others theirs
      expected = {"a", "b", "c"};
      expected[static_cast<std::size_t>(c.into - IDC_CALIBRATION_A0)] = c.shown[0];
    }
    Edit(box, view, c.into, c.after);
    EXPECT_EQ(Shown(view), expected) << context;
    EXPECT_TRUE(view.messages.empty()) << context;
  }
  // Typed a key at a time, three numbers stay in the box they are typed in.
  Boxes view;
  EnergyCalibrationDialog box(std::nullopt);
  box.OnInitDialog(view);
  std::u16string typed;
  for (const char16_t key : std::u16string(u"1.5,2.9,0")) Edit(box, view, IDC_CALIBRATION_A1, typed += key);
  EXPECT_EQ(Shown(view), (std::vector<std::string>{"", "1.5,2.9,0", ""}));
  // Pasted, OK takes the calibration.
  Edit(box, view, IDC_CALIBRATION_A1, u"0.5,2.9,1e-6");
  box.OnOK(view);
  EXPECT_TRUE(view.messages.empty());
  ASSERT_TRUE(box.TakenCalibration().has_value());
  EXPECT_TRUE(Same(*box.TakenCalibration(), {0.5, 2.9, 1e-6}));
}

// Load fills the boxes from a calibration file and takes nothing until OK;
// a file that cannot be read or used gets its message and changes nothing.
TEST(EnergyCalibrationBox, LoadFillsTheBoxesForOk) {
  TempDir dir;
  const Calibration saved{0.810019837688825, 2.8975435627179165, 3.982915178254653e-06};
  WriteBytes(dir / "detector.calib", CalibrationFileText(saved));
  WriteBytes(dir / "falling.calib", "tavrin-calibration 1\na0 = 0\na1 = -1\na2 = 0\n");
  WriteBytes(dir / "run7.dat", SpectrumFile(60, [](int) { return 1; }));
  WriteBytes(dir / "numbers.txt", "0.5,2.9\n");
  const Calibration before{1, 2, 0};

  Boxes view;
  EnergyCalibrationDialog box(before);
  box.OnInitDialog(view);
  view.openAnswers = {dir / "detector.calib"};
  box.OnCommand(view, IDC_CALIBRATION_LOAD);
  EXPECT_EQ(view.openFilters, (std::vector<std::string>{"Calibration File(*.calib)|*.calib", "All Files(*.*)|*.*"}));
  EXPECT_EQ(Shown(view), (std::vector<std::string>{"0.810019837688825", "2.8975435627179165", "3.982915178254653e-06"}));
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.ended.empty()) << "Load leaves the box open";
  EXPECT_TRUE(Same(*box.TakenCalibration(), before)) << "nothing taken before OK";
  box.OnOK(view);
  EXPECT_EQ(view.ended, std::vector<int>{IDOK});
  EXPECT_TRUE(Same(*box.TakenCalibration(), saved));

  // Loaded, then cancelled: the calibration stays as it was.
  Boxes cancelled;
  EnergyCalibrationDialog again(before);
  again.OnInitDialog(cancelled);
  cancelled.openAnswers = {dir / "detector.calib"};
  again.OnCommand(cancelled, IDC_CALIBRATION_LOAD);
  again.OnCancel(cancelled);
  EXPECT_TRUE(Same(*again.TakenCalibration(), before));

  const struct {
    std::optional<std::string> answer;
    std::string message;  // none: nothing happens
  } refused[] = {
      {std::nullopt, ""},
      {dir / "falling.calib", "The calibration file cannot be used:\r\n" + dir / "falling.calib" +
                                  "\r\n\r\nThe energy does not rise from channel 1 to 2."},
      // A spectrum chosen by mistake, and the numbers as --calib takes them.
      {dir / "run7.dat", "The calibration file cannot be used:\r\n" + dir / "run7.dat" +
                             "\r\n\r\nIt is longer than a calibration file (4096 bytes at most)."},
      {dir / "numbers.txt", "The calibration file cannot be used:\r\n" + dir / "numbers.txt" +
                                "\r\n\r\nIt is not a calibration file: its first line is not \"tavrin-calibration 1\"."},
      {dir / "missing.calib", "An error occurred with the file\r\n" + dir / "missing.calib" +
                                  "\r\n\r\nCannot open for reading: " + SystemFileError(
#ifdef _WIN32
                                                                           2  // ERROR_FILE_NOT_FOUND
#else
                                                                           ENOENT
#endif
                                                                           ).message() + "."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    Boxes boxes;
    EnergyCalibrationDialog dialog(before);
    dialog.OnInitDialog(boxes);
    boxes.openAnswers = {c.answer};
    dialog.OnCommand(boxes, IDC_CALIBRATION_LOAD);
    EXPECT_EQ(boxes.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(Shown(boxes), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_TRUE(boxes.ended.empty());
  }
}

// Save writes what the boxes hold, read as OK reads them, through the file
// layer's whole-file replace; a refusal names the box and asks no file.
// Nothing else writes a file: OK and Cancel do not.
TEST(EnergyCalibrationBox, SaveWritesTheBoxesAndNothingElseWrites) {
  TempDir dir;
  Boxes view;
  EnergyCalibrationDialog box(std::nullopt);
  box.OnInitDialog(view);
  Edit(box, view, IDC_CALIBRATION_A0, u" -1.25");
  Edit(box, view, IDC_CALIBRATION_A1, u"2.9130");
  view.saveAnswers = {dir / "detector.calib"};
  WriteBytes(dir / "detector.calib", std::string(10000, 'x'));  // replaced whole
  box.OnCommand(view, IDC_CALIBRATION_SAVE);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(view.saveRequests, std::vector<std::string>{"calibration.calib Calibration File(*.calib)|*.calib"});
  EXPECT_EQ(ReadBytes(dir / "detector.calib"), "tavrin-calibration 1\na0 = -1.25\na1 = 2.913\na2 = 0\n");
  EXPECT_TRUE(view.ended.empty()) << "Save leaves the box open";
  EXPECT_FALSE(box.TakenCalibration().has_value()) << "and takes nothing";
  // The next Save proposes the file saved; cancelled, it writes nothing.
  Edit(box, view, IDC_CALIBRATION_A2, u"1e-7");
  box.OnCommand(view, IDC_CALIBRATION_SAVE);
  EXPECT_EQ(view.saveRequests.back(), dir / "detector.calib" + " Calibration File(*.calib)|*.calib");
  EXPECT_EQ(ReadBytes(dir / "detector.calib"), "tavrin-calibration 1\na0 = -1.25\na1 = 2.913\na2 = 0\n");
  // A file that cannot be written: the file layer's reason, the old file kept.
  view.saveAnswers = {dir / "no-folder/x.calib"};
  box.OnCommand(view, IDC_CALIBRATION_SAVE);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].rfind("An error occurred with the file\r\n" + dir / "no-folder/x.calib" +
                                       "\r\n\r\nCannot open for writing: ",
                                   0),
            0u)
      << view.messages[0];
  // Refused as OK refuses, before any file dialog.
  const std::size_t asked = view.saveRequests.size();
  Edit(box, view, IDC_CALIBRATION_A1, u"-2.913");
  box.OnCommand(view, IDC_CALIBRATION_SAVE);
  EXPECT_EQ(view.messages.back(), "a1: the energy does not rise from channel 1 to 2.");
  EXPECT_EQ(view.focused.back(), IDC_CALIBRATION_A1);
  for (const int id : kBoxIds) Edit(box, view, id, u"");
  box.OnCommand(view, IDC_CALIBRATION_SAVE);
  EXPECT_EQ(view.messages.back(), "Type a calibration to save: a0 and a1 at least.");
  EXPECT_EQ(view.saveRequests.size(), asked);
  // OK with a good calibration writes nothing anywhere.
  Edit(box, view, IDC_CALIBRATION_A1, u"0.5,2,0");
  box.OnOK(view);
  EXPECT_EQ(view.ended, std::vector<int>{IDOK});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::u8path(dir.Path())),
                          std::filesystem::directory_iterator()),
            1);
}
