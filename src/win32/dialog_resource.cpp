#include "win32/dialog_resource.h"

#include "tavrin/windows_api.h"  // before resource.h, whose IDOK gives way to the platform's
#include "dialog/resource.h"

#include <commctrl.h>

using tavrin::ControlKind;
using tavrin::ControlTemplate;
using tavrin::DialogTemplate;

namespace {

// Predefined window classes of a dialog item, by their ordinals.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;

class Words {
 public:
  void Word(std::uint32_t value) { m_words.push_back(static_cast<std::uint16_t>(value)); }
  void DoubleWord(std::uint32_t value) {
    Word(value & 0xFFFFu);
    Word(value >> 16);
  }
  // A NUL-terminated UTF-16 text; the template's "\n" becomes CR LF.
  void Text(std::u16string_view text) {
    for (const char16_t unit : text) {
      if (unit == u'\n') Word(u'\r');
      Word(unit);
    }
    Word(0);
  }
  void AlignToDoubleWord() {
    if (m_words.size() % 2 != 0) Word(0);
  }
  std::vector<std::uint16_t> Take() { return std::move(m_words); }

 private:
  std::vector<std::uint16_t> m_words;
};

}  // namespace

ControlStyles StylesOf(const ControlTemplate& control) {
  const unsigned flags = control.flags;
  std::uint32_t style = WS_CHILD | WS_VISIBLE;
  std::uint32_t exStyle = 0;
  if (flags & tavrin::kTabStop) style |= WS_TABSTOP;
  if (flags & tavrin::kDisabled) style |= WS_DISABLED;
  if (flags & tavrin::kBorder) style |= WS_BORDER;
  switch (control.kind) {
    case ControlKind::GroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::PushButton:
      // The default button starts a group of its own, as the resource
      // compiler makes it.
      if (flags & tavrin::kDefaultButton) style |= BS_DEFPUSHBUTTON | WS_GROUP;
      break;
    case ControlKind::CheckBox:
      style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::BlackFrame:
      style |= SS_BLACKFRAME;
      if (flags & tavrin::kStaticEdge) exStyle |= WS_EX_STATICEDGE;
      break;
    case ControlKind::Edit:
      style |= ES_AUTOHSCROLL;
      if (flags & tavrin::kCentred) style |= ES_CENTER;
      break;
    case ControlKind::MultiLineEdit:
      style |= ES_MULTILINE | ES_AUTOHSCROLL;
      if (flags & tavrin::kVerticalScroll) style |= WS_VSCROLL;
      break;
    case ControlKind::ReportView:
      // The classic way: a read-only multi-line edit box.
      style |= ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY;
      break;
    case ControlKind::ListView:
      // Report view: columns under a header; the selection shows while the
      // focus is elsewhere (on the main window's cursors).
      style |= LVS_REPORT | LVS_SHOWSELALWAYS;
      break;
    case ControlKind::Text:
      style |= WS_GROUP | ((flags & tavrin::kCentred) ? SS_CENTER : SS_LEFT);
      if (flags & tavrin::kRightAligned) exStyle |= WS_EX_RIGHT;
      break;
    case ControlKind::Slider:
      style |= TBS_HORZ | TBS_NOTICKS | TBS_BOTH;
      break;
    case ControlKind::Icon:
      style |= SS_ICON;
      break;
  }
  return {style, exStyle};
}

std::vector<std::uint16_t> BuildDialogResource(const DialogTemplate& dialog) {
  Words out;
  // A pop-up with title bar, system menu and the modal frame, in the shell
  // dialog font; the main window is visible from its creation, has its own
  // taskbar button and a minimise button.
  std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
  std::uint32_t exStyle = 0;
  if (dialog.minimizeBox) {
    style |= WS_VISIBLE | WS_MINIMIZEBOX;
    exStyle |= WS_EX_APPWINDOW;
  }
  // A tool window: the small title bar, never a taskbar button.
  if (dialog.toolWindow) exStyle |= WS_EX_TOOLWINDOW;
  out.Word(1);       // version
  out.Word(0xFFFF);  // an extended template
  out.DoubleWord(0);  // help context
  out.DoubleWord(exStyle);
  out.DoubleWord(style);
  out.Word(static_cast<std::uint32_t>(dialog.controlCount));
  out.Word(0);  // x and y: the window places itself when it starts
  out.Word(0);
  out.Word(static_cast<std::uint32_t>(dialog.width));
  out.Word(static_cast<std::uint32_t>(dialog.height));
  out.Word(0);  // no menu
  out.Word(0);  // the standard dialog class
  out.Text(dialog.caption);
  out.Word(static_cast<std::uint32_t>(dialog.fontPoints));
  out.Word(FW_NORMAL);
  out.Word(0);  // not italic, DEFAULT_CHARSET
  out.Text(dialog.fontName);

  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& control = dialog.controls[i];
    const ControlStyles styles = StylesOf(control);
    out.AlignToDoubleWord();
    out.DoubleWord(0);  // help context
    out.DoubleWord(styles.exStyle);
    out.DoubleWord(styles.style);
    out.Word(static_cast<std::uint32_t>(control.x));
    out.Word(static_cast<std::uint32_t>(control.y));
    out.Word(static_cast<std::uint32_t>(control.width));
    out.Word(static_cast<std::uint32_t>(control.height));
    out.DoubleWord(static_cast<std::uint32_t>(control.id));
    switch (control.kind) {
      case ControlKind::GroupBox:
      case ControlKind::PushButton:
      case ControlKind::CheckBox:
        out.Word(0xFFFF);
        out.Word(kButtonClass);
        break;
      case ControlKind::Edit:
      case ControlKind::MultiLineEdit:
      case ControlKind::ReportView:
        out.Word(0xFFFF);
        out.Word(kEditClass);
        break;
      case ControlKind::BlackFrame:
      case ControlKind::Text:
      case ControlKind::Icon:
        out.Word(0xFFFF);
        out.Word(kStaticClass);
        break;
      case ControlKind::Slider:
        out.Text(u"msctls_trackbar32");  // TRACKBAR_CLASS
        break;
      case ControlKind::ListView:
        out.Text(u"SysListView32");  // WC_LISTVIEW
        break;
    }
    if (control.kind == ControlKind::Icon) {
      out.Word(0xFFFF);  // the application's icon, by its resource number
      out.Word(IDR_MAINFRAME);
    } else {
      out.Text(control.caption);
    }
    out.Word(0);  // no creation data
  }
  return out.Take();
}
