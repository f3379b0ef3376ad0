#include "ui/set_cursors_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "dialog/resource.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"

CSetCursorsDlg::CSetCursorsDlg(QWidget* owner, std::int32_t cursorA, std::int32_t cursorB, MessageBoxFn messageBox)
    : QDialog(owner, DialogWindowFlags(tavrin::SetCursorsDialogTemplate())),
      m_messageBox(std::move(messageBox)),
      m_dialog(*this, cursorA, cursorB) {
  BuildDialog(*this, tavrin::SetCursorsDialogTemplate(), AppIcon());
  if (auto* ok = Control<QAbstractButton>(*this, IDOK)) connect(ok, &QAbstractButton::clicked, this, &CSetCursorsDlg::accept);
  if (auto* cancel = Control<QAbstractButton>(*this, IDCANCEL)) {
    connect(cancel, &QAbstractButton::clicked, this, &CSetCursorsDlg::reject);
  }
  if (m_dialog.OnInitDialog()) FocusBox(IDC_SET_CURSOR_A);  // the first tab stop
}

void CSetCursorsDlg::accept() { m_dialog.OnOK(); }

void CSetCursorsDlg::reject() { m_dialog.OnCancel(); }

void CSetCursorsDlg::SetText(int id, std::u16string_view text) {
  if (auto* box = Control<QLineEdit>(*this, id)) {
    box->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
}

std::u16string CSetCursorsDlg::Text(int id) const {
  const auto* box = Control<QLineEdit>(*this, id);
  return box != nullptr ? box->text().toStdU16String() : std::u16string();
}

void CSetCursorsDlg::ShowMessage(std::u16string_view text) {
  m_messageBox(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CSetCursorsDlg::FocusBox(int id) {
  if (auto* box = Control<QLineEdit>(*this, id)) {
    box->setFocus();
    box->selectAll();
  }
}

void CSetCursorsDlg::EndDialog(int result) { done(result); }
