#pragma once

#include <QDialog>
#include <functional>

#include "dialog/modal_box.h"

// A small modal box of the dialog layer (Set Cursors, Energy Calibration)
// on Qt: built from its template, its behaviour the layer's. OK (or Enter)
// and Esc or the close box are reported to it.
class CModalBoxDlg : public QDialog, private tavrin::BoxView {
 public:
  using MessageBoxFn = std::function<void(const QString& text)>;
  CModalBoxDlg(QWidget* owner, tavrin::ModalBox& box, MessageBoxFn messageBox);

  // The result the behaviour ended the box with.
  int DoModal() { return exec(); }

  void accept() override;  // OnOK
  void reject() override;  // OnCancel

 private:
  // tavrin::BoxView
  void SetText(int id, std::u16string_view text) override;
  std::u16string Text(int id) const override;
  void ShowMessage(std::u16string_view text) override;
  void FocusBox(int id) override;
  void EndDialog(int result) override;

  tavrin::ModalBox& m_box;
  MessageBoxFn m_messageBox;
};
