#include "ui/graph_frame.h"

#include <QPainter>
#include <cmath>

namespace {

// The device pixel where a logical coordinate of the window falls: edges are
// rounded, so neighbouring widgets share a boundary and none overlaps.
int DevicePixel(int logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

}  // namespace

GraphFrame::GraphFrame(QWidget* parent) : QWidget(parent) {}

QSize GraphFrame::DevicePictureSize() const {
  const qreal ratio = devicePixelRatioF();
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  return {DevicePixel(origin.x() + width(), ratio) - DevicePixel(origin.x(), ratio),
          DevicePixel(origin.y() + height(), ratio) - DevicePixel(origin.y(), ratio)};
}

void GraphFrame::SetPicture(QImage picture) {
  m_picture = std::move(picture);
  // Until the picture covers the frame the parent shows through the inside.
  setAttribute(Qt::WA_OpaquePaintEvent, !m_picture.isNull());
  // Painted whole at the next paint: often this runs inside a slider's
  // paint, where painting another widget at once is not allowed.
  update();
}

void GraphFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Paint in device pixels from the device pixel where the frame begins, so
  // nothing is scaled or resampled whatever the display's density.
  const QTransform toDevice = painter.deviceTransform();
  const QPointF start = toDevice.map(QPointF(0, 0));
  // Applied first, the world transform undoes the scaling that follows it.
  painter.setWorldTransform(QTransform::fromTranslate(std::round(start.x()), std::round(start.y())) *
                            toDevice.inverted());
  if (!m_picture.isNull()) {
    painter.drawImage(0, 0, m_picture);
    return;
  }
  const QSize size = DevicePictureSize();
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
}
