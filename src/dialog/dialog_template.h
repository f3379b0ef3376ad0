#pragma once

#include <cstddef>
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

struct MenuTemplate {
  const MenuItemTemplate* items;
  std::size_t itemCount;
};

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
