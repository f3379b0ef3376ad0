#include "ui/about_dialog.h"

#include <QAbstractButton>

#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "dialog/resource.h"

CAboutDlg::CAboutDlg(QWidget* owner)
    : QDialog(owner, DialogWindowFlags(tavrin::AboutDialogTemplate())) {
  BuildDialog(*this, tavrin::AboutDialogTemplate(), AppIcon());
  if (QWidget* ok = FindControl(*this, IDOK)) {
    connect(static_cast<QAbstractButton*>(ok), &QAbstractButton::clicked, this, &CAboutDlg::accept);
    ok->setFocus();  // its only tab stop
  }
}

void CAboutDlg::accept() { done(IDOK); }

void CAboutDlg::reject() { done(IDCANCEL); }
