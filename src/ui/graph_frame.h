#pragma once

#include <QImage>
#include <QWidget>

// The graph's frame: a thin black outline until it is given a picture, then
// exactly that picture, covering the outline too. Both are drawn in the
// display's own pixels: one picture pixel is one device pixel at any density.
class GraphFrame : public QWidget {
 public:
  explicit GraphFrame(QWidget* parent);

  // The device pixels the frame covers in its window, which is the size its
  // picture must have.
  QSize DevicePictureSize() const;

  // Shows the picture, whole, at the next paint.
  void SetPicture(QImage picture);
  const QImage& Picture() const { return m_picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_picture;
};
