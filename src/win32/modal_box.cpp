#include "win32/modal_box.h"

#include <string>
#include <vector>

#include "dialog/resource.h"
#include "tavrin/messages.h"
#include "win32/dialog_resource.h"
#include "win32/win32_view.h"

namespace {

class BoxView final : public tavrin::BoxView {
 public:
  BoxView(HWND box, tavrin::ModalBox& handler) : m_box(box), behaviour(handler) {}

  void SetText(int id, std::u16string_view text) override {
    SetDlgItemTextW(m_box, id, std::wstring(text.begin(), text.end()).c_str());
  }
  std::u16string Text(int id) const override {
    const HWND edit = GetDlgItem(m_box, id);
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
  void EndDialog(int result) override { ::EndDialog(m_box, result); }

 private:
  HWND m_box;

 public:
  tavrin::ModalBox& behaviour;
};

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<BoxView*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      view = new BoxView(box, *reinterpret_cast<tavrin::ModalBox*>(lParam));
      SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(view));
      // Over the middle of the main window, where the user was looking.
      CentreWindow(box, GetWindow(box, GW_OWNER));
      if (view->behaviour.OnInitDialog(*view)) view->FocusBox(tavrin::FirstTabStop(view->behaviour.Template()));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      // Enter is IDOK, Esc and the close box IDCANCEL.
      if (view == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) view->behaviour.OnOK(*view);
      if (LOWORD(wParam) == IDCANCEL) view->behaviour.OnCancel(*view);
      return TRUE;
    case WM_DESTROY:
      SetWindowLongPtrW(box, DWLP_USER, 0);
      delete view;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunModalBox(HINSTANCE instance, HWND owner, tavrin::ModalBox& box) {
  const std::vector<std::uint16_t> resource = BuildDialogResource(box.Template());
  const INT_PTR result = DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()), owner,
                                                 BoxProc, reinterpret_cast<LPARAM>(&box));
  return static_cast<int>(result);
}
