#pragma once

#include <QGroupBox>

// A group box in the classic dialog manner: the caption is set into the
// frame's top line, which runs through the caption's vertical middle. The
// template places the controls inside a group for exactly that frame.
class ClassicGroupBox : public QGroupBox {
 public:
  ClassicGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

  // Where the caption sits, in the box's own coordinates.
  QRect CaptionRect() const;
  // The y of the frame's top line.
  int FrameTop() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
