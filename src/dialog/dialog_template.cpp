/*
 * Describes the main window, the About box, the graph's menu with its keys and the file dialogs'
 * filters as constant tables, and hands them out by reference. The tables last as long as the
 * program, so callers may keep the references and the string views in them. The functions after
 * the accessors hold no state and work on whatever menu, key or filter they are given. A key press
 * is turned into a command by CommandOfKey, while TextWithKey goes the other way, finding an
 * item's key through ShownKey and spelling it through KeyName, so both directions read the same
 * key table.
 */
#include "dialog/dialog_template.h"

#include "dialog/resource.h"
#include "tavrin/messages.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

// The positions depend on each other: the graph frame ends at y 27 + 209 = 236, where the three
// axis texts begin, so a change to the frame's place or size has to be carried over to them.
constexpr ControlTemplate kMainControls[] = {
    GroupBox(IDC_STATIC, u"File", {283, 7, 133, 36}),
    GroupBox(IDC_STATIC, u"Graph", {7, 7, 274, 239}),
    GroupBox(IDC_STATIC, u"Set Position", {3, 245, 316, 32}),
    GroupBox(IDC_STATIC, u"Data Process", {284, 82, 132, 164}),
    GroupBox(IDC_STATIC, u"Graph Options", {283, 42, 133, 40}),
    PushButton(IDC_EXIT, u"Exit", {371, 263, 45, 14}, kTabStop),
    PushButton(IDC_ABOUT, u"About", {321, 263, 45, 14}, kTabStop),
    BlackFrame(IDC_GRAPH, {9, 27, 270, 209}),
    Edit(IDC_FILE_PATH, {287, 16, 125, 12}, kDisabled | kBorder | kTabStop),
    CheckBox(IDC_CONVERT_ON_OPEN, u"Convert file when open", {287, 29, 90, 10}, kTabStop),
    PushButton(IDC_OPEN, u"Open", {380, 28, 33, 12}, kTabStop),
    CheckBox(IDC_CONNECT_POINTS, u"Connect each two adjacent points", {287, 50, 127, 10}, kTabStop),
    CheckBox(IDC_SHOW_GRID, u"Show grid line", {287, 60, 127, 10}, kTabStop),
    CheckBox(IDC_SHOW_LABEL, u"Show label", {287, 70, 127, 10}, kTabStop),
    Text(IDC_UPPER_EDGE, u"Upper edge", {9, 16, 135, 8}),
    MultiLineEdit(IDC_RESULT, {287, 100, 48, 143}, kBorder | kTabStop),
    MultiLineEdit(IDC_RAW_DATA, {337, 100, 77, 143}, kVerticalScroll | kBorder | kTabStop),
    Text(IDC_STATIC, u"Result", {289, 90, 20, 8}),
    Text(IDC_STATIC, u"Raw Data", {339, 90, 31, 8}),
    Text(IDC_STATIC, messages::kDurationLabel, {203, 15, 38, 8}),
    Edit(IDC_DURATION, {241, 13, 38, 12}, kCentred | kBorder | kTabStop),
    // Room for an energy: the first from the frame's left edge, the middle
    // centred under its middle (x 144), the last up to its right edge.
    Text(IDC_AXIS_FIRST, u"0", {9, 236, 60, 8}),
    Text(IDC_AXIS_MIDDLE, u"512", {104, 236, 80, 8}, kCentred),
    Text(IDC_AXIS_LAST, u"1024", {200, 236, 80, 8}, kRightAligned),
    Edit(IDC_CURSOR_A_POS, {285, 250, 31, 12}, kDisabled | kCentred | kBorder | kTabStop),
    Edit(IDC_CURSOR_B_POS, {285, 263, 31, 12}, kDisabled | kCentred | kBorder | kTabStop),
    Text(IDC_STATIC, u"For Department of Physics\nCorvane University", {328, 246, 85, 17}, kRightAligned),
    Slider(IDC_CURSOR_B, {4, 264, 281, 12}, kTabStop),
    Slider(IDC_CURSOR_A, {4, 252, 281, 12}, kTabStop),
};

// The frame one unit high is the rule between the version lines and the description; its width of
// 157 leaves a margin of 7 on both sides of the box's 171.
constexpr ControlTemplate kAboutControls[] = {
    Icon(IDC_STATIC, {14, 14, 20, 20}),
    Text(IDC_STATIC, u"Tavrin data processor, Version 1.0", {42, 14, 114, 8}),
    Text(IDC_STATIC, u"(C) 2026 Corvane University", {42, 26, 114, 8}),
    PushButton(IDOK, u"确定", {114, 114, 50, 14}, kTabStop | kDefaultButton),
    BlackFrame(IDC_STATIC, {7, 38, 157, 1}, kStaticEdge),
    Text(IDC_STATIC, u"Tavrin data processor, convert format and process data collected by Tavrin 3.6",
         {10, 42, 150, 20}),
    Text(IDC_STATIC, u"Free to use for research and teaching. Provided as is, without any warranty.",
         {10, 66, 150, 20}),
    Text(IDC_STATIC, u"You may find more information at:\nhttps://tavrin.example.org", {10, 90, 150, 19}),
};

// The client area is the controls' extent plus a margin of 7: the right-hand groups end at 283 +
// 133 = 416 and the bottom buttons at 263 + 14 = 277, which gives 423 by 284.
constexpr DialogTemplate kMain = DialogOf(messages::kAppName, 423, 284, kMainControls).WithMinimizeBox();
constexpr DialogTemplate kAbout = DialogOf(u"About Tavrin data processor.v4 (Pell)", 171, 135, kAboutControls);

// The letter after "&" differs for every item, which is why some sit inside a word, as in
// "Subtrac&t" and "Back&ground". A new item needs a letter still free, or the access key becomes
// ambiguous.
constexpr MenuItemTemplate kGraphMenuItems[] = {
    {ID_GRAPH_COPY, u"&Copy Graph"},
    {ID_GRAPH_SAVE_AS, u"&Save Graph As..."},
    {ID_GRAPH_COPY_REPORT, u"Copy Region &Report"},
    {ID_GRAPH_LOG_SCALE, u"&Logarithmic Scale"},
    {ID_GRAPH_SET_CURSORS, u"Set C&ursors..."},
    {ID_GRAPH_ENERGY_CALIBRATION, u"&Energy Calibration..."},
    {ID_GRAPH_REPORT_WINDOW, u"Region Report &Window"},
    {ID_GRAPH_LOAD_BACKGROUND, u"Load &Background..."},
    {ID_GRAPH_REMOVE_BACKGROUND, u"Remove Back&ground"},
    {ID_GRAPH_SUBTRACT_BACKGROUND, u"Subtrac&t Background"},
    {ID_GRAPH_PEAK_LIST, u"&Peak List"},
    {ID_GRAPH_NEXT_PEAK, u"&Next Peak"},
    {ID_GRAPH_PREVIOUS_PEAK, u"Pre&vious Peak"},
    {ID_GRAPH_ZOOM_TO_CURSORS, u"&Zoom to Cursors"},
    {ID_GRAPH_FULL_SPECTRUM, u"&Full Spectrum"},
    {ID_GRAPH_REFERENCE_LINES, u"Reference L&ines..."},
};
// Each graph command's key: none a control of the window takes for itself
// (the edit boxes' Ctrl+A/C/V/X/Z/Y, Ctrl+Insert, Shift+Insert and
// Shift+Delete, and on Linux Qt's Ctrl+E, Ctrl+K, Ctrl+U and Ctrl+D of a line
// edit; the sliders' arrows, pages, Home and End; Space; Alt with a letter).
// Energy Calibration takes Ctrl+Shift+E: a line edit moves to its end by
// Ctrl+E on Linux.
constexpr MenuKey kGraphMenuKeys[] = {
    {ID_GRAPH_COPY, {u'C', kCtrl | kShift}},
    {ID_GRAPH_SAVE_AS, {u'S', kCtrl}},
    {ID_GRAPH_COPY_REPORT, {u'R', kCtrl | kShift}},
    {ID_GRAPH_LOG_SCALE, {u'L', kCtrl}},
    {ID_GRAPH_SET_CURSORS, {u'G', kCtrl}},
    {ID_GRAPH_ENERGY_CALIBRATION, {u'E', kCtrl | kShift}},
    {ID_GRAPH_REPORT_WINDOW, {u'R', kCtrl}},
    {ID_GRAPH_LOAD_BACKGROUND, {u'B', kCtrl}},
    {ID_GRAPH_REMOVE_BACKGROUND, {u'B', kCtrl | kShift}},
    {ID_GRAPH_SUBTRACT_BACKGROUND, {u'T', kCtrl}},
    {ID_GRAPH_PEAK_LIST, {u'P', kCtrl}},
    {ID_GRAPH_NEXT_PEAK, {KeyF(3), 0}},
    {ID_GRAPH_PREVIOUS_PEAK, {KeyF(3), kShift}},
    {ID_GRAPH_ZOOM_TO_CURSORS, {u'+', kCtrl}},
    {ID_GRAPH_ZOOM_TO_CURSORS, {u'=', kCtrl}},
    {ID_GRAPH_FULL_SPECTRUM, {u'0', kCtrl}},
    {ID_GRAPH_REFERENCE_LINES, {u'I', kCtrl}},
};
// Both counts come from the arrays' sizes, so a row added to either table is taken in without a
// further change.
constexpr MenuTemplate kGraphMenu{kGraphMenuItems, sizeof kGraphMenuItems / sizeof kGraphMenuItems[0], kGraphMenuKeys,
                                  sizeof kGraphMenuKeys / sizeof kGraphMenuKeys[0]};

// The first entry is the one in force when the file dialog opens, so the order matters.
constexpr FileFilter kSpectrumFilterItems[] = {{u"Dat File(*.dat)", u"*.dat"}, {u"All Files(*.*)", u"*.*"}};
constexpr FileFilters kSpectrumFilters{kSpectrumFilterItems, sizeof kSpectrumFilterItems / sizeof kSpectrumFilterItems[0]};
constexpr FileFilter kPictureFilter{u"PNG Image(*.png)", u"*.png"};

// The window menu's About item.
constexpr MenuItemTemplate kAboutItem{IDM_ABOUTBOX, u"关于 Tavrin data processor(&A)..."};

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMain; }
const DialogTemplate& AboutDialogTemplate() { return kAbout; }
const FileFilters& SpectrumFileFilters() { return kSpectrumFilters; }
const FileFilter& PictureFileFilter() { return kPictureFilter; }
const MenuTemplate& GraphMenuTemplate() { return kGraphMenu; }
const MenuItemTemplate& AboutMenuItem() { return kAboutItem; }

// The first match wins, so the order of the keys decides what a menu shows: Zoom to Cursors has
// '+' before '=' and shows "Ctrl+Plus". The pointer leads into the menu's own key array.
const KeyChord* ShownKey(const MenuTemplate& menu, int command) {
  for (std::size_t i = 0; i < menu.keyCount; ++i) {
    if (menu.keys[i].command == command) return &menu.keys[i].chord;
  }
  return nullptr;
}

int CommandOfKey(const MenuTemplate& menu, KeyChord chord) {
  const bool shiftFree = chord.key == u'+' || chord.key == u'=';
  // Shift is taken off the pressed chord here and off the table's chord below, so Ctrl+Shift+'='
  // and Ctrl+'=' both find Zoom to Cursors. Ctrl and Alt still have to match.
  const unsigned asked = shiftFree ? chord.modifiers & ~unsigned{kShift} : chord.modifiers;
  for (std::size_t i = 0; i < menu.keyCount; ++i) {
    const KeyChord& key = menu.keys[i].chord;
    // For other keys the modifiers must be equal, not merely included: Ctrl+B loads a background
    // and Ctrl+Shift+B removes it.
    if (key.key != chord.key || (shiftFree ? key.modifiers & ~unsigned{kShift} : key.modifiers) != asked) continue;
    // A key whose command has no item is passed over and the search goes on with the later keys.
    // As 0 means none, no item may have 0 as its command.
    for (std::size_t j = 0; j < menu.itemCount; ++j) {
      if (menu.items[j].command == menu.keys[i].command) return menu.keys[i].command;
    }
  }
  return 0;
}

std::u16string KeyName(KeyChord chord) {
  std::u16string name;
  if (chord.modifiers & kCtrl) name += u"Ctrl+";
  if (chord.modifiers & kAlt) name += u"Alt+";
  if (chord.modifiers & kShift) name += u"Shift+";
  // Spelled out, since the sign itself would give "Ctrl++".
  if (chord.key == u'+') {
    name += u"Plus";
  } else if (chord.key == kMenuKey) {
    name += u"Menu";
  } else if (chord.key > KeyF(0) && chord.key <= KeyF(24)) {
    name += u'F';
    // Function keys are numbered from KeyF(0), so KeyF(3) less KeyF(0) is 3 and the name is "F3".
    AppendDecimal(name, static_cast<std::int32_t>(chord.key - KeyF(0)));
  } else {
    name += chord.key;
  }
  return name;
}

// The item is an index that must be below itemCount; it is not checked. An item without a key gets
// its plain text, with no tab.
std::u16string TextWithKey(const MenuTemplate& menu, std::size_t item) {
  std::u16string text(menu.items[item].text);
  if (const KeyChord* key = ShownKey(menu, menu.items[item].command)) text.append(u"\t").append(KeyName(*key));
  return text;
}

// Whole chords are compared, so a further modifier, as in Ctrl+Shift+F10, does not open the menu.
bool OpensGraphMenu(KeyChord chord) { return chord == KeyChord{kMenuKey, 0} || chord == KeyChord{KeyF(10), kShift}; }

std::u16string_view Extension(const FileFilter& filter) {
  // Searches from the end, so what follows the last dot counts: in "*.dat" the dot is at 1 and the
  // result is "dat". The result is a view into the pattern's text and lasts no longer than that.
  const std::size_t dot = filter.pattern.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  const std::u16string_view extension = filter.pattern.substr(dot + 1);
  return extension == u"*" ? std::u16string_view() : extension;
}

}  // namespace tavrin
