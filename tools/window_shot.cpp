// Saves a picture of the main window, as a person would see it, to the PNG
// file named first, and prints its size as WxH. "--about" before the file
// name takes the About box instead. A spectrum file named after the PNG is
// opened first (from a copy in a scratch folder, so nothing is written beside
// the original), with the joined curve, the grid and the cursors at 540 and
// 660, as a physicist might look at it. "--background BFILE" before the
// file name loads that background spectrum from the graph menu first, and
// "--report REPORT.png" opens the Region Report window as well and saves
// its picture there. "--calib A0,A1[,A2]" sets that energy calibration and
// "--reference-lines NAMES" then draws those nuclides' lines, both typed
// into their boxes from the graph menu; "--peaks PEAKS.png" opens the Peak
// List as well and saves there a picture of the window with the list beside it.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "ui/about_dialog.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "ui/peak_list_window.h"
#include "dialog/resource.h"

namespace {

void OpenSpectrum(CTavrindataprocessorDlg& dialog, const QString& path) {
  Control<QCheckBox>(dialog, IDC_CONNECT_POINTS)->setChecked(true);
  Control<QCheckBox>(dialog, IDC_SHOW_GRID)->setChecked(true);
  Control<QSlider>(dialog, IDC_CURSOR_A)->setValue(540);
  Control<QSlider>(dialog, IDC_CURSOR_B)->setValue(660);
  dialog.SetFileDialog([path] { return std::optional<QString>(path); });
  Control<QPushButton>(dialog, IDC_OPEN)->click();
}

// Runs a graph menu command whose small box opens, types these texts into
// its boxes and presses OK.
void TypeIntoBox(CTavrindataprocessorDlg& dialog, int command, const std::vector<std::pair<int, QString>>& texts) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) return;
    timer.stop();
    for (const auto& [id, text] : texts) Control<QLineEdit>(*box, id)->setText(text);
    Control<QPushButton>(*box, IDOK)->click();
  });
  timer.start(10);
  dialog.Dialog().OnCommand(command);
}

// The window and the Peak List beside it, their tops level, on white.
QImage Beside(const QPixmap& window, const QPixmap& list) {
  const int gap = 8;
  QImage both(window.width() + gap + list.width(), std::max(window.height(), list.height()), QImage::Format_RGB32);
  both.setDevicePixelRatio(window.devicePixelRatio());
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, window);
  painter.drawPixmap(QPointF((window.width() + gap) / window.devicePixelRatio(), 0), list);
  return both;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  bool about = false;
  QString background;
  QString reportPicture;
  QString peaksPicture;
  QString calibration;
  QString referenceLines;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string option = argv[first];
    if (option == "--about") {
      about = true;
    } else if ((option == "--background" || option == "--report") && first + 1 < argc) {
      (option == "--report" ? reportPicture : background) = QString::fromLocal8Bit(argv[++first]);
    } else if ((option == "--calib" || option == "--reference-lines" || option == "--peaks") && first + 1 < argc) {
      (option == "--calib" ? calibration : option == "--peaks" ? peaksPicture : referenceLines) =
          QString::fromLocal8Bit(argv[++first]);
    } else {
      break;
    }
  }
  if (argc < first + 1 || argc > first + 2) {
    std::fprintf(stderr,
                 "usage: window-shot [--about] [--background BFILE] [--report REPORT.png] [--calib A0,A1[,A2]]\n"
                 "                   [--reference-lines NAMES] [--peaks PEAKS.png] OUT.png [SPECTRUM]\n");
    return 2;
  }
  CTavrindataprocessorDlg dialog;
  CAboutDlg aboutBox(&dialog);
  QWidget& shown = about ? static_cast<QWidget&>(aboutBox) : dialog;
  shown.show();
  QApplication::processEvents();

  QTemporaryDir scratch;
  if (!background.isEmpty()) {
    dialog.SetFileDialog([background] { return std::optional<QString>(background); });
    dialog.Dialog().OnCommand(ID_GRAPH_LOAD_BACKGROUND);
  }
  if (!reportPicture.isEmpty()) dialog.Dialog().OnCommand(ID_GRAPH_REPORT_WINDOW);
  if (!calibration.isEmpty()) {
    const QStringList a = calibration.split(QLatin1Char(','));
    TypeIntoBox(dialog, ID_GRAPH_ENERGY_CALIBRATION,
                {{IDC_CALIBRATION_A0, a.value(0)}, {IDC_CALIBRATION_A1, a.value(1)}, {IDC_CALIBRATION_A2, a.value(2)}});
  }
  if (!referenceLines.isEmpty()) TypeIntoBox(dialog, ID_GRAPH_REFERENCE_LINES, {{IDC_REFERENCE_NUCLIDES, referenceLines}});
  if (!peaksPicture.isEmpty()) dialog.Dialog().OnCommand(ID_GRAPH_PEAK_LIST);
  if (argc == first + 2) {
    const QString source = QString::fromLocal8Bit(argv[first + 1]);
    const QString copy = scratch.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, copy)) return 1;
    OpenSpectrum(dialog, copy);
    QApplication::processEvents();
  }
  const QPixmap picture = shown.grab();
  std::printf("%dx%d\n", picture.width(), picture.height());
  QDialog* report = dialog.ReportWindow();
  if (!reportPicture.isEmpty() && (report == nullptr || !report->grab().save(reportPicture))) return 1;
  CPeakListWnd* list = dialog.PeakListWindow();
  if (!peaksPicture.isEmpty() && (list == nullptr || !Beside(picture, list->grab()).save(peaksPicture))) return 1;
  return picture.save(QString::fromLocal8Bit(argv[first])) ? 0 : 1;
}
