// The main window on Windows: the platform's own dialog, made from the shared
// template, with the shared behaviour behind it. This file only turns the
// platform's messages into the behaviour's calls.
#include "tavrin/windows_api.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "tavrin/text.h"
#include "win32/dialog_resource.h"
#include "win32/win32_view.h"

namespace {

struct MainWindow {
  MainWindow(HWND hwnd, HINSTANCE instance) : view(hwnd, instance), dialog(view) {}
  Win32View view;
  tavrin::MainDialog dialog;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

MainWindow* WindowOf(HWND dialog) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

constexpr LRESULT kNotHandled = -1;

// The left button on the graph frame, which holds the pointer from the
// press to the release so a drag past its edges keeps moving the cursor;
// the right button goes on to the dialog's context menu.
LRESULT GraphPointer(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR data) {
  auto* window = reinterpret_cast<MainWindow*>(data);
  const int column = static_cast<short>(LOWORD(lParam));  // client x: the picture's device column
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;  // a static frame lets the pointer through to the dialog otherwise
    case WM_LBUTTONDOWN:
      SetCapture(frame);
      window->dialog.OnGraphPress(column);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == frame && (wParam & MK_LBUTTON) != 0) window->dialog.OnGraphDrag(column);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == frame) ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
      return 0;
    case WM_CAPTURECHANGED:
      window->dialog.OnGraphRelease();
      return 0;
    default:
      return kNotHandled;
  }
}

// The graph frame paints the picture itself; until there is one it draws
// its black frame as the platform does.
LRESULT CALLBACK GraphFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_PAINT) {
    const auto* window = reinterpret_cast<const MainWindow*>(data);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(frame, &paint);
    const bool painted = window->view.PaintGraph(dc);
    EndPaint(frame, &paint);
    if (painted) return 0;
    InvalidateRect(frame, nullptr, FALSE);  // the platform's own paint, then
  } else if (const LRESULT handled = GraphPointer(frame, message, wParam, lParam, data); handled != kNotHandled) {
    return handled;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(frame, GraphFrameProc, 1);
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

// A window without owner and without a position of its own opens centred on
// the primary display's work area.
void CentreOnWorkArea(HWND window) {
  RECT area{};
  RECT own{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || !GetWindowRect(window, &own)) return;
  const LONG width = own.right - own.left;
  const LONG height = own.bottom - own.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowGraphMenu(HWND dialog, MainWindow& window, POINT at) {
  const HMENU menu = CreatePopupMenu();
  const MenuTemplate& items = GraphMenuTemplate();
  for (std::size_t i = 0; i < items.itemCount; ++i) {
    const std::u16string text = tavrin::PathFromNative(items.items[i].text);
    const int command = items.items[i].command;
    const UINT state = (window.dialog.IsCommandEnabled(command) ? MF_ENABLED : MF_GRAYED) |
                       (window.dialog.CommandCheck(command).value_or(false) ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(command),
                std::wstring(text.begin(), text.end()).c_str());
  }
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
  DestroyMenu(menu);
  if (command != 0) window.dialog.OnCommand(command);
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* window = WindowOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
      window = new MainWindow(dialog, instance);
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(window));
      window->bigIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
      window->smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
      SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->bigIcon));
      SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->smallIcon));
      SetWindowSubclass(GetDlgItem(dialog, IDC_GRAPH), GraphFrameProc, 1, reinterpret_cast<DWORD_PTR>(window));
      CentreOnWorkArea(dialog);
      // True: the platform puts the focus on the first tab stop, Exit.
      return window->dialog.OnInitDialog() ? TRUE : FALSE;
    }
    case WM_COMMAND: {
      if (window == nullptr) return FALSE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (code == EN_CHANGE) {
        window->dialog.OnEditChange(id);
      } else if (code == BN_CLICKED) {
        // Enter off a push button is IDOK, Esc and the close box IDCANCEL:
        // both end the window, as the platform's default handlers do.
        if (id == IDOK || id == IDCANCEL) {
          EndDialog(dialog, id);
        } else {
          window->dialog.OnCommand(id);
        }
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (window != nullptr && header->code == static_cast<UINT>(NM_CUSTOMDRAW) &&
          (header->idFrom == IDC_CURSOR_A || header->idFrom == IDC_CURSOR_B)) {
        // Every paint of a cursor slider starts here: its position is read
        // and what follows from it is drawn.
        const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (draw->dwDrawStage == CDDS_PREPAINT) window->dialog.OnNotifyCustomDraw(static_cast<int>(header->idFrom));
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CDRF_DODEFAULT);
        return TRUE;
      }
      return FALSE;
    }
    case WM_SYSCOMMAND:
      if (window != nullptr && window->dialog.OnSysCommand(static_cast<unsigned>(wParam))) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CONTEXTMENU: {
      if (window == nullptr) return FALSE;
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT frame{};
      GetWindowRect(GetDlgItem(dialog, IDC_GRAPH), &frame);
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the frame's corner
        at = {frame.left, frame.top};
      } else if (!PtInRect(&frame, at)) {
        return FALSE;
      }
      ShowGraphMenu(dialog, *window, at);
      return TRUE;
    }
    case WM_DESTROY:
      if (window != nullptr) {
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        if (window->bigIcon != nullptr) DestroyIcon(window->bigIcon);
        if (window->smallIcon != nullptr) DestroyIcon(window->smallIcon);
        delete window;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The trackbar's class, among the common controls (version 6, by the manifest).
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const std::vector<std::uint16_t> main = BuildDialogResource(MainDialogTemplate());
  DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(main.data()), nullptr, MainProc, 0);
  return 0;
}
