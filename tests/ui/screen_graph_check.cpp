// Compares what the real window shows in its graph frame, read back from the
// X server, with what RenderGraph makes for the same spectrum and the
// window's start-up options (label on, grid and joined curve off, cursors 1
// and 1024). Usage: screen_graph_check WINDOW_ID SPECTRUM_FILE
// With "--center ID" instead, prints the centre of that control in window
// coordinates, for a test to click it. With "--bounds RRGGBB", prints the
// rectangle "x y w h" that the pixels of that colour span on the whole screen
// (a window's background, for finding it where the desktop does not say).
// With "--look WINDOW_ID", prints how many colours the window shows and a
// hash of its pixels: a test waits until it shows more than one colour (it
// has been painted) and two looks agree (it has settled).
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"

using namespace tavrin;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "--center") == 0) {
    const CTavrindataprocessorDlg layout;
    const QWidget* control = FindControl(layout, std::atoi(argv[2]));
    if (control == nullptr) return 2;
    std::printf("%d %d\n", control->geometry().center().x(), control->geometry().center().y());
    return 0;
  }
  if (std::strcmp(argv[1], "--bounds") == 0) {
    const QRgb colour = static_cast<QRgb>(std::strtoul(argv[2], nullptr, 16)) & 0xFFFFFFu;
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        if ((screen.pixel(x, y) & 0xFFFFFFu) == colour) bounds |= QRect(x, y, 1, 1);
      }
    }
    std::printf("%d %d %d %d\n", bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return bounds.isEmpty() ? 1 : 0;
  }
  if (std::strcmp(argv[1], "--look") == 0) {
    const WId shown = static_cast<WId>(std::strtoull(argv[2], nullptr, 0));
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(shown).toImage().convertToFormat(QImage::Format_RGB32);
    QRgb first = 0;
    int colours = 0;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixels
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y) & 0xFFFFFFu;
        if (colours == 0) {
          first = pixel;
          colours = 1;
        } else if (colours == 1 && pixel != first) {
          colours = 2;
        }
        hash = (hash ^ pixel) * 1099511628211ull;
      }
    }
    std::printf("%d %016llx\n", colours, static_cast<unsigned long long>(hash));
    return image.isNull() ? 1 : 0;
  }
  const WId window = static_cast<WId>(std::strtoull(argv[1], nullptr, 0));

  SpectrumRecord record{};
  if (LoadSpectrumFile(QString::fromLocal8Bit(argv[2]).toStdU16String(), record) != LoadOutcome::Loaded) return 2;
  // Where the frame sits: the same dialog, laid out with the same fonts.
  const CTavrindataprocessorDlg layout;
  const QRect frame = FindControl(layout, IDC_GRAPH)->geometry();
  Canvas canvas(frame.width(), frame.height());
  GraphOptions options;  // label on, grid off, dots, cursors at 1 and 1024
  options.ticks = true;
  RenderGraph(canvas, record, options);

  int mismatches = -1;
  for (int attempt = 0; attempt < 30 && mismatches != 0; ++attempt) {
    if (attempt > 0) QThread::msleep(100);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(window, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != frame.size()) continue;
    mismatches = 0;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) {
        if ((shot.pixel(x, y) & 0xFFFFFFu) != (canvas.PixelAt(x, y) & 0xFFFFFFu)) ++mismatches;
      }
    }
  }
  std::printf("graph frame %dx%d at %d,%d: %d pixels differ\n", frame.width(), frame.height(), frame.x(), frame.y(),
              mismatches);
  return mismatches == 0 ? 0 : 1;
}
