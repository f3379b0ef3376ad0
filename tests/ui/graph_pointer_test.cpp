// The left button on the real graph frame, at display density 1 and above
// (run with QT_SCALE_FACTOR set, and TAVRIN_EXPECTED_RATIO naming the ratio
// that must result): a press moves the nearer cursor to the channel whose
// line is nearest to the device column under the pointer, a drag keeps
// moving it, and the right button keeps the graph's menu.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "dialog/resource.h"
#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/ui_test_support.h"

using namespace tavrin;

namespace {

// The cursor column rule worked out by hand: the first channel whose line is
// at x or right of it against the one before, the left one on a tie and the
// first channel of a shared column.
std::int32_t Nearest(std::int64_t x, std::int64_t w) {
  if (x <= 0) return 1;
  if (x >= w) return 1024;
  const std::int64_t p1 = (x * 1024 + w - 1) / w;
  if (p1 <= 1) return 1;
  const std::int64_t c1 = w * p1 / 1024;
  const std::int64_t c0 = w * (p1 - 1) / 1024;
  if (c1 - x < x - c0) return static_cast<std::int32_t>(p1);
  return static_cast<std::int32_t>(c0 == 0 ? 1 : (c0 * 1024 + w - 1) / w);
}

class GraphPointer : public FreshSpectrum {
 protected:
  void SetUp() override {
    FreshSpectrum::SetUp();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ratio = qEnvironmentVariable("TAVRIN_EXPECTED_RATIO", "1").toDouble();
    ASSERT_DOUBLE_EQ(dlg.devicePixelRatioF(), ratio) << "the test runs at the density it was given";
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    a = Control<QSlider>(dlg, IDC_CURSOR_A);
    b = Control<QSlider>(dlg, IDC_CURSOR_B);
    ASSERT_TRUE(frame && a && b);
    width = frame->DevicePictureSize().width();
    // The device pixel where the frame, and so the picture, begins.
    left = static_cast<int>(std::lround(frame->mapTo(&dlg, QPoint(0, 0)).x() * ratio));
    const int top = static_cast<int>(std::lround(frame->mapTo(&dlg, QPoint(0, 0)).y() * ratio));
    middleRow = top + frame->DevicePictureSize().height() / 2;
  }

  void Open(const std::string& path) {
    dlg.SetFileDialog([path] { return std::optional<QString>(QString::fromStdString(path)); });
    Control<QPushButton>(dlg, IDC_OPEN)->click();
    QApplication::processEvents();
  }

  // A pointer event at device column `column` of the picture, as the
  // platform delivers one: at a whole device pixel of the window, which is
  // a fractional logical position at a fractional density.
  void Send(QEvent::Type type, int column, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF inWindow((left + column) / ratio, middleRow / ratio);
    const QPointF local = inWindow - QPointF(frame->mapTo(&dlg, QPoint(0, 0)));
    QMouseEvent event(type, local, inWindow, dlg.mapToGlobal(inWindow), button, held, Qt::NoModifier);
    QApplication::sendEvent(frame, &event);
    QApplication::processEvents();
  }

  // What the frame must show for the cursors as they stand.
  QImage Expected() const {
    Canvas canvas(frame->DevicePictureSize().width(), frame->DevicePictureSize().height());
    GraphOptions options;
    options.ticks = true;
    options.cursorA = a->value();
    options.cursorB = b->value();
    RenderGraph(canvas, Spectrum, options);
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                  canvas.Width() * 4, QImage::Format_RGB32)
        .copy();
  }

  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  QSlider* a = nullptr;
  QSlider* b = nullptr;
  double ratio = 1;
  int width = 0;
  int left = 0;
  int middleRow = 0;
};

}  // namespace

TEST_F(GraphPointer, PressDragAndReleaseFollowTheCursorColumnRuleAtBothEnds) {
  TempDir dir;
  WriteBytes(dir / "peak.dat", SpectrumFile(1800, TallPeakCounts));
  Open(dir / "peak.dat");
  auto* boxA = Control<QLineEdit>(dlg, IDC_CURSOR_A_POS);
  auto* boxB = Control<QLineEdit>(dlg, IDC_CURSOR_B_POS);
  auto* result = Control<QPlainTextEdit>(dlg, IDC_RESULT);
  ASSERT_TRUE(boxA && boxB && result);
  const auto check = [&](std::int32_t expectA, std::int32_t expectB) {
    EXPECT_EQ(a->value(), expectA);
    EXPECT_EQ(b->value(), expectB);
    EXPECT_EQ(boxA->text(), QString::number(expectA));
    EXPECT_EQ(boxB->text(), QString::number(expectB));
    EXPECT_EQ(result->toPlainText(), ShownSummary(expectA, expectB));
    EXPECT_EQ(frame->Picture(), Expected());
  };
  // A on column 0 and B on `width`: a press in the left part takes A.
  const int third = width / 3;
  Send(QEvent::MouseButtonPress, third, Qt::LeftButton, Qt::LeftButton);
  check(Nearest(third, width), 1024);
  // Dragged over every column near both ends and beyond them, A follows.
  for (const int column : {-7, -1, 0, 1, 2, 3, width / 2, width - 3, width - 2, width - 1, width, width + 9}) {
    SCOPED_TRACE(column);
    Send(QEvent::MouseMove, column, Qt::NoButton, Qt::LeftButton);
    check(Nearest(column, width), 1024);
  }
  Send(QEvent::MouseButtonRelease, width + 9, Qt::LeftButton, Qt::NoButton);
  // Moved with no button held: nothing.
  Send(QEvent::MouseMove, third, Qt::NoButton, Qt::NoButton);
  check(1024, 1024);
  // Both on the last column: a press takes A; B then stays where it is.
  Send(QEvent::MouseButtonPress, width - 1, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, width - 1, Qt::LeftButton, Qt::NoButton);
  const std::int32_t lastA = Nearest(width - 1, width);
  check(lastA, 1024);
  // B is nearer to the right end now (A's line is left of it, or on it at
  // the same distance, which goes to A: then A simply moves on).
  Send(QEvent::MouseButtonPress, width, Qt::LeftButton, Qt::LeftButton);
  const bool tookB = CursorX(lastA, width) != width;
  for (const int column : {width - 1, 0, 1}) {
    Send(QEvent::MouseMove, column, Qt::NoButton, Qt::LeftButton);
    check(tookB ? lastA : Nearest(column, width), tookB ? Nearest(column, width) : 1024);
  }
  Send(QEvent::MouseButtonRelease, 1, Qt::LeftButton, Qt::NoButton);
}

TEST_F(GraphPointer, ThePlatformsClicksGoThroughTheWindowAndTheRightButtonKeepsTheMenu) {
  TempDir dir;
  WriteBytes(dir / "peak.dat", SpectrumFile(1800, [](int n) { return 40 + n % 11; }));
  Open(dir / "peak.dat");
  // A click at a whole logical point, delivered to the window as a real one is.
  const QPoint point = frame->mapTo(&dlg, QPoint(frame->width() / 4, frame->height() / 2));
  QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, point);
  QApplication::processEvents();
  const int column = static_cast<int>(std::lround(point.x() * ratio)) - left;
  EXPECT_EQ(a->value(), Nearest(column, width));
  EXPECT_EQ(b->value(), 1024);
  EXPECT_EQ(frame->Picture(), Expected());
  // The right button moves nothing and opens the graph's menu.
  const int before = a->value();
  const QPoint right = frame->mapTo(&dlg, QPoint(frame->width() * 3 / 4, frame->height() / 2));
  QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, right);
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  EXPECT_EQ(QApplication::activePopupWidget(), frame->ContextMenu());
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_EQ(a->value(), before);
  EXPECT_EQ(b->value(), 1024);
}
