// Hostile files through the window's Open: the right message, the earlier
// spectrum stays shown when a new one is refused, no spectrum file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

class HostileOpen : public FreshSpectrum {};

namespace {

std::string Spectrum(std::int32_t duration, int seed) {
  return SpectrumFile(duration, [seed](int n) { return (n * seed) % 251; });
}

// What the window shows of the spectrum.
struct Shown {
  QString upperEdge, duration, raw, result;
  QImage picture;
  bool operator==(const Shown& o) const {
    return upperEdge == o.upperEdge && duration == o.duration && raw == o.raw && result == o.result &&
           picture == o.picture;
  }
};

Shown Snapshot(const CTavrindataprocessorDlg& dlg) {
  return {Control<QLabel>(dlg, IDC_UPPER_EDGE)->text(), Control<QLineEdit>(dlg, IDC_DURATION)->text(),
          Control<QPlainTextEdit>(dlg, IDC_RAW_DATA)->toPlainText(),
          Control<QPlainTextEdit>(dlg, IDC_RESULT)->toPlainText(), Control<GraphFrame>(dlg, IDC_GRAPH)->Picture()};
}

}  // namespace

TEST_F(HostileOpen, RefusedFilesKeepTheEarlierSpectrumShown) {
  TempDir dir;
  WriteBytes(dir / "first.dat", Spectrum(1800, 3));
  ASSERT_TRUE(MakeHostileFiles(dir));
  WriteBytes(dir / "vanishes.dat", Spectrum(5, 5));
  WriteBytes(dir / "shrinks.dat", Spectrum(6, 6));
  const std::string tooLong = dir / std::string(260 - dir.Path().size() - 1, 'x');
  WriteBytes(tooLong, Spectrum(7, 7));

  CTavrindataprocessorDlg dlg;
  std::vector<std::string> messages;
  std::string next;
  std::function<void()> beforeAnswer;
  dlg.SetFileDialog([&]() -> std::optional<QString> {
    if (beforeAnswer) beforeAnswer();  // what happens between choosing and opening
    return QString::fromStdString(next);
  });
  dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto open = [&](const std::string& path) {
    next = path;
    Control<QPushButton>(dlg, IDC_OPEN)->click();
    QApplication::processEvents();
  };
  open(dir / "first.dat");
  ASSERT_TRUE(messages.empty());
  const Shown first = Snapshot(dlg);

  const std::string lengthWrong = "The length of the file is not right!";
  const std::string cannotOpen = "Unable to open file!";
  const struct {
    std::string path;
    std::string message;
    std::function<void()> between;
  } cases[] = {
      {dir / "empty.dat", lengthWrong, nullptr},
      {dir / "folder.dat", cannotOpen, nullptr},
      {dir / "fifo.dat", lengthWrong, nullptr},
      {"/dev/zero", lengthWrong, nullptr},
      {dir / "broken.dat", cannotOpen, nullptr},
      {dir / "loop-a.dat", cannotOpen, nullptr},
      {dir / "vanishes.dat", cannotOpen, [&] { std::remove((dir / "vanishes.dat").c_str()); }},
      {dir / "shrinks.dat", lengthWrong, [&] { ASSERT_EQ(truncate((dir / "shrinks.dat").c_str(), 4000), 0); }},
      {tooLong, cannotOpen, nullptr},
      {dir / std::string(4000, 'y'), cannotOpen, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    const std::string before = c.between ? std::string() : RegularFileBytes(c.path);
    messages.clear();
    beforeAnswer = c.between;
    open(c.path);
    beforeAnswer = nullptr;
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(Control<QLineEdit>(dlg, IDC_FILE_PATH)->text().toStdString(), c.path);
    EXPECT_TRUE(Snapshot(dlg) == first);
    if (!c.between) {
      EXPECT_EQ(RegularFileBytes(c.path), before);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "first.dat"), Spectrum(1800, 3));
}

TEST_F(HostileOpen, OddNamesOpenAndUnwritableTargetsKeepThePicture) {
  TempDir dir;
  CTavrindataprocessorDlg dlg;
  std::vector<std::string> messages;
  std::string next;
  dlg.SetFileDialog([&] { return std::optional<QString>(QString::fromStdString(next)); });
  dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
  auto open = [&](const std::string& path) {
    next = path;
    Control<QPushButton>(dlg, IDC_OPEN)->click();
  };
  int seed = 2;
  for (const std::string name : {"with space.dat", "new\nline.dat", "光谱 测量.dat"}) {
    WriteBytes(dir / name, Spectrum(40, ++seed));
    open(dir / name);
    EXPECT_TRUE(messages.empty()) << name;
    EXPECT_EQ(ReadBytes(dir / name + ".40s.txt").size() % 2, 0u);
    EXPECT_EQ(ReadBytes(dir / name), Spectrum(40, seed));
  }
  const Shown last = Snapshot(dlg);
  EXPECT_FALSE(last.picture.isNull());

  WriteBytes(dir / "ro.dat", Spectrum(41, 9));
  WriteBytes(dir / "ro.dat.41s.txt", "keep");
  ASSERT_EQ(chmod((dir / "ro.dat.41s.txt").c_str(), 0444), 0);
  open(dir / "ro.dat");
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to write file!"});
  EXPECT_EQ(Snapshot(dlg).picture, last.picture);  // not drawn by that press
  EXPECT_EQ(ReadBytes(dir / "ro.dat.41s.txt"), "keep");

  messages.clear();
  FullFolder full;
  if (!full.Available()) return;  // mounting a small file system needs the superuser
  WriteBytes(full / "full.dat", Spectrum(42, 10));
  full.Fill();
  open(full / "full.dat");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("full.dat.42s.txt"), std::string::npos);
  EXPECT_NE(messages[0].find("No space left on device"), std::string::npos);
  EXPECT_EQ(Snapshot(dlg).picture, last.picture);
  EXPECT_EQ(ReadBytes(full / "full.dat"), Spectrum(42, 10));
  EXPECT_EQ(full.Names(), std::vector<std::string>{"full.dat"});
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own pread would sit in between
namespace {

// A spectrum read that fails part-way, as a disk error or a file rewritten
// under the reader would make it: while armed, the first read of the words
// gets only part of them and the next one an I/O error. This program's own
// pread stands in front of the C library's for that.
bool g_failNextSpectrumRead = false;
int g_spectrumReadsSeen = 0;

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (g_failNextSpectrumRead && offset >= 6 && offset < 4106) {
    if (g_spectrumReadsSeen++ == 0) {
      count = 2000;  // a short read, as any read may be
    } else {
      g_failNextSpectrumRead = false;
      errno = EIO;
      return -1;
    }
  }
  return syscall(SYS_pread64, fd, buffer, count, offset);
}

// The window never shows a spectrum that is in neither file: after a read
// that fails part-way, every text, the graph and the Result still belong to
// the spectrum shown before, and a cursor move still draws that one.
TEST_F(HostileOpen, AReadFailingPartWayKeepsTheEarlierSpectrumWhole) {
  TempDir dir;
  WriteBytes(dir / "first.dat", Spectrum(1800, 3));
  WriteBytes(dir / "second.dat", Spectrum(60, 7));
  CTavrindataprocessorDlg dlg;
  std::vector<std::string> messages;
  std::string next;
  dlg.SetFileDialog([&]() -> std::optional<QString> { return QString::fromStdString(next); });
  dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  next = dir / "first.dat";
  dlg.OnBnClickedOpen();
  const Shown first = Snapshot(dlg);
  ASSERT_FALSE(first.picture.isNull());
  const tavrin::SpectrumRecord before = tavrin::Spectrum;

  next = dir / "second.dat";
  g_spectrumReadsSeen = 0;
  g_failNextSpectrumRead = true;
  QTest::mouseClick(Control<QPushButton>(dlg, IDC_OPEN), Qt::LeftButton);
  g_failNextSpectrumRead = false;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("second.dat"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Input/output error"), std::string::npos) << messages[0];
  EXPECT_EQ(std::memcmp(&tavrin::Spectrum, &before, sizeof before), 0);
  EXPECT_FALSE(Exists(dir / "second.dat.60s.txt"));
  // Covered and uncovered: the sliders' paint draws the graph again.
  dlg.repaint();
  QTest::qWait(50);
  EXPECT_TRUE(Snapshot(dlg) == first);
  // A cursor step redraws from the same, earlier spectrum.
  Control<QSlider>(dlg, IDC_CURSOR_A)->setValue(200);
  Control<QSlider>(dlg, IDC_CURSOR_A)->setValue(1);
  QTest::qWait(50);
  EXPECT_TRUE(Snapshot(dlg) == first);
}
#endif

// A command that runs out of memory ends with a message box; the window and
// what it shows stay as they were.
TEST_F(HostileOpen, NotEnoughMemoryEndsTheCommandWithItsBox) {
  TempDir dir;
  WriteBytes(dir / "first.dat", Spectrum(1800, 3));
  CTavrindataprocessorDlg dlg;
  std::vector<std::string> messages;
  bool exhausted = false;
  dlg.SetFileDialog([&]() -> std::optional<QString> {
    if (exhausted) throw std::bad_alloc();
    return QString::fromStdString(dir / "first.dat");
  });
  dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(Control<QPushButton>(dlg, IDC_OPEN), Qt::LeftButton);
  const Shown before = Snapshot(dlg);
  exhausted = true;
  QTest::mouseClick(Control<QPushButton>(dlg, IDC_OPEN), Qt::LeftButton);
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory"});
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(Snapshot(dlg) == before);
}
