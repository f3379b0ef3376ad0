#include "win32/modal_box.h"

#include <string>
#include <vector>

#include "dialog/resource.h"
#include "win32/dialog_procedure.h"
#include "win32/win32_view.h"

namespace {

// The box's view, made by RunModalBox for the length of the run and handed
// to the dialog procedure through the creation parameter.
class BoxView final : public tavrin::BoxView {
 public:
  explicit BoxView(tavrin::ModalBox& behaviour) : m_behaviour(behaviour) {}

  void SetText(int id, std::u16string_view text) override { SetDlgItemTextW(m_box, id, Wide(text).c_str()); }
  std::u16string Text(int id) const override {
    const HWND edit = GetDlgItem(m_box, id);
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    const int length = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    return std::u16string(text.data(), text.data() + (length > 0 ? length : 0));
  }
  void ShowMessage(std::u16string_view text) override { ShowMessageBox(m_box, text); }
  void FocusBox(int id) override {
    // The dialog's own way to move the focus, which selects an edit's text.
    SendMessageW(m_box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_box, id)), TRUE);
  }
  void EndDialog(int result) override { ::EndDialog(m_box, result); }
  // Over the box, which the file dialog keeps disabled while it is up.
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override {
    return ::AskPathToOpen(m_box, filters);
  }
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override {
    return ::AskPathToSave(m_box, filter, proposed);
  }

  // The dialog procedure's (ObjectDialogProc).
  BOOL OnInitDialog(HWND box) {
    m_box = box;
    // Over the middle of the main window, where the user was looking.
    CentreWindow(box, GetWindow(box, GW_OWNER));
    if (m_behaviour.OnInitDialog(*this)) FocusBox(tavrin::FirstTabStop(m_behaviour.Template()));
    return FALSE;  // the focus is set
  }
  BOOL OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE) {
      // Setting an edit's text reports a change too, as a user's edit does.
      m_behaviour.OnEditChange(*this, id);
      return TRUE;
    }
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    // Enter is IDOK, Esc and the close box IDCANCEL; any other button is
    // the box's own.
    if (id == IDOK) {
      m_behaviour.OnOK(*this);
    } else if (id == IDCANCEL) {
      m_behaviour.OnCancel(*this);
    } else if (lParam != 0) {
      m_behaviour.OnCommand(*this, id);
    }
    return TRUE;
  }

 private:
  tavrin::ModalBox& m_behaviour;
  HWND m_box = nullptr;
};

}  // namespace

int RunModalBox(HINSTANCE instance, HWND owner, tavrin::ModalBox& box) {
  BoxView view(box);
  return static_cast<int>(RunDialog(instance, box.Template(), owner, view));
}
