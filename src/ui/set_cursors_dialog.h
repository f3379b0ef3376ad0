#pragma once

#include <QDialog>
#include <functional>

#include "dialog/set_cursors_dialog.h"

// The Set Cursors box on Qt: built from its template, its behaviour the
// dialog layer's SetCursorsDialog. OK (or Enter) takes the boxes, Esc and
// the close box cancel.
class CSetCursorsDlg : public QDialog, private tavrin::SetCursorsView {
 public:
  using MessageBoxFn = std::function<void(const QString& text)>;
  CSetCursorsDlg(QWidget* owner, std::int32_t cursorA, std::int32_t cursorB, MessageBoxFn messageBox);

  int DoModal() { return exec(); }
  const tavrin::SetCursorsDialog& Dialog() const { return m_dialog; }

  void accept() override;  // OnOK
  void reject() override;  // OnCancel

 private:
  // tavrin::SetCursorsView
  void SetText(int id, std::u16string_view text) override;
  std::u16string Text(int id) const override;
  void ShowMessage(std::u16string_view text) override;
  void FocusBox(int id) override;
  void EndDialog(int result) override;

  MessageBoxFn m_messageBox;
  tavrin::SetCursorsDialog m_dialog;
};
