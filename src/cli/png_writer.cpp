#include "cli/png_writer.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include "tavrin/canvas.h"

using namespace tavrin;

bool WritePng(const Canvas& canvas, const std::string& path, std::string& error) {
  // Canvas colours are 0xFFRRGGBB, the layout of Format_RGB32: no conversion.
  const QImage image(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                     static_cast<qsizetype>(canvas.Width()) * 4, QImage::Format_RGB32);
  QImageWriter writer(QFile::decodeName(QByteArray::fromStdString(path)), "png");
  if (writer.write(image)) return true;
  error = writer.errorString().toStdString();
  return false;
}
