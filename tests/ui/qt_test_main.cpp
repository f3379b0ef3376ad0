// GoogleTest main for tests of real widgets: one QApplication on Qt's
// offscreen platform, unless a display platform was asked for.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/app.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  SetUpApplication();
  return RUN_ALL_TESTS();
}
