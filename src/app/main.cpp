#include <QApplication>

#include "app/app.h"

int main(int argc, char** argv) {
  FontWarmUp fonts;
  QApplication application(argc, argv);
  fonts.ApplicationStarted();
  SetUpApplication();
  const int status = theApp.InitInstance() ? QApplication::exec() : 0;
  fonts.Wait();  // while the application still exists
  return status;
}
