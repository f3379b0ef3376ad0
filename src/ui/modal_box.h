#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "dialog/modal_box.h"

// A small modal box of the dialog layer (Set Cursors, Energy Calibration)
// on Qt: built from its template, its behaviour the layer's. OK (or Enter)
// and Esc or the close box are reported to it, and so are its other push
// buttons and every change of an edit box's text.
class CModalBoxDlg : public QDialog, private tavrin::BoxView {
 public:
  using MessageBoxFn = std::function<void(const QString& text)>;
  // The file dialogs, over the box given as their owner.
  using OpenDialogFn = std::function<std::optional<QString>(QWidget* owner, const tavrin::FileFilters& filters)>;
  using SaveDialogFn = std::function<std::optional<QString>(QWidget* owner, const tavrin::FileFilter& filter,
                                                            const QString& proposed)>;
  CModalBoxDlg(QWidget* owner, tavrin::ModalBox& box, MessageBoxFn messageBox, OpenDialogFn openDialog = {},
               SaveDialogFn saveDialog = {});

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
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override;
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override;

  tavrin::ModalBox& m_box;
  MessageBoxFn m_messageBox;
  OpenDialogFn m_openDialog;
  SaveDialogFn m_saveDialog;
};
