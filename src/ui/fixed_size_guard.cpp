#include "ui/fixed_size_guard.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

FixedSizeGuard::FixedSizeGuard(QWidget& window) : QObject(&window), m_window(window), m_size(window.size()) {
  m_window.installEventFilter(this);
  m_holdAgain.setSingleShot(true);
  m_holdAgain.setInterval(2000);
  connect(&m_holdAgain, &QTimer::timeout, this, [this] {
    if (!m_grown) Hold();
  });
}

bool FixedSizeGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_window) return false;
  switch (event->type()) {
    case QEvent::Show:
      // The native window exists from the first show on; its state changes
      // arrive there first, before the desktop acts on them.
      if (QWindow* native = m_window.windowHandle()) {
        connect(native, &QWindow::windowStateChanged, this, &FixedSizeGuard::OnWindowStateChanged,
                Qt::UniqueConnection);
      }
      break;
    case QEvent::Resize:
      if (!m_released) break;
      if (m_window.size() != m_size) {
        m_grown = true;
      } else if (m_grown && !(m_window.windowState() & kLargeStates)) {
        Hold();
      }
      break;
    default:
      break;
  }
  return false;
}

void FixedSizeGuard::OnWindowStateChanged(Qt::WindowState state) {
  if (!(state & kLargeStates)) return;
  Release();
  // Asked for once the change that brought this news is done: a request made
  // before the desktop has applied the large state tells it nothing.
  QTimer::singleShot(0, this, [this] {
    QWindow* native = m_window.windowHandle();
    if (native != nullptr && (native->windowStates() & kLargeStates)) {
      native->setWindowStates(native->windowStates() & ~kLargeStates);
    }
  });
}

void FixedSizeGuard::Release() {
  if (!m_released) {
    m_released = true;
    m_grown = false;
    if (QWindow* native = m_window.windowHandle()) native->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  }
  m_holdAgain.start();
}

void FixedSizeGuard::Hold() {
  m_released = false;
  m_grown = false;
  m_holdAgain.stop();
  if (QWindow* native = m_window.windowHandle()) native->setMaximumSize(m_size);
}
