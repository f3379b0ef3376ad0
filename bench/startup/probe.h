#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

// Start-up probe: on the first paint of the watched window, prints the
// microseconds since the moment given as argv[1] (CLOCK_MONOTONIC, ns), then
// ends the window.
class FirstPaintProbe : public QObject {
 public:
  FirstPaintProbe(QWidget* window, long long startNs, std::function<void()> end)
      : m_start(startNs), m_end(std::move(end)) {
    window->installEventFilter(this);
  }

  static long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_done) {
      m_done = true;
      std::printf("%lld\n", (NowNs() - m_start) / 1000);
      std::fflush(stdout);
      QTimer::singleShot(0, m_end);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  long long m_start;
  std::function<void()> m_end;
  bool m_done = false;
};
