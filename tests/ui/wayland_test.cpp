// The window on a real Wayland compositor (wayland.sh runs this inside
// weston): a maximised or full-screen state asked of the fixed-size window,
// as the client-side title bar's button asks it, never ends the program, and
// the window comes back to its own size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"
#include "ui_test_support.h"

class OnWayland : public FreshSpectrum {};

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
    native->setWindowStates(state);
    // The compositor gives the window its large size, which the window takes
    // for a moment; every paint of it is committed to the compositor.
    EXPECT_TRUE(WaitFor([&] { return dlg.size() != size; })) << state;
    dlg.repaint();
    EXPECT_TRUE(WaitFor([&] {
      return dlg.size() == size && !(native->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    })) << state;
    QTest::keyClick(&dlg, Qt::Key_Tab);
    dlg.repaint();
    QTest::qWait(300);
    EXPECT_EQ(dlg.size(), size) << state;
    EXPECT_TRUE(dlg.isVisible());
  }
  // Back at its own size for good: the limits hold again.
  EXPECT_EQ(native->maximumSize(), size);
}
