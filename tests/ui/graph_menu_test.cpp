// The graph frame's context menu on the real window: greyed until a
// spectrum is shown, then the frame's picture, pixel for pixel, on the
// clipboard or in a PNG file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"
#include "ui_test_support.h"

namespace {

std::string PeakFile() {
  return SpectrumFile(1800, [](int n) { return 20 + (n > 300 && n < 320 ? 900 : 0) + n % 7; });
}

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
  WriteBytes(dir / "co60.dat", PeakFile());
  Window w;
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, w.frame->ContextMenu());  // the graph's menu, not the window's
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Copy Graph"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("&Save Graph As..."));
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  Window::Click(menu, 0);  // greyed: nothing happens
  Window::Click(menu, 1);
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(w.proposals.empty());

  w.Open(dir / "co60.dat");
  ASSERT_FALSE(w.frame->Picture().isNull());
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions()) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  Window::Click(menu, 0);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(AsRgb32(copied), AsRgb32(w.frame->Picture()));
  EXPECT_EQ(copied.size(), w.frame->DevicePictureSize());
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(GraphMenu, SaveProposesANameBesideTheSpectrumAndWritesExactlyThePixels) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", PeakFile());
  Window w;
  w.Open(dir / "co60.dat");
  ASSERT_FALSE(w.frame->Picture().isNull());

  // Cancelled: nothing written.
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_S);
  QApplication::processEvents();
  EXPECT_EQ(w.proposals, std::vector<std::string>{dir / "co60.dat.png"});
  EXPECT_FALSE(Exists(dir / "co60.dat.png"));

  // Saved, over an older file of that name.
  WriteBytes(dir / "graph.png", "old");
  w.saveAs = dir / "graph.png";
  menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  Window::Click(menu, 1);
  EXPECT_EQ(w.proposals.size(), 2u);
  const QImage saved(QString::fromStdString(dir / "graph.png"));
  ASSERT_FALSE(saved.isNull());
  // At any display density: the frame's own device pixels.
  EXPECT_EQ(saved.size(), w.frame->DevicePictureSize());
  EXPECT_FALSE(saved.hasAlphaChannel());
  EXPECT_EQ(AsRgb32(saved), AsRgb32(w.frame->Picture()));
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(GraphMenu, ARefusedSaveNamesTheFileAndTheCauseAndChangesNothing) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", PeakFile());
  ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0755), 0);
  Window w;
  w.Open(dir / "co60.dat");
  const QImage picture = w.frame->Picture().copy();  // its own pixels, not the live ones
  for (const std::string& target : {dir / "no/such/folder/graph.png", dir / "folder.png"}) {
    SCOPED_TRACE(target);
    w.messages.clear();
    w.saveAs = target;
    QMenu* menu = w.RightClickGraph();
    ASSERT_NE(menu, nullptr);
    Window::Click(menu, 1);
    ASSERT_EQ(w.messages.size(), 1u);
    const std::string head = "An error occurred with the file\n" + target + "\n\n";
    EXPECT_EQ(w.messages[0].rfind(head, 0), 0u) << w.messages[0];
    EXPECT_GT(w.messages[0].size(), head.size() + 1) << "no cause given";
    EXPECT_EQ(w.frame->Picture(), picture);
  }
  EXPECT_FALSE(Exists(dir / "no"));
  struct stat info {};
  ASSERT_EQ(stat((dir / "folder.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}
