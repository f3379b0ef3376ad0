#include "ui/app_icon.h"

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icons/tavrin-data-processor-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
