#include "app/app.h"

#include <QApplication>

#include "tavrin/messages.h"
#include "tavrin/version.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"

CTavrindataprocessorApp theApp;

bool CTavrindataprocessorApp::InitInstance() {
  CTavrindataprocessorDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();  // how it ended does not matter: nothing is kept
  m_pMainWnd = nullptr;
  return false;
}

void SetUpApplication() {
  QApplication::setApplicationName(QString::fromStdU16String(std::u16string(tavrin::messages::kAppName)));
  QApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tavrin-data-processor"));
  QApplication::setWindowIcon(AppIcon());
  // Every window, menu and message box in the dialog font: one font to load.
  QApplication::setFont(DialogFont());
}
