#include "app/app.h"

#include "ui/main_dialog.h"

CTavrindataprocessorApp theApp;

bool CTavrindataprocessorApp::InitInstance() {
  CTavrindataprocessorDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();  // how it ended does not matter: nothing is kept
  m_pMainWnd = nullptr;
  return false;
}
