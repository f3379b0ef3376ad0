// The graph frame's context menu on the real window: greyed until a
// spectrum is shown, then the frame's picture, pixel for pixel, on the
// clipboard or in a PNG file, or the region report on the clipboard.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "dialog/dialog_template.h"
#include "dialog/region_report_window.h"
#include "tavrin/background.h"
#include "tavrin/region_report.h"
#include "tavrin/render_graph.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/report_view.h"
#include "dialog/resource.h"
#include "ui_test_support.h"

namespace {

// The window with its dialogs replaced: the open dialog answers `toOpen`,
// the save dialog records what it proposed and answers `saveAs`.
class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> { return QString::fromStdString(toOpen); });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    dlg.SetSaveDialog([this](const QString& proposed) -> std::optional<QString> {
      proposals.push_back(proposed.toStdString());
      if (!saveAs) return std::nullopt;
      return QString::fromStdString(*saveAs);
    });
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) ADD_FAILURE() << "the window was not shown";
  }

  void Open(const std::string& path) {
    toOpen = path;
    QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
    QApplication::processEvents();
  }
  // The spectrum of one peak (PeakCounts over 1800 s) written as co60.dat
  // in `dir`, then opened.
  void OpenPeak(const TempDir& dir) {
    WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
    Open(dir / "co60.dat");
  }

  // Right-clicks the graph, through the window as the platform delivers a
  // click, and returns the menu that opened.
  QMenu* RightClickGraph() {
    const QPoint middle = frame->mapTo(&dlg, QPoint(frame->width() / 2, frame->height() / 2));
    QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, middle);
    if (!WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  // Clicks an item of the open menu, as the user does.
  static void Click(QMenu* menu, int item) {
    QAction* action = menu->actions().at(item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
  }

  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  std::string toOpen;
  std::optional<std::string> saveAs;
  std::vector<std::string> proposals;
  std::vector<std::string> messages;
};

QImage AsRgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

class GraphMenu : public FreshSpectrum {};

}  // namespace

TEST_F(GraphMenu, GreyedBeforeASpectrumThenCopiesExactlyThePicture) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  Window w;
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, w.frame->ContextMenu());  // the graph's menu, not the window's
  // Every item of the template, its first ten these.
  ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(tavrin::GraphMenuTemplate().itemCount));
  ASSERT_GE(menu->actions().size(), 10);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Copy Graph"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("&Save Graph As..."));
  EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Copy Region &Report"));
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("&Logarithmic Scale"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(menu->actions()[i]->isEnabled()) << i;
  EXPECT_TRUE(menu->actions()[3]->isEnabled());  // the scale can be chosen before a spectrum
  EXPECT_TRUE(menu->actions()[3]->isCheckable());
  EXPECT_FALSE(menu->actions()[3]->isChecked());
  EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("Set C&ursors..."));
  EXPECT_TRUE(menu->actions()[4]->isEnabled());
  EXPECT_FALSE(menu->actions()[4]->isCheckable());
  EXPECT_EQ(menu->actions()[5]->text(), QStringLiteral("&Energy Calibration..."));
  EXPECT_TRUE(menu->actions()[5]->isEnabled());  // a calibration belongs to the detector
  EXPECT_FALSE(menu->actions()[5]->isCheckable());
  EXPECT_EQ(menu->actions()[6]->text(), QStringLiteral("Region Report &Window"));
  EXPECT_TRUE(menu->actions()[6]->isEnabled());
  EXPECT_TRUE(menu->actions()[6]->isCheckable());
  EXPECT_FALSE(menu->actions()[6]->isChecked());
  // The background spectrum: one to load (it belongs to the room, and may
  // come first), none yet to remove or subtract.
  EXPECT_EQ(menu->actions()[7]->text(), QStringLiteral("Load &Background..."));
  EXPECT_TRUE(menu->actions()[7]->isEnabled());
  EXPECT_FALSE(menu->actions()[7]->isCheckable());
  EXPECT_EQ(menu->actions()[8]->text(), QStringLiteral("Remove Back&ground"));
  EXPECT_FALSE(menu->actions()[8]->isEnabled());
  EXPECT_FALSE(menu->actions()[8]->isCheckable());
  EXPECT_EQ(menu->actions()[9]->text(), QStringLiteral("Subtrac&t Background"));
  EXPECT_FALSE(menu->actions()[9]->isEnabled());
  EXPECT_TRUE(menu->actions()[9]->isCheckable());
  EXPECT_FALSE(menu->actions()[9]->isChecked());
  Window::Click(menu, 0);  // greyed: nothing happens
  Window::Click(menu, 1);
  Window::Click(menu, 2);
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(w.proposals.empty());

  w.Open(dir / "co60.dat");
  ASSERT_FALSE(w.frame->Picture().isNull());
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  // All but what needs a background.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(menu->actions()[i]->isEnabled()) << menu->actions()[i]->text().toStdString();
  EXPECT_FALSE(menu->actions()[8]->isEnabled());
  EXPECT_FALSE(menu->actions()[9]->isEnabled());
  Window::Click(menu, 0);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(AsRgb32(copied), AsRgb32(w.frame->Picture()));
  EXPECT_EQ(copied.size(), w.frame->DevicePictureSize());
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(GraphMenu, SaveProposesANameBesideTheSpectrumAndWritesExactlyThePixels) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  ASSERT_FALSE(w.frame->Picture().isNull());

  // The name proposed reaches the save dialog; what a cancel or a refused
  // name does is the dialog layer's (tests/dialog).
  WriteBytes(dir / "graph.png", "old");
  w.saveAs = dir / "graph.png";
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 1);
  EXPECT_EQ(w.proposals, std::vector<std::string>{dir / "co60.dat.png"});
  const QImage saved(QString::fromStdString(dir / "graph.png"));
  ASSERT_FALSE(saved.isNull());
  // At any display density: the frame's own device pixels.
  EXPECT_EQ(saved.size(), w.frame->DevicePictureSize());
  EXPECT_FALSE(saved.hasAlphaChannel());
  EXPECT_EQ(AsRgb32(saved), AsRgb32(w.frame->Picture()));
  EXPECT_TRUE(w.messages.empty());
}

// The box of a refused save, on the real window: its lines as Qt breaks
// them, and the frame's picture and the file named untouched, for a folder
// and for the spectrum file shown. (Which names are refused, and the
// message, are the dialog layer's.)
TEST_F(GraphMenu, ARefusedSaveShowsItsBoxAndChangesNothing) {
  TempDir dir;
  const std::string spectrum = SpectrumFile(1800, PeakCounts);
  WriteBytes(dir / "co60.dat", spectrum);
  ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0755), 0);
  Window w;
  w.Open(dir / "co60.dat");
  const QImage picture = w.frame->Picture().copy();  // its own pixels, not the live ones
  for (const std::string& target : {dir / "folder.png", dir / "co60.dat"}) {
    SCOPED_TRACE(target);
    w.messages.clear();
    w.saveAs = target;
    QMenu* menu = w.RightClickGraph();
    ASSERT_NE(menu, nullptr);
    Window::Click(menu, 1);
    ASSERT_EQ(w.messages.size(), 1u);
    const std::string head = "An error occurred with the file\n" + target + "\n\n";
    EXPECT_EQ(w.messages[0].rfind(head, 0), 0u) << w.messages[0];
    EXPECT_EQ(w.messages[0].find('\r'), std::string::npos) << "CR LF left in a Qt box";
    EXPECT_EQ(w.frame->Picture(), picture);
  }
  struct stat info {};
  ASSERT_EQ(stat((dir / "folder.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(ReadBytes(dir / "co60.dat"), spectrum);
}

TEST_F(GraphMenu, CopyRegionReportGivesTheHeaderAndTheRowOfTheShownFileAndCursors) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  ASSERT_TRUE(SetModificationTime(dir / "co60.dat", 1709210096));
  // A TAB in the name: the field is quoted, so the row keeps its columns.
  const std::string second = dir / "run\t8.dat";
  WriteBytes(second, SpectrumFile(60, [](int n) { return n; }));
  ASSERT_TRUE(SetModificationTime(second, 0));
  Window w;
  auto* cursorA = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  auto* cursorB = Control<QSlider>(w.dlg, IDC_CURSOR_B);
  auto* result = Control<QPlainTextEdit>(w.dlg, IDC_RESULT);
  ASSERT_TRUE(cursorA && cursorB && result);
  const QString header =
      "file\tduration_s\tupper_edge\tleft_pos\tleft_count\tright_pos\tright_count\tarea\tarea_per_s\t"
      "background\tnet_area\tnet_area_sigma\tcentroid\tfwhm\tnet_area_per_s\tnet_area_per_s_sigma\tmtime\t"
      "critical_level\tdetection_limit\tdetection_limit_per_s\r\n";

  w.Open(dir / "co60.dat");
  cursorA->setValue(330);  // reversed: the row still goes left to right
  cursorB->setValue(290);
  QApplication::processEvents();
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 2);
  QString text = QGuiApplication::clipboard()->text();
  ASSERT_TRUE(text.startsWith(header)) << text.toStdString();
  ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  const QStringList row = text.mid(header.size()).chopped(2).split(QLatin1Char('\t'));
  ASSERT_EQ(row.size(), 20) << text.toStdString();
  EXPECT_EQ(row[0].toStdString(), dir / "co60.dat");
  EXPECT_EQ(row[1], QStringLiteral("1800"));
  EXPECT_EQ(row[3], QStringLiteral("290"));
  EXPECT_EQ(row[5], QStringLiteral("330"));
  // The Area as Result shows it.
  EXPECT_EQ(row[7], result->toPlainText().split(QLatin1Char('\n')).last());
  // The report of what is shown: the peak is channels 301..319, 900 above
  // a background of about 23, so it sits near 310 and is about 19 wide.
  const tavrin::RegionReport report = tavrin::ReportRegion(290, 330, tavrin::Spectrum);
  ASSERT_TRUE(report.centroid && report.fwhm && report.netAreaSigma);
  EXPECT_EQ(row[9].toDouble(), report.background);
  EXPECT_EQ(row[10].toDouble(), report.netArea);
  EXPECT_EQ(row[11].toDouble(), *report.netAreaSigma);
  EXPECT_EQ(row[12].toDouble(), *report.centroid);
  EXPECT_EQ(row[13].toDouble(), *report.fwhm);
  EXPECT_EQ(row[14].toDouble(), report.netArea / 1800);
  EXPECT_EQ(row[15].toDouble(), *report.netAreaSigma / 1800);
  EXPECT_EQ(row[16], QStringLiteral("2024-02-29T12:34:56Z"));
  ASSERT_TRUE(report.criticalLevel && report.detectionLimit && report.detectionLimitPerSecond);
  EXPECT_EQ(row[17].toDouble(), *report.criticalLevel);
  EXPECT_EQ(row[18].toDouble(), *report.detectionLimit);
  EXPECT_EQ(row[19].toDouble(), *report.detectionLimitPerSecond);
  EXPECT_NEAR(*report.centroid, 310, 0.5);
  EXPECT_NEAR(*report.fwhm, 19, 1);
  EXPECT_NEAR(report.netArea, 19 * 900, 0.02 * 19 * 900);

  // Another file at the same cursors, copied from the keyboard.
  w.Open(second);
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_R);
  QApplication::processEvents();
  text = QGuiApplication::clipboard()->text();
  // Counts n: edges 287..290 and 330..333 on the line itself, so nothing is
  // net; the root is that of 12710 + 20.5^2 * (1154 + 1326) / 16, and the
  // limits are those of the same s0^2.
  EXPECT_EQ(text.toStdString(), (header + "\"" + QString::fromStdString(second) +
                                 "\"\t60\t" + QString::number(tavrin::Spectrum.upperEdge) +
                                 "\t290\t290\t330\t330\t12710\t211.833\t12710\t0\t"
                                 "279.013888543205\t\t\t0\t4.650231475720083\t1970-01-01T00:00:00Z\t"
                                 "458.9370065401245\t920.5795565343444\t15.34299260890574\r\n")
                                    .toStdString());
  EXPECT_TRUE(w.messages.empty());
}

// The scale by the menu, as a user chooses it: the frame's pixels are the
// renderer's on the logarithmic scale, and the mark shows the next time.
TEST_F(GraphMenu, LogarithmicScaleRedrawsTheFrameAndKeepsItsMark) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  const QImage linear = w.frame->Picture().copy();
  const auto expected = [&](bool logarithmic) {
    tavrin::GraphOptions options;
    options.ticks = true;  // "Show label" is checked at start
    options.logarithmic = logarithmic;
    const QSize size = w.frame->DevicePictureSize();
    tavrin::Canvas canvas(size.width(), size.height());
    tavrin::RenderGraph(canvas, tavrin::Spectrum, options);
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                  canvas.Width() * 4, QImage::Format_RGB32)
        .copy();
  };
  EXPECT_EQ(AsRgb32(linear), expected(false));
  for (const bool on : {true, false, true}) {
    QMenu* menu = w.RightClickGraph();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions()[3]->isChecked(), !on);
    if (on) {
      Window::Click(menu, 3);
    } else {
      QTest::keyClick(menu, Qt::Key_L);  // by its access key
      QApplication::processEvents();
    }
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(AsRgb32(w.frame->Picture()), expected(on));
  }
  EXPECT_NE(AsRgb32(w.frame->Picture()), AsRgb32(linear));
  // Copy Graph gives the picture shown.
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[3]->isChecked());
  Window::Click(menu, 0);
  EXPECT_EQ(AsRgb32(QGuiApplication::clipboard()->image()), expected(true));
  EXPECT_TRUE(w.messages.empty());
}

// Set Cursors by the menu, typed as a user types: a bad value gets a box
// naming it and the dialog stays; good ones move both sliders, and the
// position boxes, the graph and Result follow.
TEST_F(GraphMenu, SetCursorsTakesTypedChannelsAndRefusesABadOne) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  auto* cursorA = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  auto* cursorB = Control<QSlider>(w.dlg, IDC_CURSOR_B);
  ASSERT_TRUE(cursorA && cursorB);
  cursorA->setValue(40);
  QApplication::processEvents();
  bool checked = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a = Control<QLineEdit>(*box, IDC_SET_CURSOR_A);
    auto* b = Control<QLineEdit>(*box, IDC_SET_CURSOR_B);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Set Cursors"));
    EXPECT_EQ(a->text(), QStringLiteral("40"));
    EXPECT_EQ(b->text(), QStringLiteral("1024"));
    EXPECT_TRUE(a->hasFocus());
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("662"));
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClicks(b, QStringLiteral("x"));  // "1024x"
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(w.messages, std::vector<std::string>{"Cursor B: type a channel from 1 to 1024."});
    EXPECT_TRUE(box->isVisible()) << "the box stays open";
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(cursorA->value(), 40);  // nothing moved yet
    QTest::keyClicks(b, QStringLiteral("301"));  // its text was selected: replaced
    QTest::keyClick(b, Qt::Key_Return);
    checked = true;
  });
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 4);
  ASSERT_TRUE(checked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(cursorA->value(), 662);
  EXPECT_EQ(cursorB->value(), 301);
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_A_POS)->text(), QStringLiteral("662"));
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_B_POS)->text(), QStringLiteral("301"));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(662, 301));
  tavrin::GraphOptions options;
  options.ticks = true;
  options.cursorA = 662;
  options.cursorB = 301;
  const QSize size = w.frame->DevicePictureSize();
  tavrin::Canvas canvas(size.width(), size.height());
  tavrin::RenderGraph(canvas, tavrin::Spectrum, options);
  EXPECT_EQ(AsRgb32(w.frame->Picture()), QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(),
                                                 canvas.Height(), canvas.Width() * 4, QImage::Format_RGB32));

  // Esc cancels: nothing moves.
  bool cancelled = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a = Control<QLineEdit>(*box, IDC_SET_CURSOR_A);
    ASSERT_NE(a, nullptr);
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("5"));
    QTest::keyClick(box, Qt::Key_Escape);
    cancelled = true;
  });
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_U);  // by its access key
  QApplication::processEvents();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cursorA->value(), 662);
  EXPECT_EQ(cursorB->value(), 301);
}

// Energy Calibration by the menu, typed as a user types: a bad a1 gets a box
// naming it and the dialog stays; a good calibration is kept, and Set
// Cursors then takes an energy, which moves the slider; the box opens again
// with what is kept, and Esc keeps it.
TEST_F(GraphMenu, EnergyCalibrationIsKeptAndSetCursorsThenTakesAnEnergy) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  bool typed = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a0 = Control<QLineEdit>(*box, IDC_CALIBRATION_A0);
    auto* a1 = Control<QLineEdit>(*box, IDC_CALIBRATION_A1);
    auto* a2 = Control<QLineEdit>(*box, IDC_CALIBRATION_A2);
    ASSERT_TRUE(a0 && a1 && a2);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Energy Calibration"));
    EXPECT_TRUE(a0->text().isEmpty() && a1->text().isEmpty() && a2->text().isEmpty());
    EXPECT_TRUE(a0->hasFocus());
    QTest::keyClicks(a0, QStringLiteral("0"));
    QTest::keyClick(a0, Qt::Key_Tab);
    EXPECT_TRUE(a1->hasFocus());
    QTest::keyClicks(a1, QStringLiteral("-0.5"));
    QTest::keyClick(a1, Qt::Key_Return);
    EXPECT_EQ(w.messages, std::vector<std::string>{"a1: the energy does not rise from channel 1 to 2."});
    EXPECT_TRUE(box->isVisible()) << "the box stays open";
    EXPECT_TRUE(a1->hasFocus());
    EXPECT_FALSE(w.dlg.Dialog().EnergyCalibration().has_value());
    QTest::keyClicks(a1, QStringLiteral("0.5"));  // its text was selected: replaced
    QTest::keyClick(a1, Qt::Key_Return);
    typed = true;
  });
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 5);
  ASSERT_TRUE(typed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const std::optional<tavrin::Calibration>& kept = w.dlg.Dialog().EnergyCalibration();
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->a0 == 0 && kept->a1 == 0.5 && kept->a2 == 0);

  // E(n) = n / 2: 331 keV is channel 662; 10.25 keV lies half-way between
  // 20 and 21, and takes the smaller.
  auto* cursorA = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  auto* cursorB = Control<QSlider>(w.dlg, IDC_CURSOR_B);
  ASSERT_TRUE(cursorA && cursorB);
  bool moved = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a = Control<QLineEdit>(*box, IDC_SET_CURSOR_A);
    auto* b = Control<QLineEdit>(*box, IDC_SET_CURSOR_B);
    ASSERT_TRUE(a && b);
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("331 keV"));
    QTest::keyClick(a, Qt::Key_Tab);
    b->selectAll();
    QTest::keyClicks(b, QStringLiteral("10.25KeV"));
    QTest::keyClick(b, Qt::Key_Return);
    moved = true;
  });
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 4);
  ASSERT_TRUE(moved);
  EXPECT_EQ(cursorA->value(), 662);
  EXPECT_EQ(cursorB->value(), 20);
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_A_POS)->text(), QStringLiteral("662"));
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_B_POS)->text(), QStringLiteral("20"));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(662, 20));

  // Copy Region Report carries the keV columns: E(20) = 10 and E(662) = 331
  // after the file's modification time.
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 2);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tdetection_limit_per_s\tleft_keV\tright_keV\tcentroid_keV\tfwhm_keV")))
      << lines[0].toStdString();
  const QStringList fields = lines[1].split(QLatin1Char('\t'));
  ASSERT_EQ(fields.size(), 24) << lines[1].toStdString();
  EXPECT_EQ(fields[20], QStringLiteral("10"));
  EXPECT_EQ(fields[21], QStringLiteral("331"));
  EXPECT_FALSE(fields[22].isEmpty());

  // By its access key, the box shows what is kept; Esc keeps it.
  bool shown = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a0 = Control<QLineEdit>(*box, IDC_CALIBRATION_A0);
    auto* a1 = Control<QLineEdit>(*box, IDC_CALIBRATION_A1);
    auto* a2 = Control<QLineEdit>(*box, IDC_CALIBRATION_A2);
    ASSERT_TRUE(a0 && a1 && a2);
    EXPECT_EQ(a0->text(), QStringLiteral("0"));
    EXPECT_EQ(a1->text(), QStringLiteral("0.5"));
    EXPECT_EQ(a2->text(), QStringLiteral("0"));
    a1->clear();
    QTest::keyClick(box, Qt::Key_Escape);
    shown = true;
  });
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_E);
  QApplication::processEvents();
  ASSERT_TRUE(shown);
  ASSERT_TRUE(w.dlg.Dialog().EnergyCalibration().has_value());
  EXPECT_EQ(w.dlg.Dialog().EnergyCalibration()->a1, 0.5);
  EXPECT_EQ(w.messages.size(), 1u);
}

// The Region Report window from the menu: a tool window of the main one
// that follows the cursor keys and a new calibration, hidden by Esc and
// shown again from the menu, while Result stays as it is.
TEST_F(GraphMenu, RegionReportWindowFollowsTheCursorKeys) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  const auto expected = [](std::int32_t a, std::int32_t b, const std::optional<tavrin::Calibration>& calibration) {
    return QString::fromStdU16String(tavrin::RegionReportWindowText(a, b, &tavrin::Spectrum, calibration))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  };
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 6);
  QDialog* report = w.dlg.ReportWindow();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(WaitFor([&] { return report->isVisible(); }));
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Region Report"));
  EXPECT_EQ(report->parentWidget(), &w.dlg);
  EXPECT_EQ(report->windowType(), Qt::Tool);  // no taskbar entry
  EXPECT_FALSE(report->isModal());
  auto* text = Control<ReportView>(*report, IDC_REGION_REPORT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), expected(1, 1024, std::nullopt));
  // The net area's "±" is a glyph of the window's own font, not a fallback's.
  EXPECT_TRUE(text->Text().contains(QChar(0x00B1)));
  EXPECT_TRUE(QFontMetrics(text->font()).inFontUcs4(0x00B1)) << text->font().family().toStdString();
  // On the screen's free area; beside the main window where there is room.
  const QRect area = w.dlg.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(report->frameGeometry()));
  const QRect over = w.dlg.frameGeometry();
  const QRect placed = report->frameGeometry();
  if (over.right() + placed.width() <= area.right() || over.left() - placed.width() >= area.left() ||
      over.bottom() + placed.height() <= area.bottom() || over.top() - placed.height() >= area.top()) {
    EXPECT_FALSE(placed.intersects(over));
  }

  // The keys move cursor A; the window follows each step.
  auto* cursorA = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  ASSERT_NE(cursorA, nullptr);
  cursorA->setFocus();
  for (int i = 0; i < 30; ++i) QTest::keyClick(cursorA, Qt::Key_PageUp);  // 301
  QTest::keyClick(cursorA, Qt::Key_Right);
  QApplication::processEvents();
  ASSERT_EQ(cursorA->value(), 302);
  EXPECT_EQ(text->Text(), expected(302, 1024, std::nullopt));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(302, 1024));
  // A calibration typed into the menu's box shows at once, on OK.
  bool calibrated = false;
  WhenModalOpens([&](QWidget* box) {
    auto* a0 = Control<QLineEdit>(*box, IDC_CALIBRATION_A0);
    auto* a1 = Control<QLineEdit>(*box, IDC_CALIBRATION_A1);
    ASSERT_TRUE(a0 && a1);
    QTest::keyClicks(a0, QStringLiteral("-1"));
    QTest::keyClicks(a1, QStringLiteral("2.5"));
    EXPECT_EQ(text->Text().toStdString(), expected(302, 1024, std::nullopt).toStdString()) << "before OK";
    QTest::mouseClick(FindControl(*box, IDOK), Qt::LeftButton);
    calibrated = true;
  });
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 5);
  ASSERT_TRUE(calibrated);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const tavrin::Calibration calibration{-1, 2.5, 0};
  EXPECT_EQ(text->Text().toStdString(), expected(302, 1024, calibration).toStdString());
  EXPECT_TRUE(text->Text().startsWith(QStringLiteral("Left:\t302\t754.00 keV\n")));
  EXPECT_TRUE(report->isVisible());

  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[6]->isChecked());
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  // Esc in the window hides it; steps then leave it alone.
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_FALSE(report->isVisible());
  cursorA->setFocus();
  QTest::keyClick(cursorA, Qt::Key_Right);
  EXPECT_EQ(text->Text(), expected(302, 1024, calibration));
  // Shown again by its access key: current.
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->actions()[6]->isChecked());
  QTest::keyClick(menu, Qt::Key_W);
  ASSERT_TRUE(WaitFor([&] { return report->isVisible(); }));
  EXPECT_EQ(w.dlg.ReportWindow(), report);
  EXPECT_EQ(text->Text(), expected(303, 1024, calibration));
  EXPECT_TRUE(w.messages.empty());
}

// The background spectrum on the real window: loaded by the menu's item
// through the open dialog, the frame then shows the spectrum less it over
// the grey background, the Region Report window the difference's report;
// "Subtract Background" by its access key shows the spectrum itself again,
// and "Remove Background" by its key leaves the picture as it was before.
TEST_F(GraphMenu, BackgroundLoadedSubtractedAndRemoved) {
  TempDir dir;
  WriteBytes(dir / "room.dat", SpectrumFile(3600, [](int n) { return 20 + (n == 310 ? 900 : 0); }));
  Window w;
  w.OpenPeak(dir);
  const QImage before = AsRgb32(w.frame->Picture());
  const auto expected = [&](bool background, bool subtract) {
    tavrin::GraphOptions options;
    options.ticks = true;
    options.subtractBackground = subtract;
    const QSize size = w.frame->DevicePictureSize();
    tavrin::Canvas canvas(size.width(), size.height());
    std::optional<tavrin::ScaledBackground> scaled;
    if (background) scaled = *tavrin::ScaleBackground(tavrin::Spectrum.words, w.dlg.Dialog().BackgroundSpectrum()->words);
    tavrin::RenderGraph(canvas, tavrin::Spectrum, options, scaled ? &*scaled : nullptr);
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                  canvas.Width() * 4, QImage::Format_RGB32)
        .copy();
  };
  EXPECT_EQ(before, expected(false, false));

  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 6);  // the Region Report window, to follow it
  QDialog* report = w.dlg.ReportWindow();
  ASSERT_NE(report, nullptr);
  auto* text = Control<ReportView>(*report, IDC_REGION_REPORT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->Text().contains(QStringLiteral("Subtracted")));

  w.toOpen = dir / "room.dat";
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_B);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  ASSERT_TRUE(w.dlg.Dialog().BackgroundSpectrum().has_value());
  EXPECT_EQ(AsRgb32(w.frame->Picture()), expected(true, true));
  const tavrin::ScaledBackground scaled =
      *tavrin::ScaleBackground(tavrin::Spectrum.words, w.dlg.Dialog().BackgroundSpectrum()->words);
  EXPECT_EQ(scaled.scale, 0.5);
  EXPECT_EQ(text->Text(), QString::fromStdU16String(tavrin::RegionReportWindowText(1, 1024, &tavrin::Spectrum,
                                                                                    std::nullopt, &scaled))
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EXPECT_TRUE(text->Text().contains(QStringLiteral("\nSubtracted:\t")));
  // Result keeps the gross counts.
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(1, 1024));

  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[8]->isEnabled());
  EXPECT_TRUE(menu->actions()[9]->isEnabled());
  EXPECT_TRUE(menu->actions()[9]->isChecked());
  QTest::keyClick(menu, Qt::Key_T);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_EQ(AsRgb32(w.frame->Picture()), expected(true, false));
  EXPECT_FALSE(text->Text().contains(QStringLiteral("Subtracted")));

  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->actions()[9]->isChecked());
  QTest::keyClick(menu, Qt::Key_G);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_FALSE(w.dlg.Dialog().BackgroundSpectrum().has_value());
  EXPECT_EQ(AsRgb32(w.frame->Picture()), before);
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->actions()[8]->isEnabled());
  EXPECT_FALSE(menu->actions()[9]->isEnabled());
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_TRUE(w.messages.empty());
}
