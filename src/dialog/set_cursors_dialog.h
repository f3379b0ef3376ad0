#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/dialog_template.h"

namespace tavrin {

// The graph menu's "Set Cursors..." box: two boxes holding the cursors'
// positions, typed into and taken by OK.
const DialogTemplate& SetCursorsDialogTemplate();

// What a box may hold: a channel 1..1024, spaces around it allowed. The
// answer says why a text is refused, so a unit of another kind (an energy in
// keV, once a calibration exists) can be added as one more reading of the
// same box.
struct CursorInput {
  std::optional<std::int32_t> channel;  // set when the text is a good position
};
CursorInput ParseCursorInput(std::u16string_view text);

// What the box asks of the window it runs in.
class SetCursorsView {
 public:
  virtual ~SetCursorsView() = default;
  virtual void SetText(int id, std::u16string_view text) = 0;
  virtual std::u16string Text(int id) const = 0;
  // The modal message box of the application (exclamation icon, one OK).
  virtual void ShowMessage(std::u16string_view text) = 0;
  // The focus to the box, its text selected, for typing again.
  virtual void FocusBox(int id) = 0;
  virtual void EndDialog(int result) = 0;
};

// The box's behaviour. OK takes both boxes, or names the first that holds
// no channel in a message and keeps the box open with that box focused.
class SetCursorsDialog {
 public:
  SetCursorsDialog(SetCursorsView& view, std::int32_t cursorA, std::int32_t cursorB)
      : m_view(view), m_cursorA(cursorA), m_cursorB(cursorB) {}

  // The boxes show the positions. True: the view focuses the first box.
  bool OnInitDialog();
  void OnOK();
  void OnCancel();

  // The positions OK took (the starting ones until then).
  std::int32_t CursorA() const { return m_cursorA; }
  std::int32_t CursorB() const { return m_cursorB; }

 private:
  SetCursorsView& m_view;
  std::int32_t m_cursorA;
  std::int32_t m_cursorB;
};

}  // namespace tavrin
