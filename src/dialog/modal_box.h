#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialog/dialog_template.h"

namespace tavrin {

// What a small modal box of the window (Set Cursors, Energy Calibration)
// asks of the toolkit it runs on: the texts of its boxes, a message, the
// focus, its end.
class BoxView {
 public:
  virtual ~BoxView() = default;
  virtual void SetText(int id, std::u16string_view text) = 0;
  virtual std::u16string Text(int id) const = 0;
  // The modal message box of the application (exclamation icon, one OK).
  virtual void ShowMessage(std::u16string_view text) = 0;
  // The focus to the box, its text selected, for typing again.
  virtual void FocusBox(int id) = 0;
  virtual void EndDialog(int result) = 0;
  // The platform's file dialogs, as DialogView's, over the box (which stays
  // modal meanwhile). A view without them answers as if cancelled.
  virtual std::optional<std::u16string> AskPathToOpen(const FileFilters& /*filters*/) { return std::nullopt; }
  virtual std::optional<std::u16string> AskPathToSave(const FileFilter& /*filter*/, std::u16string_view /*proposed*/) {
    return std::nullopt;
  }
};

// A small modal box's behaviour: its template, what its boxes show when it
// opens, what OK and Cancel do. A view builds the box from the template and
// reports OK (Enter) and Cancel (Esc, the close box) here.
class ModalBox {
 public:
  virtual ~ModalBox() = default;
  virtual const DialogTemplate& Template() const = 0;
  // Fills the boxes. True: the view focuses the template's first tab stop.
  virtual bool OnInitDialog(BoxView& view) = 0;
  virtual void OnOK(BoxView& view) = 0;
  virtual void OnCancel(BoxView& view);
  // A push button of the box other than OK and Cancel was clicked.
  virtual void OnCommand(BoxView& /*view*/, int /*id*/) {}
  // The text of an edit box changed, by the user or by the program (the
  // boxes OnInitDialog fills too).
  virtual void OnEditChange(BoxView& /*view*/, int /*id*/) {}
};

// The identifier of a template's first tab stop (IDC_STATIC when none).
int FirstTabStop(const DialogTemplate& dialog);

}  // namespace tavrin
