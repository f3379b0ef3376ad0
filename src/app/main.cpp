#include <QApplication>

#include "app/app.h"
#include "ui/app_icon.h"
#include "ui/resource.h"
#include "version.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppName));
  QApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tavrin-data-processor"));
  QApplication::setWindowIcon(AppIcon());
  return theApp.InitInstance() ? QApplication::exec() : 0;
}
