// The baseline: an empty Qt dialog of the same size, built the same way.
#include <QApplication>
#include <QDialog>

#include "probe.h"

int main(int argc, char** argv) {
  const long long start = argc > 1 ? std::atoll(argv[1]) : FirstPaintProbe::NowNs();
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setFixedSize(740, 497);
  FirstPaintProbe probe(&dialog, start, [&] { dialog.done(0); });
  dialog.exec();
  return 0;
}
