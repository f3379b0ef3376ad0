// Hostile files through the window's Open: the right message, the earlier
// spectrum stays shown when a new one is refused, no spectrum file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
  WriteBytes(dir / "full.dat", Spectrum(42, 10));
  ASSERT_EQ(symlink("/dev/full", (dir / "full.dat.42s.txt").c_str()), 0);
  open(dir / "full.dat");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("full.dat.42s.txt"), std::string::npos);
  EXPECT_NE(messages[0].find("No space left on device"), std::string::npos);
  EXPECT_EQ(Snapshot(dlg).picture, last.picture);
  EXPECT_EQ(ReadBytes(dir / "full.dat"), Spectrum(42, 10));
}
