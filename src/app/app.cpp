#include "app/app.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <QFontDatabase>

#include "tavrin/version.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

CTavrindataprocessorApp theApp;

bool CTavrindataprocessorApp::InitInstance() {
  CTavrindataprocessorDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();  // how it ended does not matter: nothing is kept
  m_pMainWnd = nullptr;
  return false;
}

void SetUpApplication() {
  QApplication::setApplicationName(QString::fromUtf8(kAppName));
  QApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tavrin-data-processor"));
  QApplication::setWindowIcon(AppIcon());
  // Every window, menu and message box in the dialog font: one font to load.
  QApplication::setFont(DialogFont());
}

FontWarmUp::FontWarmUp() {
  // Before the thread starts: every thread then allocates from the one main
  // heap, and none keeps an arena of its own apart with its unused space.
  mallopt(M_ARENA_MAX, 1);
  m_thread = std::thread([this] {
    FcInit();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_applicationStarted || m_ending; });
    if (m_ending) return;
    lock.unlock();
    QFontDatabase::families();  // the toolkit's font list, shared by every thread
  });
}

void FontWarmUp::ApplicationStarted() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_applicationStarted = true;
  m_changed.notify_one();
}

void FontWarmUp::Wait() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ending = true;
    m_changed.notify_one();
  }
  if (m_thread.joinable()) m_thread.join();
}
