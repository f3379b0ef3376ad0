#include <QApplication>

#include "app/app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  return theApp.InitInstance() ? QApplication::exec() : 0;
}
