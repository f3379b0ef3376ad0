#include "dialog/modal_box.h"

#include "dialog/resource.h"

namespace tavrin {

void ModalBox::OnCancel(BoxView& view) { view.EndDialog(IDCANCEL); }

int FirstTabStop(const DialogTemplate& dialog) {
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].flags & kTabStop) return dialog.controls[i].id;
  }
  return IDC_STATIC;
}

std::u16string_view TrimmedBox(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

}  // namespace tavrin
