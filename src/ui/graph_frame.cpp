#include "ui/graph_frame.h"

#include <QPainter>

GraphFrame::GraphFrame(QWidget* parent) : QWidget(parent) {}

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
  if (!m_picture.isNull()) {
    painter.drawImage(0, 0, m_picture);
    return;
  }
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, width() - 1, height() - 1);
}
