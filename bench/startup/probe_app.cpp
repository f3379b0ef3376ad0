// The real program's start-up, up to its window's first paint.
#include <QApplication>

#include "app/app.h"
#include "probe.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
  const long long start = argc > 1 ? std::atoll(argv[1]) : FirstPaintProbe::NowNs();
  QApplication application(argc, argv);
  SetUpApplication();
  CTavrindataprocessorDlg dialog;
  FirstPaintProbe probe(&dialog, start, [&] { dialog.done(0); });
  dialog.exec();
  return 0;
}
