// The graph menu's keys, Shift with a drag on the graph, and the pointer
// readout, through a recording view: the key table, what a key does when
// its command is greyed or not in the menu, and the readout's text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/pointer_readout.h"
#include "dialog/resource.h"
#include "recording_window.h"
#include "tavrin/coordinates.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

namespace {

std::string Name(KeyChord chord) { return ToUtf8(KeyName(chord)); }

bool InMenu(int command) {
  const MenuTemplate& menu = GraphMenuTemplate();
  for (std::size_t i = 0; i < menu.itemCount; ++i) {
    if (menu.items[i].command == command) return true;
  }
  return false;
}

class GraphKeys : public FreshSpectrum {};

}  // namespace

TEST(GraphKeyTable, EveryGraphCommandHasItsKeyNamedAsTheMenuShowsIt) {
  const struct {
    int command;
    KeyChord chord;
    const char* name;
  } table[] = {
      {ID_GRAPH_COPY, {u'C', kCtrl | kShift}, "Ctrl+Shift+C"},
      {ID_GRAPH_SAVE_AS, {u'S', kCtrl}, "Ctrl+S"},
      {ID_GRAPH_COPY_REPORT, {u'R', kCtrl | kShift}, "Ctrl+Shift+R"},
      {ID_GRAPH_LOG_SCALE, {u'L', kCtrl}, "Ctrl+L"},
      {ID_GRAPH_SET_CURSORS, {u'G', kCtrl}, "Ctrl+G"},
      {ID_GRAPH_ENERGY_CALIBRATION, {u'E', kCtrl | kShift}, "Ctrl+Shift+E"},
      {ID_GRAPH_REPORT_WINDOW, {u'R', kCtrl}, "Ctrl+R"},
      {ID_GRAPH_LOAD_BACKGROUND, {u'B', kCtrl}, "Ctrl+B"},
      {ID_GRAPH_REMOVE_BACKGROUND, {u'B', kCtrl | kShift}, "Ctrl+Shift+B"},
      {ID_GRAPH_SUBTRACT_BACKGROUND, {u'T', kCtrl}, "Ctrl+T"},
      {ID_GRAPH_PEAK_LIST, {u'P', kCtrl}, "Ctrl+P"},
      {ID_GRAPH_NEXT_PEAK, {KeyF(3), 0}, "F3"},
      {ID_GRAPH_PREVIOUS_PEAK, {KeyF(3), kShift}, "Shift+F3"},
      {ID_GRAPH_ZOOM_TO_CURSORS, {u'+', kCtrl}, "Ctrl+Plus"},
      {ID_GRAPH_FULL_SPECTRUM, {u'0', kCtrl}, "Ctrl+0"},
      {ID_GRAPH_REFERENCE_LINES, {u'I', kCtrl}, "Ctrl+I"},
  };
  const MenuTemplate& menu = GraphMenuTemplate();
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Name(row.chord), row.name);
    const KeyChord* shown = ShownKey(menu, row.command);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, row.chord);
    // A command that is not in the menu (yet) has its key, which does nothing.
    EXPECT_EQ(CommandOfKey(menu, row.chord), InMenu(row.command) ? row.command : 0);
  }
  // Every item of the menu has a key.
  for (std::size_t i = 0; i < menu.itemCount; ++i) EXPECT_NE(ShownKey(menu, menu.items[i].command), nullptr) << i;
  // Zoom to Cursors also by Ctrl+=, and '+' and '=' with Shift or without
  // (on a US keyboard '+' is Shift with '=').
  if (InMenu(ID_GRAPH_ZOOM_TO_CURSORS)) {
    for (const KeyChord chord : {KeyChord{u'=', kCtrl}, KeyChord{u'=', kCtrl | kShift}, KeyChord{u'+', kCtrl | kShift}}) {
      EXPECT_EQ(CommandOfKey(menu, chord), ID_GRAPH_ZOOM_TO_CURSORS) << Name(chord);
    }
  }
  // As a Win32 menu takes an item with its key.
  EXPECT_EQ(ToUtf8(TextWithKey(menu, 0)), "&Copy Graph\tCtrl+Shift+C");
  EXPECT_EQ(ToUtf8(TextWithKey(menu, 5)), "&Energy Calibration...\tCtrl+Shift+E");
  EXPECT_EQ(CommandOfKey(menu, {u'=', kShift}), 0);
  EXPECT_EQ(CommandOfKey(menu, {u'+', kAlt | kCtrl}), 0);
}

TEST(GraphKeyTable, NoTwoCommandsShareAKeyAndNoneIsAControlsOwnKey) {
  const MenuTemplate& menu = GraphMenuTemplate();
  std::set<std::pair<char16_t, unsigned>> seen;
  for (std::size_t i = 0; i < menu.keyCount; ++i) {
    EXPECT_TRUE(seen.insert({menu.keys[i].chord.key, menu.keys[i].chord.modifiers}).second)
        << Name(menu.keys[i].chord) << " twice";
    EXPECT_FALSE(OpensGraphMenu(menu.keys[i].chord)) << Name(menu.keys[i].chord);
  }
  // The keys the controls keep for themselves: the edit boxes' (Windows and
  // Qt, with Qt's Linux line-edit keys), the sliders', the buttons' and
  // check boxes' Space, the access keys with Alt, the window's own.
  const KeyChord theirs[] = {
      {u'A', kCtrl},          {u'C', kCtrl},          {u'V', kCtrl},         {u'X', kCtrl},
      {u'Z', kCtrl},          {u'Y', kCtrl},          {u'Z', kCtrl | kShift}, {u'E', kCtrl},
      {u'K', kCtrl},          {u'U', kCtrl},          {u'D', kCtrl},         {u'A', kCtrl | kShift},
      {KeyF(10), 0},          {KeyF(4), kAlt},        {u' ', 0},             {u' ', kAlt},
      {u'E', kAlt},           {u'R', kAlt},           {u'C', kAlt},          {u'0', 0},
      {u'+', 0},              {u'=', 0},
  };
  for (const KeyChord chord : theirs) {
    EXPECT_EQ(CommandOfKey(menu, chord), 0) << Name(chord);
    EXPECT_FALSE(OpensGraphMenu(chord)) << Name(chord);
  }
  EXPECT_TRUE(OpensGraphMenu({kMenuKey, 0}));
  EXPECT_TRUE(OpensGraphMenu({KeyF(10), kShift}));
  EXPECT_FALSE(OpensGraphMenu({kMenuKey, kCtrl}));
  EXPECT_EQ(Name({kMenuKey, 0}), "Menu");
  EXPECT_EQ(Name({KeyF(10), kShift}), "Shift+F10");
}

TEST_F(GraphKeys, AKeyCarriesOutItsCommandUnlessGreyedAndLeavesOtherKeysToTheControls) {
  TempDir dir;
  RecordingWindow w;
  // Before a spectrum Copy Graph is greyed: its key is taken, and nothing happens.
  EXPECT_TRUE(w.dialog.OnGraphMenuKey({u'C', kCtrl | kShift}));
  EXPECT_TRUE(w.view.clipboardPicture.empty());
  // The scale may be chosen before a spectrum.
  EXPECT_TRUE(w.dialog.OnGraphMenuKey({u'L', kCtrl}));
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(true));
  w.OpenPeak(dir);
  EXPECT_TRUE(w.dialog.OnGraphMenuKey({u'C', kCtrl | kShift}));
  EXPECT_EQ(w.view.clipboardPicture, w.view.shown);
  EXPECT_FALSE(w.view.shown.empty());
  EXPECT_TRUE(w.dialog.OnGraphMenuKey({u'L', kCtrl}));
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(false));
  // Save Graph As asks for a name.
  w.view.saveAnswers.push_back(std::nullopt);
  EXPECT_TRUE(w.dialog.OnGraphMenuKey({u'S', kCtrl}));
  EXPECT_EQ(w.view.saveRequests.size(), 1u);
  // An edit box's own key, and a key of no command, stay the control's.
  const std::size_t writes = w.view.textWrites.size();
  for (const KeyChord chord : {KeyChord{u'C', kCtrl}, KeyChord{u'A', kCtrl}, KeyChord{u'Q', kCtrl}, KeyChord{KeyF(5), 0}}) {
    EXPECT_FALSE(w.dialog.OnGraphMenuKey(chord)) << Name(chord);
  }
  EXPECT_EQ(w.view.textWrites.size(), writes);
  EXPECT_EQ(w.view.saveRequests.size(), 1u);
}

TEST_F(GraphKeys, ShiftWithADragSetsACursorAtItsStartAndBAtItsEnd) {
  TempDir dir;
  RecordingWindow w;
  w.OpenPeak(dir);  // 270 device pixels wide: A on column 0, B on 270
  enum Pointer { Press, ShiftPress, Drag, Release };
  const struct {
    Pointer what;
    std::int32_t column;
    std::int32_t a, b;
  } steps[] = {
      {ShiftPress, 200, 759, 759},  // both where the drag starts (B was nearer)
      {Drag, 100, 759, 380},        // B follows, to the left of A too
      {Drag, 5000, 759, 1024},
      {Drag, 134, 759, 509},
      {Release, 134, 759, 509},
      {Drag, 10, 759, 509},         // let go: nothing follows
      {ShiftPress, 100, 380, 380},  // A was nearer: both again, from here
      {Release, 100, 380, 380},     // a Shift click: one channel
      {Press, 200, 759, 380},       // without Shift the nearer one, A on a tie, moves
      {Drag, 250, 949, 380},
      {Release, 250, 949, 380},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << s.what << " to column " << s.column);
    const int pictures = w.view.wholePictures;
    if (s.what == Press || s.what == ShiftPress) w.dialog.OnGraphPress(s.column, s.what == ShiftPress);
    if (s.what == Drag) w.dialog.OnGraphDrag(s.column);
    if (s.what == Release) w.dialog.OnGraphRelease();
    EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), s.a);
    EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), s.b);
    // As keys move them: the boxes and Result follow, only columns are redrawn.
    EXPECT_EQ(w.view.texts[IDC_CURSOR_A_POS], std::to_string(s.a));
    EXPECT_EQ(w.view.texts[IDC_CURSOR_B_POS], std::to_string(s.b));
    EXPECT_EQ(w.view.wholePictures, pictures);
    EXPECT_NE(w.view.texts[IDC_RESULT].find("Left Pos:\r\n" + std::to_string(std::min(s.a, s.b)) + "\r\n"),
              std::string::npos);
  }
}

TEST_F(GraphKeys, TheReadoutShowsTheChannelUnderThePointerItsCountAndEnergyAndGoesWhenItLeaves) {
  TempDir dir;
  RecordingWindow w;
  // Before a spectrum there is nothing to read.
  w.dialog.OnGraphHover(100);
  w.dialog.OnGraphLeave();
  EXPECT_TRUE(w.view.pointerTips.empty());
  w.OpenPeak(dir);
  const auto counts = [](int n) { return std::to_string(PeakCounts(n)) + " counts"; };
  // Column 100 of 270 is channel 380 by the press's rule; beyond the ends, the end channels.
  const std::pair<std::int32_t, std::string> columns[] = {
      {100, "Channel 380: " + counts(380)}, {CursorX(509, 270), "Channel 509: " + counts(509)},
      {-30, "Channel 1: " + counts(1)},     {9000, "Channel 1024: " + counts(1024)}};
  for (const auto& [column, text] : columns) {
    w.dialog.OnGraphHover(column);
    EXPECT_EQ(w.view.pointerTips.back(), text);
  }
  // Told again on each move, the same text too: the tip follows the pointer.
  const std::size_t told = w.view.pointerTips.size();
  w.dialog.OnGraphHover(9000);
  EXPECT_EQ(w.view.pointerTips.size(), told + 1);
  // No cursor moved, nothing was redrawn.
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_A), 1);
  EXPECT_EQ(w.view.SliderPosition(IDC_CURSOR_B), 1024);
  w.Calibrate("0", "0.5", "");
  w.dialog.OnGraphHover(100);
  EXPECT_EQ(w.view.pointerTips.back(), "Channel 380: " + counts(380) + ", 190.0 keV");
  w.dialog.OnGraphLeave();
  EXPECT_EQ(w.view.pointerTips.back(), "");
  const std::size_t afterLeaving = w.view.pointerTips.size();
  w.dialog.OnGraphLeave();  // hidden already
  EXPECT_EQ(w.view.pointerTips.size(), afterLeaving);
}

TEST(PointerReadout, TheEnergyHasTheDecimalsTheChannelsWidthJustifies) {
  const struct {
    std::int32_t channel, count;
    std::optional<Calibration> calibration;
    const char* text;
  } table[] = {
      {512, 1234, std::nullopt, "Channel 512: 1234 counts"},
      {1, 1, std::nullopt, "Channel 1: 1 count"},
      {7, 0, std::nullopt, "Channel 7: 0 counts"},
      {3, -5, std::nullopt, "Channel 3: -5 counts"},
      {1024, 2147483647, std::nullopt, "Channel 1024: 2147483647 counts"},
      {100, 9, Calibration{0, 3, 0}, "Channel 100: 9 counts, 300 keV"},         // 3 keV a channel: none
      {100, 9, Calibration{0.4, 1, 0}, "Channel 100: 9 counts, 100 keV"},       // 1 keV: none
      {512, 9, Calibration{0, 0.5, 0}, "Channel 512: 9 counts, 256.0 keV"},     // 0.5 keV: one
      {512, 9, Calibration{0, 0.05, 0}, "Channel 512: 9 counts, 25.60 keV"},    // 0.05 keV: two
      {1000, 9, Calibration{-10, 0.25, 1e-4}, "Channel 1000: 9 counts, 340.0 keV"},  // 0.45 keV here
      {1, 9, Calibration{-10.02, 0.25, 0}, "Channel 1: 9 counts, -9.8 keV"},
      {512, 9, Calibration{0, 1e-9, 0}, "Channel 512: 9 counts, 0.000001 keV"},  // at most six
  };
  for (const auto& row : table) {
    EXPECT_EQ(ToUtf8(PointerReadout(row.channel, row.count, row.calibration)), row.text);
  }
}
