/*
 * Runs a modal box that edits two cursor positions and returns the pair, or nothing unless it ends
 * with IDOK. The caller's positions travel in a Start on the stack, whose address reaches the
 * dialog procedure as the creation parameter. On WM_INITDIALOG the procedure makes the view, which
 * owns the behaviour and lives until WM_DESTROY. Button clicks go to the behaviour, which acts on
 * the controls through the view; the result comes back in the same Start.
 */
#include "win32/set_cursors_box.h"

#include <string>
#include <vector>

#include "dialog/resource.h"
#include "dialog/set_cursors_dialog.h"
#include "tavrin/messages.h"
#include "win32/dialog_resource.h"
#include "win32/win32_view.h"

namespace {

struct Start {
  std::int32_t cursorA;
  std::int32_t cursorB;
  std::optional<tavrin::CursorPair> chosen;  // set by OK
};

class SetCursorsBoxView final : public tavrin::SetCursorsView {
 public:
  SetCursorsBoxView(HWND box, Start& start) : m_box(box), m_start(start), dialog(*this, start.cursorA, start.cursorB) {}

  void SetText(int id, std::u16string_view text) override {
    SetDlgItemTextW(m_box, id, std::wstring(text.begin(), text.end()).c_str());
  }
  std::u16string Text(int id) const override {
    const HWND edit = GetDlgItem(m_box, id);
    // One more than the length, for the terminator: "120" needs 4 units, and GetWindowTextW then
    // returns 3. An empty or failed read gives an empty string.
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    const int length = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    return std::u16string(text.data(), text.data() + (length > 0 ? length : 0));
  }
  void ShowMessage(std::u16string_view text) override {
    const std::u16string_view caption = tavrin::messages::kAppName;
    MessageBoxW(m_box, std::wstring(text.begin(), text.end()).c_str(), std::wstring(caption.begin(), caption.end()).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
  }
  void FocusBox(int id) override {
    // The dialog's own way to move the focus, which selects an edit's text.
    SendMessageW(m_box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_box, id)), TRUE);
  }
  void EndDialog(int result) override {
    // Copied out now, because the view and its behaviour are gone by the time the modal call
    // returns.
    if (result == IDOK) m_start.chosen = tavrin::CursorPair{dialog.CursorA(), dialog.CursorB()};
    ::EndDialog(m_box, result);
  }

 private:
  HWND m_box;
  Start& m_start;

 public:
  // Declared last so that it is constructed last: it receives *this when m_box and m_start are
  // already set.
  tavrin::SetCursorsDialog dialog;
};

// Over the middle of the main window, where the user was looking.
void CentreOnOwner(HWND box) {
  RECT owner{};
  RECT own{};
  if (!GetWindowRect(GetWindow(box, GW_OWNER), &owner) || !GetWindowRect(box, &own)) return;
  // An owner from 100 to 900 and a box 200 wide give left = 100 + (800 - 200) / 2 = 400.
  SetWindowPos(box, nullptr, owner.left + (owner.right - owner.left - (own.right - own.left)) / 2,
               owner.top + (owner.bottom - owner.top - (own.bottom - own.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK SetCursorsProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG has stored the view.
  auto* view = reinterpret_cast<SetCursorsBoxView*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      view = new SetCursorsBoxView(box, *reinterpret_cast<Start*>(lParam));
      SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(view));
      CentreOnOwner(box);
      if (view->dialog.OnInitDialog()) view->FocusBox(IDC_SET_CURSOR_A);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      // Enter is IDOK, Esc and the close box IDCANCEL.
      if (view == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) view->dialog.OnOK();
      if (LOWORD(wParam) == IDCANCEL) view->dialog.OnCancel();
      return TRUE;
    case WM_DESTROY:
      // Cleared before the delete, so a later message finds null and not a dangling pointer.
      SetWindowLongPtrW(box, DWLP_USER, 0);
      delete view;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<tavrin::CursorPair> RunSetCursorsBox(HINSTANCE instance, HWND owner, std::int32_t cursorA,
                                                   std::int32_t cursorB) {
  const std::vector<std::uint16_t> resource = BuildDialogResource(tavrin::SetCursorsDialogTemplate());
  Start start{cursorA, cursorB, std::nullopt};
  const INT_PTR result = DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()), owner,
                                                 SetCursorsProc, reinterpret_cast<LPARAM>(&start));
  // Cancelling ends here, and so does a box that could not be created (-1).
  if (result != IDOK) return std::nullopt;
  return start.chosen;
}
