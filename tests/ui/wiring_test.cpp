// The Qt window as a view of the dialog layer: each control's event reaches
// the layer, and what the layer asks for reaches the widgets. What the
// commands do is the dialog layer's, tested without Qt.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include "dialog/resource.h"
#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui_test_support.h"

using namespace tavrin;

class Wiring : public FreshSpectrum {};

namespace {


// The picture the renderer makes for the window's controls as they stand.
QImage Expected(CTavrindataprocessorDlg& dlg) {
  const QSize size = Control<GraphFrame>(dlg, IDC_GRAPH)->DevicePictureSize();
  Canvas canvas(size.width(), size.height());
  GraphOptions options;
  options.grid = Control<QCheckBox>(dlg, IDC_SHOW_GRID)->isChecked();
  options.ticks = Control<QCheckBox>(dlg, IDC_SHOW_LABEL)->isChecked();
  options.joined = Control<QCheckBox>(dlg, IDC_CONNECT_POINTS)->isChecked();
  options.cursorA = Control<QSlider>(dlg, IDC_CURSOR_A)->value();
  options.cursorB = Control<QSlider>(dlg, IDC_CURSOR_B)->value();
  RenderGraph(canvas, Spectrum, options);
  return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(), canvas.Width() * 4,
                QImage::Format_RGB32)
      .copy();
}

}  // namespace

TEST_F(Wiring, ControlsReachTheDialogAndItsAnswersReachTheWidgets) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  CTavrindataprocessorDlg dlg;
  std::vector<std::string> answers = {dir / "missing.dat", dir / "co60.dat"};
  std::vector<std::string> messages;
  dlg.SetFileDialog([&]() -> std::optional<QString> {
    if (answers.empty()) return std::nullopt;
    const QString path = QString::fromStdString(answers.front());
    answers.erase(answers.begin());
    return path;
  });
  dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
  ShowActive(dlg);
  auto* frame = Control<GraphFrame>(dlg, IDC_GRAPH);
  auto text = [&](int id) -> std::string {
    if (auto* line = Control<QLineEdit>(dlg, id)) return line->text().toStdString();
    if (auto* label = Control<QLabel>(dlg, id)) return label->text().toStdString();
    return Control<QPlainTextEdit>(dlg, id)->toPlainText().toStdString();
  };

  // The Open button; a message box through the seam.
  QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to open file!"});
  EXPECT_EQ(text(IDC_FILE_PATH), dir / "missing.dat");
  EXPECT_TRUE(frame->Picture().isNull());
  QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.size(), 1u);
  // Texts reach their controls, with lines broken at LF.
  EXPECT_EQ(text(IDC_UPPER_EDGE), "Upper edge = 1980");
  EXPECT_EQ(text(IDC_DURATION), "1800");
  EXPECT_EQ(text(IDC_RAW_DATA).substr(0, 12), "1\t21\n2\t22\n3\t");
  EXPECT_EQ(text(IDC_RESULT), ShownSummary(1, 1024).toStdString());
  // The picture at the frame's device size, as it is on screen.
  EXPECT_EQ(frame->Picture(), Expected(dlg));
  EXPECT_EQ(frame->grab().toImage().convertToFormat(QImage::Format_RGB32), Expected(dlg));

  // A key on a slider: its box, the graph's changed columns and Result follow.
  auto* slider = Control<QSlider>(dlg, IDC_CURSOR_A);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_TRUE(WaitFor([&] { return text(IDC_CURSOR_A_POS) == "2"; }));
  EXPECT_EQ(frame->Picture(), Expected(dlg));
  EXPECT_EQ(frame->grab().toImage().convertToFormat(QImage::Format_RGB32), Expected(dlg));
  EXPECT_EQ(text(IDC_RESULT), ShownSummary(2, 1024).toStdString());

  // A graph option's click draws anew with the box's new mark.
  const QImage before = frame->Picture().copy();  // the frame's pixels change in place
  auto* grid = Control<QCheckBox>(dlg, IDC_SHOW_GRID);
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, grid->height() / 2));
  EXPECT_EQ(frame->Picture(), Expected(dlg));
  EXPECT_NE(frame->Picture(), before);

  // Typing into Result is reported as its edit: the next slider paint puts it back.
  auto* result = Control<QPlainTextEdit>(dlg, IDC_RESULT);
  result->setFocus();
  QTest::keyClicks(result, "typed");
  EXPECT_NE(text(IDC_RESULT), ShownSummary(2, 1024).toStdString());
  Control<QSlider>(dlg, IDC_CURSOR_B)->update();  // a repaint without a move
  ASSERT_TRUE(WaitFor([&] { return text(IDC_RESULT) == ShownSummary(2, 1024).toStdString(); }));
}
