/*
 * Shows a layer-defined modal box as a Qt dialog, passing user actions to its behaviour object and
 * carrying out that object's requests on the widgets. The constructor builds the controls,
 * connects them, then lets the behaviour initialise them. After that, clicks and edits go out
 * through the box reference, which must outlive the dialog, and the behaviour calls back through
 * the view methods. The box closes by the behaviour's own choice: OK and Cancel merely ask it, and
 * EndDialog ends the modal loop.
 */
#include "ui/modal_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "dialog/resource.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"

CModalBoxDlg::CModalBoxDlg(QWidget* owner, tavrin::ModalBox& box, MessageBoxFn messageBox, OpenDialogFn openDialog,
                           SaveDialogFn saveDialog)
    : QDialog(owner, DialogWindowFlags(box.Template())),
      m_box(box),
      m_messageBox(std::move(messageBox)),
      m_openDialog(std::move(openDialog)),
      m_saveDialog(std::move(saveDialog)) {
  // Connected before the behaviour fills the boxes, whose changes it hears
  // as the Win32 view's edits report theirs.
  for (const BuiltControl& control : BuildDialog(*this, box.Template(), AppIcon())) {
    const int id = control.control->id;
    if (auto* button = qobject_cast<QAbstractButton*>(control.widget)) {
      if (id == IDOK) {
        connect(button, &QAbstractButton::clicked, this, &CModalBoxDlg::accept);
      } else if (id == IDCANCEL) {
        connect(button, &QAbstractButton::clicked, this, &CModalBoxDlg::reject);
      } else {
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_box.OnCommand(*this, id); });
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(control.widget)) {
      // textChanged also fires for text set by code, so a SetText from the behaviour comes back to
      // it as OnEditChange when the text differs.
      connect(edit, &QLineEdit::textChanged, this, [this, id] { m_box.OnEditChange(*this, id); });
    }
  }
  // A false return leaves the focus alone, so a behaviour that has placed it itself keeps its
  // choice.
  if (m_box.OnInitDialog(*this)) FocusBox(tavrin::FirstTabStop(box.Template()));
}

// QDialog's own accept is not called, so the box stays open unless OnOK ends it, for example after
// refusing an entry.
void CModalBoxDlg::accept() { m_box.OnOK(*this); }

void CModalBoxDlg::reject() { m_box.OnCancel(*this); }

void CModalBoxDlg::SetText(int id, std::u16string_view text) {
  QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* box = Control<QLineEdit>(*this, id)) {
    box->setText(shown);
  } else if (auto* label = Control<QLabel>(*this, id)) {
    // Labels break lines at a bare newline, so "A\r\nB" is shown from "A\nB".
    label->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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

std::optional<std::u16string> CModalBoxDlg::AskPathToOpen(const tavrin::FileFilters& filters) {
  // With no callback set, the answer is the same as a cancelled dialog.
  const std::optional<QString> chosen = m_openDialog ? m_openDialog(this, filters) : std::nullopt;
  if (!chosen) return std::nullopt;
  return chosen->toStdU16String();
}

std::optional<std::u16string> CModalBoxDlg::AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) {
  const std::optional<QString> chosen = m_saveDialog ? m_saveDialog(this, filter, FromView(proposed)) : std::nullopt;
  if (!chosen) return std::nullopt;
  return chosen->toStdU16String();
}
