#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;

// The graph's frame: a thin black outline until it is given a picture, then
// exactly that picture, covering the outline too. Both are drawn in the
// display's own pixels: one picture pixel is one device pixel at any density.
// Its context menu is filled by the window from the dialog layer's graph menu.
class GraphFrame : public QWidget {
 public:
  explicit GraphFrame(QWidget* parent);

  // The device pixels the frame covers in its window, which is the size its
  // picture must have.
  QSize DevicePictureSize() const;

  // Shows the picture (RGB32), whole, at the next paint. Its pixels may be
  // another's that change in place (a copy taken of it sees them change too);
  // each changed column is then named through ColumnChanged.
  void SetPicture(QImage picture);
  // Repaints one column of the picture at the next paint.
  void ColumnChanged(int x);
  const QImage& Picture() const { return m_picture; }

  QMenu* ContextMenu() const { return m_menu; }

  // The left button on the frame: pressed (with Shift held or not), moved
  // while held, let go, each at the device column of the picture under the
  // pointer. And the pointer over the frame, a button held or not (Hover),
  // and gone from it (Leave).
  enum class Pointer { Press, ShiftPress, Drag, Release, Hover, Leave };
  void SetPointerHandler(std::function<void(Pointer, int column)> handler) { m_pointer = std::move(handler); }
  // A pan: the middle button, or Ctrl with the left, pressed, moved while
  // held and let go, each at the device column under the pointer.
  void SetPanHandler(std::function<void(Pointer, int column)> handler) { m_pan = std::move(handler); }
  // The wheel over the frame: whole notches (forward positive; a fine
  // wheel's small steps add up to notches) at the device column under it.
  void SetWheelHandler(std::function<void(int column, int notches)> handler) { m_wheel = std::move(handler); }
  // The picture's device column under a point of the window (logical pixels).
  int DeviceColumn(QPointF inWindow) const;
  // Where on the screen the pointer last moved over the frame.
  QPoint PointerOnScreen() const { return m_pointerOnScreen; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage m_picture;
  QMenu* m_menu = nullptr;
  std::function<void(Pointer, int)> m_pointer;
  std::function<void(Pointer, int)> m_pan;
  std::function<void(int, int)> m_wheel;
  Qt::MouseButton m_panButton = Qt::NoButton;  // the button of the pan under way
  int m_wheelEighths = 0;                      // of a degree, short of a notch
  QPoint m_pointerOnScreen;
};
