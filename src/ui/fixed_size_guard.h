#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

// Keeps a fixed-size window alive where a desktop can still ask it to grow.
// A Wayland compositor that maximises a window (Qt's client-side title bar
// offers the button whatever the window's size limits) demands a surface of
// exactly the size it names, and a window that stays at its own size is a
// protocol error that ends the program. So the window may take that size for
// a moment, the normal state is asked back at once, and the limits return
// when the window is back at its own size.
class FixedSizeGuard : public QObject {
 public:
  // `window` has its fixed size already; the guard is its child.
  explicit FixedSizeGuard(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnWindowStateChanged(Qt::WindowState state);
  void Release();
  void Hold();

  QWidget& m_window;
  QSize m_size;
  bool m_released = false;  // the size limits are lifted
  bool m_grown = false;     // and the window has taken another size since
  QTimer m_holdAgain;       // in case the desktop never made it grow
};
