#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// A dialog described as data: its controls in template order (which is also
// creation, z and tab order), placed in dialog units of the dialog's font.

enum class ControlKind {
  GroupBox,
  PushButton,
  CheckBox,
  BlackFrame,
  Edit,
  MultiLineEdit,
  Text,
  Slider,
  Icon,
  // A read-only box of report lines, the cells of a line at its tab stops,
  // rewritten at every cursor step: a view may draw it its own way (a
  // read-only multi-line edit box shows it the classic way).
  ReportView,
  // A list of rows in columns, each row chosen alone or with others (the
  // platform's list in report view); its columns and rows come from the
  // dialog layer.
  ListView,
};

// What a control's styles ask for.
enum ControlFlag : unsigned {
  kTabStop = 1u << 0,
  kDisabled = 1u << 1,
  kBorder = 1u << 2,
  kCentred = 1u << 3,         // text centred in an edit box or a text
  kVerticalScroll = 1u << 4,  // a vertical scroll bar on a multi-line edit
  kRightAligned = 1u << 5,
  kDefaultButton = 1u << 6,
  kStaticEdge = 1u << 7,  // a sunken edge, for a thin rule
};

struct ControlTemplate {
  ControlKind kind;
  int id;
  std::u16string_view caption;  // "\n" breaks a line
  int x, y, width, height;
  unsigned flags;
};

// Where a control sits, in dialog units: its top left corner and its size.
struct DialogRect {
  int x, y, width, height;
};

// The controls of a template, one maker a kind, written as a resource
// script writes them: identifier, caption where the kind shows one, place,
// styles. A control the program never addresses is IDC_STATIC.
namespace controls {

template <ControlKind kKind>
struct Captioned {
  constexpr ControlTemplate operator()(int id, std::u16string_view caption, DialogRect at, unsigned flags = 0) const {
    return {kKind, id, caption, at.x, at.y, at.width, at.height, flags};
  }
};
template <ControlKind kKind>
struct Uncaptioned {
  constexpr ControlTemplate operator()(int id, DialogRect at, unsigned flags = 0) const {
    return {kKind, id, u"", at.x, at.y, at.width, at.height, flags};
  }
};

inline constexpr Captioned<ControlKind::GroupBox> GroupBox{};
inline constexpr Captioned<ControlKind::PushButton> PushButton{};
inline constexpr Captioned<ControlKind::CheckBox> CheckBox{};
inline constexpr Captioned<ControlKind::Text> Text{};
inline constexpr Uncaptioned<ControlKind::BlackFrame> BlackFrame{};
inline constexpr Uncaptioned<ControlKind::Edit> Edit{};
inline constexpr Uncaptioned<ControlKind::MultiLineEdit> MultiLineEdit{};
inline constexpr Uncaptioned<ControlKind::Slider> Slider{};
inline constexpr Uncaptioned<ControlKind::Icon> Icon{};  // the application's icon
inline constexpr Uncaptioned<ControlKind::ReportView> ReportView{};
inline constexpr Uncaptioned<ControlKind::ListView> ListView{};

}  // namespace controls

// Every text of a template is UTF-16, as the views show it. Made by
// DialogOf, then WithMinimizeBox or AsToolWindow where it is one.
struct DialogTemplate {
  std::u16string_view caption;
  int width, height;  // client area
  const ControlTemplate* controls;
  std::size_t controlCount;
  bool minimizeBox = false;  // a minimise button in the title bar
  // The font the dialog units are measured in, on the platform that has it:
  // every dialog of the program has the shell's dialog font.
  std::u16string_view fontName = u"MS Shell Dlg";
  int fontPoints = 9;
  // A tool window of the main window: a small title bar, no taskbar entry.
  bool toolWindow = false;

  constexpr DialogTemplate WithMinimizeBox() const {
    DialogTemplate dialog = *this;
    dialog.minimizeBox = true;
    return dialog;
  }
  constexpr DialogTemplate AsToolWindow() const {
    DialogTemplate dialog = *this;
    dialog.toolWindow = true;
    return dialog;
  }
};

// A dialog box of these controls with this caption and client area (in
// dialog units).
template <std::size_t N>
constexpr DialogTemplate DialogOf(std::u16string_view caption, int width, int height,
                                  const ControlTemplate (&controls)[N]) {
  DialogTemplate dialog{};
  dialog.caption = caption;
  dialog.width = width;
  dialog.height = height;
  dialog.controls = controls;
  dialog.controlCount = N;
  return dialog;
}

// An item of a menu the program adds: its command and its text, "&" marking
// the access key.
struct MenuItemTemplate {
  int command;
  std::u16string_view text;
};

// A key with the modifiers held with it, as a menu names it. The key is a
// capital letter, a digit, '+' or '=', or a key without a character
// (KeyF(n), kMenuKey).
enum KeyModifier : unsigned {
  kCtrl = 1u << 0,
  kShift = 1u << 1,
  kAlt = 1u << 2,
};
constexpr char16_t KeyF(int n) { return static_cast<char16_t>(0xE000 + n); }  // F1 to F24
inline constexpr char16_t kMenuKey = 0xE100;  // the context-menu key beside the right Ctrl

struct KeyChord {
  char16_t key;
  unsigned modifiers;
  constexpr bool operator==(const KeyChord& o) const { return key == o.key && modifiers == o.modifiers; }
  constexpr bool operator!=(const KeyChord& o) const { return !(*this == o); }
};

// A key that chooses a command of a menu from anywhere in its window. A
// command may have several; the first is the one its item shows.
struct MenuKey {
  int command;
  KeyChord chord;
};

// A menu's items in order, and the keys of its commands. A key whose command
// is not among the items does nothing.
struct MenuTemplate {
  const MenuItemTemplate* items;
  std::size_t itemCount;
  const MenuKey* keys = nullptr;
  std::size_t keyCount = 0;
};

// The key an item of the menu shows beside its text; nothing for an item
// without a key.
const KeyChord* ShownKey(const MenuTemplate& menu, int command);
// The command among the menu's items that the key chooses; 0 for none. '+'
// and '=' are typed with Shift on some layouts, so Shift is not asked of them.
int CommandOfKey(const MenuTemplate& menu, KeyChord chord);
// The key's name as menus write it: "Ctrl+Shift+C", "Shift+F3", "Ctrl+Plus".
std::u16string KeyName(KeyChord chord);
// An item's text followed by a tab and its key's name, as a menu that
// right-aligns the keys after a tab takes it: "&Copy Graph\tCtrl+Shift+C".
std::u16string TextWithKey(const MenuTemplate& menu, std::size_t item);
// Whether the key opens the graph's menu: the Menu key or Shift+F10, alone.
bool OpensGraphMenu(KeyChord chord);

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
// A choice of the file dialogs: "Dat File(*.dat)" and "*.dat". The pattern
// "*.*" stands for every name, with or without a dot.
struct FileFilter {
  std::u16string_view description;
  std::u16string_view pattern;
};

// The extension a filter's pattern gives names, without its dot: "png" for
// "*.png"; empty for "*.*" and "*".
std::u16string_view Extension(const FileFilter& filter);

struct FileFilters {
  const FileFilter* items;
  std::size_t count;
};

// Open's choices: "Dat File(*.dat)|*.dat|All Files(*.*)|*.*||".
const FileFilters& SpectrumFileFilters();
// Save Graph As's one choice, a PNG picture.
const FileFilter& PictureFileFilter();

// The graph frame's context menu.
const MenuTemplate& GraphMenuTemplate();
// The item the main window adds to its window menu, after a separator.
const MenuItemTemplate& AboutMenuItem();

}  // namespace tavrin
