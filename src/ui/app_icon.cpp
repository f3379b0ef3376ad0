#include "ui/app_icon.h"

#include <QCoreApplication>

namespace {

QIcon* sharedIcon = nullptr;

QIcon LoadAppIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icons/tavrin-data-processor-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

QIcon AppIcon() {
  if (sharedIcon == nullptr) {
    sharedIcon = new QIcon(LoadAppIcon());
    // Its pixmaps go with the application, not after it.
    qAddPostRoutine([] {
      delete sharedIcon;
      sharedIcon = nullptr;
    });
  }
  return *sharedIcon;
}
