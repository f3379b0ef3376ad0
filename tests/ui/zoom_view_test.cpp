// Zoom on the real window, at display density 1 and above (run with
// QT_SCALE_FACTOR set, and TAVRIN_EXPECTED_RATIO naming the ratio that must
// result): the graph menu's Zoom to Cursors and Full Spectrum by their keys,
// the wheel, a pan with the middle button or Ctrl and the left one, and a
// slider's key scrolling the view after its cursor. With TAVRIN_SHOT_DIR
// set, the zoomed window is saved there as zoom-<ratio>.png to be looked at.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "dialog/resource.h"
#include "tavrin/canvas.h"
#include "tavrin/channel_range.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/ui_test_support.h"

using namespace tavrin;

namespace {

class ZoomView : public FreshSpectrum {
 protected:
  void SetUp() override {
    FreshSpectrum::SetUp();
    ShowActive(dlg);
    ratio = qEnvironmentVariable("TAVRIN_EXPECTED_RATIO", "1").toDouble();
    ASSERT_DOUBLE_EQ(dlg.devicePixelRatioF(), ratio) << "the test runs at the density it was given";
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    a = Control<QSlider>(dlg, IDC_CURSOR_A);
    b = Control<QSlider>(dlg, IDC_CURSOR_B);
    ASSERT_TRUE(frame && a && b);
    left = static_cast<int>(std::lround(frame->mapTo(&dlg, QPoint(0, 0)).x() * ratio));
    const int top = static_cast<int>(std::lround(frame->mapTo(&dlg, QPoint(0, 0)).y() * ratio));
    middleRow = top + frame->DevicePictureSize().height() / 2;
    TempDir& dir = m_dir;
    WriteBytes(dir / "peak.dat", SpectrumFile(1800, TallPeakCounts));
    dlg.SetFileDialog([&dir] { return std::optional<QString>(QString::fromStdString(dir / "peak.dat")); });
    Control<QPushButton>(dlg, IDC_OPEN)->click();
    QApplication::processEvents();
    ASSERT_FALSE(frame->Picture().isNull());
  }

  ChannelRange Shown() { return dlg.Dialog().ShownChannels(); }
  std::int32_t ChannelAt(int column) { return dlg.Dialog().ChannelAtColumn(column); }
  QString Label(int id) { return Control<QLabel>(dlg, id)->text(); }
  QStringList Axis() { return {Label(IDC_AXIS_FIRST), Label(IDC_AXIS_MIDDLE), Label(IDC_AXIS_LAST)}; }

  // The window-relative point of device column `column` of the picture, at
  // a whole device pixel as the platform delivers pointer events.
  QPointF InWindow(int column) const { return QPointF((left + column) / ratio, middleRow / ratio); }

  void Mouse(QEvent::Type type, int column, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF inWindow = InWindow(column);
    const QPointF local = inWindow - QPointF(frame->mapTo(&dlg, QPoint(0, 0)));
    QMouseEvent event(type, local, inWindow, dlg.mapToGlobal(inWindow), button, held, modifiers);
    QApplication::sendEvent(frame, &event);
    QApplication::processEvents();
  }

  void Wheel(int column, int eighths) {
    const QPointF inWindow = InWindow(column);
    const QPointF local = inWindow - QPointF(frame->mapTo(&dlg, QPoint(0, 0)));
    QWheelEvent event(local, dlg.mapToGlobal(inWindow), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setTimestamp(0);
    QApplication::sendEvent(frame, &event);
    QApplication::processEvents();
  }

  // The graph menu opened by the right button, an item chosen by its access key.
  void ChooseFromMenu(Qt::Key key) {
    const QPoint middle = frame->mapTo(&dlg, QPoint(frame->width() / 2, frame->height() / 2));
    QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, middle);
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), key);
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    QApplication::processEvents();
  }

  // The frame shows the picture of the range shown, cursors as they stand.
  ::testing::AssertionResult ShowsItsRange() {
    const QSize size = frame->DevicePictureSize();
    Canvas canvas(size.width(), size.height());
    GraphOptions options;
    options.ticks = true;
    options.cursorA = a->value();
    options.cursorB = b->value();
    options.range = Shown();
    RenderGraph(canvas, Spectrum, options);
    const QImage expected(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                          canvas.Width() * 4, QImage::Format_RGB32);
    if (frame->Picture() == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame is not the picture of " << Shown().first << ".."
                                         << Shown().last;
  }

  TempDir m_dir;
  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  QSlider* a = nullptr;
  QSlider* b = nullptr;
  double ratio = 1;
  int left = 0;
  int middleRow = 0;
};

}  // namespace

TEST_F(ZoomView, TheMenusKeysZoomToTheCursorsAndBackToTheFullSpectrum) {
  a->setValue(480);
  b->setValue(560);
  QMenu* menu = frame->ContextMenu();
  ASSERT_GE(menu->actions().size(), 15);
  EXPECT_EQ(menu->actions()[13]->text(), QStringLiteral("&Zoom to Cursors"));
  EXPECT_EQ(menu->actions()[14]->text(), QStringLiteral("&Full Spectrum"));
  ChooseFromMenu(Qt::Key_Z);
  EXPECT_EQ(Shown(), (ChannelRange{480, 560}));
  EXPECT_TRUE(ShowsItsRange());
  EXPECT_EQ(Axis(), (QStringList{"480", "519", "560"}));
  // The peak (2000 + 40 + channel % 11 at most) is all there is in view.
  EXPECT_EQ(Label(IDC_UPPER_EDGE), QStringLiteral("Upper edge = %1").arg(UpperEdgeOf(2050)));
  const QString shotDir = qEnvironmentVariable("TAVRIN_SHOT_DIR");
  if (!shotDir.isEmpty()) {
    ASSERT_TRUE(dlg.grab().save(shotDir + QStringLiteral("/zoom-%1.png").arg(ratio)));
  }
  ChooseFromMenu(Qt::Key_F);
  EXPECT_TRUE(Shown().IsFull());
  EXPECT_TRUE(ShowsItsRange());
  EXPECT_EQ(Axis(), (QStringList{"0", "512", "1024"}));
  EXPECT_EQ(Label(IDC_UPPER_EDGE), QStringLiteral("Upper edge = %1").arg(Spectrum.upperEdge));
  ExpectHeldAsAWholePaint(dlg);
}

TEST_F(ZoomView, TheWheelZoomsAroundTheChannelUnderThePointer) {
  const int width = frame->DevicePictureSize().width();
  const int column = width / 3;
  const std::int32_t under = ChannelAt(column);
  Wheel(column, 120);
  EXPECT_EQ(Shown().Count(), 512);
  EXPECT_LE(std::abs(ChannelAt(column) - under), 1) << "the channel under the pointer stays under it";
  EXPECT_TRUE(ShowsItsRange());
  // A fine wheel's steps add up to a notch.
  Wheel(column, 60);
  EXPECT_EQ(Shown().Count(), 512);
  Wheel(column, 60);
  EXPECT_EQ(Shown().Count(), 256);
  EXPECT_TRUE(ShowsItsRange());
  EXPECT_EQ(Axis()[0], QString::number(Shown().first));
  Wheel(column, -240);
  EXPECT_TRUE(Shown().IsFull());
  EXPECT_TRUE(ShowsItsRange());
  EXPECT_EQ(a->value(), 1);
  EXPECT_EQ(b->value(), 1024);
  ExpectHeldAsAWholePaint(dlg);
}

TEST_F(ZoomView, TheMiddleButtonOrCtrlWithTheLeftPansAndLeavesTheCursors) {
  a->setValue(300);
  b->setValue(700);
  ChooseFromMenu(Qt::Key_Z);
  ASSERT_EQ(Shown(), (ChannelRange{300, 700}));
  const int width = frame->DevicePictureSize().width();
  for (const auto& [button, modifiers] : {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)},
                                          std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
    SCOPED_TRACE(button == Qt::MiddleButton ? "middle button" : "Ctrl and the left button");
    const ChannelRange before = Shown();
    const int from = width / 2;
    const std::int32_t grabbed = ChannelAt(from);
    Mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
    Mouse(QEvent::MouseMove, from + width / 4, Qt::NoButton, button, modifiers);
    EXPECT_LT(Shown().first, before.first) << "dragged right: lower channels come into view";
    EXPECT_EQ(Shown().Count(), before.Count());
    EXPECT_LE(std::abs(ChannelAt(from + width / 4) - grabbed), 1);
    EXPECT_TRUE(ShowsItsRange());
    Mouse(QEvent::MouseMove, from - width / 4, Qt::NoButton, button, modifiers);
    EXPECT_GT(Shown().first, before.first);
    Mouse(QEvent::MouseButtonRelease, from - width / 4, button, Qt::NoButton, modifiers);
    const ChannelRange after = Shown();
    Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);  // let go: nothing moves
    EXPECT_EQ(Shown(), after);
    EXPECT_EQ(a->value(), 300);
    EXPECT_EQ(b->value(), 700);
    EXPECT_TRUE(ShowsItsRange());
  }
  ExpectHeldAsAWholePaint(dlg);
}

TEST_F(ZoomView, ASlidersKeyScrollsTheViewAfterItsCursor) {
  a->setValue(480);
  b->setValue(560);
  ChooseFromMenu(Qt::Key_Z);
  ASSERT_EQ(Shown(), (ChannelRange{480, 560}));
  b->setFocus();
  ASSERT_TRUE(WaitFor([this] { return b->hasFocus(); }));
  QTest::keyClick(b, Qt::Key_Right);  // to 561, past the last channel shown
  ASSERT_TRUE(WaitFor([this] { return b->value() == 561; }));
  EXPECT_EQ(Shown(), (ChannelRange{482, 562}));
  EXPECT_TRUE(ShowsItsRange());
  QTest::keyClick(b, Qt::Key_PageUp);  // ten more (Qt's slider: Page Up adds)
  ASSERT_TRUE(WaitFor([this] { return b->value() == 571; }));
  EXPECT_EQ(Shown(), (ChannelRange{492, 572}));
  EXPECT_EQ(Axis()[2], QStringLiteral("572"));
  a->setFocus();
  ASSERT_TRUE(WaitFor([this] { return a->hasFocus(); }));
  QTest::keyClick(a, Qt::Key_Home);  // to channel 1
  ASSERT_TRUE(WaitFor([this] { return a->value() == 1; }));
  EXPECT_EQ(Shown(), (ChannelRange{1, 81}));
  EXPECT_TRUE(ShowsItsRange());
  QApplication::processEvents();  // the repaints the last key asked for
  ExpectHeldAsAWholePaint(dlg);
}
