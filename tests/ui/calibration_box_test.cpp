// The calibration boxes on the real widgets: Energy Calibration's Load and
// Save through the window's file dialogs (the file written whole), "A0,A1,A2"
// pasted into a box, a refused file's message; Calibrate from Peaks typed
// by keys, its residuals shown as they are typed, and its fit set on Enter.
// With TAVRIN_SHOT_DIR set, each box's picture is saved there to be looked at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "dialog/resource.h"
#include "tavrin/calibration.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui_test_support.h"

namespace {

// The window with its dialogs replaced: the open dialog answers `toOpen`,
// the save dialog records what it proposed and answers `saveAs`.
class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> {
      ++opened;
      return QString::fromStdString(toOpen);
    });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    dlg.SetSaveDialog([this](const QString& proposed) -> std::optional<QString> {
      proposals.push_back(proposed.toStdString());
      return QString::fromStdString(saveAs);
    });
    ShowActive(dlg);
  }

  // The graph menu's Energy Calibration, by its access key.
  void OpenEnergyCalibration() {
    auto* frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    const QPoint middle = frame->mapTo(&dlg, QPoint(frame->width() / 2, frame->height() / 2));
    QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, middle);
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_E);
  }

  CTavrindataprocessorDlg dlg;
  std::string toOpen;
  std::string saveAs;
  int opened = 0;
  std::vector<std::string> proposals;
  std::vector<std::string> messages;
};

// The box's picture, saved for a person to look at when asked to.
void SaveShot(QWidget* box, const char* name) {
  const QString dir = qEnvironmentVariable("TAVRIN_SHOT_DIR");
  if (dir.isEmpty()) return;
  const QString file = QDir(dir).filePath(QStringLiteral("%1@%2x.png").arg(QString::fromLatin1(name)).arg(box->devicePixelRatioF()));
  EXPECT_TRUE(box->grab().save(file)) << file.toStdString();
}

QString TextOf(QWidget* box, int id) {
  if (auto* edit = Control<QLineEdit>(*box, id)) return edit->text();
  if (auto* label = Control<QLabel>(*box, id)) return label->text();
  return QStringLiteral("<no control>");
}

class CalibrationBoxes : public FreshSpectrum {};

// What --fit-calib prints for four peaks on E = 3n (3 within rounding).
std::string Fitted() {
  return tavrin::FormatCalibration(*tavrin::FitCalibration({{100, 300}, {200, 600}, {300, 900}, {400, 1200}}));
}

}  // namespace

TEST_F(CalibrationBoxes, EnergyCalibrationLoadsSavesAndTakesAPaste) {
  TempDir dir;
  WriteBytes(dir / "detector.calib", "tavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07\n");
  Window w;
  w.toOpen = dir / "detector.calib";
  w.saveAs = dir / "saved.calib";
  bool done = false;
  WhenModalOpens([&](QWidget* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Energy Calibration"));
    auto* load = Control<QAbstractButton>(*box, IDC_CALIBRATION_LOAD);
    auto* save = Control<QAbstractButton>(*box, IDC_CALIBRATION_SAVE);
    auto* ok = Control<QAbstractButton>(*box, IDOK);
    ASSERT_TRUE(load && save && ok);
    EXPECT_EQ(load->text(), QStringLiteral("&Load..."));
    EXPECT_EQ(save->text(), QStringLiteral("&Save..."));
    for (QWidget* button : {static_cast<QWidget*>(load), static_cast<QWidget*>(save)}) {
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(box->rect().contains(button->geometry()));
      EXPECT_FALSE(button->geometry().intersects(ok->geometry()));
    }
    auto* a0 = Control<QLineEdit>(*box, IDC_CALIBRATION_A0);
    auto* a1 = Control<QLineEdit>(*box, IDC_CALIBRATION_A1);
    auto* a2 = Control<QLineEdit>(*box, IDC_CALIBRATION_A2);
    ASSERT_TRUE(a0 && a1 && a2);
    SaveShot(box, "energy-calibration");
    // Tab runs from a2 over Load and Save to OK.
    a2->setFocus();
    QTest::keyClick(a2, Qt::Key_Tab);
    EXPECT_TRUE(load->hasFocus());
    QTest::keyClick(load, Qt::Key_Tab);
    EXPECT_TRUE(save->hasFocus());
    QTest::keyClick(save, Qt::Key_Tab);
    EXPECT_TRUE(ok->hasFocus());

    // Alt+L: the file's numbers in the boxes, a0 focused.
    // (An access key clicks its button as a click looks: a moment later.)
    QTest::keyClick(box->windowHandle(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return w.opened == 1; }));
    EXPECT_EQ(a0->text(), QStringLiteral("-1.25"));
    EXPECT_EQ(a1->text(), QStringLiteral("0.2913"));
    EXPECT_EQ(a2->text(), QStringLiteral("1e-07"));
    EXPECT_TRUE(a0->hasFocus());
    EXPECT_FALSE(w.dlg.Dialog().EnergyCalibration().has_value()) << "taken only by OK";

    // "A0,A1,A2" as --fit-calib prints it, pasted over a1's text.
    QGuiApplication::clipboard()->setText(QStringLiteral("0.810019837688825,2.8975435627179165,3.982915178254653e-06"));
    a1->setFocus();
    a1->selectAll();
    QTest::keySequence(a1, QKeySequence::Paste);
    EXPECT_EQ(a0->text(), QStringLiteral("0.810019837688825"));
    EXPECT_EQ(a1->text(), QStringLiteral("2.8975435627179165"));
    EXPECT_EQ(a2->text(), QStringLiteral("3.982915178254653e-06"));

    // Alt+S: saved where the dialog says, proposing the file loaded.
    QTest::keyClick(box->windowHandle(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return !w.proposals.empty(); }));
    EXPECT_EQ(w.proposals, std::vector<std::string>{dir / "detector.calib"});
    EXPECT_EQ(ReadBytes(dir / "saved.calib"),
              "tavrin-calibration 1\na0 = 0.810019837688825\na1 = 2.8975435627179165\na2 = 3.982915178254653e-06\n");

    // A file that is no calibration: the program's message, the boxes kept.
    w.toOpen = dir / "saved.calib.txt";
    WriteBytes(w.toOpen, "0.5,2.9\n");
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_EQ(w.messages, std::vector<std::string>{"The calibration file cannot be used:\r\n" + w.toOpen +
                                                   "\r\n\r\nIt is not a calibration file: its first line is not "
                                                   "\"tavrin-calibration 1\"."});
    EXPECT_EQ(a0->text(), QStringLiteral("0.810019837688825"));
    EXPECT_TRUE(box->isVisible());
    a0->setFocus();
    QTest::keyClick(a0, Qt::Key_Return);
    done = true;
  });
  w.OpenEnergyCalibration();
  ASSERT_TRUE(done);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(w.dlg.Dialog().EnergyCalibration().has_value());
  EXPECT_EQ(tavrin::FormatCalibration(*w.dlg.Dialog().EnergyCalibration()),
            "0.810019837688825,2.8975435627179165,3.982915178254653e-06");
}

// Called as the Peak List's command calls it: a row for each peak, typed by
// keys; the residuals and the fit follow each energy.
TEST_F(CalibrationBoxes, CalibrateFromPeaksShowsResidualsAsTyped) {
  Window w;
  bool done = false;
  WhenModalOpens([&](QWidget* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Calibrate from Peaks"));
    auto* first = Control<QLineEdit>(*box, IDC_PEAK_ENERGY_FIRST);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(TextOf(box, IDC_PEAK_FIT), QStringLiteral("Type two energies or more."));
    // E = 3n, the fourth typed 20 keV high: missed by (1, -3, 3, -1) keV.
    for (const char* energy : {"300", "600", "900", "1220"}) {
      QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(energy));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const char* residuals[] = {"1.000 keV", "-3.000 keV", "3.000 keV", "-1.000 keV"};
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(TextOf(box, IDC_PEAK_RESIDUAL_FIRST + row), QString::fromLatin1(residuals[row])) << row;
      auto* residual = Control<QLabel>(*box, IDC_PEAK_RESIDUAL_FIRST + row);
      ASSERT_NE(residual, nullptr);
      EXPECT_TRUE(residual->alignment() & Qt::AlignRight);
      EXPECT_TRUE(box->rect().contains(residual->geometry()));
    }
    EXPECT_TRUE(TextOf(box, IDC_PEAK_FIT).startsWith(QStringLiteral("Fitted a0,a1,a2:\n")));
    SaveShot(box, "calibrate-from-peaks");
    // Back in the last box, fixed: on the line, and Enter takes it.
    auto* last = Control<QLineEdit>(*box, IDC_PEAK_ENERGY_FIRST + 3);
    ASSERT_NE(last, nullptr);
    last->setFocus();
    last->selectAll();
    QTest::keyClicks(last, QStringLiteral("1200"));
    EXPECT_EQ(TextOf(box, IDC_PEAK_RESIDUAL_FIRST + 1), QStringLiteral("0.000 keV"));
    EXPECT_EQ(TextOf(box, IDC_PEAK_FIT), QStringLiteral("Fitted a0,a1,a2:\n") + QString::fromStdString(Fitted()));
    QTest::keyClick(last, Qt::Key_Return);
    done = true;
  });
  w.dlg.Dialog().CalibrateFromPeaks({100, 200, 300, 400});
  ASSERT_TRUE(done);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(w.dlg.Dialog().EnergyCalibration().has_value());
  EXPECT_EQ(tavrin::FormatCalibration(*w.dlg.Dialog().EnergyCalibration()), Fitted());
  EXPECT_TRUE(w.messages.empty());
}
