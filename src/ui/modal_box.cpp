#include "ui/modal_box.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "dialog/resource.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"

CModalBoxDlg::CModalBoxDlg(QWidget* owner, tavrin::ModalBox& box, MessageBoxFn messageBox)
    : QDialog(owner, DialogWindowFlags(box.Template())), m_box(box), m_messageBox(std::move(messageBox)) {
  BuildDialog(*this, box.Template(), AppIcon());
  if (auto* ok = Control<QAbstractButton>(*this, IDOK)) connect(ok, &QAbstractButton::clicked, this, &CModalBoxDlg::accept);
  if (auto* cancel = Control<QAbstractButton>(*this, IDCANCEL)) {
    connect(cancel, &QAbstractButton::clicked, this, &CModalBoxDlg::reject);
  }
  if (m_box.OnInitDialog(*this)) FocusBox(tavrin::FirstTabStop(box.Template()));
}

void CModalBoxDlg::accept() { m_box.OnOK(*this); }

void CModalBoxDlg::reject() { m_box.OnCancel(*this); }

void CModalBoxDlg::SetText(int id, std::u16string_view text) {
  if (auto* box = Control<QLineEdit>(*this, id)) {
    box->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
}

std::u16string CModalBoxDlg::Text(int id) const {
  const auto* box = Control<QLineEdit>(*this, id);
  return box != nullptr ? box->text().toStdU16String() : std::u16string();
}

void CModalBoxDlg::ShowMessage(std::u16string_view text) {
  m_messageBox(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CModalBoxDlg::FocusBox(int id) {
  QWidget* control = FindControl(*this, id);
  if (control == nullptr) return;
  control->setFocus();
  if (auto* box = qobject_cast<QLineEdit*>(control)) box->selectAll();
}

void CModalBoxDlg::EndDialog(int result) { done(result); }
