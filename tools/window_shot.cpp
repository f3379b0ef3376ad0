// Saves a picture of the main window, as a person would see it, to the PNG
// file named first; with a second argument, that spectrum file is opened
// first. For the README and for looking at the window on a headless machine.
#include <QApplication>
#include <QTimer>

#include "ui/app_icon.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppName));
  QApplication::setWindowIcon(AppIcon());
  if (argc < 2) return 2;
  CTavrindataprocessorDlg dialog;
  dialog.show();
  QApplication::processEvents();
  return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
