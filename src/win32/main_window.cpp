// The main window on Windows: the platform's own dialog, made from the shared
// template, with the shared behaviour behind it. This file only turns the
// platform's messages into the behaviour's calls.
#include "tavrin/windows_api.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "win32/dialog_procedure.h"
#include "win32/win32_view.h"

namespace {

// What the graph frame's procedure needs: the view that paints it and the
// behaviour its pointer drives.
struct GraphFrameData {
  Win32View* view;
  tavrin::MainDialog* dialog;
  bool panning = false;  // the drag under way pans the view instead of moving a cursor
  UINT dragEnd = 0;      // the button's release that ends the drag under way
  int wheelDelta = 0;    // short of a whole notch
};

// The wheel's messages go to the window with the focus; those over the graph
// frame are its own (it zooms), whichever control has the focus.
HWND g_wheelFrame = nullptr;
HHOOK g_wheelHook = nullptr;

LRESULT CALLBACK WheelOverGraph(int code, WPARAM removed, LPARAM lParam) {
  if (code == HC_ACTION && removed == PM_REMOVE && g_wheelFrame != nullptr) {
    auto& message = *reinterpret_cast<MSG*>(lParam);
    // Not while a box of the window's is up: the window takes no input then.
    if (message.message == WM_MOUSEWHEEL && message.hwnd != g_wheelFrame &&
        IsWindowEnabled(GetAncestor(g_wheelFrame, GA_ROOT))) {
      const POINT at{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
      RECT frame{};
      if (GetWindowRect(g_wheelFrame, &frame) && PtInRect(&frame, at)) message.hwnd = g_wheelFrame;
    }
  }
  return CallNextHookEx(g_wheelHook, code, removed, lParam);
}

constexpr LRESULT kNotHandled = -1;

// The left button on the graph frame, which holds the pointer from the
// press to the release so a drag past its edges keeps moving the cursor
// (with Shift, A stays at the press and B follows); the middle one, or Ctrl
// with the left, pans the same way; the wheel zooms; the right button goes
// on to the dialog's context menu. Every move over the frame updates the
// pointer tip, which goes when the pointer leaves.
LRESULT GraphPointer(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, GraphFrameData& data) {
  tavrin::MainDialog& dialog = *data.dialog;
  Win32View& view = *data.view;
  const int column = static_cast<short>(LOWORD(lParam));  // client x: the picture's device column
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;  // a static frame lets the pointer through to the dialog otherwise
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (GetCapture() == frame) return 0;  // one drag at a time
      SetCapture(frame);
      data.dragEnd = message == WM_MBUTTONDOWN ? WM_MBUTTONUP : WM_LBUTTONUP;
      data.panning = message == WM_MBUTTONDOWN || (wParam & MK_CONTROL) != 0;
      if (data.panning) {
        dialog.OnGraphPanStart(column);
      } else {
        dialog.OnGraphPress(column, (wParam & MK_SHIFT) != 0);
      }
      return 0;
    case WM_MOUSEMOVE: {
      RECT client{};
      GetClientRect(frame, &client);
      const POINT at{column, static_cast<short>(HIWORD(lParam))};
      // The tip shows where the pointer is: a move the platform reports for
      // a pointer now elsewhere (or one another program posted) brings none.
      POINT pointer{};
      const bool pointerHere = GetCursorPos(&pointer) && WindowFromPoint(pointer) == frame;
      if (PtInRect(&client, at) && pointerHere) {
        // Told once the pointer leaves (asked again at each move: it is cheap).
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, frame, 0};
        TrackMouseEvent(&leave);
        POINT onScreen = at;
        ClientToScreen(frame, &onScreen);
        view.NotePointer(onScreen);
        dialog.OnGraphHover(column);
      } else {
        view.NotePointerGone();
        dialog.OnGraphLeave();  // dragged past the frame's edge
      }
      if (GetCapture() == frame) {
        if (data.panning) {
          dialog.OnGraphPanDrag(column);
        } else if ((wParam & MK_LBUTTON) != 0) {
          dialog.OnGraphDrag(column);
        }
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      view.NotePointerGone();
      dialog.OnGraphLeave();
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
      if (GetCapture() == frame && message == data.dragEnd) ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
      return 0;
    case WM_CAPTURECHANGED: {
      if (data.panning) {
        dialog.OnGraphPanEnd();
      } else {
        dialog.OnGraphRelease();
      }
      data.panning = false;
      // Holding the pointer suspended the watch for its leaving: asked again,
      // the platform says at once when it is elsewhere now, and the tip goes.
      TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, frame, 0};
      TrackMouseEvent(&leave);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};  // on the screen
      ScreenToClient(frame, &at);
      data.wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = data.wheelDelta / WHEEL_DELTA;
      data.wheelDelta -= notches * WHEEL_DELTA;
      if (notches != 0) dialog.OnGraphWheel(at.x, notches);
      return 0;
    }
    default:
      return kNotHandled;
  }
}

// The graph frame paints the picture itself; until there is one it draws
// its black frame as the platform does.
LRESULT CALLBACK GraphFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* frameData = reinterpret_cast<GraphFrameData*>(data);
  if (message == WM_PAINT) {
    const Win32View* view = frameData->view;
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(frame, &paint);
    const bool painted = view->PaintGraph(dc);
    EndPaint(frame, &paint);
    if (painted) return 0;
    InvalidateRect(frame, nullptr, FALSE);  // the platform's own paint, then
  } else if (const LRESULT handled = GraphPointer(frame, message, wParam, lParam, *frameData);
             handled != kNotHandled) {
    return handled;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(frame, GraphFrameProc, 1);
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

// A key of the keyboard as the dialog layer names it, with the modifiers
// held now; nothing for a key no command can have.
std::optional<tavrin::KeyChord> ChordOf(WPARAM key) {
  char16_t name = 0;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name = static_cast<char16_t>(key);
  } else if (key >= VK_F1 && key <= VK_F24) {
    name = tavrin::KeyF(static_cast<int>(key - VK_F1) + 1);
  } else if (key == VK_ADD) {
    name = u'+';
  } else if (key == VK_OEM_PLUS) {
    // "=" on a US keyboard, "+" on a German one: what the layout prints on it.
    const UINT printed = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) & 0x7FFFu;
    if (printed == u'+' || printed == u'=') name = static_cast<char16_t>(printed);
  } else if (key == VK_APPS) {
    name = tavrin::kMenuKey;
  }
  if (name == 0) return std::nullopt;
  unsigned modifiers = 0;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= tavrin::kCtrl;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= tavrin::kShift;
  if (GetKeyState(VK_MENU) < 0) modifiers |= tavrin::kAlt;
  return tavrin::KeyChord{name, modifiers};
}

// The main window: made before its dialog and handed to the dialog procedure
// through the creation parameter; each message goes to a member, which turns
// it into the behaviour's calls.
class MainWindow {
 public:
  explicit MainWindow(HINSTANCE instance) : m_instance(instance), m_view(nullptr, instance), m_dialog(m_view) {
    m_view.SetBehaviour(&m_dialog);
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Runs the window modally, until it ends.
  void DoModal() { RunDialog(m_instance, tavrin::MainDialogTemplate(), nullptr, *this); }

  // The dialog procedure's (ObjectDialogProc).
  BOOL OnInitDialog(HWND dialog);
  BOOL OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // A message of the dialog's loop before the dialog manager sees it: true
  // when it was a key of the graph menu's, taken (with its release).
  bool OnDialogLoopMessage(const MSG& message);

 private:
  BOOL OnCommand(WPARAM wParam);
  BOOL OnNotify(HWND dialog, const NMHDR& header);
  BOOL OnSysCommand(HWND dialog, WPARAM wParam);
  BOOL OnContextMenu(HWND dialog, LPARAM lParam);
  void OnDestroy();
  void ShowGraphMenu(HWND dialog, POINT at);
  // The Menu key and Shift+F10: at the pointer while it rests on the graph,
  // else at the graph's top left corner.
  void ShowGraphMenuFromKeyboard(HWND dialog);

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  HHOOK m_keyHook = nullptr;
  WPARAM m_takenKey = 0;  // a key taken as a command's: its release is taken too
  bool m_menuOnRelease = false;  // the taken key opens the graph menu as it comes up
  Win32View m_view;
  tavrin::MainDialog m_dialog;
  GraphFrameData m_graphFrame{&m_view, &m_dialog};
  HICON m_bigIcon = nullptr;
  HICON m_smallIcon = nullptr;
};

BOOL MainWindow::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam);
    case WM_NOTIFY:
      return OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_SYSCOMMAND:
      return OnSysCommand(dialog, wParam);
    case WM_CONTEXTMENU:
      return OnContextMenu(dialog, lParam);
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
    default:
      return FALSE;
  }
}

// The one main window of the thread, whose dialog loop the key filter watches.
MainWindow* g_keyWindow = nullptr;

// The dialog manager asks this filter first about every message of a dialog
// box's loop (MSGF_DIALOGBOX): the commands' keys are found there, whichever
// control has the focus, before the control or the dialog manager acts on
// them. A modal box's own loop brings its messages too, which are not the
// main window's.
LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && g_keyWindow != nullptr &&
      g_keyWindow->OnDialogLoopMessage(*reinterpret_cast<const MSG*>(lParam))) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool MainWindow::OnDialogLoopMessage(const MSG& message) {
  if (m_window == nullptr || (message.hwnd != m_window && !IsChild(m_window, message.hwnd))) return false;
  if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP) {
    if (message.wParam != m_takenKey) return false;
    m_takenKey = 0;
    // The menu opens as the key comes up, as the platform opens a context
    // menu: its release is then not left for the focused control, which
    // would open a menu of its own for it.
    if (m_menuOnRelease) {
      m_menuOnRelease = false;
      ShowGraphMenuFromKeyboard(m_window);
    }
    return true;
  }
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const std::optional<tavrin::KeyChord> chord = ChordOf(message.wParam);
  if (!chord) return false;
  if (tavrin::OpensGraphMenu(*chord)) {
    m_takenKey = message.wParam;
    m_menuOnRelease = true;
    return true;
  }
  if (!m_dialog.OnGraphMenuKey(*chord)) return false;
  m_takenKey = message.wParam;
  m_menuOnRelease = false;
  return true;
}

BOOL MainWindow::OnInitDialog(HWND dialog) {
  m_view.Attach(dialog);
  m_window = dialog;
  g_keyWindow = this;
  m_keyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
  m_bigIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  m_smallIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
  SetWindowSubclass(GetDlgItem(dialog, IDC_GRAPH), GraphFrameProc, 1, reinterpret_cast<DWORD_PTR>(&m_graphFrame));
  g_wheelFrame = GetDlgItem(dialog, IDC_GRAPH);
  g_wheelHook = SetWindowsHookExW(WH_GETMESSAGE, WheelOverGraph, nullptr, GetCurrentThreadId());
  CentreWindow(dialog, nullptr);  // no owner: on the work area
  // True: the platform puts the focus on the first tab stop, Exit.
  return m_dialog.OnInitDialog() ? TRUE : FALSE;
}

BOOL MainWindow::OnCommand(WPARAM wParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    m_dialog.OnEditChange(id);
  } else if (code == BN_CLICKED) {
    // Enter off a push button comes as IDOK, Esc and the close box as IDCANCEL.
    m_dialog.OnCommand(id);
  }
  return TRUE;
}

BOOL MainWindow::OnNotify(HWND dialog, const NMHDR& header) {
  const bool cursor = header.idFrom == IDC_CURSOR_A || header.idFrom == IDC_CURSOR_B;
  if (header.code != static_cast<UINT>(NM_CUSTOMDRAW) || !cursor) return FALSE;
  // Every paint of a cursor slider starts here: its position is read and
  // what follows from it is drawn.
  const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
  if (draw.dwDrawStage == CDDS_PREPAINT) m_dialog.OnNotifyCustomDraw(static_cast<int>(header.idFrom));
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CDRF_DODEFAULT);
  return TRUE;
}

BOOL MainWindow::OnSysCommand(HWND dialog, WPARAM wParam) {
  if (!m_dialog.OnSysCommand(static_cast<unsigned>(wParam))) return FALSE;
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
  return TRUE;
}

BOOL MainWindow::OnContextMenu(HWND dialog, LPARAM lParam) {
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT frame{};
  GetWindowRect(GetDlgItem(dialog, IDC_GRAPH), &frame);
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the frame's corner
    at = {frame.left, frame.top};
  } else if (!PtInRect(&frame, at)) {
    return FALSE;
  }
  ShowGraphMenu(dialog, at);
  return TRUE;
}

void MainWindow::ShowGraphMenu(HWND dialog, POINT at) {
  const HMENU menu = CreatePopupMenu();
  const tavrin::MenuTemplate& items = tavrin::GraphMenuTemplate();
  for (std::size_t i = 0; i < items.itemCount; ++i) {
    // The key right-aligned after a tab, as the platform's menus show it.
    const std::u16string text = tavrin::TextWithKey(items, i);
    const int command = items.items[i].command;
    const UINT state = (m_dialog.IsCommandEnabled(command) ? MF_ENABLED : MF_GRAYED) |
                       (m_dialog.CommandCheck(command).value_or(false) ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(command), Wide(text).c_str());
  }
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
  DestroyMenu(menu);
  if (command != 0) m_dialog.OnCommand(command);
}

void MainWindow::ShowGraphMenuFromKeyboard(HWND dialog) {
  RECT frame{};
  GetWindowRect(GetDlgItem(dialog, IDC_GRAPH), &frame);
  // Where the graph last saw the pointer, while it rests there.
  ShowGraphMenu(dialog, m_view.PointerOnGraph().value_or(POINT{frame.left, frame.top}));
}

void MainWindow::OnDestroy() {
  if (g_wheelHook != nullptr) UnhookWindowsHookEx(g_wheelHook);
  g_wheelHook = nullptr;
  g_wheelFrame = nullptr;
  if (m_keyHook != nullptr) UnhookWindowsHookEx(m_keyHook);
  m_keyHook = nullptr;
  if (g_keyWindow == this) g_keyWindow = nullptr;
  m_window = nullptr;
  if (m_bigIcon != nullptr) DestroyIcon(m_bigIcon);
  if (m_smallIcon != nullptr) DestroyIcon(m_smallIcon);
  m_bigIcon = m_smallIcon = nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The trackbar's class, among the common controls (version 6, by the manifest).
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  MainWindow window(instance);
  window.DoModal();
  return 0;
}
