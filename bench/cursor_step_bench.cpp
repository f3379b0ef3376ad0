// One cursor step in the real window: the slider moves one channel, and its
// paint updates the graph, the position box and the Result, until everything
// the step changed is painted; beside it, the same step with our handler
// taken off the slider (only the slider repaints), and the full step with
// the Region Report window open, which follows it. Steps alternate between
// the three windows; medians over 1,000 steps each.
// With "floor", the full step alone beside the full step with a second,
// empty window that repaints one pixel at every step: what any second
// window that follows the cursor costs on this display, whatever it draws.
// With "zoom", the full cursor step beside one notch of the wheel over the
// graph (in six times from the full spectrum to 16 channels, then out six
// times), which draws the whole picture anew and rewrites the texts under it.
// With "pointer", the full step beside a move of the pointer over the graph
// to the next device column (another channel, so the tip's text changes),
// until the tip and all it changed are painted.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/app.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"

namespace {

// Counts the paint events of every widget, and the slider's own.
class PaintCounter : public QObject {
 public:
  QObject* slider = nullptr;
  int paints = 0;
  int sliderPaints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      if (watched == slider) ++sliderPaints;
    }
    return false;
  }
};

struct Window {
  enum class Kind { Full, Bare, WithReport, WithEmptyWindow };
  // At `at` on the screen: the windows side by side, none covering another
  // (the X server clips the drawing of a covered one, which then costs less).
  Window(const QString& spectrum, Kind kind, QPoint at) {
    const bool handler = kind != Kind::Bare;
    dialog.SetFileDialog([spectrum] { return std::optional<QString>(spectrum); });
    dialog.SetMessageBox([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    Control<QCheckBox>(dialog, IDC_CONVERT_ON_OPEN)->setChecked(false);
    slider = Control<QSlider>(dialog, IDC_CURSOR_A);
    counter.slider = slider;
    QApplication::instance()->installEventFilter(&counter);
    if (!handler) {
      slider->removeEventFilter(&dialog);
      QObject::disconnect(slider, nullptr, &dialog, nullptr);
      FindControl(dialog, IDC_CURSOR_B)->removeEventFilter(&dialog);
    }
    dialog.show();
    dialog.move(at);
    if (!QTest::qWaitForWindowExposed(&dialog)) std::exit(1);
    FindControl(dialog, IDC_OPEN)->metaObject()->invokeMethod(FindControl(dialog, IDC_OPEN), "click");
    QApplication::processEvents();
    if (kind == Kind::WithReport) {
      dialog.Dialog().OnCommand(ID_GRAPH_REPORT_WINDOW);
      if (dialog.ReportWindow() == nullptr || !QTest::qWaitForWindowExposed(dialog.ReportWindow(), 60000)) std::exit(1);
      QApplication::processEvents();
    }
    if (kind == Kind::WithEmptyWindow) {
      // Where the report window goes, about as large.
      empty = std::make_unique<QWidget>(&dialog, Qt::Tool);
      empty->resize(280, 140);
      empty->move(dialog.frameGeometry().topRight() + QPoint(1, 0));
      empty->show();
      if (!QTest::qWaitForWindowExposed(empty.get())) std::exit(1);
      QWidget* shown = empty.get();
      QObject::connect(slider, &QSlider::valueChanged, shown, [shown] { shown->update(0, 0, 1, 1); });
      QApplication::processEvents();
    }
  }

  // Microseconds for one step: the slider's paint, then the rounds of events
  // until one paints nothing more (a step that leaves the graph's picture as
  // it was repaints no part of it).
  // Kept out of line, so that a profiler can collect exactly the steps.
  [[gnu::noinline]] double Step(int position) {
    const int before = counter.sliderPaints;
    const auto start = std::chrono::steady_clock::now();
    slider->setValue(position);
    while (counter.sliderPaints == before) QApplication::processEvents(QEventLoop::AllEvents);
    return MicrosecondsOnceSettled(start);
  }

  // Microseconds for one notch of the wheel at the graph's middle: the
  // dialog's answer, then the rounds of events until one paints nothing more.
  [[gnu::noinline]] double ZoomStep(int notches) {
    const auto start = std::chrono::steady_clock::now();
    dialog.Dialog().OnGraphWheel(graphMiddle, notches);
    return MicrosecondsOnceSettled(start);
  }

  // Runs the rounds of events until one paints nothing more: the time since `start` then.
  double MicrosecondsOnceSettled(std::chrono::steady_clock::time_point start) {
    int seen = 0;
    do {
      seen = counter.paints;
      QApplication::processEvents(QEventLoop::AllEvents);
    } while (counter.paints != seen);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }

  // Microseconds for one move of the pointer (no button held) to column x
  // of the graph, delivered to the frame as the window delivers it, until
  // the rounds of events paint nothing more.
  [[gnu::noinline]] double PointerMove(int x) {
    QWidget* frame = FindControl(dialog, IDC_GRAPH);
    const QPointF local(x, frame->height() / 2);
    const QPointF inWindow = frame->mapTo(&dialog, local);
    const auto start = std::chrono::steady_clock::now();
    QMouseEvent move(QEvent::MouseMove, local, inWindow, dialog.mapToGlobal(inWindow), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    return MicrosecondsOnceSettled(start);
  }

  CTavrindataprocessorDlg dialog;
  int graphMiddle = 135;
  QSlider* slider = nullptr;
  PaintCounter counter;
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
  if (argc < 2) {
    std::fprintf(stderr, "usage: cursor_step_bench SPECTRUM [STEPS]\n");
    return 2;
  }
  const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
  // "full", "bare" or "report": only that window's steps, for a profiler to count
  // (valgrind --tool=callgrind --toggle-collect='*Window::Step*'); "floor":
  // the empty second window's comparison; "pointer": a pointer move's.
  const std::string only = argc > 3 ? argv[3] : "";
  const QString spectrum = QString::fromLocal8Bit(argv[1]);
  if (only == "zoom") {
    Window window(spectrum, Window::Kind::Full, QPoint(0, 0));
    const QWidget* frame = FindControl(window.dialog, IDC_GRAPH);
    window.graphMiddle = static_cast<int>(std::lround(frame->width() * frame->devicePixelRatioF())) / 2;
    std::vector<double> cursor, zoom;
    for (int i = 0; i < steps; ++i) {
      cursor.push_back(window.Step(2 + i % 1000));
      zoom.push_back(window.ZoomStep(i % 12 < 6 ? 1 : -1));
    }
    std::printf("platform=%s steps=%d (alternating)\n", qPrintable(QGuiApplication::platformName()), steps);
    std::printf("one cursor step, slider + graph + Result painted: %.1f us\n", Median(cursor));
    std::printf("one wheel notch, the whole graph and its texts:   %.1f us\n", Median(zoom));
    std::printf("zoom ratio (notch / cursor step): %.2f\n", Median(zoom) / Median(cursor));
    return 0;
  }
  if (only == "pointer") {
    Window window(spectrum, Window::Kind::Full, QPoint(0, 0));
    const int width = FindControl(window.dialog, IDC_GRAPH)->width();
    window.PointerMove(width / 2);  // the tip's window is made once, at its first showing
    std::vector<double> step, pointer;
    for (int i = 0; i < steps; ++i) {
      step.push_back(window.Step(2 + i % 1000));
      pointer.push_back(window.PointerMove(1 + i % (width - 2)));
    }
    std::printf("platform=%s steps=%d (alternating)\n", qPrintable(QGuiApplication::platformName()), steps);
    std::printf("one cursor step, slider + graph + Result painted: %.1f us\n", Median(step));
    std::printf("one pointer move, the tip's new text painted:     %.1f us\n", Median(pointer));
    std::printf("pointer move ratio (move / step): %.2f\n", Median(pointer) / Median(step));
    // The tip's window moves at every few moves only: the means count those too.
    const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); };
    std::printf("means: step %.1f us, pointer move %.1f us, ratio %.2f\n", mean(step), mean(pointer),
                mean(pointer) / mean(step));
    return 0;
  }
  if (only == "floor") {
    Window withHandler(spectrum, Window::Kind::Full, QPoint(0, 0));
    Window withEmpty(spectrum, Window::Kind::WithEmptyWindow, QPoint(0, withHandler.dialog.frameGeometry().height()));
    std::vector<double> full, empty;
    for (int i = 0; i < steps; ++i) {
      const int position = 2 + i % 1000;
      full.push_back(withHandler.Step(position));
      empty.push_back(withEmpty.Step(position));
    }
    std::printf("platform=%s steps=%d (alternating)\n", qPrintable(QGuiApplication::platformName()), steps);
    std::printf("one cursor step, slider + graph + Result painted:  %.1f us\n", Median(full));
    std::printf("the step with an empty second window repainting:  %.1f us\n", Median(empty));
    std::printf("empty second window ratio (with it / without it): %.2f\n", Median(empty) / Median(full));
    return 0;
  }
  // Two windows above, the one with the report window below, its report
  // window beside it.
  Window withHandler(spectrum, Window::Kind::Full, QPoint(0, 0));
  Window sliderOnly(spectrum, Window::Kind::Bare, QPoint(withHandler.dialog.frameGeometry().width(), 0));
  Window withReport(spectrum, Window::Kind::WithReport, QPoint(0, withHandler.dialog.frameGeometry().height()));
  std::vector<double> full, bare, report;
  for (int i = 0; i < steps; ++i) {
    const int position = 2 + i % 1000;
    if (only.empty() || only == "full") full.push_back(withHandler.Step(position));
    if (only.empty() || only == "bare") bare.push_back(sliderOnly.Step(position));
    if (only.empty() || only == "report") report.push_back(withReport.Step(position));
  }
  if (!only.empty()) {
    std::printf("%s steps=%d: %.1f us\n", only.c_str(), steps,
                Median(only == "full" ? full : only == "bare" ? bare : report));
    return 0;
  }
  std::printf("platform=%s steps=%d (alternating)\n", qPrintable(QGuiApplication::platformName()), steps);
  std::printf("one cursor step, slider + graph + Result painted: %.1f us\n", Median(full));
  std::printf("the slider's own repaint, no handler:            %.1f us\n", Median(bare));
  std::printf("the step with the Region Report window open:      %.1f us\n", Median(report));
  std::printf("ratio: %.2f\n", Median(full) / Median(bare));
  std::printf("report window ratio (with it / without it): %.2f\n", Median(report) / Median(full));
  return 0;
}
