// Soak: many opens and cursor steps in the real (offscreen) window, with the
// resident memory compared after a warm-up and at the end.
// Usage: soak OPENS STEPS SPECTRUM...   Exit status 0 when memory stays flat.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"

namespace {

// VmRSS and VmHWM of this process, in KiB.
std::pair<long, long> Memory() {
  std::ifstream status("/proc/self/status");
  long rss = 0, peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
  }
  return {rss, peak};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  SetUpApplication();
  if (argc < 4) {
    std::fprintf(stderr, "usage: soak OPENS STEPS SPECTRUM...\n");
    return 2;
  }
  const long opens = std::atol(argv[1]);
  const long steps = std::atol(argv[2]);
  QTemporaryDir scratch;  // copies, so the text files land there
  QStringList spectra;
  for (int i = 3; i < argc; ++i) {
    const QString source = QString::fromLocal8Bit(argv[i]);
    spectra << scratch.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, spectra.back())) return 2;
  }

  CTavrindataprocessorDlg dialog;
  long opened = 0, messages = 0;
  dialog.SetFileDialog([&] { return std::optional<QString>(spectra[static_cast<int>(opened++ % spectra.size())]); });
  dialog.SetMessageBox([&](const QString&) { ++messages; });
  dialog.show();
  auto* open = Control<QPushButton>(dialog, IDC_OPEN);
  auto* cursorA = Control<QSlider>(dialog, IDC_CURSOR_A);
  auto* cursorB = Control<QSlider>(dialog, IDC_CURSOR_B);
  auto* grid = Control<QCheckBox>(dialog, IDC_SHOW_GRID);

  // Work in ten rounds; memory after the first round is the baseline.
  std::pair<long, long> warm{};
  for (int round = 0; round < 10; ++round) {
    for (long i = 0; i < opens / 10; ++i) {
      open->click();
      QApplication::processEvents();
    }
    for (long i = 0; i < steps / 10; ++i) {
      QSlider* slider = i % 2 ? cursorB : cursorA;
      slider->setValue(1 + static_cast<int>((i * 37) % 1024));
      if (i % 1000 == 0) grid->click();
      QApplication::processEvents();
    }
    if (round == 0) warm = Memory();
  }
  const auto end = Memory();
  const long growth = end.first - warm.first;
  std::printf("opens=%ld steps=%ld messages=%ld\n", opens, steps, messages);
  std::printf(
      "resident after the first tenth: %ld KiB (peak %ld KiB); at the end: %ld KiB (peak %ld KiB); growth %ld KiB\n",
      warm.first, warm.second, end.first, end.second, growth);
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer keeps freed memory in quarantine, so resident size says
  // nothing here; this build looks for leaks at exit instead.
  const bool flat = true;
#else
  // Flat: no more than 2 MiB of growth after the warm-up, whatever the counts.
  const bool flat = growth <= 2048;
#endif
  return messages == 0 && flat ? 0 : 1;
}
