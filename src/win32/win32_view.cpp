#include "win32/win32_view.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/placement.h"
#include "dialog/peak_list_window.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "tavrin/canvas.h"
#include "tavrin/messages.h"
#include "win32/dialog_resource.h"
#include "win32/modal_box.h"

namespace {

// The About box: opens over the main window; OK, Esc and the close box end it.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CentreWindow(dialog, GetWindow(dialog, GW_OWNER));
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The report window's text: Esc hides the window. The main window's modal
// loop does not run this modeless window's keys through the dialog manager,
// so the box itself turns Esc into the window's Cancel, as the dialog manager
// would; Ctrl+C and the rest stay the box's.
LRESULT CALLBACK ReportTextProc(HWND text, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) {
    if (message == WM_KEYDOWN) {
      PostMessageW(GetParent(text), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(text, ReportTextProc, 1);
  return DefSubclassProc(text, message, wParam, lParam);
}

// The Region Report window: its close box and Esc hide it, to be shown
// again from the graph menu.
INT_PTR CALLBACK ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    const HWND text = GetDlgItem(window, IDC_REGION_REPORT_TEXT);
    const INT stop = tavrin::kRegionReportTabStop;
    SendMessageW(text, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    SetWindowSubclass(text, ReportTextProc, 1, 0);
    return FALSE;  // opened without taking the focus from the main window
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {  // Esc, the close box
    ShowWindow(window, SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

PeakListData* PeakListOf(HWND window) { return reinterpret_cast<PeakListData*>(GetWindowLongPtrW(window, DWLP_USER)); }

// The Peak List window: Enter on a row or a double click chooses it, a
// change of the selection and the button go to the behaviour; its close box
// and Esc hide it. Its keys reach the list straight (no dialog manager runs
// them), so the list reports Enter and Esc itself.
INT_PTR CALLBACK PeakListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    const HWND list = GetDlgItem(window, IDC_PEAK_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    return FALSE;  // opened without taking the focus from the main window
  }
  PeakListData* data = PeakListOf(window);
  if (data == nullptr || data->behaviour == nullptr) return FALSE;
  const auto hide = [&] {
    ShowWindow(window, SW_HIDE);
    data->behaviour->OnPeakListHidden();
  };
  if (message == WM_COMMAND) {
    if (LOWORD(wParam) == IDCANCEL) {  // the close box
      hide();
      return TRUE;
    }
    if (LOWORD(wParam) == ID_PEAKS_CALIBRATE && HIWORD(wParam) == BN_CLICKED) {
      data->behaviour->OnCommand(ID_PEAKS_CALIBRATE);
      return TRUE;
    }
    return FALSE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
  if (header.idFrom != IDC_PEAK_LIST) return FALSE;
  const HWND list = header.hwndFrom;
  switch (header.code) {
    case NM_DBLCLK: {
      const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
      if (row >= 0) data->behaviour->OnPeakChosen(row);
      return TRUE;
    }
    case NM_RETURN: {
      const int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      if (row >= 0) data->behaviour->OnPeakChosen(row);
      return TRUE;
    }
    case LVN_KEYDOWN:
      if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_ESCAPE) hide();
      return TRUE;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (!data->filling && (change.uChanged & LVIF_STATE) != 0 &&
          ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
        data->behaviour->OnPeakSelectionChanged();
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The filters as the file dialogs take them: pairs of NUL-ended texts, and
// one NUL more at the end.
std::wstring FilterText(const tavrin::FileFilter* items, std::size_t count) {
  std::wstring text;
  for (std::size_t i = 0; i < count; ++i) {
    text += Wide(items[i].description);
    text.push_back(L'\0');
    text += Wide(items[i].pattern);
    text.push_back(L'\0');
  }
  text.push_back(L'\0');
  return text;
}

// A device-independent bitmap header for the canvas: 32-bit pixels, top row
// first (a negative height), exactly the canvas's 0xFFRRGGBB words (the
// platform takes the low three bytes as blue, green, red and ignores the top).
BITMAPINFO TopDownInfo(const tavrin::Canvas& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.Width();
  info.bmiHeader.biHeight = -picture.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

bool PutOnClipboard(HWND owner, UINT format, const void* data, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return false;
  void* to = GlobalLock(memory);
  std::memcpy(to, data, size);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(format, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);  // the clipboard owns it only when it took it
  return put;
}

}  // namespace

void CentreWindow(HWND window, HWND owner) {
  RECT own{};
  if (!GetWindowRect(window, &own)) return;
  RECT over{};
  RECT area{};
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &over)) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    area = monitor.rcWork;
  } else {
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return;
    over = area;
  }
  const auto screen = [](const RECT& r) {
    return tavrin::ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  const tavrin::ScreenPoint at =
      tavrin::CentredWithin(screen(over), own.right - own.left, own.bottom - own.top, screen(area));
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32View::SetText(int id, std::u16string_view text) {
  SetDlgItemTextW(id == IDC_REGION_REPORT_TEXT ? m_report : m_dialog, id, Wide(text).c_str());
}

bool Win32View::IsChecked(int id) const { return IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }

void Win32View::SetCheck(int id, bool checked) { CheckDlgButton(m_dialog, id, checked ? BST_CHECKED : BST_UNCHECKED); }

void Win32View::SetUpSlider(int id, const tavrin::SliderSetup& setup) {
  const HWND slider = Control(id);
  SendMessageW(slider, TBM_SETRANGEMIN, FALSE, setup.minimum);
  SendMessageW(slider, TBM_SETRANGEMAX, FALSE, setup.maximum);
  SendMessageW(slider, TBM_SETLINESIZE, 0, setup.lineSize);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, setup.pageSize);
  SendMessageW(slider, TBM_SETPOS, TRUE, setup.position);
}

std::int32_t Win32View::SliderPosition(int id) const {
  return static_cast<std::int32_t>(SendMessageW(Control(id), TBM_GETPOS, 0, 0));
}

void Win32View::SetSliderPosition(int id, std::int32_t position) {
  SendMessageW(Control(id), TBM_SETPOS, TRUE, position);
}

void Win32View::AppendSystemMenuItem(unsigned command, std::u16string_view text) {
  const HMENU menu = GetSystemMenu(m_dialog, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, command, Wide(text).c_str());
}

void ShowMessageBox(HWND owner, std::u16string_view text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(tavrin::messages::kAppName).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void Win32View::ShowMessage(std::u16string_view text) { ShowMessageBox(m_dialog, text); }

namespace {

// The platform's file dialog over `owner`, for reading or for saving
// (`extension` added to a name typed without one).
std::optional<std::u16string> AskPath(HWND owner, const std::wstring& filter, std::u16string_view proposed,
                                      const std::wstring& extension, bool forSaving) {
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring start = Wide(proposed);
  std::memcpy(name.data(), start.c_str(), std::min(start.size(), name.size() - 1) * sizeof(wchar_t));
  OPENFILENAMEW ask{};
  ask.lStructSize = sizeof ask;
  ask.hwndOwner = owner;
  ask.lpstrFilter = filter.c_str();
  ask.nFilterIndex = 1;
  ask.lpstrFile = name.data();
  ask.nMaxFile = static_cast<DWORD>(name.size());
  // Any typed name comes back, existing or not: the open itself decides.
  ask.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (!extension.empty()) ask.lpstrDefExt = extension.c_str();
  if (!(forSaving ? GetSaveFileNameW(&ask) : GetOpenFileNameW(&ask))) return std::nullopt;
  return std::u16string(name.data(), name.data() + std::wcslen(name.data()));
}

// A tool window beside its owner, which stays in sight, within the owner's work area.
void PlaceBeside(HWND owner, HWND window) {
  RECT main{};
  RECT own{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetWindowRect(owner, &main) && GetWindowRect(window, &own) &&
      GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& area = monitor.rcWork;
    const tavrin::ScreenPoint at =
        tavrin::BesideWithin({main.left, main.top, main.right - main.left, main.bottom - main.top},
                             own.right - own.left, own.bottom - own.top,
                             {area.left, area.top, area.right - area.left, area.bottom - area.top});
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

std::optional<std::u16string> AskPathToOpen(HWND owner, const tavrin::FileFilters& filters) {
  return AskPath(owner, FilterText(filters.items, filters.count), u"", L"", false);
}

std::optional<std::u16string> AskPathToSave(HWND owner, const tavrin::FileFilter& filter,
                                            std::u16string_view proposed) {
  return AskPath(owner, FilterText(&filter, 1), proposed, Wide(tavrin::Extension(filter)), true);
}

std::optional<std::u16string> Win32View::AskPathToOpen(const tavrin::FileFilters& filters) {
  return ::AskPathToOpen(m_dialog, filters);
}

std::optional<std::u16string> Win32View::AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) {
  return ::AskPathToSave(m_dialog, filter, proposed);
}

void Win32View::RunAboutBox() {
  const std::vector<std::uint16_t> about = BuildDialogResource(tavrin::AboutDialogTemplate());
  DialogBoxIndirectParamW(m_instance, reinterpret_cast<const DLGTEMPLATE*>(about.data()), m_dialog, AboutProc, 0);
}

int Win32View::RunModalBox(tavrin::ModalBox& box) { return ::RunModalBox(m_instance, m_dialog, box); }

void Win32View::EndDialog(int result) { ::EndDialog(m_dialog, result); }

tavrin::DeviceSize Win32View::GraphDeviceSize() const {
  RECT client{};
  GetClientRect(Control(IDC_GRAPH), &client);
  return {client.right - client.left, client.bottom - client.top};
}

void Win32View::ShowPicture(const tavrin::Canvas& picture) {
  m_picture = &picture;
  InvalidateRect(Control(IDC_GRAPH), nullptr, FALSE);
}

void Win32View::ShowColumns(const std::int32_t* x, int count) {
  const HWND frame = Control(IDC_GRAPH);
  RECT client{};
  GetClientRect(frame, &client);
  for (int i = 0; i < count; ++i) {
    const RECT column{x[i], 0, x[i] + 1, client.bottom};
    InvalidateRect(frame, &column, FALSE);
  }
}

bool Win32View::PaintGraph(HDC dc) const {
  if (m_picture == nullptr || m_picture->Width() <= 0 || m_picture->Height() <= 0) return false;
  BITMAPINFO info = TopDownInfo(*m_picture);
  // The whole picture is handed over; the paint's clip region keeps the
  // drawing to what needs it (a cursor step: a few columns).
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(m_picture->Width()), static_cast<DWORD>(m_picture->Height()), 0, 0,
                    0, static_cast<UINT>(m_picture->Height()), m_picture->Pixels(), &info, DIB_RGB_COLORS);
  return true;
}

void Win32View::ShowReportWindow(bool shown) {
  if (!shown) {
    if (m_report != nullptr) ShowWindow(m_report, SW_HIDE);
    return;
  }
  if (m_report == nullptr) {
    const std::vector<std::uint16_t> resource = BuildDialogResource(tavrin::RegionReportDialogTemplate());
    m_report = CreateDialogIndirectParamW(m_instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()), m_dialog,
                                          ReportProc, 0);
    if (m_report == nullptr) return;
  }
  PlaceBeside(m_dialog, m_report);
  ShowWindow(m_report, SW_SHOWNA);  // the keys stay with the main window's cursors
}

void Win32View::ShowPointerTip(std::u16string_view text) {
  const HWND frame = Control(IDC_GRAPH);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = m_dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(frame);
  if (text.empty()) {
    if (m_tip != nullptr) SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  m_tipText = Wide(text);
  tool.lpszText = m_tipText.data();
  if (m_tip == nullptr) {
    // The platform's own tip, placed by the program where the pointer is.
    m_tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_dialog, nullptr, m_instance,
                            nullptr);
    if (m_tip == nullptr) return;
    SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Below and right of the pointer's tip, clear of the pointer's shape.
  const POINT at = m_pointer;
  SendMessageW(m_tip, TTM_TRACKPOSITION, 0,
               MAKELPARAM(at.x + GetSystemMetrics(SM_CXCURSOR) / 2, at.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3));
  SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

bool Win32View::IsReportWindowShown() const { return m_report != nullptr && IsWindowVisible(m_report) != FALSE; }

void Win32View::ShowPeakListWindow(bool shown) {
  if (!shown) {
    if (m_peakList != nullptr) ShowWindow(m_peakList, SW_HIDE);
    return;
  }
  if (m_peakList == nullptr) {
    const std::vector<std::uint16_t> resource = BuildDialogResource(tavrin::PeakListDialogTemplate());
    m_peakList = CreateDialogIndirectParamW(m_instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()),
                                            m_dialog, PeakListProc, reinterpret_cast<LPARAM>(&m_peakListData));
    if (m_peakList == nullptr) return;
  }
  PlaceBeside(m_dialog, m_peakList);
  ShowWindow(m_peakList, SW_SHOWNA);  // the keys stay with the main window's cursors
}

bool Win32View::IsPeakListWindowShown() const {
  return m_peakList != nullptr && IsWindowVisible(m_peakList) != FALSE;
}

void Win32View::SetPeakList(const tavrin::PeakListTable& table) {
  if (m_peakList == nullptr) return;
  PeakListData* data = &m_peakListData;
  data->filling = true;
  const HWND list = GetDlgItem(m_peakList, IDC_PEAK_LIST);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0) != FALSE) {
  }
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const tavrin::PeakListColumn& column = table.columns[c];
    std::wstring title = Wide(column.title);
    RECT width{0, 0, column.width, 8};
    MapDialogRect(m_peakList, &width);
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The first column of a list-view is always flush left.
    item.fmt = column.numeric && c > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    item.cx = width.right;
    item.pszText = title.data();
    item.iSubItem = static_cast<int>(c);
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&item));
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::u16string>& row = table.rows[r];
    for (std::size_t c = 0; c < row.size() && c < table.columns.size(); ++c) {
      std::wstring text = Wide(row[c]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = static_cast<int>(c);
      item.pszText = text.data();
      SendMessageW(list, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  data->filling = false;
}

void Win32View::SelectPeakRow(int row) {
  if (m_peakList == nullptr) return;
  const HWND list = GetDlgItem(m_peakList, IDC_PEAK_LIST);
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW chosen{};
  chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&chosen));
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

std::vector<int> Win32View::SelectedPeakRows() const {
  std::vector<int> rows;
  if (m_peakList == nullptr) return rows;
  const HWND list = GetDlgItem(m_peakList, IDC_PEAK_LIST);
  for (LRESULT row = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
       row = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
    rows.push_back(static_cast<int>(row));
  }
  return rows;
}

void Win32View::EnablePeakListControl(int id, bool enabled) {
  if (m_peakList != nullptr) EnableWindow(GetDlgItem(m_peakList, id), enabled ? TRUE : FALSE);
}

void Win32View::PutPictureOnClipboard(const tavrin::Canvas& picture) {
  // CF_DIB: the header, then the rows bottom up, as every program reads it.
  BITMAPINFOHEADER header = TopDownInfo(picture).bmiHeader;
  header.biHeight = picture.Height();
  const auto width = static_cast<std::size_t>(picture.Width());
  const auto height = static_cast<std::size_t>(picture.Height());
  std::vector<unsigned char> bytes(sizeof header + width * height * 4);
  std::memcpy(bytes.data(), &header, sizeof header);
  for (std::size_t row = 0; row < height; ++row) {
    std::memcpy(bytes.data() + sizeof header + row * width * 4, picture.Pixels() + (height - 1 - row) * width,
                width * 4);
  }
  PutOnClipboard(m_dialog, CF_DIB, bytes.data(), bytes.size());
}

void Win32View::PutTextOnClipboard(std::u16string_view text) {
  std::wstring copy = Wide(text);
  PutOnClipboard(m_dialog, CF_UNICODETEXT, copy.c_str(), (copy.size() + 1) * sizeof(wchar_t));
}
