// GoogleTest main for tests of real widgets: one QApplication on Qt's
// offscreen platform, unless a display platform was asked for.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/app_icon.h"
#include "ui/resource.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppName));
  QApplication::setWindowIcon(AppIcon());
  return RUN_ALL_TESTS();
}
