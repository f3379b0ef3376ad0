#pragma once

#include <QDialog>

// The About box: name, version, purpose, rights and where to read more.
// It reports nothing back; OK ends it with IDOK, Esc and the close box with
// IDCANCEL.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* owner);

  int DoModal() { return exec(); }

  void accept() override;
  void reject() override;
};
