/*
 * Drives the main dialog through simulated clicks and key presses and checks what its controls
 * then show and what lands on disk. Window swaps the file dialog and message box for in-memory
 * queues, so a test writes a spectrum file, queues its path, presses Open and reads the controls
 * back. Expected pictures and summaries are computed afresh from the global Spectrum and the
 * current slider and check box states, so they must be taken after the action under test. The
 * tests cover successful loads, refusals, failed text conversions and cursor movement.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"
#include "ui_test_support.h"

using namespace tavrin;

// The two empty fixtures share FreshSpectrum's set-up and differ only in the suite name gtest
// reports.
class Cursors : public FreshSpectrum {};
class OpenCommand : public FreshSpectrum {};

namespace {

// A low sawtooth with a plateau on channels 301 to 319: n = 310 gives 20 + 900 + 2 = 922, and the
// tallest count is 926 at 307. Both bounds are exclusive.
std::int32_t Peak(int n) { return 20 + (n > 300 && n < 320 ? 900 : 0) + n % 7; }
std::int32_t Ramp(int n) { return n; }

// Channels count from 1, and the last row ends in a newline too. Peak's first row is "1", a tab,
// then "21". The raw data box is compared with this text exactly.
std::string Listing(std::int32_t (*count)(int)) {
  std::string text;
  for (int n = 1; n <= 1024; ++n) text += std::to_string(n) + "\t" + std::to_string(count(n)) + "\n";
  return text;
}

// The window with both platform dialogs replaced: the file dialog answers
// the next path queued (none: cancelled), message texts are collected.
class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> {
      if (answers.empty()) return std::nullopt;
      const QString path = QString::fromStdString(answers.front());
      answers.erase(answers.begin());
      return path;
    });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) ADD_FAILURE() << "the window was not shown";
    QApplication::processEvents();
  }

  // The path is queued before the click because the replaced file dialog takes it from the queue
  // while the press is being handled.
  void Open(const std::string& path) {
    answers.push_back(path);
    QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
    QApplication::processEvents();
  }

  // Tries the control types in turn, relying on a null result for a mismatch. The last cast is not
  // checked, so the id must belong to a line edit, a label or a plain text edit.
  std::string Text(int id) {
    if (auto* line = Control<QLineEdit>(dlg, id)) return line->text().toStdString();
    if (auto* label = Control<QLabel>(dlg, id)) return label->text().toStdString();
    return Control<QPlainTextEdit>(dlg, id)->toPlainText().toStdString();
  }
  const QImage& Picture() { return Control<GraphFrame>(dlg, IDC_GRAPH)->Picture(); }

  // The picture the renderer makes for the window's current inputs.
  QImage Expected() {
    auto* frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    // Image equality includes the size, so the canvas takes the frame's current width and height.
    Canvas canvas(frame->width(), frame->height());
    RenderGraph(
        canvas, Spectrum,
        {Control<QCheckBox>(dlg, IDC_SHOW_GRID)->isChecked(), Control<QCheckBox>(dlg, IDC_SHOW_LABEL)->isChecked(),
         Control<QCheckBox>(dlg, IDC_CONNECT_POINTS)->isChecked(), Control<QSlider>(dlg, IDC_CURSOR_A)->value(),
         Control<QSlider>(dlg, IDC_CURSOR_B)->value()});
    // This QImage only wraps the canvas's pixels, and the canvas dies on return; copy() gives the
    // result its own memory.
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(), canvas.Width() * 4,
                  QImage::Format_RGB32)
        .copy();
  }
  std::string ExpectedSummary() {
    return ShownSummary(Control<QSlider>(dlg, IDC_CURSOR_A)->value(), Control<QSlider>(dlg, IDC_CURSOR_B)->value())
        .toStdString();
  }

  CTavrindataprocessorDlg dlg;
  std::vector<std::string> answers;
  std::vector<std::string> messages;
};

}  // namespace

TEST_F(OpenCommand, LoadedWithConversion) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, Peak));
  Window w;
  w.Open(dir / "co60.dat");
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Text(IDC_FILE_PATH), dir / "co60.dat");
  // 1980 is 1800 plus a tenth, so it follows the duration here, since the counts reach only 926.
  // With Ramp and 600 seconds the largest count, 1024, leads instead: 1126.4, shown as 1126.
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1980");
  EXPECT_EQ(w.Text(IDC_DURATION), "1800");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Peak));
  // The text file is expected as two bytes per character, low byte first, with no byte order mark
  // and each newline preceded by a carriage return. The explicit length 2 keeps the zero byte, at
  // which a plain literal would end.
  std::string utf16;
  for (const char c : Listing(Peak)) {
    if (c == '\n') utf16 += std::string("\r\0", 2);
    utf16 += std::string(1, c) + '\0';
  }
  EXPECT_EQ(ReadBytes(dir / "co60.dat.1800s.txt"), utf16);
  EXPECT_EQ(w.Picture(), w.Expected());
  EXPECT_EQ(w.Text(IDC_RESULT), w.ExpectedSummary());
  // What is on screen is that picture, outline included.
  EXPECT_EQ(Control<GraphFrame>(w.dlg, IDC_GRAPH)->grab().toImage().convertToFormat(QImage::Format_RGB32),
            w.Expected());
}

TEST_F(OpenCommand, LoadedWithoutConversionDrawsAndWritesNothing) {
  TempDir dir;
  WriteBytes(dir / "a.spe", SpectrumFile(600, Ramp));
  Window w;
  Control<QCheckBox>(w.dlg, IDC_CONVERT_ON_OPEN)->setChecked(false);
  w.Open(dir / "a.spe");
  EXPECT_TRUE(w.messages.empty());
  EXPECT_FALSE(Exists(dir / "a.spe.600s.txt"));
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1126");
  EXPECT_EQ(w.Picture(), w.Expected());
  // Two null images compare equal, so this rules out a match in which nothing was drawn.
  EXPECT_FALSE(w.Picture().isNull());
}

TEST_F(OpenCommand, RefusalsKeepThePreviousSpectrumShown) {
  TempDir dir;
  WriteBytes(dir / "good.dat", SpectrumFile(1800, Peak));
  WriteBytes(dir / "short.dat", std::string(4105, '\1'));
  Window w;
  w.Open(dir / "good.dat");
  // Held by value: a reference would follow the frame's later pictures and the comparisons below
  // would prove nothing.
  const QImage picture = w.Picture();
  const std::string result = w.Text(IDC_RESULT);

  const struct {
    std::string path;
    const char* message;
  } refusals[] = {{dir / "short.dat", "The length of the file is not right!"},
                  {dir / "typed-but-missing.dat", "Unable to open file!"},
                  {dir.Path(), "Unable to open file!"}};
  for (const auto& r : refusals) {
    // Emptied on each pass so that the comparison below demands exactly one message per refused
    // file.
    w.messages.clear();
    w.Open(r.path);
    EXPECT_EQ(w.messages, std::vector<std::string>{r.message});
    EXPECT_EQ(w.Text(IDC_FILE_PATH), r.path);  // the path names the refused file
    EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1980");
    EXPECT_EQ(w.Text(IDC_DURATION), "1800");
    EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Peak));
    EXPECT_EQ(w.Picture(), picture);
    EXPECT_EQ(w.Text(IDC_RESULT), result);
  }
  // Cancelling changes nothing at all, not even the path.
  w.messages.clear();
  // The click is made directly rather than through Open(), which would queue a path; with the
  // queue empty the file dialog reports a cancel.
  Control<QLineEdit>(w.dlg, IDC_FILE_PATH)->setText("before");
  QTest::mouseClick(FindControl(w.dlg, IDC_OPEN), Qt::LeftButton);
  EXPECT_EQ(w.Text(IDC_FILE_PATH), "before");
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(OpenCommand, TextFileThatCannotBeCreated) {
  TempDir dir;
  WriteBytes(dir / "first.dat", SpectrumFile(1800, Peak));
  WriteBytes(dir / "ro.dat", SpectrumFile(600, Ramp));
  // The text file's name is the spectrum's path plus its duration, here 600, so this read-only
  // file stands exactly where the conversion wants to write.
  WriteBytes(dir / "ro.dat.600s.txt", "old");
  ASSERT_EQ(chmod((dir / "ro.dat.600s.txt").c_str(), 0444), 0);
  Window w;
  w.Open(dir / "first.dat");
  // A picture from a first successful load is needed to tell "kept" from "never drawn".
  const QImage before = w.Picture();
  w.Open(dir / "ro.dat");
  EXPECT_EQ(w.messages, std::vector<std::string>{"Unable to write file!"});
  // The new spectrum's texts are shown; the graph keeps its previous picture.
  EXPECT_EQ(w.Text(IDC_UPPER_EDGE), "Upper edge = 1126");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Ramp));
  EXPECT_EQ(w.Picture(), before);
  EXPECT_EQ(ReadBytes(dir / "ro.dat.600s.txt"), "old");
}

TEST_F(OpenCommand, AWriteErrorAfterTheCreateIsReportedWithFileAndCause) {
  FullFolder dir;
  if (!dir.Available()) GTEST_SKIP() << "mounting a small file system needs the superuser";
  WriteBytes(dir / "a.dat", SpectrumFile(5, Ramp));
  WriteBytes(dir / "a.dat.5s.txt", "the old text file");
  // Filled only after both files are written, as they need room themselves.
  dir.Fill();
  Window w;
  w.Open(dir / "a.dat");
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "a.dat.5s.txt"), "the old text file");  // kept whole
  // Also shows that the failed write leaves no partial or temporary file behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.dat", "a.dat.5s.txt"}));
  EXPECT_NE(w.messages[0].find(dir / "a.dat.5s.txt"), std::string::npos) << w.messages[0];
  EXPECT_NE(w.messages[0].find("No space left on device"), std::string::npos) << w.messages[0];
  EXPECT_EQ(w.Text(IDC_DURATION), "5");  // the spectrum and its texts are new
  EXPECT_TRUE(w.Picture().isNull());     // the graph was not drawn by this press
}

TEST_F(OpenCommand, ASecondFileReplacesTheListingAndKeepsTheCursors) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, Peak));
  WriteBytes(dir / "b.dat", SpectrumFile(600, Ramp));
  Window w;
  w.Open(dir / "a.dat");
  // Set between the two loads, away from the end positions, so that a reset by the second load
  // would show.
  Control<QSlider>(w.dlg, IDC_CURSOR_A)->setValue(300);
  Control<QSlider>(w.dlg, IDC_CURSOR_B)->setValue(320);
  w.Open(dir / "b.dat");
  EXPECT_EQ(w.Text(IDC_RAW_DATA), Listing(Ramp));
  EXPECT_EQ(Control<QSlider>(w.dlg, IDC_CURSOR_A)->value(), 300);
  EXPECT_EQ(Control<QSlider>(w.dlg, IDC_CURSOR_B)->value(), 320);
  EXPECT_EQ(w.Picture(), w.Expected());
  // Both cursor channels count: 300 to 320 is 21 channels averaging 310, and 21 * 310 = 6510.
  EXPECT_NE(w.Text(IDC_RESULT).find("Area:\n6510"), std::string::npos) << w.Text(IDC_RESULT);
}

TEST_F(Cursors, AKeyMovesTheCursorAndRedrawsBoxGraphAndResult) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, Peak));
  Window w;
  w.Open(dir / "a.dat");
  auto* slider = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 2);
  // The slider's value changes with the key press, but the position box may follow later, so it is
  // waited for before the picture and result are compared.
  ASSERT_TRUE(WaitFor([&] { return w.Text(IDC_CURSOR_A_POS) == "2"; }));
  EXPECT_EQ(w.Picture(), w.Expected());
  EXPECT_EQ(w.Text(IDC_RESULT), w.ExpectedSummary());
  EXPECT_NE(w.Text(IDC_RESULT).find("Left Pos:\n2\n"), std::string::npos);
  // A page step is 10 channels, from 2 to 12.
  QTest::keyClick(slider, Qt::Key_PageUp);
  ASSERT_TRUE(WaitFor([&] { return w.Text(IDC_CURSOR_A_POS) == "12"; }));
  EXPECT_EQ(w.Picture(), w.Expected());
  EXPECT_EQ(w.Text(IDC_CURSOR_B_POS), "1024");
  // At the end of the track it stays.
  slider->setValue(1024);
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 1024);
  ASSERT_TRUE(WaitFor([&] { return w.Text(IDC_CURSOR_A_POS) == "1024"; }));
}

// Cursor B starts at the right end, 1024, so one step left gives 1023. With no spectrum loaded the
// graph stays null and Result stays empty.
TEST_F(Cursors, BeforeAnyFileOnlyThePositionBoxFollows) {
  Window w;
  auto* slider = Control<QSlider>(w.dlg, IDC_CURSOR_B);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Left);
  ASSERT_TRUE(WaitFor([&] { return w.Text(IDC_CURSOR_B_POS) == "1023"; }));
  EXPECT_TRUE(w.Picture().isNull());
  EXPECT_EQ(w.Text(IDC_RESULT), "");
}

TEST_F(Cursors, OptionBoxesRedrawAndASliderPaintReplacesTypedResultText) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(1800, Peak));
  Window w;
  w.Open(dir / "a.dat");
  for (const int id : {IDC_SHOW_GRID, IDC_CONNECT_POINTS, IDC_SHOW_LABEL}) {
    // Each pass starts from the boxes already toggled, so the picture must differ from the
    // previous pass's, not from the first one.
    const QImage before = w.Picture();
    auto* box = Control<QCheckBox>(w.dlg, id);
    // Clicks near the left edge, on the box itself, because the default point is the widget's
    // centre, which can lie beyond a short label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_EQ(w.Picture(), w.Expected()) << id;
    EXPECT_NE(w.Picture(), before) << id;
  }
  auto* result = Control<QPlainTextEdit>(w.dlg, IDC_RESULT);
  result->setPlainText("typed by hand");
  Control<QSlider>(w.dlg, IDC_CURSOR_B)->update();  // a repaint without a move
  // update() only schedules the paint, so the rewritten summary arrives once events have run.
  ASSERT_TRUE(WaitFor([&] { return w.Text(IDC_RESULT) == w.ExpectedSummary(); }));
}
