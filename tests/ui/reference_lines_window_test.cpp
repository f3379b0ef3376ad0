// Reference lines on the real window: the graph menu's item by mouse and by
// its access key, a message while no calibration is set, the box typed into
// as a user types (an unknown name refused by name, the box staying open),
// the lines in the frame's own device pixels exactly as the converter's
// --png --calib --reference-lines draws them at that size, and an empty box
// clearing them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <sstream>

#include "cli/convert_cli.h"
#include "dialog/resource.h"
#include "tavrin/reference_lines.h"
#include "tavrin/render_graph.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui_test_support.h"

namespace {

class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> { return QString::fromStdString(toOpen); });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) ADD_FAILURE() << "the window was not shown";
  }

  void Open(const std::string& path) {
    toOpen = path;
    QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
    QApplication::processEvents();
  }
  QMenu* RightClickGraph() {
    const QPoint middle = frame->mapTo(&dlg, QPoint(frame->width() / 2, frame->height() / 2));
    QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, middle);
    if (!WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // The graph menu's item of this access key, chosen by the key.
  testing::AssertionResult ChooseByKey(Qt::Key key) {
    QMenu* menu = RightClickGraph();
    if (menu == nullptr) return testing::AssertionFailure() << "no graph menu";
    QTest::keyClick(menu, key);
    QApplication::processEvents();
    return testing::AssertionSuccess();
  }
  // The menu's item of this text.
  static QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  // Energy Calibration typed into its box: a0, Tab, a1, Enter.
  void Calibrate(const QString& a0, const QString& a1) {
    bool typed = false;
    WhenModalOpens([&](QWidget* box) {
      QTest::keyClicks(Control<QLineEdit>(*box, IDC_CALIBRATION_A0), a0);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClicks(Control<QLineEdit>(*box, IDC_CALIBRATION_A1), a1);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      typed = true;
    });
    ASSERT_TRUE(ChooseByKey(Qt::Key_E));
    ASSERT_TRUE(typed);
  }

  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  std::string toOpen;
  std::vector<std::string> messages;
};

// Its own pixels: the frame's picture may be the live ones.
QImage AsRgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32).copy(); }

// The converter's picture of `file` at the frame's size, with these options.
QImage ConverterPicture(const TempDir& dir, const std::string& file, QSize size, std::vector<std::string> options) {
  const std::string out = dir / "converted.png";
  std::vector<std::string> args = {"--no-convert", "--png", out, "--size",
                                   std::to_string(size.width()) + "x" + std::to_string(size.height())};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  std::ostringstream stdoutText, stderrText;
  EXPECT_EQ(RunConvert(args, stdoutText, stderrText, false), 0) << stderrText.str();
  return AsRgb32(QImage(QString::fromStdString(out)));
}

std::size_t GreenPixels(const QImage& image) {
  std::size_t n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == tavrin::graph_colors::kReferenceLine;
  return n;
}

class ReferenceLinesWindow : public FreshSpectrum {};

}  // namespace

TEST_F(ReferenceLinesWindow, TypedNamesDrawTheConvertersLinesAndAnEmptyBoxClearsThem) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  w.Open(dir / "co60.dat");
  ASSERT_FALSE(w.frame->Picture().isNull());
  const QImage plain = AsRgb32(w.frame->Picture());

  // Without a calibration: the reason, and no box.
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QAction* item = Window::Item(menu, QStringLiteral("Reference L&ines..."));
  ASSERT_NE(item, nullptr);
  EXPECT_GE(menu->actions().indexOf(item), 10);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_FALSE(item->isCheckable());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  QApplication::processEvents();
  EXPECT_EQ(w.messages, std::vector<std::string>{
                            "Reference lines need an energy calibration (Energy Calibration... in the graph menu)."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(AsRgb32(w.frame->Picture()), plain);
  w.messages.clear();

  w.Calibrate(QStringLiteral("1.5"), QStringLiteral("0.75"));
  ASSERT_TRUE(w.dlg.Dialog().EnergyCalibration().has_value());

  // By the access key: a name the library lacks is refused by name and the
  // box stays with its text selected; typed again, the names are taken.
  bool typed = false;
  WhenModalOpens([&](QWidget* box) {
    auto* names = Control<QLineEdit>(*box, IDC_REFERENCE_NUCLIDES);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Reference Lines"));
    EXPECT_TRUE(names->hasFocus());
    EXPECT_TRUE(names->text().isEmpty());
    QTest::keyClicks(names, QStringLiteral("cs137 Xx-1"));
    QTest::keyClick(names, Qt::Key_Return);
    EXPECT_EQ(w.messages, std::vector<std::string>{"Not in the nuclide library: Xx-1."});
    EXPECT_TRUE(box->isVisible()) << "the box stays open";
    EXPECT_TRUE(names->hasFocus());
    QTest::keyClicks(names, QStringLiteral("137cs, Am-241 ba 133"));  // its text was selected: replaced
    QTest::keyClick(names, Qt::Key_Return);
    typed = true;
  });
  ASSERT_TRUE(w.ChooseByKey(Qt::Key_I));
  ASSERT_TRUE(typed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(w.dlg.Dialog().ReferenceNuclides().size(), 3u);

  // The frame's device pixels, exactly the converter's at that size.
  const QImage shown = AsRgb32(w.frame->Picture());
  EXPECT_EQ(shown.size(), w.frame->DevicePictureSize());
  const std::vector<std::string> ticks = {"--cursors", "1,1024", "--ticks"};
  std::vector<std::string> withLines = ticks;
  withLines.insert(withLines.end(), {"--calib", "1.5,0.75", "--reference-lines", "Cs-137,Am-241,Ba-133"});
  EXPECT_EQ(shown, ConverterPicture(dir, dir / "co60.dat", shown.size(), withLines));
  EXPECT_GT(GreenPixels(shown), 100u);
  EXPECT_NE(shown, plain);

  // Opened again it shows the names; emptied, the lines go.
  bool cleared = false;
  WhenModalOpens([&](QWidget* box) {
    auto* names = Control<QLineEdit>(*box, IDC_REFERENCE_NUCLIDES);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->text(), QStringLiteral("Cs-137, Am-241, Ba-133"));
    names->selectAll();
    QTest::keyClick(names, Qt::Key_Delete);
    QTest::keyClick(names, Qt::Key_Return);
    cleared = true;
  });
  ASSERT_TRUE(w.ChooseByKey(Qt::Key_I));
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(w.dlg.Dialog().ReferenceNuclides().empty());
  EXPECT_EQ(AsRgb32(w.frame->Picture()), plain);
  EXPECT_EQ(AsRgb32(w.frame->Picture()), ConverterPicture(dir, dir / "co60.dat", shown.size(), ticks));
  EXPECT_EQ(w.messages.size(), 1u);
}
