#pragma once

class CTavrindataprocessorDlg;

// The application object: it runs the main window modally, and when that
// ends the program ends. No settings, no command line.
class CTavrindataprocessorApp {
 public:
  // Runs the main window; always false, so no message loop follows.
  bool InitInstance();

  CTavrindataprocessorDlg* m_pMainWnd = nullptr;
};

extern CTavrindataprocessorApp theApp;

// What every process showing our windows sets once, after QApplication
// exists: name (the message boxes' caption), version, icon and font.
void SetUpApplication();
