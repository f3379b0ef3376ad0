// The window at display density 1 and above (run with QT_SCALE_FACTOR set, and
// TAVRIN_EXPECTED_RATIO naming the ratio that must result): the graph frame
// is drawn in device pixels, one picture pixel to one device pixel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <random>

#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"
#include "ui/ui_test_support.h"

using namespace tavrin;

class HighDensity : public FreshSpectrum {
 protected:
  void SetUp() override {
    FreshSpectrum::SetUp();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const double expected = qEnvironmentVariable("TAVRIN_EXPECTED_RATIO", "1").toDouble();
    ASSERT_DOUBLE_EQ(dlg.devicePixelRatioF(), expected) << "the test runs at the density it was given";
  }

  // The frame's pixels as the dialog paints them, in device pixels.
  QImage FramePixels() {
    const qreal ratio = dlg.devicePixelRatioF();
    auto* frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    const QImage window = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect geometry = frame->geometry();
    const int left = static_cast<int>(std::lround(geometry.left() * ratio));
    const int top = static_cast<int>(std::lround(geometry.top() * ratio));
    const int right = static_cast<int>(std::lround((geometry.left() + geometry.width()) * ratio));
    const int bottom = static_cast<int>(std::lround((geometry.top() + geometry.height()) * ratio));
    return window.copy(left, top, right - left, bottom - top);
  }

  void Open(const std::string& path) {
    dlg.SetFileDialog([path] { return std::optional<QString>(QString::fromStdString(path)); });
    Control<QPushButton>(dlg, IDC_OPEN)->click();
    QApplication::processEvents();
  }

  CTavrindataprocessorDlg dlg;
};

TEST_F(HighDensity, TheFrameOutlineIsOneDevicePixelRoundTheDevicePixelEdge) {
  const QImage shown = FramePixels();
  const QSize device = Control<GraphFrame>(dlg, IDC_GRAPH)->DevicePictureSize();
  ASSERT_EQ(shown.size(), device);
  if (dlg.devicePixelRatioF() > 1) {
    ASSERT_GT(device.width(), Control<GraphFrame>(dlg, IDC_GRAPH)->width());  // really more pixels than units
  }
  const QRgb black = qRgb(0, 0, 0);
  const int w = shown.width(), h = shown.height();
  for (int x = 0; x < w; ++x) {
    ASSERT_EQ(shown.pixel(x, 0), black) << x;
    ASSERT_EQ(shown.pixel(x, h - 1), black) << x;
    if (x > 0 && x < w - 1) {
      ASSERT_NE(shown.pixel(x, 1), black) << x;  // one device pixel thick
    }
  }
  for (int y = 0; y < h; ++y) {
    ASSERT_EQ(shown.pixel(0, y), black) << y;
    ASSERT_EQ(shown.pixel(w - 1, y), black) << y;
    if (y > 0 && y < h - 1) {
      ASSERT_NE(shown.pixel(1, y), black) << y;
    }
  }
}

TEST_F(HighDensity, DotsAndTheJoinedCurveAreTheRenderersPictureAtTheDeviceSize) {
  TempDir dir;
  WriteBytes(dir / "peak.dat", SpectrumFile(1800, TallPeakCounts));
  Control<QCheckBox>(dlg, IDC_SHOW_GRID)->setChecked(true);
  Open(dir / "peak.dat");
  for (const bool joined : {false, true}) {
    Control<QCheckBox>(dlg, IDC_CONNECT_POINTS)->setChecked(joined);
    dlg.Dialog().DrawGraph();
    QApplication::processEvents();
    const QSize device = Control<GraphFrame>(dlg, IDC_GRAPH)->DevicePictureSize();
    Canvas canvas(device.width(), device.height());
    GraphOptions options;
    options.grid = true;
    options.ticks = true;
    options.joined = joined;
    RenderGraph(canvas, Spectrum, options);
    const QImage expected(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                          canvas.Width() * 4, QImage::Format_RGB32);
    EXPECT_EQ(FramePixels(), expected) << (joined ? "joined" : "dots");
  }
}

// Cursor steps repaint only what they change: what the window holds after
// many of them (its backing store, as it goes to the screen) is what a
// whole fresh paint of it shows, pixel for pixel.
TEST_F(HighDensity, AfterCursorStepsTheWindowHoldsWhatAFreshPaintShows) {
  TempDir dir;
  WriteBytes(dir / "peak.dat", SpectrumFile(1800, TallPeakCounts));
  Open(dir / "peak.dat");
  auto* a = Control<QSlider>(dlg, IDC_CURSOR_A);
  auto* b = Control<QSlider>(dlg, IDC_CURSOR_B);
  a->setFocus();  // no text cursor blinks anywhere
  std::mt19937 random(5);
  for (int step = 0; step < 120; ++step) {
    if (step == 60) Control<QCheckBox>(dlg, IDC_SHOW_GRID)->click();  // a whole new picture in between
    QSlider* slider = random() % 3 == 0 ? b : a;
    // Mostly single steps, as keys and the wheel make them; some jumps.
    const int by = random() % 4 == 0 ? static_cast<int>(random() % 600) - 300 : (random() % 2 ? 1 : -1);
    slider->setValue(slider->value() + by);
    QApplication::processEvents();
  }
  ExpectHeldAsAWholePaint(dlg);
  // And the steps did move the cursors and rewrite Result.
  EXPECT_EQ(Control<QPlainTextEdit>(dlg, IDC_RESULT)->toPlainText(), ShownSummary(a->value(), b->value()));
}
