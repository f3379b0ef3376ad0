#include <QApplication>

#include "app/app.h"
#include "tavrin/file.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  tavrin::RemoveUnfinishedFilesOnInterrupt();  // a Save Graph As under way when the session ends
  return theApp.InitInstance() ? QApplication::exec() : 0;
}
