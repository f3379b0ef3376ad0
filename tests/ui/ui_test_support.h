#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "tavrin/region_summary.h"
#include "tavrin/spectrum.h"

// Runs `action` on the modal window that opens next, once it is shown and
// active (focus is settled then);
// gives up (and fails the modal run by closing it) after a few seconds.
inline void WhenModalOpens(std::function<void(QWidget*)> action, QWidget* previous = nullptr) {
  auto* timer = new QTimer;
  auto started = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, previous, started] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != previous && modal->isVisible() && modal->isActiveWindow()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (++*started > 500) {
      timer->stop();
      timer->deleteLater();
      if (modal) modal->close();
    }
  });
  timer->start(10);
}

// Shows the window and waits until it is the active one (focus is settled then).
inline void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The pixels the window of `w` (a top-level widget) holds against those a
// whole new paint of it draws: the same when every update painted all it
// changed. The offscreen platform's window store is an image in device
// pixels.
inline void ExpectHeldAsAWholePaint(QWidget& w) {
  QPaintDevice* store = w.backingStore()->paintDevice();
  ASSERT_EQ(store->devType(), QInternal::Image);
  const QImage held = static_cast<const QImage*>(store)->convertToFormat(QImage::Format_RGB32);
  const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(held.size(), fresh.size());
  EXPECT_EQ(held, fresh);
}

// Runs the event loop until cond holds, for at most a few seconds.
template <typename Cond>
bool WaitFor(Cond cond) {
  for (int i = 0; i < 300 && !cond(); ++i) QTest::qWait(10);
  return cond();
}

// Counts with a tall peak over channels 501 to 529 on a background of 40 to
// 50 that changes from channel to channel.
inline std::int32_t TallPeakCounts(int channel) {
  return 40 + (channel > 500 && channel < 530 ? 2000 : 0) + channel % 11;
}

// Result's text for these cursors over the loaded spectrum, as the window
// shows it (lines ended by LF).
inline QString ShownSummary(std::int32_t cursorA, std::int32_t cursorB) {
  return QString::fromStdU16String(tavrin::FormatRegionSummary(cursorA, cursorB, tavrin::Spectrum))
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
