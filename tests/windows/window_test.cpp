// The real Windows window, end to end, driven from a second process as a
// user's input would reach it: its own dialogs (file dialog, message box,
// About box), its text files, the graph's pixels on the screen, cursor keys,
// and its end. Needs a display (under Wine: an X server).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/pointer_readout.h"
#include "dialog/region_report_text.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/canvas.h"
#include "tavrin/cursor_column.h"
#include "tavrin/peak_marks.h"
#include "tavrin/png_writer.h"
#include "tavrin/reference_lines.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/windows_api.h"
#include "test_support.h"
#include "win32/dialog_resource.h"
#include "win32/win32_view.h"

#include <commctrl.h>
#include <cwchar>

using namespace tavrin;

namespace {

using namespace std::chrono_literals;

// This program measures the window in device pixels, as the window itself
// (aware of the display's density by its manifest) draws in them.
const bool kDpiAware = SetProcessDPIAware() != FALSE;

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = U16(utf8);
  return std::wstring(units.begin(), units.end());
}

// A path as a user types it: backslashes.
std::wstring WindowsPath(const std::string& utf8) {
  std::wstring path = Wide(utf8);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The name box of the platform's file dialog: an edit (edt1) in the
// explorer-style layout, a combo box (cmb13) in others.
HWND NameBox(HWND dialog) {
  const HWND edit = GetDlgItem(dialog, 0x480);
  return edit != nullptr && IsWindowVisible(edit) ? edit : GetDlgItem(dialog, 0x47C);
}

// A box that opens over the main window: centred over it, moved the least
// that keeps it within the main window's work area. The window manager may
// still shift a window by its border's width after the program placed it
// (it does so with a main window wider than the screen).
void ExpectCentredOver(HWND box, HWND owner) {
  RECT placed{};
  RECT over{};
  ASSERT_TRUE(GetWindowRect(box, &placed));
  ASSERT_TRUE(GetWindowRect(owner, &over));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& area = monitor.rcWork;
  const LONG width = placed.right - placed.left;
  const LONG height = placed.bottom - placed.top;
  const LONG x = std::max(area.left, std::min(over.left + (over.right - over.left - width) / 2, area.right - width));
  const LONG y = std::max(area.top, std::min(over.top + (over.bottom - over.top - height) / 2, area.bottom - height));
  constexpr LONG kBorder = 2;
  EXPECT_LE(std::abs(placed.left - x), kBorder)
      << placed.left << ", main window from " << over.left << " to " << over.right;
  EXPECT_LE(std::abs(placed.top - y), kBorder)
      << placed.top << ", main window from " << over.top << " to " << over.bottom;
}

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

std::wstring TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

// The clipboard's Unicode text, or nothing when it holds none.
std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::wstring copied;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      copied = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return copied;
}

// OK of a dialog box, as its button reports a click.
void ClickOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Puts `text` into the box `id` of a dialog, whole.
void PutText(HWND dialog, int id, const wchar_t* text) {
  SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Waits until the window is gone, for 30 s at the most.
void WaitGone(HWND window) {
  for (int i = 0; i < 600 && IsWindow(window); ++i) std::this_thread::sleep_for(50ms);
}

struct Found {
  DWORD process;
  std::wstring title;
  HWND except;
  HWND window;
  // Looked for by its window class instead, when set.
  const wchar_t* windowClass = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM context) {
  auto& found = *reinterpret_cast<Found*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != found.process || window == found.except || !IsWindowVisible(window)) return TRUE;
  if (found.windowClass != nullptr) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, found.windowClass) != 0) return TRUE;
  } else if (TextOf(window) != found.title) {
    return TRUE;
  }
  found.window = window;
  return FALSE;
}

// The program under test, started afresh for each test and ended with it.
class Program {
 public:
  Program() {
    std::wstring commandLine = L"\"" + BesideThisProgram(L"tavrin-data-processor.exe") + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &m_process)) {
      throw std::runtime_error("cannot start tavrin-data-processor.exe");
    }
    main = WaitForWindow(L"Tavrin data processor");
    // The pointer away from the window, which opens where a new display has
    // it (the middle, on the graph): resting there, it would bring up the
    // pointer tip over the pixels the tests look at. The platform moves it
    // for the program in front.
    if (main != nullptr) {
      SetForegroundWindow(main);
      SetCursorPos(0, 0);
    }
  }
  ~Program() {
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 99);
    WaitForSingleObject(m_process.hProcess, 10000);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }

  // A visible top-level window of the program with this title, other than
  // `except`; nullptr if none came within a generous time.
  HWND WaitForWindow(const std::wstring& title, HWND except = nullptr) const {
    return WaitFor(Found{m_process.dwProcessId, title, except, nullptr});
  }

  // The graph's context menu, opened by a right click on the frame (the
  // platform turns the button's release into the menu's request), and its
  // item with this access key chosen by the key, as a user chooses it.
  void ChooseFromGraphMenu(WPARAM key) const {
    const HWND frame = Item(IDC_GRAPH);
    RECT client{};
    GetClientRect(frame, &client);
    const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
    PostMessageW(frame, WM_RBUTTONDOWN, MK_RBUTTON, middle);
    PostMessageW(frame, WM_RBUTTONUP, 0, middle);
    Found popup{m_process.dwProcessId, L"", nullptr, nullptr};
    popup.windowClass = L"#32768";  // the platform's pop-up menu
    const HWND menu = WaitFor(popup);
    ASSERT_NE(menu, nullptr) << "no graph menu";
    PostMessageW(menu, WM_KEYDOWN, key, 1);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
  }

  HWND Item(int id) const { return GetDlgItem(main, id); }
  // A cursor slider's position.
  int Position(int id) const { return static_cast<int>(SendMessageW(Item(id), TBM_GETPOS, 0, 0)); }
  // Both cursors at a and b: their sliders, and the boxes that show them.
  testing::AssertionResult CursorsAt(int a, int b) const {
    const std::wstring boxA = Text(IDC_CURSOR_A_POS);
    const std::wstring boxB = Text(IDC_CURSOR_B_POS);
    if (Position(IDC_CURSOR_A) == a && Position(IDC_CURSOR_B) == b && boxA == std::to_wstring(a) &&
        boxB == std::to_wstring(b)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "A at " << Position(IDC_CURSOR_A) << ", its box \""
                                       << std::string(boxA.begin(), boxA.end()) << "\"; B at " << Position(IDC_CURSOR_B)
                                       << ", its box \"" << std::string(boxB.begin(), boxB.end()) << "\"";
  }
  // The program's message box over its main window: its text, once OK has
  // closed it; nothing when none came.
  std::optional<std::wstring> AnswerMessageBox() const {
    const HWND box = WaitForWindow(L"Tavrin data processor", main);
    if (box == nullptr) return std::nullopt;
    const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));  // the platform's text item
    ClickOk(box);
    WaitGone(box);
    return text;
  }
  // OK of a box of the program's: true once the box is gone and what its OK
  // asked of the window is done.
  bool CloseWithOk(HWND box) const {
    ClickOk(box);
    WaitGone(box);
    Settle();
    return !IsWindow(box);
  }
  std::wstring Text(int id) const { return TextOf(Item(id)); }
  // A command of the graph menu, as the menu reports it.
  void Command(int id) const { PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // Copy Region Report: what it put on the clipboard.
  std::wstring CopyRegionReport() const {
    Command(ID_GRAPH_COPY_REPORT);
    Settle();
    return ClipboardText();
  }
  // A click of a push button, as the button itself reports it.
  void Click(int id) const { PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
  void Key(int id, WPARAM key) const {
    PostMessageW(Item(id), WM_KEYDOWN, key, 1);
    PostMessageW(Item(id), WM_KEYUP, key, 0xC0000001);
  }
  // Waits until the program has handled everything posted to it so far, and
  // painted: a marker posted behind the rest (a new text limit for the
  // Duration box, which nobody types into) must have taken effect, since a
  // thread's posted messages are handled in order.
  void Settle() const {
    static WPARAM marker = 100000;
    ++marker;
    const HWND box = Item(IDC_DURATION);
    PostMessageW(box, EM_SETLIMITTEXT, marker, 0);
    LRESULT limit = 0;
    for (int i = 0; i < 600 && IsWindow(box); ++i) {
      limit = SendMessageW(box, EM_GETLIMITTEXT, 0, 0);
      if (static_cast<WPARAM>(limit) == marker) break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(static_cast<WPARAM>(limit), marker) << "the window handled nothing posted for 30 s";
    RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

  // Open: the real file dialog, the name put into its name box, then OK.
  void Open(const std::string& path) const {
    Click(IDC_OPEN);
    const HWND dialog = WaitForWindow(L"Open");
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    // The name box of the platform's file dialog (a combo box, 0x47C, or an
    // edit, 0x480, in the older layout).
    HWND name = NameBox(dialog);
    ASSERT_NE(name, nullptr) << "no name box in the file dialog";
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(path).c_str()));
    ClickOk(dialog);
    WaitGone(dialog);
    Settle();
  }

  bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD WaitForExit() const {
    WaitForSingleObject(m_process.hProcess, 20000);
    DWORD status = 259;
    GetExitCodeProcess(m_process.hProcess, &status);
    return status;
  }

  HWND main = nullptr;

 private:
  HWND WaitFor(Found found) const {
    for (int i = 0; i < 300; ++i) {
      EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&found));
      if (found.window != nullptr) return found.window;
      std::this_thread::sleep_for(100ms);
    }
    return nullptr;
  }

  PROCESS_INFORMATION m_process{};
};

// Keys typed into a control: the characters its keys give.
void Type(HWND control, const std::wstring& text) {
  for (const wchar_t c : text) PostMessageW(control, WM_CHAR, c, 1);
}

std::string PeakSpectrum(std::int32_t duration) {
  return SpectrumFile(duration, [](int n) { return 50 + (n * 37) % 400 + (n > 500 && n < 520 ? 3000 : 0); });
}

SpectrumRecord Record(const std::string& path);

// Copy Region Report's text for the spectrum at `path`, named as the file
// dialog gave it, with its time.
std::wstring ExpectedRegionReport(const std::string& path, std::int32_t a, std::int32_t b, std::int64_t modified,
                                  const std::optional<Calibration>& calibration = std::nullopt) {
  const std::wstring shown = WindowsPath(path);
  const std::u16string text =
      RegionReportClipboardText(std::u16string(shown.begin(), shown.end()), a, b, Record(path), modified, calibration);
  return std::wstring(text.begin(), text.end());
}

SpectrumRecord Record(const std::string& path) {
  SpectrumRecord record{};
  LoadSpectrumFile(U16(path), record);
  return record;
}

// The frame's pixels as the screen shows them.
std::vector<Color> ScreenPixels(HWND frame, int& width, int& height) {
  RECT rect{};
  GetWindowRect(frame, &rect);
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  std::vector<Color> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto* from = static_cast<const Color*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = from[i] & 0x00FFFFFFu;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
  return TRUE;
}

// The frame's pixels that a text control's rectangle covers.
std::vector<bool> CoveredByTexts(HWND dialog, HWND frame) {
  RECT area{};
  GetWindowRect(frame, &area);
  const LONG width = area.right - area.left;
  std::vector<bool> covered(static_cast<std::size_t>(width) * static_cast<std::size_t>(area.bottom - area.top));
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (const HWND child : children) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    RECT rect{};
    RECT overlap{};
    if (child == frame || _wcsicmp(name, L"Static") != 0 || !GetWindowRect(child, &rect) ||
        !IntersectRect(&overlap, &rect, &area)) {
      continue;
    }
    for (LONG y = overlap.top; y < overlap.bottom; ++y) {
      for (LONG x = overlap.left; x < overlap.right; ++x) {
        covered[static_cast<std::size_t>((y - area.top) * width + (x - area.left))] = true;
      }
    }
  }
  return covered;
}

}  // namespace

// The window with a spectrum of one peak open: run.dat of 60 s, written at
// 2024-02-29T12:34:56Z.
class WindowWithRun : public testing::Test {
 protected:
  static constexpr std::int64_t kWritten = 1709210096;

  void SetUp() override {
    WriteBytes(dir / "run.dat", PeakSpectrum(60));
    ASSERT_TRUE(SetModificationTime(dir / "run.dat", kWritten));
    ASSERT_NE(program.main, nullptr);
    program.Open(dir / "run.dat");
  }

  TempDir dir;
  Program program;
};

TEST(Window, OpensThroughTheFileDialogWritesTheConvertersFileAndShowsTheGraph) {
  TempDir dir;
  const std::string spectrum = PeakSpectrum(1800);
  WriteBytes(dir / "run.dat", spectrum);
  ASSERT_EQ(RunProgram("tavrin-convert.exe", {dir / "run.dat"}).status, 0u);
  const std::string converted = ReadBytes(dir / "run.dat.1800s.txt");
  std::remove((dir / "run.dat.1800s.txt").c_str());

  Program program;
  ASSERT_NE(program.main, nullptr);
  program.Open(dir / "run.dat");
  EXPECT_EQ(ReadBytes(dir / "run.dat.1800s.txt"), converted);
  EXPECT_TRUE(program.Text(IDC_DURATION) == L"1800");
  const SpectrumRecord record = Record(dir / "run.dat");
  EXPECT_TRUE(program.Text(IDC_UPPER_EDGE) == L"Upper edge = " + std::to_wstring(record.upperEdge));

  // The frame shows exactly the renderer's picture at the frame's size.
  SetForegroundWindow(program.main);
  SetCursorPos(0, 0);  // the pointer tip, which the pointer on the graph shows, covers pixels
  program.Settle();
  int width = 0, height = 0;
  std::vector<Color> shown = ScreenPixels(program.Item(IDC_GRAPH), width, height);
  ASSERT_TRUE(kDpiAware);
  ASSERT_GT(width, 100);
  Canvas expected(width, height);
  GraphOptions options;  // as the window opens: labels on, cursors at the ends
  options.ticks = true;
  options.cursorA = 1;
  options.cursorB = 1024;
  RenderGraph(expected, record, options);
  // Where the layout's rounding makes a text (the axis labels) overlap the
  // frame, at most its last row at some densities, the text is on top.
  const std::vector<bool> covered = CoveredByTexts(program.main, program.Item(IDC_GRAPH));
  std::size_t differing = 0;
  std::size_t hidden = 0;
  // The display may show the painted frame a little later than the program
  // painted it (Wine hands window contents to X on its own schedule): the
  // screen is looked at until it matches, for up to 20 s.
  for (int look = 0; look < 100; ++look) {
    differing = 0;
    hidden = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (covered[i]) {
        ++hidden;
      } else if (shown[i] != (expected.Pixels()[i] & 0x00FFFFFFu)) {
        ++differing;
      }
    }
    if (differing == 0) break;
    std::this_thread::sleep_for(200ms);
    shown = ScreenPixels(program.Item(IDC_GRAPH), width, height);
  }
  EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels, " << width << " x " << height;
  EXPECT_LE(hidden, static_cast<std::size_t>(width)) << "more than a row under other controls";
}

TEST(Window, CursorKeysMoveCursorAAndResultFollows) {
  TempDir dir;
  const std::string spectrum = PeakSpectrum(600);
  WriteBytes(dir / "run.dat", spectrum);
  Program program;
  ASSERT_NE(program.main, nullptr);
  program.Open(dir / "run.dat");
  for (int i = 0; i < 5; ++i) program.Key(IDC_CURSOR_A, VK_RIGHT);
  program.Key(IDC_CURSOR_A, VK_NEXT);  // a page: ten channels
  program.Settle();
  EXPECT_TRUE(program.Text(IDC_CURSOR_A_POS) == L"16");
  const std::u16string summary = FormatRegionSummary(16, 1024, Record(dir / "run.dat"));
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));
}

TEST(Window, AShortFileGetsItsBoxAndTheWindowLivesOn) {
  TempDir dir;
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));
  Program program;
  ASSERT_NE(program.main, nullptr);
  program.Open(dir / "short.dat");
  EXPECT_TRUE(program.AnswerMessageBox() == std::wstring(L"The length of the file is not right!"));
  program.Settle();
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.Text(IDC_FILE_PATH) == WindowsPath(dir / "short.dat"));
  EXPECT_TRUE(program.Text(IDC_DURATION).empty());
}

TEST(Window, AboutBoxByButtonAndWindowMenuThenEscEndsTheProgramWithStatusZero) {
  Program program;
  ASSERT_NE(program.main, nullptr);
  program.Click(IDC_ABOUT);
  const HWND about = program.WaitForWindow(L"About Tavrin data processor.v4 (Pell)");
  ASSERT_NE(about, nullptr);
  ExpectCentredOver(about, program.main);
  PostMessageW(GetDlgItem(about, IDOK), WM_KEYDOWN, VK_ESCAPE, 1);
  WaitGone(about);
  EXPECT_FALSE(IsWindow(about));
  EXPECT_TRUE(program.Running());
  // The same box from the window menu's own item, with the main window
  // half past the work area's right edge: the box stays within it.
  RECT main{};
  GetWindowRect(program.main, &main);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(program.main, MONITOR_DEFAULTTONEAREST), &monitor);
  SetWindowPos(program.main, nullptr, monitor.rcWork.right - (main.right - main.left) / 2, main.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  program.Settle();
  PostMessageW(program.main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  const HWND again = program.WaitForWindow(L"About Tavrin data processor.v4 (Pell)");
  ASSERT_NE(again, nullptr) << "no About box from the window menu";
  ExpectCentredOver(again, program.main);
  RECT placed{};
  GetWindowRect(again, &placed);
  EXPECT_LE(placed.right, monitor.rcWork.right);
  ClickOk(again);
  WaitGone(again);
  EXPECT_FALSE(IsWindow(again));
  program.Key(IDC_EXIT, VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

// The template built for the platform: every control at the pixels of its
// dialog units in the dialog's own font, with the design's window class and
// style, and Tab visiting the tab stops in template order.
TEST(WindowTemplate, ControlsSitAtTheirDialogUnitsWithTheDesignsStyles) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const std::vector<std::uint16_t> words = BuildDialogResource(MainDialogTemplate());
  const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                 reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr,
                                                 [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  // (The platform adds the 3-D look and sibling clipping of its own.)
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongW(dialog, GWL_STYLE)) & ~std::uint32_t{WS_CLIPSIBLINGS | DS_3DLOOK},
            0x90CA00C8u);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongW(dialog, GWL_EXSTYLE)) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);

  const DialogTemplate& main = MainDialogTemplate();
  for (std::size_t i = 0; i < main.controlCount; ++i) {
    const ControlTemplate& control = main.controls[i];
    if (control.id == IDC_STATIC) continue;
    const HWND item = GetDlgItem(dialog, control.id);
    ASSERT_NE(item, nullptr) << control.id;
    // Place and size are each turned into pixels, as the platform makes a
    // control: the right edge is the left plus the width in pixels.
    RECT expected{control.x, control.y, control.width, control.height};
    MapDialogRect(dialog, &expected);
    expected.right += expected.left;
    expected.bottom += expected.top;
    RECT actual{};
    GetWindowRect(item, &actual);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_TRUE(EqualRect(&expected, &actual)) << "control " << control.id << ": (" << actual.left << ", "
                                                << actual.top << ", " << actual.right << ", " << actual.bottom
                                                << ") instead of (" << expected.left << ", " << expected.top << ", "
                                                << expected.right << ", " << expected.bottom << ")";
  }
  // The design's style values, control by control (the platform may add
  // bits of its own to some classes: only the design's are compared).
  const struct {
    int id;
    const wchar_t* windowClass;
    std::uint32_t style;
  } styles[] = {
      {IDC_EXIT, L"Button", 0x50010000},          {IDC_GRAPH, L"Static", 0x50000007},
      {IDC_FILE_PATH, L"Edit", 0x58810080},        {IDC_CONVERT_ON_OPEN, L"Button", 0x50010003},
      {IDC_UPPER_EDGE, L"Static", 0x50020000},     {IDC_RESULT, L"Edit", 0x50810084},
      {IDC_RAW_DATA, L"Edit", 0x50A10084},         {IDC_DURATION, L"Edit", 0x50810081},
      {IDC_CURSOR_A_POS, L"Edit", 0x58810081},     {IDC_CURSOR_A, L"msctls_trackbar32", 0x50010018},
      {IDC_CURSOR_B, L"msctls_trackbar32", 0x50010018},
  };
  for (const auto& c : styles) {
    const HWND item = GetDlgItem(dialog, c.id);
    wchar_t name[64] = {};
    GetClassNameW(item, name, 64);
    EXPECT_EQ(_wcsicmp(name, c.windowClass), 0) << c.id;
    // A 3-D dialog draws an edit box's border as a sunken client edge.
    std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongW(item, GWL_STYLE));
    if ((static_cast<std::uint32_t>(GetWindowLongW(item, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE) != 0) style |= WS_BORDER;
    EXPECT_EQ(style & c.style, c.style) << c.id;
  }

  // What the shell dialog font became here, and its base units.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW face{};
  GetObjectW(font, sizeof face, &face);
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  std::printf("dialog font: %ls, %ld px high; base units %ld x %ld\n", face.lfFaceName, static_cast<long>(face.lfHeight),
              static_cast<long>(units.right), static_cast<long>(units.bottom));
  EXPECT_GT(units.right, 0);

  const int order[] = {IDC_EXIT,      IDC_ABOUT,  IDC_CONVERT_ON_OPEN, IDC_OPEN,     IDC_CONNECT_POINTS, IDC_SHOW_GRID,
                       IDC_SHOW_LABEL, IDC_RESULT, IDC_RAW_DATA,        IDC_DURATION, IDC_CURSOR_B,       IDC_CURSOR_A};
  const std::size_t stops = sizeof order / sizeof order[0];
  HWND at = GetDlgItem(dialog, IDC_EXIT);
  for (std::size_t i = 1; i <= stops; ++i) {
    at = GetNextDlgTabItem(dialog, at, FALSE);
    EXPECT_EQ(GetDlgCtrlID(at), order[i % stops]) << "tab stop " << i;
  }
  DestroyWindow(dialog);
}

// The Region Report window's text box, built from its template as the
// program builds it: the "±" of its net area is a glyph of the box's own
// font (the shell dialog font), and the box keeps it.
TEST(WindowTemplate, TheReportWindowsFontHasThePlusMinusSign) {
  const std::vector<std::uint16_t> words = BuildDialogResource(RegionReportDialogTemplate());
  const HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                 reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr,
                                                 [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(window, nullptr);
  const HWND text = GetDlgItem(window, IDC_REGION_REPORT_TEXT);
  ASSERT_NE(text, nullptr);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW face{};
  GetObjectW(font, sizeof face, &face);
  const HDC dc = GetDC(text);
  const HGDIOBJ before = SelectObject(dc, font);
  WORD glyph = 0;
  EXPECT_EQ(GetGlyphIndicesW(dc, L"\u00B1", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS), 1u);
  EXPECT_NE(glyph, 0xFFFF) << "no \u00B1 in " << ToUtf8(std::u16string(face.lfFaceName, face.lfFaceName + wcslen(face.lfFaceName)));
  SelectObject(dc, before);
  ReleaseDC(text, dc);

  SpectrumRecord record{};
  record.words[0] = 100;
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = n == 500 ? 180 : 100;
  const std::u16string report = RegionReportWindowText(499, 501, &record, std::nullopt);
  ASSERT_NE(report.find(u'\u00B1'), std::u16string::npos);
  const std::wstring shown(report.begin(), report.end());
  SetWindowTextW(text, shown.c_str());
  EXPECT_TRUE(TextOf(text) == shown);
  DestroyWindow(window);
}

namespace {

// Save Graph As from the graph menu's command, this name typed into the
// platform's save dialog.
testing::AssertionResult SaveGraphAs(const Program& program, const std::string& name) {
  program.Command(ID_GRAPH_SAVE_AS);
  HWND save = nullptr;
  for (const wchar_t* title : {L"Save As", L"Save"}) {
    if (save == nullptr) save = program.WaitForWindow(title);
  }
  if (save == nullptr) return testing::AssertionFailure() << "no save dialog";
  SendMessageW(NameBox(save), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(name).c_str()));
  ClickOk(save);
  WaitGone(save);
  program.Settle();
  return testing::AssertionSuccess();
}

}  // namespace

// Copy Graph puts exactly the frame's picture on the clipboard, and Save
// Graph As writes the same picture as the converter's --png of that size.
TEST_F(WindowWithRun, CopyGraphAndSaveGraphAsHoldTheGraphsPixels) {
  RECT frame{};
  GetClientRect(program.Item(IDC_GRAPH), &frame);
  GraphOptions options;
  options.ticks = true;
  Canvas expected(frame.right, frame.bottom);
  RenderGraph(expected, Record(dir / "run.dat"), options);

  program.Command(ID_GRAPH_COPY);
  program.Settle();
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* dib = static_cast<const BITMAPINFOHEADER*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biWidth, frame.right);
  EXPECT_EQ(dib->biHeight, frame.bottom);  // bottom-up rows
  EXPECT_EQ(dib->biBitCount, 32);
  const auto* rows = reinterpret_cast<const Color*>(reinterpret_cast<const unsigned char*>(dib) + dib->biSize);
  std::size_t differing = 0;
  for (LONG y = 0; y < frame.bottom; ++y) {
    for (LONG x = 0; x < frame.right; ++x) {
      const Color copied = rows[static_cast<std::size_t>((frame.bottom - 1 - y) * frame.right + x)] & 0x00FFFFFFu;
      if (copied != (expected.Pixels()[y * frame.right + x] & 0x00FFFFFFu)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
  GlobalUnlock(GetClipboardData(CF_DIB));
  CloseClipboard();

  ASSERT_TRUE(SaveGraphAs(program, dir / "graph"));
  const std::string size = std::to_string(frame.right) + "x" + std::to_string(frame.bottom);
  ASSERT_EQ(RunProgram("tavrin-convert.exe", {"--no-convert", "--ticks", "--size", size, "--png", dir / "converter.png",
                                              dir / "run.dat"})
                .status,
            0u);
  EXPECT_EQ(ReadBytes(dir / "graph.png"), ReadBytes(dir / "converter.png"));  // ".png" added to the typed name
}

// Copy Region Report puts the CSV header and the row of the shown file and
// cursors on the clipboard, as two CR LF lines.
TEST_F(WindowWithRun, CopyRegionReportGivesTheHeaderAndTheRow) {
  for (int i = 0; i < 3; ++i) program.Key(IDC_CURSOR_A, VK_NEXT);  // channel 31
  program.Settle();
  const std::wstring copied = program.CopyRegionReport();
  ASSERT_FALSE(copied.empty());
  EXPECT_TRUE(copied == ExpectedRegionReport(dir / "run.dat", 31, 1024, kWritten));
  // The row has the time the file was written, before the limits.
  EXPECT_NE(copied.find(L"\t2024-02-29T12:34:56Z\t"), std::wstring::npos);
}

namespace {

// How many of the frame's screen pixels differ from the renderer's picture.
std::size_t DifferingFromRenderer(const Program& program, const SpectrumRecord& record, const GraphOptions& options,
                                  const ScaledBackground* background, const ReferenceLines* lines = nullptr) {
  int width = 0, height = 0;
  const std::vector<Color> shown = ScreenPixels(program.Item(IDC_GRAPH), width, height);
  Canvas expected(width, height);
  RenderGraph(expected, record, options, background, lines);
  const std::vector<bool> covered = CoveredByTexts(program.main, program.Item(IDC_GRAPH));
  std::size_t differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!covered[i] && shown[i] != (expected.Pixels()[i] & 0x00FFFFFFu)) ++differing;
  }
  return differing;
}

// The left button at a column of the frame's client area, as the platform
// delivers it to the window under the pointer (posted, so a window of
// another program on top cannot take it; the frame's hit test, which lets
// the platform deliver real clicks to it, is checked apart).
void Mouse(HWND frame, UINT message, int column, WPARAM buttons) {
  RECT rect{};
  GetClientRect(frame, &rect);
  PostMessageW(frame, message, buttons, MAKELPARAM(column, rect.bottom / 2));
}

// The same, once the frame shows the picture (or after a few seconds): the
// window is brought to the front and painted first.
std::size_t DifferingOnceShown(const Program& program, const SpectrumRecord& record, const GraphOptions& options,
                               const ScaledBackground* background = nullptr, const ReferenceLines* lines = nullptr) {
  std::size_t differing = 0;
  for (int i = 0; i < 50; ++i) {
    SetForegroundWindow(program.main);
    SetCursorPos(0, 0);  // the pointer tip, which the pointer on the graph shows, covers pixels
    program.Settle();
    differing = DifferingFromRenderer(program, record, options, background, lines);
    if (differing == 0) break;
  }
  return differing;
}

}  // namespace

// The graph menu's check item draws the curve on the logarithmic scale, and
// a left press and drag on the graph move the nearer cursor.
TEST_F(WindowWithRun, LogarithmicScaleAndTheMouseOnTheGraph) {
  const SpectrumRecord record = Record(dir / "run.dat");
  SetForegroundWindow(program.main);
  GraphOptions options;
  options.ticks = true;
  program.Command(ID_GRAPH_LOG_SCALE);
  program.Settle();
  options.logarithmic = true;
  EXPECT_EQ(DifferingOnceShown(program, record, options), 0u);

  const HWND frame = program.Item(IDC_GRAPH);
  RECT rect{};
  GetClientRect(frame, &rect);
  const int width = rect.right;
  // Cursor A on column 0, B on `width`: a press at a third takes A, to the
  // first channel whose line is on that column (or nearest to it).
  // The frame, a static control, takes the pointer instead of passing it through.
  EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, 0), HTCLIENT);
  Mouse(frame, WM_LBUTTONDOWN, width / 3, MK_LBUTTON);
  program.Settle();
  const auto nearest = [&](int column) {
    int best = 1;
    for (int p = 1; p <= 1024; ++p) {
      if (std::abs(width * p / 1024 - column) < std::abs(width * best / 1024 - column)) best = p;
    }
    return best;
  };
  EXPECT_EQ(program.Position(IDC_CURSOR_A), nearest(width / 3));
  // Held and moved, past the right edge: A follows to the last channel.
  Mouse(frame, WM_MOUSEMOVE, width / 2, MK_LBUTTON);
  program.Settle();
  EXPECT_EQ(program.Position(IDC_CURSOR_A), nearest(width / 2));
  Mouse(frame, WM_MOUSEMOVE, width + 20, MK_LBUTTON);
  program.Settle();
  EXPECT_EQ(program.Position(IDC_CURSOR_A), 1024);
  Mouse(frame, WM_LBUTTONUP, width + 20, 0);
  Mouse(frame, WM_MOUSEMOVE, width / 4, 0);  // no button: nothing moves
  program.Settle();
  EXPECT_EQ(program.Position(IDC_CURSOR_A), 1024);
  EXPECT_EQ(program.Position(IDC_CURSOR_B), 1024);
  EXPECT_TRUE(program.Text(IDC_CURSOR_A_POS) == L"1024");
  // Both at the end: A is taken, to a quarter.
  Mouse(frame, WM_LBUTTONDOWN, width / 4, MK_LBUTTON);
  Mouse(frame, WM_LBUTTONUP, width / 4, 0);
  program.Settle();
  const int a = nearest(width / 4);
  EXPECT_EQ(program.Position(IDC_CURSOR_A), a);
  EXPECT_TRUE(program.Text(IDC_CURSOR_A_POS) == std::to_wstring(a));
  const std::u16string summary = FormatRegionSummary(a, 1024, record);
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));
  options.cursorA = a;
  EXPECT_EQ(DifferingOnceShown(program, record, options), 0u);
}

// The background spectrum by the graph menu's access keys: loaded through
// the platform's file dialog, the frame shows the spectrum less it over the
// grey background and Copy Region Report gives the difference's report;
// unchecked, the spectrum itself over it; removed, all as before. One whose
// time is 0 gets its box, and the one loaded stays.
TEST_F(WindowWithRun, BackgroundLoadedSubtractedAndRemovedByTheMenuKeys) {
  WriteBytes(dir / "room.dat", SpectrumFile(120, [](int n) { return 30 + (n > 600 && n < 620 ? 800 : 0); }));
  WriteBytes(dir / "still.dat", SpectrumFile(0, [](int n) { return n; }));
  const SpectrumRecord record = Record(dir / "run.dat");
  const SpectrumRecord room = Record(dir / "room.dat");
  const Result<ScaledBackground> scaled = ScaleBackground(record.words, room.words);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->scale, 0.5);
  const auto load = [&](const std::string& path) {
    program.ChooseFromGraphMenu('B');
    const HWND dialog = program.WaitForWindow(L"Open");
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    SendMessageW(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(path).c_str()));
    ClickOk(dialog);
    WaitGone(dialog);
    program.Settle();
  };
  const std::wstring shownPath = WindowsPath(dir / "run.dat");
  const auto report = [&](const ScaledBackground* background) {
    const std::u16string text = RegionReportClipboardText(std::u16string(shownPath.begin(), shownPath.end()), 1,
                                                          1024, record, kWritten, std::nullopt, background);
    return std::wstring(text.begin(), text.end());
  };
  GraphOptions options;
  options.ticks = true;
  const std::u16string summary = FormatRegionSummary(1, 1024, record);

  load(dir / "room.dat");
  options.subtractBackground = true;
  EXPECT_EQ(DifferingOnceShown(program, record, options, &*scaled), 0u);
  EXPECT_TRUE(program.CopyRegionReport() == report(&*scaled));
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));

  program.ChooseFromGraphMenu('T');
  program.Settle();
  options.subtractBackground = false;
  EXPECT_EQ(DifferingOnceShown(program, record, options, &*scaled), 0u);
  EXPECT_TRUE(program.CopyRegionReport() == report(nullptr));

  load(dir / "still.dat");
  const std::optional<std::wstring> refused = program.AnswerMessageBox();
  ASSERT_TRUE(refused.has_value()) << "no message box";
  EXPECT_TRUE(*refused == L"The background spectrum cannot be used:\r\n" + WindowsPath(dir / "still.dat") +
                              L"\r\n\r\nIts duration is 0 s: a background spectrum needs a positive one.");
  program.Settle();
  EXPECT_EQ(DifferingOnceShown(program, record, options, &*scaled), 0u);

  program.ChooseFromGraphMenu('G');
  program.Settle();
  options.subtractBackground = false;
  EXPECT_EQ(DifferingOnceShown(program, record, options), 0u);
  EXPECT_TRUE(program.CopyRegionReport() == ExpectedRegionReport(dir / "run.dat", 1, 1024, kWritten));
  EXPECT_TRUE(program.Running());
}

// Set Cursors: the platform's dialog from the box's template; a bad value
// gets the message box and the dialog stays, good ones move both sliders.
TEST_F(WindowWithRun, SetCursorsTakesTypedChannelsAndRefusesABadOne) {
  program.Command(ID_GRAPH_SET_CURSORS);
  const HWND box = program.WaitForWindow(L"Set Cursors");
  ASSERT_NE(box, nullptr) << "no Set Cursors box";
  EXPECT_TRUE(TextOf(GetDlgItem(box, IDC_SET_CURSOR_A)) == L"1");
  EXPECT_TRUE(TextOf(GetDlgItem(box, IDC_SET_CURSOR_B)) == L"1024");
  PutText(box, IDC_SET_CURSOR_A, L"662");
  PutText(box, IDC_SET_CURSOR_B, L"2000");
  ClickOk(box);
  ASSERT_TRUE(program.AnswerMessageBox().has_value()) << "no message box";
  EXPECT_TRUE(IsWindowVisible(box)) << "the box stays open";
  EXPECT_EQ(program.Position(IDC_CURSOR_B), 1024);
  PutText(box, IDC_SET_CURSOR_B, L"301");
  EXPECT_TRUE(program.CloseWithOk(box));
  EXPECT_TRUE(program.CursorsAt(662, 301));
  const std::u16string summary = FormatRegionSummary(662, 301, Record(dir / "run.dat"));
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));
}

// Energy Calibration: the platform's dialog from the box's template; a bad
// a1 gets the message box and the dialog stays; a good calibration is kept,
// so Set Cursors takes energies and Copy Region Report has the keV columns.
TEST_F(WindowWithRun, EnergyCalibrationThenCursorsByEnergyAndTheReportInKeV) {
  program.Command(ID_GRAPH_ENERGY_CALIBRATION);
  const HWND box = program.WaitForWindow(L"Energy Calibration");
  ASSERT_NE(box, nullptr) << "no Energy Calibration box";
  for (const int id : {IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2}) {
    EXPECT_TRUE(TextOf(GetDlgItem(box, id)).empty()) << id;
  }
  // The focus of the box's thread: on a0 when it opens, on the refused box after a refusal.
  const auto focusComesTo = [&](int id) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    for (int i = 0; i < 100; ++i) {
      if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus == GetDlgItem(box, id)) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(focusComesTo(IDC_CALIBRATION_A0));
  PutText(box, IDC_CALIBRATION_A0, L"0");
  PutText(box, IDC_CALIBRATION_A1, L"-0.5");
  ClickOk(box);
  ASSERT_TRUE(program.AnswerMessageBox().has_value()) << "no message box";
  EXPECT_TRUE(IsWindowVisible(box)) << "the box stays open";
  EXPECT_TRUE(focusComesTo(IDC_CALIBRATION_A1));
  PutText(box, IDC_CALIBRATION_A1, L"0.5");
  ClickOk(box);
  WaitGone(box);
  ASSERT_FALSE(IsWindow(box));

  // E(n) = n / 2: 331 keV is channel 662; 10.25 keV lies half-way between
  // 20 and 21, and takes the smaller.
  program.Command(ID_GRAPH_SET_CURSORS);
  const HWND cursors = program.WaitForWindow(L"Set Cursors");
  ASSERT_NE(cursors, nullptr) << "no Set Cursors box";
  PutText(cursors, IDC_SET_CURSOR_A, L"331 keV");
  PutText(cursors, IDC_SET_CURSOR_B, L"10.25keV");
  ASSERT_TRUE(program.CloseWithOk(cursors));
  EXPECT_TRUE(program.CursorsAt(662, 20));

  const std::wstring copied = program.CopyRegionReport();
  ASSERT_FALSE(copied.empty());
  EXPECT_NE(copied.find(L"\tdetection_limit_per_s\tleft_keV\tright_keV\tcentroid_keV\tfwhm_keV\r\n"), std::wstring::npos);
  EXPECT_NE(copied.find(L"\t2024-02-29T12:34:56Z\t"), std::wstring::npos);
  EXPECT_NE(copied.find(L"\t10\t331\t"), std::wstring::npos);
  EXPECT_TRUE(copied == ExpectedRegionReport(dir / "run.dat", 662, 20, kWritten, Calibration{0, 0.5, 0}));
}

namespace {

// Waits until the control's text is `text`, for 15 s at the most.
bool TextComes(HWND control, const std::wstring& text) {
  for (int i = 0; i < 300 && TextOf(control) != text; ++i) std::this_thread::sleep_for(50ms);
  return TextOf(control) == text;
}

// A push button of a box clicked, as the button reports it.
void ClickButton(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// The box's picture as the screen shows it, saved for a person to look at
// when TAVRIN_SHOT_DIR names a folder.
void SaveShot(HWND box, const char* name) {
  const char* folder = std::getenv("TAVRIN_SHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  RedrawWindow(box, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  int width = 0;
  int height = 0;
  const std::vector<Color> pixels = ScreenPixels(box, width, height);
  Canvas picture(width, height);
  std::copy(pixels.begin(), pixels.end(), picture.Pixels());
  WritePng(picture, U16(std::string(folder) + "/" + name + "-wine.png"));
}

}  // namespace

// Energy Calibration's Load and Save: the platform's file dialogs owned by
// the box, the file written whole; "A0,A1,A2" pasted into a box fills the
// three; a file that is no calibration gets the program's message box and
// leaves the boxes; OK then takes what Load and the paste put there.
TEST_F(WindowWithRun, EnergyCalibrationLoadsSavesAndTakesAPaste) {
  WriteBytes(dir / "detector.calib", "tavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07\n");
  WriteBytes(dir / "numbers.txt", "0.5,2.9\n");
  program.Command(ID_GRAPH_ENERGY_CALIBRATION);
  const HWND box = program.WaitForWindow(L"Energy Calibration");
  ASSERT_NE(box, nullptr) << "no Energy Calibration box";
  const HWND a0 = GetDlgItem(box, IDC_CALIBRATION_A0);
  const HWND a1 = GetDlgItem(box, IDC_CALIBRATION_A1);
  const HWND a2 = GetDlgItem(box, IDC_CALIBRATION_A2);
  RECT client{};
  GetClientRect(box, &client);
  for (const int id : {IDC_CALIBRATION_LOAD, IDC_CALIBRATION_SAVE}) {
    const HWND button = GetDlgItem(box, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(TextOf(button) == (id == IDC_CALIBRATION_LOAD ? L"&Load..." : L"&Save..."));
    RECT rect{};
    GetWindowRect(button, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom) << id;
  }
  SaveShot(box, "energy-calibration");

  ClickButton(box, IDC_CALIBRATION_LOAD);
  const HWND open = program.WaitForWindow(L"Open", box);
  ASSERT_NE(open, nullptr) << "no file dialog";
  EXPECT_EQ(GetWindow(open, GW_OWNER), box);
  SendMessageW(NameBox(open), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(dir / "detector.calib").c_str()));
  ClickOk(open);
  WaitGone(open);
  EXPECT_TRUE(TextComes(a0, L"-1.25"));
  EXPECT_TRUE(TextOf(a1) == L"0.2913");
  EXPECT_TRUE(TextOf(a2) == L"1e-07");

  // Pasted over a1's text, as --fit-calib printed it.
  const std::wstring pasted = L"0.810019837688825,2.8975435627179165,3.982915178254653e-06";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  ASSERT_NE(memory, nullptr);
  std::memcpy(GlobalLock(memory), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SendMessageW(a1, EM_SETSEL, 0, -1);
  SendMessageW(a1, WM_PASTE, 0, 0);
  EXPECT_TRUE(TextComes(a2, L"3.982915178254653e-06"));
  EXPECT_TRUE(TextOf(a0) == L"0.810019837688825");
  EXPECT_TRUE(TextOf(a1) == L"2.8975435627179165");

  ClickButton(box, IDC_CALIBRATION_SAVE);
  HWND save = nullptr;
  for (const wchar_t* title : {L"Save As", L"Save"}) {
    if (save == nullptr) save = program.WaitForWindow(title, box);
  }
  ASSERT_NE(save, nullptr) << "no save dialog";
  EXPECT_EQ(GetWindow(save, GW_OWNER), box);
  SendMessageW(NameBox(save), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(dir / "saved.calib").c_str()));
  ClickOk(save);
  WaitGone(save);
  for (int i = 0; i < 300 && !Exists(dir / "saved.calib"); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ReadBytes(dir / "saved.calib"),
            "tavrin-calibration 1\na0 = 0.810019837688825\na1 = 2.8975435627179165\na2 = 3.982915178254653e-06\n");

  ClickButton(box, IDC_CALIBRATION_LOAD);
  const HWND again = program.WaitForWindow(L"Open", box);
  ASSERT_NE(again, nullptr) << "no file dialog";
  SendMessageW(NameBox(again), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowsPath(dir / "numbers.txt").c_str()));
  ClickOk(again);
  WaitGone(again);
  const std::optional<std::wstring> refused = program.AnswerMessageBox();
  ASSERT_TRUE(refused.has_value()) << "no message box";
  EXPECT_TRUE(*refused == L"The calibration file cannot be used:\r\n" + WindowsPath(dir / "numbers.txt") +
                              L"\r\n\r\nIt is not a calibration file: its first line is not \"tavrin-calibration 1\".");
  EXPECT_TRUE(TextOf(a0) == L"0.810019837688825");

  ASSERT_TRUE(program.CloseWithOk(box));
  const Calibration fitted{0.810019837688825, 2.8975435627179165, 3.982915178254653e-06};
  EXPECT_TRUE(program.CopyRegionReport() == ExpectedRegionReport(dir / "run.dat", 1, 1024, kWritten, fitted));
}

namespace {

// The dialog proc of a window made only to hold the main template's controls.
INT_PTR CALLBACK HoldControls(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

// Calibrate from Peaks on the Win32 widgets, called as the Peak List's
// command calls it, on a main window of the dialog layer made in this
// process: its box owned by that window; energies typed by keys, each
// row's residual shown as they are typed; OK sets the fit as the window's
// calibration.
TEST(Win32CalibrateFromPeaks, ResidualsAsTypedThenTheFitIsSet) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::vector<std::uint16_t> resource = BuildDialogResource(MainDialogTemplate());
  const HWND main = CreateDialogIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()), nullptr,
                                               HoldControls, 0);
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_SHOW);
  Win32View view(main, instance);
  MainDialog dialog(view);
  dialog.OnInitDialog();

  std::wstring fitShown;
  std::vector<std::wstring> residuals;
  HWND owner = nullptr;
  std::thread user([&] {
    Found found{GetCurrentProcessId(), L"Calibrate from Peaks", nullptr, nullptr};
    for (int i = 0; i < 300 && found.window == nullptr; ++i) {
      EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&found));
      if (found.window == nullptr) std::this_thread::sleep_for(50ms);
    }
    const HWND box = found.window;
    if (box == nullptr) return;
    owner = GetWindow(box, GW_OWNER);
    // E = 3n, the fourth typed 20 keV high: missed by (1, -3, 3, -1) keV.
    const wchar_t* energies[] = {L"300", L"600", L"900", L"1220"};
    for (int row = 0; row < 4; ++row) Type(GetDlgItem(box, IDC_PEAK_ENERGY_FIRST + row), energies[row]);
    TextComes(GetDlgItem(box, IDC_PEAK_RESIDUAL_FIRST + 3), L"-1.000 keV");
    for (int row = 0; row < 4; ++row) residuals.push_back(TextOf(GetDlgItem(box, IDC_PEAK_RESIDUAL_FIRST + row)));
    fitShown = TextOf(GetDlgItem(box, IDC_PEAK_FIT));
    SaveShot(box, "calibrate-from-peaks");
    ClickOk(box);
  });
  dialog.CalibrateFromPeaks({100, 200, 300, 400});
  user.join();
  DestroyWindow(main);

  EXPECT_EQ(owner, main);
  EXPECT_TRUE(residuals == (std::vector<std::wstring>{L"1.000 keV", L"-3.000 keV", L"3.000 keV", L"-1.000 keV"}));
  const Result<Calibration> fit = FitCalibration({{100, 300}, {200, 600}, {300, 900}, {400, 1220}});
  ASSERT_TRUE(fit);
  const std::u16string expected = u"Fitted a0,a1,a2:\r\n" + PathFromNative(FormatCalibration(*fit));
  EXPECT_TRUE(fitShown == std::wstring(expected.begin(), expected.end()));
  ASSERT_TRUE(dialog.EnergyCalibration().has_value());
  EXPECT_EQ(FormatCalibration(*dialog.EnergyCalibration()), FormatCalibration(*fit));
}

// The Region Report window from the graph menu's command: a tool window
// owned by the main one, its text following the cursor keys and a
// calibration typed into the menu's box; Esc hides it, the command shows it
// again, current.
TEST_F(WindowWithRun, RegionReportWindowFollowsTheCursorKeysAndTheCalibration) {
  const SpectrumRecord record = Record(dir / "run.dat");
  std::optional<Calibration> calibration;
  const auto expected = [&](std::int32_t a, std::int32_t b) {
    const std::u16string text = RegionReportWindowText(a, b, &record, calibration);
    return std::wstring(text.begin(), text.end());
  };
  program.Command(ID_GRAPH_REPORT_WINDOW);
  const HWND report = program.WaitForWindow(L"Region Report");
  ASSERT_NE(report, nullptr) << "no Region Report window";
  EXPECT_EQ(GetWindow(report, GW_OWNER), program.main);
  EXPECT_NE(GetWindowLongPtrW(report, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  const HWND text = GetDlgItem(report, IDC_REGION_REPORT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(GetWindowLongPtrW(text, GWL_STYLE) & ES_READONLY, 0);
  program.Settle();
  EXPECT_TRUE(TextOf(text) == expected(1, 1024));
  // Within the work area; beside the main window where the area has room.
  RECT over{};
  RECT placed{};
  RECT both{};
  ASSERT_TRUE(GetWindowRect(program.main, &over));
  ASSERT_TRUE(GetWindowRect(report, &placed));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(program.main, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& area = monitor.rcWork;
  EXPECT_TRUE(placed.left >= area.left && placed.top >= area.top && placed.right <= area.right &&
              placed.bottom <= area.bottom);
  const LONG width = placed.right - placed.left;
  const LONG height = placed.bottom - placed.top;
  if (over.right + width <= area.right || over.left - width >= area.left || over.bottom + height <= area.bottom ||
      over.top - height >= area.top) {
    EXPECT_FALSE(IntersectRect(&both, &over, &placed));
  }

  for (int i = 0; i < 30; ++i) program.Key(IDC_CURSOR_A, VK_NEXT);  // channel 301
  program.Key(IDC_CURSOR_A, VK_RIGHT);
  program.Settle();
  EXPECT_TRUE(program.Text(IDC_CURSOR_A_POS) == L"302");
  EXPECT_TRUE(TextOf(text) == expected(302, 1024));
  const std::u16string summary = FormatRegionSummary(302, 1024, record);
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));

  // Energy Calibration from the graph menu, typed into its box: the window
  // shows keV as the box closes on Enter.
  program.ChooseFromGraphMenu('E');
  const HWND box = program.WaitForWindow(L"Energy Calibration");
  ASSERT_NE(box, nullptr) << "no Energy Calibration box";
  Type(GetDlgItem(box, IDC_CALIBRATION_A0), L"-1");
  PostMessageW(GetDlgItem(box, IDC_CALIBRATION_A0), WM_KEYDOWN, VK_TAB, 1);
  Type(GetDlgItem(box, IDC_CALIBRATION_A1), L"2.5");
  PostMessageW(GetDlgItem(box, IDC_CALIBRATION_A1), WM_KEYDOWN, VK_RETURN, 1);
  WaitGone(box);
  ASSERT_FALSE(IsWindow(box));
  program.Settle();
  calibration = Calibration{-1, 2.5, 0};
  EXPECT_TRUE(TextOf(text) == expected(302, 1024));
  EXPECT_EQ(TextOf(text).rfind(L"Left:\t302\t754.00 keV\r\n", 0), 0u);

  // Esc in the window hides it; a step leaves it alone.
  PostMessageW(text, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(text, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  program.Settle();
  for (int i = 0; i < 100 && IsWindowVisible(report); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(IsWindowVisible(report));
  EXPECT_TRUE(program.Running());
  program.Key(IDC_CURSOR_A, VK_RIGHT);
  program.Settle();
  EXPECT_TRUE(TextOf(text) == expected(302, 1024));
  // Shown again from the menu's command: current.
  program.Command(ID_GRAPH_REPORT_WINDOW);
  program.Settle();
  EXPECT_TRUE(IsWindowVisible(report));
  EXPECT_TRUE(TextOf(text) == expected(303, 1024));
  // Its close box hides it as well.
  PostMessageW(report, WM_SYSCOMMAND, SC_CLOSE, 0);
  program.Settle();
  for (int i = 0; i < 100 && IsWindowVisible(report); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(IsWindowVisible(report));
  EXPECT_TRUE(program.Running());
}

// Reference lines by the graph menu's access key: without a calibration a
// message says why; with one, the platform's dialog from the box's template
// refuses an unknown name by name and stays, and takes the names typed; the
// frame then shows the library's lines, the same picture as the converter's
// --png --calib --reference-lines of that size; an empty box clears them.
TEST_F(WindowWithRun, ReferenceLinesByTheMenuKeyAsTheConverterDrawsThem) {
  const SpectrumRecord record = Record(dir / "run.dat");
  GraphOptions options;
  options.ticks = true;
  program.ChooseFromGraphMenu('I');
  const std::optional<std::wstring> reason = program.AnswerMessageBox();
  ASSERT_TRUE(reason.has_value()) << "no message box";
  EXPECT_TRUE(*reason == L"Reference lines need an energy calibration (Energy Calibration... in the graph menu).");
  program.Settle();

  program.Command(ID_GRAPH_ENERGY_CALIBRATION);
  const HWND calibration = program.WaitForWindow(L"Energy Calibration");
  ASSERT_NE(calibration, nullptr) << "no Energy Calibration box";
  PutText(calibration, IDC_CALIBRATION_A0, L"1.5");
  PutText(calibration, IDC_CALIBRATION_A1, L"0.75");
  ASSERT_TRUE(program.CloseWithOk(calibration));
  EXPECT_EQ(DifferingOnceShown(program, record, options), 0u);  // a calibration alone leaves the picture

  program.ChooseFromGraphMenu('I');
  const HWND box = program.WaitForWindow(L"Reference Lines");
  ASSERT_NE(box, nullptr) << "no Reference Lines box";
  EXPECT_TRUE(TextOf(GetDlgItem(box, IDC_REFERENCE_NUCLIDES)).empty());
  PutText(box, IDC_REFERENCE_NUCLIDES, L"cs137 xx1");
  ClickOk(box);
  const std::optional<std::wstring> refused = program.AnswerMessageBox();
  ASSERT_TRUE(refused.has_value()) << "no message box";
  EXPECT_TRUE(*refused == L"Not in the nuclide library: xx1.");
  EXPECT_TRUE(IsWindowVisible(box)) << "the box stays open";
  PutText(box, IDC_REFERENCE_NUCLIDES, L"137Cs, am241 Ba-133");
  ASSERT_TRUE(program.CloseWithOk(box));

  const Result<std::vector<const Nuclide*>> nuclides = FindNuclides(BuiltInNuclideLibrary(), "Cs-137 Am-241 Ba-133");
  ASSERT_TRUE(nuclides);
  const ReferenceLines lines = PlaceReferenceLines(*nuclides, Calibration{1.5, 0.75, 0});
  EXPECT_EQ(DifferingOnceShown(program, record, options, nullptr, &lines), 0u);
  EXPECT_NE(DifferingFromRenderer(program, record, options, nullptr), 0u);

  ASSERT_TRUE(SaveGraphAs(program, dir / "graph"));
  RECT frame{};
  GetClientRect(program.Item(IDC_GRAPH), &frame);
  const std::string size = std::to_string(frame.right) + "x" + std::to_string(frame.bottom);
  ASSERT_EQ(RunProgram("tavrin-convert.exe", {"--no-convert", "--ticks", "--size", size, "--calib", "1.5,0.75",
                                              "--reference-lines", "Cs-137,Am-241,Ba-133", "--png",
                                              dir / "converter.png", dir / "run.dat"})
                .status,
            0u);
  EXPECT_EQ(ReadBytes(dir / "graph.png"), ReadBytes(dir / "converter.png"));

  // Opened again it shows the names; emptied, the lines go.
  program.ChooseFromGraphMenu('I');
  const HWND again = program.WaitForWindow(L"Reference Lines");
  ASSERT_NE(again, nullptr) << "no Reference Lines box";
  EXPECT_TRUE(TextOf(GetDlgItem(again, IDC_REFERENCE_NUCLIDES)) == L"Cs-137, Am-241, Ba-133");
  PutText(again, IDC_REFERENCE_NUCLIDES, L"");
  ASSERT_TRUE(program.CloseWithOk(again));
  EXPECT_EQ(DifferingOnceShown(program, record, options), 0u);
  EXPECT_TRUE(program.Running());
}

namespace {

// The channels the texts under the graph name: the range shown (the full
// view's "0" is its left edge, channel 1's place).
ChannelRange NamedRange(const Program& program) {
  const int first = std::max(1, static_cast<int>(std::wcstol(program.Text(IDC_AXIS_FIRST).c_str(), nullptr, 10)));
  return {first, static_cast<int>(std::wcstol(program.Text(IDC_AXIS_LAST).c_str(), nullptr, 10))};
}

}  // namespace

namespace {

// Keys as the keyboard gives them: each pressed in order, then let go in the
// reverse order, through the platform's input to the window in front.
void Keys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const bool up : {false, true}) {
    std::vector<WORD> order(keys);
    if (up) std::reverse(order.begin(), order.end());
    for (const WORD key : order) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
      input.ki.dwFlags = (key == VK_APPS ? KEYEVENTF_EXTENDEDKEY : 0u) | (up ? KEYEVENTF_KEYUP : 0u);
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The control of the program's window that has the keyboard's focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The window in front, the focus on a control of it, as Tab would put it.
testing::AssertionResult FocusOn(const Program& program, int id) {
  for (int i = 0; i < 100; ++i) {
    SetForegroundWindow(program.main);
    PostMessageW(program.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(program.Item(id)), TRUE);
    program.Settle();
    if (GetForegroundWindow() == program.main && FocusOf(program.main) == program.Item(id)) {
      return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(50ms);
  }
  return testing::AssertionFailure() << "no focus on " << id;
}

// The program's pop-up menu once open; nullptr when none came.
HWND WaitForPopupMenu(DWORD process) {
  for (int i = 0; i < 100; ++i) {
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process && IsWindowVisible(w)) found = w;
    }
    if (found != nullptr) return found;
    std::this_thread::sleep_for(50ms);
  }
  return nullptr;
}

// The visible tracking tip of the program's, or nullptr.
HWND VisibleTip(DWORD process) {
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// Waits until the window's thread has left its menu's loop.
bool MenuEnded(HWND window) {
  for (int i = 0; i < 200; ++i) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndMenuOwner == nullptr &&
        (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) == 0) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

}  // namespace

// Zoom by the graph menu's keys, the wheel over the graph (whichever control
// has the focus), a pan with the middle button and with Ctrl and the left
// one, and a slider's key scrolling the view after its cursor: the frame
// always shows the renderer's picture of the range the texts under it name.
TEST_F(WindowWithRun, ZoomByTheMenuTheWheelAPanAndTheCursorKeys) {
  const SpectrumRecord record = Record(dir / "run.dat");
  SetForegroundWindow(program.main);
  for (int i = 0; i < 48; ++i) program.Key(IDC_CURSOR_A, VK_NEXT);  // channel 481
  for (int i = 0; i < 48; ++i) program.Key(IDC_CURSOR_B, VK_PRIOR);  // channel 544
  program.Settle();
  ASSERT_TRUE(program.CursorsAt(481, 544));
  GraphOptions options;
  options.ticks = true;
  options.cursorA = 481;
  options.cursorB = 544;
  const auto showsRange = [&](const ChannelRange& range) {
    options.range = range;
    return DifferingOnceShown(program, record, options) == 0;
  };
  program.ChooseFromGraphMenu('Z');
  program.Settle();
  EXPECT_EQ(NamedRange(program), (ChannelRange{481, 544}));
  EXPECT_TRUE(program.Text(IDC_AXIS_MIDDLE) == L"512");  // 480 + 64 / 2
  std::int32_t largest = 0;
  for (int n = 481; n <= 544; ++n) largest = std::max(largest, record.words[n]);
  EXPECT_TRUE(program.Text(IDC_UPPER_EDGE) == L"Upper edge = " + std::to_wstring(UpperEdgeOf(largest)));
  EXPECT_TRUE(showsRange({481, 544}));
  // With TAVRIN_SHOT_DIR set, the zoomed window is saved there to be looked at.
  if (const char* shots = std::getenv("TAVRIN_SHOT_DIR")) {
    int width = 0, height = 0;
    const std::vector<Color> window = ScreenPixels(program.main, width, height);
    Canvas shot(width, height);
    for (std::size_t i = 0; i < window.size(); ++i) shot.Pixels()[i] = window[i] | 0xFF000000u;
    WritePng(shot, U16(std::string(shots) + "/zoom-wine.png"));
  }

  // The wheel, sent where the platform sends it (to the focused slider),
  // zooms about the channel under the pointer and moves no cursor.
  const HWND frame = program.Item(IDC_GRAPH);
  RECT rect{};
  GetWindowRect(frame, &rect);
  const WPARAM forward = MAKEWPARAM(0, WHEEL_DELTA);
  PostMessageW(program.Item(IDC_CURSOR_B), WM_MOUSEWHEEL, forward,
               MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  program.Settle();
  const ChannelRange wheeled = NamedRange(program);
  EXPECT_EQ(wheeled, (ChannelRange{497, 528})) << wheeled.first << ".." << wheeled.last;  // 512 stays mid-way
  EXPECT_TRUE(program.CursorsAt(481, 544));
  EXPECT_TRUE(showsRange(wheeled));

  // A pan: dragged right, lower channels come into view; the cursors stay.
  GetClientRect(frame, &rect);
  const int width = rect.right;
  Mouse(frame, WM_MBUTTONDOWN, width / 2, MK_MBUTTON);
  Mouse(frame, WM_MOUSEMOVE, width * 3 / 4, MK_MBUTTON);
  Mouse(frame, WM_MBUTTONUP, width * 3 / 4, 0);
  program.Settle();
  const ChannelRange panned = NamedRange(program);
  EXPECT_EQ(panned.first, wheeled.first - 8);  // a quarter of 32 channels
  EXPECT_EQ(panned.Count(), 32);
  Mouse(frame, WM_LBUTTONDOWN, width / 2, MK_LBUTTON | MK_CONTROL);
  Mouse(frame, WM_MOUSEMOVE, width / 4, MK_LBUTTON | MK_CONTROL);
  Mouse(frame, WM_LBUTTONUP, width / 4, MK_CONTROL);
  program.Settle();
  EXPECT_EQ(NamedRange(program).first, panned.first + 8);
  EXPECT_TRUE(program.CursorsAt(481, 544));
  EXPECT_TRUE(showsRange(NamedRange(program)));

  // Cursor B's key takes it out of view: the view follows.
  program.ChooseFromGraphMenu('Z');
  program.Settle();
  program.Key(IDC_CURSOR_B, VK_RIGHT);
  program.Settle();
  EXPECT_EQ(NamedRange(program), (ChannelRange{483, 546}));
  options.cursorB = 545;
  EXPECT_TRUE(showsRange({483, 546}));

  program.ChooseFromGraphMenu('F');
  program.Settle();
  EXPECT_TRUE(program.Text(IDC_AXIS_FIRST) == L"0");
  EXPECT_TRUE(program.Text(IDC_AXIS_MIDDLE) == L"512");
  EXPECT_TRUE(program.Text(IDC_AXIS_LAST) == L"1024");
  EXPECT_TRUE(program.Text(IDC_UPPER_EDGE) == L"Upper edge = " + std::to_wstring(record.upperEdge));
  EXPECT_TRUE(showsRange({}));
}

// The Peak List from the graph menu's command: a tool window owned by the
// main one, its list-view a row for each known line; keys on the list
// choose a row (the cursors go around its peak), Next Peak from the graph
// menu's access key walks on, "Calibrate from Peaks..." stays greyed with
// one row selected, Esc hides the window.
TEST(Window, PeakListRowsKeysAndNextPeak) {
  TempDir dir;
  WriteBytes(dir / "lines.dat", SpectrumFile(600, KnownLinesCounts));
  Program program;
  ASSERT_NE(program.main, nullptr);
  program.Open(dir / "lines.dat");
  const std::vector<Peak> peaks = SearchShownPeaks(Record(dir / "lines.dat"), nullptr).peaks;
  ASSERT_EQ(peaks.size(), std::size(kKnownLines));

  program.Command(ID_GRAPH_PEAK_LIST);
  const HWND window = program.WaitForWindow(L"Peak List");
  ASSERT_NE(window, nullptr) << "no Peak List window";
  EXPECT_EQ(GetWindow(window, GW_OWNER), program.main);
  EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  const HWND list = GetDlgItem(window, IDC_PEAK_LIST);
  ASSERT_NE(list, nullptr);
  wchar_t listClass[32] = L"";
  GetClassNameW(list, listClass, 32);
  EXPECT_EQ(std::wstring(listClass), L"SysListView32");
  EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  program.Settle();
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(peaks.size()));
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
  const HWND calibrate = GetDlgItem(window, ID_PEAKS_CALIBRATE);
  ASSERT_NE(calibrate, nullptr);
  EXPECT_TRUE(TextOf(calibrate) == L"&Calibrate from Peaks...");
  EXPECT_FALSE(IsWindowEnabled(calibrate));

  // Home, Down, Enter on the list: the second peak.
  for (const WPARAM key : {WPARAM{VK_HOME}, WPARAM{VK_DOWN}, WPARAM{VK_RETURN}}) {
    PostMessageW(list, WM_KEYDOWN, key, 1);
    PostMessageW(list, WM_KEYUP, key, 0xC0000001);
  }
  program.Settle();
  EXPECT_TRUE(program.CursorsAt(peaks[1].left, peaks[1].right));
  const std::u16string summary = FormatRegionSummary(peaks[1].left, peaks[1].right, Record(dir / "lines.dat"));
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(calibrate));

  // Next Peak by its access key in the graph menu: the third, its row selected.
  program.ChooseFromGraphMenu('N');
  program.Settle();
  EXPECT_TRUE(program.CursorsAt(peaks[2].left, peaks[2].right));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  program.ChooseFromGraphMenu('V');
  program.Settle();
  EXPECT_TRUE(program.CursorsAt(peaks[1].left, peaks[1].right));

  // Esc on the list hides the window; the program lives on.
  PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(list, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  program.Settle();
  for (int i = 0; i < 100 && IsWindowVisible(window); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(program.Running());
}

// Each graph command's key from each kind of control of the window: the
// edit box (Duration), the multi-line boxes (Result, Raw Data), a slider, a
// push button and a check box. The boxes and dialogs a key opens are
// cancelled; the clipboard shows what a copy put there.
TEST_F(WindowWithRun, EachGraphCommandsKeyWorksFromEachKindOfControl) {
  const DWORD process = ProcessOf(program.main);
  const std::wstring report = ExpectedRegionReport(dir / "run.dat", 1, 1024, kWritten);
  const struct {
    const char* kind;
    int id;
  } focusKinds[] = {{"edit box", IDC_DURATION}, {"Result", IDC_RESULT}, {"Raw Data", IDC_RAW_DATA},
                    {"slider", IDC_CURSOR_A},   {"push button", IDC_EXIT}, {"check box", IDC_SHOW_GRID}};
  // A key that opens a box over the window: the box comes, and is cancelled.
  const auto opens = [&](std::initializer_list<WORD> keys, const wchar_t* title) {
    Keys(keys);
    const HWND box = program.WaitForWindow(title, program.main);
    if (box == nullptr) return false;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    WaitGone(box);
    program.Settle();
    return true;
  };
  for (const auto& focus : focusKinds) {
    SCOPED_TRACE(focus.kind);
    ASSERT_TRUE(FocusOn(program, focus.id));
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    // Keys come as input, after what was posted: the clipboard is waited for.
    Keys({VK_CONTROL, VK_SHIFT, 'C'});
    for (int i = 0; i < 100 && !IsClipboardFormatAvailable(CF_DIB); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(FocusOn(program, focus.id));
    Keys({VK_CONTROL, VK_SHIFT, 'R'});
    for (int i = 0; i < 100 && ClipboardText() != report; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(ClipboardText() == report);
    ASSERT_TRUE(FocusOn(program, focus.id));
    EXPECT_TRUE(opens({VK_CONTROL, 'G'}, L"Set Cursors"));
    ASSERT_TRUE(FocusOn(program, focus.id));
    EXPECT_TRUE(opens({VK_CONTROL, VK_SHIFT, 'E'}, L"Energy Calibration"));
    ASSERT_TRUE(FocusOn(program, focus.id));
    EXPECT_TRUE(opens({VK_CONTROL, 'S'}, L"Save As"));
    ASSERT_TRUE(FocusOn(program, focus.id));
    EXPECT_TRUE(opens({VK_CONTROL, 'B'}, L"Open"));
    ASSERT_TRUE(FocusOn(program, focus.id));
    Keys({VK_CONTROL, 'R'});
    program.Settle();
    const HWND reportWindow = program.WaitForWindow(L"Region Report", program.main);
    ASSERT_NE(reportWindow, nullptr);
    ASSERT_TRUE(FocusOn(program, focus.id));
    Keys({VK_CONTROL, 'R'});
    program.Settle();
    for (int i = 0; i < 100 && IsWindowVisible(reportWindow); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(IsWindowVisible(reportWindow));
    // The Menu key and Shift+F10: the graph's menu, with the pointer away
    // from the graph at its top left corner.
    for (const auto keys : {std::initializer_list<WORD>{VK_APPS}, std::initializer_list<WORD>{VK_SHIFT, VK_F10}}) {
      ASSERT_TRUE(FocusOn(program, focus.id));
      RECT window{};
      GetWindowRect(program.main, &window);
      SetCursorPos(window.right - 3, window.bottom - 3);
      Keys(keys);
      const HWND menu = WaitForPopupMenu(process);
      ASSERT_NE(menu, nullptr) << "no graph menu";
      RECT at{};
      RECT frame{};
      GetWindowRect(menu, &at);
      GetWindowRect(program.Item(IDC_GRAPH), &frame);
      EXPECT_EQ(at.left, frame.left);
      EXPECT_EQ(at.top, frame.top);
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
      EXPECT_TRUE(MenuEnded(program.main));
      program.Settle();
    }
    EXPECT_TRUE(program.Running());
  }
  // Ctrl+L from the edit box: the curve on the logarithmic scale.
  ASSERT_TRUE(FocusOn(program, IDC_DURATION));
  Keys({VK_CONTROL, 'L'});
  GraphOptions options;
  options.ticks = true;
  options.logarithmic = true;
  EXPECT_EQ(DifferingOnceShown(program, Record(dir / "run.dat"), options), 0u);
  // The edit box keeps its own keys: Ctrl+A selects its whole text.
  ASSERT_TRUE(FocusOn(program, IDC_DURATION));
  Keys({VK_CONTROL, 'A'});
  program.Settle();
  DWORD start = 1, end = 0;
  SendMessageW(program.Item(IDC_DURATION), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);  // "60"
}

// The Menu key with the focus on a slider: the graph's menu, whose items
// its access keys choose. (Where it opens with the pointer resting on the
// graph is the Qt window's test: under Wine the pointer that a second
// program moves is not always the one the window reads.)
TEST_F(WindowWithRun, TheMenuKeyOpensTheGraphMenuWhoseItemsWork) {
  ASSERT_TRUE(FocusOn(program, IDC_CURSOR_B));
  Keys({VK_APPS});
  const HWND menu = WaitForPopupMenu(ProcessOf(program.main));
  ASSERT_NE(menu, nullptr);
  // Chosen by its access key, an item does what it says: Set Cursors.
  PostMessageW(menu, WM_KEYDOWN, 'U', 1);
  PostMessageW(menu, WM_KEYUP, 'U', 0xC0000001);
  const HWND box = program.WaitForWindow(L"Set Cursors", program.main);
  ASSERT_NE(box, nullptr);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  WaitGone(box);
  EXPECT_TRUE(MenuEnded(program.main));
  EXPECT_TRUE(program.Running());
}

// Shift with a drag sets A where it starts and B where it ends; the pointer
// tip over the graph shows the channel under it and goes when it leaves.
TEST_F(WindowWithRun, ShiftDragSetsBothCursorsAndThePointerTipFollowsThePointer) {
  const SpectrumRecord record = Record(dir / "run.dat");
  const HWND frame = program.Item(IDC_GRAPH);
  RECT client{};
  GetClientRect(frame, &client);
  const int width = client.right;
  const int start = width * 3 / 4;  // nearer to B: a plain press would move B
  const int end = width / 5;
  Mouse(frame, WM_LBUTTONDOWN, start, MK_LBUTTON | MK_SHIFT);
  Mouse(frame, WM_MOUSEMOVE, end, MK_LBUTTON | MK_SHIFT);
  Mouse(frame, WM_LBUTTONUP, end, MK_SHIFT);
  program.Settle();
  const int a = CursorAtColumn(start, width);
  const int b = CursorAtColumn(end, width);
  EXPECT_TRUE(program.CursorsAt(a, b));
  const std::u16string summary = FormatRegionSummary(a, b, record);
  EXPECT_TRUE(program.Text(IDC_RESULT) == std::wstring(summary.begin(), summary.end()));

  // The pointer itself over the graph: the platform reports its moves.
  SetForegroundWindow(program.main);
  RECT rect{};
  GetWindowRect(frame, &rect);
  const DWORD process = ProcessOf(program.main);
  for (const int x : {width / 3, width / 2}) {
    SetCursorPos(rect.left + x, rect.top + (rect.bottom - rect.top) / 2);
    const std::int32_t channel = CursorAtColumn(x, width);
    const std::u16string expected = PointerReadout(channel, record.words[channel], std::nullopt);
    HWND tip = nullptr;
    std::wstring shown;
    for (int i = 0; i < 100; ++i) {
      tip = VisibleTip(process);
      if (tip != nullptr) shown = TextOf(tip);
      if (shown == std::wstring(expected.begin(), expected.end())) break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(tip, nullptr) << "no tip at " << x;
    EXPECT_TRUE(shown == std::wstring(expected.begin(), expected.end())) << std::string(shown.begin(), shown.end());
    RECT tipRect{};
    GetWindowRect(tip, &tipRect);
    EXPECT_GE(tipRect.left, rect.left + x);  // beside the pointer
  }
  // Off the graph: the tip goes.
  SetCursorPos(rect.left + width / 2, rect.bottom + 40);
  for (int i = 0; i < 100 && VisibleTip(process) != nullptr; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(VisibleTip(process), nullptr);
  EXPECT_TRUE(program.CursorsAt(a, b));  // the pointer alone moved nothing
}
