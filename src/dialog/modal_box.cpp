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

}  // namespace tavrin
