#include "ui/graph_frame.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The device pixel where a logical coordinate of the window falls: edges are
// rounded, so neighbouring widgets share a boundary and none overlaps.
int DevicePixel(int logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

}  // namespace

GraphFrame::GraphFrame(QWidget* parent) : QWidget(parent), m_menu(new QMenu(this)) {
  setMouseTracking(true);  // the readout follows the pointer without a button held
}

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

void GraphFrame::ColumnChanged(int x) {
  // The picture's column x is device column x from the frame's first; a
  // logical pixel more on each side covers any rounding at a fractional
  // density (repainting a neighbour again changes nothing).
  const qreal ratio = devicePixelRatioF();
  const int left = static_cast<int>(std::floor(x / ratio)) - 1;
  const int right = static_cast<int>(std::ceil((x + 1) / ratio)) + 1;
  update(left, 0, right - left, height());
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

void GraphFrame::contextMenuEvent(QContextMenuEvent* event) {
  // Taken here, so the window's own menu does not open as well.
  m_menu->popup(event->globalPos());
  event->accept();
}

int GraphFrame::DeviceColumn(QPointF inWindow) const {
  // A pointer event's logical position is its device pixel over the ratio.
  const qreal ratio = devicePixelRatioF();
  const long column = std::lround(inWindow.x() * ratio) - DevicePixel(mapTo(window(), QPoint(0, 0)).x(), ratio);
  return static_cast<int>(std::clamp<long>(column, INT_MIN / 2, INT_MAX / 2));
}

void GraphFrame::mousePressEvent(QMouseEvent* event) {
  const bool pans = event->button() == Qt::MiddleButton ||
                    (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
  if (pans && m_pan && m_panButton == Qt::NoButton) {
    m_panButton = event->button();
    m_pan(Pointer::Press, DeviceColumn(event->scenePosition()));
    return;
  }
  // The right button keeps the menu, which contextMenuEvent opens.
  if (event->button() != Qt::LeftButton || !m_pointer) return QWidget::mousePressEvent(event);
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  m_pointer(shift ? Pointer::ShiftPress : Pointer::Press, DeviceColumn(event->scenePosition()));
}

void GraphFrame::mouseMoveEvent(QMouseEvent* event) {
  if (m_panButton != Qt::NoButton) {
    if (event->buttons() & m_panButton) m_pan(Pointer::Drag, DeviceColumn(event->scenePosition()));
    return;
  }
  if (!m_pointer) return QWidget::mouseMoveEvent(event);
  const int column = DeviceColumn(event->scenePosition());
  m_pointerOnScreen = event->globalPosition().toPoint();
  // A drag goes on past the frame's edges; the readout is for the frame only.
  m_pointer(rect().contains(event->position().toPoint()) ? Pointer::Hover : Pointer::Leave, column);
  if (event->buttons() & Qt::LeftButton) m_pointer(Pointer::Drag, column);
}

void GraphFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (m_panButton != Qt::NoButton) {
    if (event->button() == m_panButton) {
      m_panButton = Qt::NoButton;
      m_pan(Pointer::Release, DeviceColumn(event->scenePosition()));
    }
    return;
  }
  if (event->button() != Qt::LeftButton || !m_pointer) return QWidget::mouseReleaseEvent(event);
  m_pointer(Pointer::Release, DeviceColumn(event->scenePosition()));
}

void GraphFrame::wheelEvent(QWheelEvent* event) {
  if (!m_wheel) return QWidget::wheelEvent(event);
  // A notch is 120 eighths of a degree; a fine wheel sends less at a time.
  m_wheelEighths += event->angleDelta().y();
  const int notches = m_wheelEighths / 120;
  m_wheelEighths -= notches * 120;
  event->accept();
  // From the event's own position: a wheel event's scene position is not
  // always the window's.
  if (notches != 0) m_wheel(DeviceColumn(mapTo(window(), event->position())), notches);
}

void GraphFrame::leaveEvent(QEvent* event) {
  if (m_pointer) m_pointer(Pointer::Leave, 0);
  QWidget::leaveEvent(event);
}
