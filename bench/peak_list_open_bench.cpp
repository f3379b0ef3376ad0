// Opening a spectrum in the real window with the Peak List shown (the search
// runs, the list is filled, the graph gets its marks) beside the same open
// with the list closed: each open alternates between two spectra so every
// open changes what is shown, and counts until everything it changed is
// painted. The two windows open in turn; medians over the opens. "Convert
// file when open" is off, so that the text file written on an open (a
// cost of the disk) does not hide the list's. Then the same open beside a
// window with an empty second window of the same size that repaints its
// whole area at each open: what any second window that follows an open
// costs on this display, whatever it draws.
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialog/resource.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "ui/peak_list_window.h"
#include "tavrin/peak_marks.h"
#include "tavrin/spectrum.h"

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Window {
  enum class Second { None, PeakList, Empty };
  Window(Second second, QPoint at) {
    dialog.SetFileDialog([this] { return std::optional<QString>(next); });
    dialog.SetMessageBox([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    Control<QCheckBox>(dialog, IDC_CONVERT_ON_OPEN)->setChecked(false);
    QApplication::instance()->installEventFilter(&counter);
    dialog.show();
    dialog.move(at);
    if (!QTest::qWaitForWindowExposed(&dialog)) std::exit(1);
    if (second == Second::PeakList) {
      dialog.Dialog().OnCommand(ID_GRAPH_PEAK_LIST);
      if (dialog.PeakListWindow() == nullptr || !QTest::qWaitForWindowExposed(dialog.PeakListWindow(), 60000)) {
        std::exit(1);
      }
      // Right of its window, covering no other: the X server clips the
      // drawing of a covered window, which then costs less.
      dialog.PeakListWindow()->move(dialog.frameGeometry().topRight() + QPoint(1, 0));
    }
    if (second == Second::Empty) {
      // Where the Peak List goes, as large, repainted whole at each open.
      empty = std::make_unique<QWidget>(&dialog, Qt::Tool);
      empty->resize(460, 240);
      empty->show();
      empty->move(dialog.frameGeometry().topRight() + QPoint(1, 0));
      if (!QTest::qWaitForWindowExposed(empty.get())) std::exit(1);
    }
    QApplication::processEvents();
  }

  // Microseconds for one open: the command, then the rounds of events until
  // one paints nothing more.
  [[gnu::noinline]] double Open(const QString& spectrum) {
    next = spectrum;
    const auto start = std::chrono::steady_clock::now();
    dialog.Dialog().OnCommand(IDC_OPEN);
    if (empty) empty->update();
    int seen = 0;
    do {
      seen = counter.paints;
      QApplication::processEvents(QEventLoop::AllEvents);
    } while (counter.paints != seen);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }

  CTavrindataprocessorDlg dialog;
  PaintCounter counter;
  QString next;
  std::unique_ptr<QWidget> empty;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_list_open_bench SPECTRUM1 SPECTRUM2 [OPENS]\n");
    return 2;
  }
  const QString spectra[2] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
  const int opens = argc > 3 ? std::atoi(argv[3]) : 400;
  // One window above the other, the second windows on their right, none
  // covering another; the window with the empty second window takes the
  // place of the one with the list for its own turn, below.
  Window closed(Window::Second::None, QPoint(0, 0));
  const QPoint below(0, closed.dialog.frameGeometry().height());
  Window shown(Window::Second::PeakList, below);
  Window floor(Window::Second::Empty, below);
  floor.dialog.hide();
  floor.empty->hide();
  std::vector<double> without, with, empty;
  for (int i = 0; i < opens; ++i) {
    const QString& spectrum = spectra[i % 2];
    // Which window goes first alternates too.
    if (i % 4 < 2) {
      without.push_back(closed.Open(spectrum));
      with.push_back(shown.Open(spectrum));
    } else {
      with.push_back(shown.Open(spectrum));
      without.push_back(closed.Open(spectrum));
    }
  }
  shown.dialog.PeakListWindow()->hide();
  shown.dialog.hide();
  floor.dialog.show();
  floor.dialog.move(below);
  if (!QTest::qWaitForWindowExposed(&floor.dialog)) return 1;
  floor.empty->show();
  floor.empty->move(floor.dialog.frameGeometry().topRight() + QPoint(1, 0));
  if (!QTest::qWaitForWindowExposed(floor.empty.get())) return 1;
  QApplication::processEvents();
  std::vector<double> alone;
  for (int i = 0; i < opens; ++i) {
    const QString& spectrum = spectra[i % 2];
    if (i % 4 < 2) {
      alone.push_back(closed.Open(spectrum));
      empty.push_back(floor.Open(spectrum));
    } else {
      empty.push_back(floor.Open(spectrum));
      alone.push_back(closed.Open(spectrum));
    }
  }
  std::printf("platform=%s opens=%d each (interleaved)\n", qPrintable(QGuiApplication::platformName()), opens);
  std::printf("open, Peak List closed:  %.1f us\n", Median(without));
  std::printf("open, Peak List shown:   %.1f us\n", Median(with));
  std::printf("ratio (shown / closed):  %.3f (at most 1.2)\n", Median(with) / Median(without));
  std::printf("open beside an empty second window repainting: %.3f of the open alone\n",
              Median(empty) / Median(alone));
  // What of the difference is the search itself, the two spectra in turn.
  tavrin::SpectrumRecord records[2] = {};
  for (int k = 0; k < 2; ++k) tavrin::LoadSpectrumFile(spectra[k].toStdU16String(), records[k]);
  std::vector<double> search;
  std::size_t found = 0;
  for (int i = 0; i < opens; ++i) {
    const auto start = std::chrono::steady_clock::now();
    found += tavrin::SearchShownPeaks(records[i % 2], nullptr).peaks.size();
    search.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("the search alone:        %.1f us (%zu peaks found in all)\n", Median(search), found);
  return 0;
}
