// The window on a real Wayland compositor (wayland.sh runs this inside
// weston): a maximised or full-screen state asked of the fixed-size window,
// as the client-side title bar's button asks it, never ends the program, and
// the window comes back to its own size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"
#include "ui_test_support.h"

class OnWayland : public FreshSpectrum {};

namespace {

// A compositor on a busy machine can take its time: up to ten seconds.
template <typename Cond>
bool WaitLong(Cond cond) {
  for (int i = 0; i < 1000 && !cond(); ++i) QTest::qWait(10);
  return cond();
}

// Remembers every size a widget was given, however briefly it kept it.
class SizeLog : public QObject {
 public:
  explicit SizeLog(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) sizes.push_back(static_cast<QResizeEvent*>(event)->size());
    return false;
  }
  bool Grew(const QSize& beyond) const {
    return std::any_of(sizes.begin(), sizes.end(), [&](const QSize& s) { return s.width() > beyond.width(); });
  }
  std::vector<QSize> sizes;
};

}  // namespace

TEST_F(OnWayland, MaximisedAndFullScreenStatesPassAndTheWindowKeepsItsSize) {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != QStringLiteral("wayland")) {
    GTEST_SKIP() << "needs a Wayland compositor: tests/ui/wayland.sh runs it inside weston";
  }
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(600, [](int n) { return n % 50; }));
  CTavrindataprocessorDlg dlg;
  dlg.SetFileDialog([&dir] { return std::optional<QString>(QString::fromStdString(dir / "a.dat")); });
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Control<QPushButton>(dlg, IDC_OPEN)->click();  // the graph repaints from now on
  const QSize size = dlg.size();
  QWindow* native = dlg.windowHandle();
  ASSERT_NE(native, nullptr);

  for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    // Each request starts from the window at rest, its limits in place.
    ASSERT_TRUE(WaitLong([&] { return native->maximumSize() == size && dlg.size() == size; })) << state;
    SizeLog log(dlg);
    native->setWindowStates(state);
    // The compositor gives the window its large size, which the window takes
    // for a moment; every paint of it is committed to the compositor.
    EXPECT_TRUE(WaitLong([&] { return log.Grew(size); })) << state;
    dlg.repaint();
    EXPECT_TRUE(WaitLong([&] {
      return dlg.size() == size && !(native->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    })) << state;
    QTest::keyClick(&dlg, Qt::Key_Tab);
    dlg.repaint();
    QTest::qWait(300);
    EXPECT_EQ(dlg.size(), size) << state;
    EXPECT_TRUE(dlg.isVisible());
  }
  // Back at its own size for good: the limits hold again.
  EXPECT_TRUE(WaitLong([&] { return native->maximumSize() == size; }));
}
