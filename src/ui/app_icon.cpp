#include "ui/app_icon.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPixmap>

namespace {

QIcon* sharedIcon = nullptr;

QIcon LoadAppIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) {
    // Read as PNG, which the toolkit decodes itself: a reader left to guess
    // the format first loads every image format plugin installed.
    QImageReader reader(QStringLiteral(":/icons/tavrin-data-processor-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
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
