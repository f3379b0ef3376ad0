#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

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

// Gets the fonts ready on a thread of its own while the main thread starts
// the toolkit and makes the window: first the system's font configuration
// (made before QApplication, it runs beside the toolkit's start), then, once
// ApplicationStarted() says QApplication exists, the toolkit's font list,
// beside the making of the controls. What the main thread asks of fonts
// meanwhile waits for it inside the toolkit.
class FontWarmUp {
 public:
  FontWarmUp();
  ~FontWarmUp() { Wait(); }
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  void ApplicationStarted();
  // Ends the thread; before QApplication goes.
  void Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_applicationStarted = false;
  bool m_ending = false;
  std::thread m_thread;
};
