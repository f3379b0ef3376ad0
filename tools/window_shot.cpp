// Saves a picture of the main window, as a person would see it, to the PNG
// file named first, and prints its size as WxH. "--about" before the file
// name takes the About box instead. For the README and for
// looking at the window on a headless machine.
#include <QApplication>
#include <cstdio>

#include <cstring>

#include "app/app.h"
#include "ui/about_dialog.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  const bool about = argc > 2 && std::strcmp(argv[1], "--about") == 0;
  if (argc != (about ? 3 : 2)) return 2;
  CTavrindataprocessorDlg dialog;
  CAboutDlg aboutBox(&dialog);
  QWidget& shown = about ? static_cast<QWidget&>(aboutBox) : dialog;
  shown.show();
  QApplication::processEvents();
  const QPixmap picture = shown.grab();
  std::printf("%dx%d\n", picture.width(), picture.height());
  return picture.save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}
