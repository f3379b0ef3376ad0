// The Peak List window on the real widgets: opened from the graph menu
// beside the main window, its rows the peaks of a spectrum of known lines,
// a row chosen by Enter or a double click moving the cursors (the sliders,
// Result and the graph follow), rows selected with Ctrl enabling
// "Calibrate from Peaks...", the graph's marks while it is shown, Esc
// hiding it, and Next Peak and Previous Peak from the graph menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include "dialog/resource.h"
#include "tavrin/peak_marks.h"
#include "tavrin/render_graph.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/peak_list_window.h"
#include "ui_test_support.h"

namespace {

constexpr int kPeakListItem = 10;
constexpr int kNextPeakItem = 11;
constexpr int kPreviousPeakItem = 12;

class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> { return QString::fromStdString(toOpen); });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
    cursorA = Control<QSlider>(dlg, IDC_CURSOR_A);
    cursorB = Control<QSlider>(dlg, IDC_CURSOR_B);
    ShowActive(dlg);
  }

  void Open(const std::string& path) {
    toOpen = path;
    QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
    QApplication::processEvents();
  }
  QMenu* RightClickGraph() {
    const QPoint middle = frame->mapTo(&dlg, QPoint(frame->width() / 2, frame->height() / 2));
    QTest::mouseClick(dlg.windowHandle(), Qt::RightButton, {}, middle);
    if (!WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // The graph menu's item by its access key.
  bool MenuKey(Qt::Key key) {
    QMenu* menu = RightClickGraph();
    if (menu == nullptr) return false;
    QTest::keyClick(menu, key);
    return WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
  }
  std::pair<int, int> Cursors() const { return {cursorA->value(), cursorB->value()}; }
  // The frame's picture against the renderer's for the cursors as they
  // stand, with or without the peaks' marks.
  QImage Expected(bool marked) const {
    const QSize size = frame->DevicePictureSize();
    tavrin::Canvas canvas(size.width(), size.height());
    tavrin::GraphOptions options;
    options.ticks = true;  // "Show label" is on from the start
    options.cursorA = cursorA->value();
    options.cursorB = cursorB->value();
    const std::vector<double> marks = tavrin::PeakCentroids(tavrin::SearchShownPeaks(tavrin::Spectrum, nullptr));
    tavrin::RenderGraph(canvas, tavrin::Spectrum, options, nullptr, nullptr, marked ? &marks : nullptr);
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                  canvas.Width() * 4, QImage::Format_RGB32)
        .copy();
  }
  QImage Shown() const { return frame->Picture().convertToFormat(QImage::Format_RGB32); }

  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  QSlider* cursorA = nullptr;
  QSlider* cursorB = nullptr;
  std::string toOpen;
  std::vector<std::string> messages;
};

class PeakListWindow : public FreshSpectrum {};

}  // namespace

TEST_F(PeakListWindow, ListsThePeaksAndARowChosenMovesTheCursors) {
  TempDir dir;
  WriteBytes(dir / "lines.dat", SpectrumFile(600, KnownLinesCounts));
  Window w;
  w.Open(dir / "lines.dat");
  ASSERT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Shown(), w.Expected(false));  // the default look while the list is closed

  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->actions().size(), kPreviousPeakItem + 1);
  EXPECT_EQ(menu->actions()[kPeakListItem]->text(), QStringLiteral("&Peak List"));
  EXPECT_TRUE(menu->actions()[kPeakListItem]->isCheckable());
  EXPECT_FALSE(menu->actions()[kPeakListItem]->isChecked());
  EXPECT_EQ(menu->actions()[kNextPeakItem]->text(), QStringLiteral("&Next Peak"));
  EXPECT_TRUE(menu->actions()[kNextPeakItem]->isEnabled());
  EXPECT_EQ(menu->actions()[kPreviousPeakItem]->text(), QStringLiteral("Pre&vious Peak"));
  QTest::keyClick(menu, Qt::Key_P);
  CPeakListWnd* window = w.dlg.PeakListWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Peak List"));
  EXPECT_EQ(window->windowType(), Qt::Tool);
  EXPECT_EQ(window->parentWidget(), &w.dlg);
  // On the screen's free area wherever it fits there.
  const QRect area = w.dlg.screen()->availableGeometry();
  if (window->frameGeometry().width() <= area.width() && window->frameGeometry().height() <= area.height()) {
    EXPECT_TRUE(area.contains(window->frameGeometry()));
  }

  QTreeWidget* list = window->List();
  ASSERT_EQ(list->topLevelItemCount(), 5);
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Peak"));
  EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("Net area"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list->topLevelItem(i)->text(0), QString::number(i + 1));
    EXPECT_NEAR(list->topLevelItem(i)->text(1).toDouble(), kKnownLines[i].centre, 0.15);
    EXPECT_TRUE(list->topLevelItem(i)->text(3).contains(QChar(0x00B1)));
  }
  // The graph marks the peaks while the list is shown.
  EXPECT_EQ(w.Shown(), w.Expected(true));
  const QSize size = w.frame->DevicePictureSize();
  int red = 0;
  const QImage shown = w.Shown();
  for (int x = 0; x < size.width(); ++x) red += shown.pixel(x, 0) == tavrin::graph_colors::kPeakMark ? 1 : 0;
  EXPECT_GE(red, 5 * 5);  // five marks, each 7 pixels wide at the top (two may touch)

  // Enter on the second row puts the cursors around its peak.
  const std::vector<tavrin::Peak> peaks = tavrin::SearchShownPeaks(tavrin::Spectrum, nullptr).peaks;
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w.Cursors(), std::make_pair(peaks[1].left, peaks[1].right));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(peaks[1].left, peaks[1].right));
  EXPECT_TRUE(window->isVisible());  // Enter chose the row: the window stays
  EXPECT_EQ(w.Shown(), w.Expected(true));
  // A double click on the last: its first press, then the second.
  QTreeWidgetItem* last = list->topLevelItem(4);
  const QPoint at = list->visualItemRect(last).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(w.Cursors(), std::make_pair(peaks[1].left, peaks[1].right));  // a click only selects
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(w.Cursors(), std::make_pair(peaks[4].left, peaks[4].right));

  // Two rows selected (a click, then Ctrl and a click) enable the button.
  auto* calibrate = Control<QPushButton>(*window, ID_PEAKS_CALIBRATE);
  ASSERT_NE(calibrate, nullptr);
  EXPECT_EQ(calibrate->text(), QStringLiteral("&Calibrate from Peaks..."));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  EXPECT_FALSE(calibrate->isEnabled());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->topLevelItem(3)).center());
  EXPECT_TRUE(calibrate->isEnabled());
  EXPECT_EQ(w.dlg.Dialog().SelectedPeakCentroids(), (std::vector<double>{peaks[0].centroid, peaks[3].centroid}));

  // Esc hides it, and the marks go.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(w.Shown(), w.Expected(false));
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(PeakListWindow, NextAndPreviousFromTheMenuWalkThePeaks) {
  TempDir dir;
  WriteBytes(dir / "lines.dat", SpectrumFile(600, KnownLinesCounts));
  WriteBytes(dir / "flat.dat", SpectrumFile(600, [](int) { return 40; }));
  Window w;
  w.Open(dir / "flat.dat");
  QMenu* menu = w.RightClickGraph();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->actions()[kNextPeakItem]->isEnabled());  // no peak
  EXPECT_FALSE(menu->actions()[kPreviousPeakItem]->isEnabled());
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

  w.Open(dir / "lines.dat");
  const std::vector<tavrin::Peak> peaks = tavrin::SearchShownPeaks(tavrin::Spectrum, nullptr).peaks;
  ASSERT_EQ(peaks.size(), 5u);
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(w.MenuKey(Qt::Key_N));
    EXPECT_EQ(w.Cursors(), std::make_pair(peaks[k].left, peaks[k].right)) << k;
  }
  ASSERT_TRUE(w.MenuKey(Qt::Key_V));
  EXPECT_EQ(w.Cursors(), std::make_pair(peaks[1].left, peaks[1].right));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(peaks[1].left, peaks[1].right));
  // The list closed all along: the graph kept its default look.
  EXPECT_EQ(w.dlg.PeakListWindow(), nullptr);
  EXPECT_EQ(w.Shown(), w.Expected(false));
  // With the list shown, a step selects the peak's row.
  ASSERT_TRUE(w.MenuKey(Qt::Key_P));
  CPeakListWnd* window = w.dlg.PeakListWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(w.MenuKey(Qt::Key_N));
  EXPECT_EQ(w.Cursors(), std::make_pair(peaks[2].left, peaks[2].right));
  EXPECT_EQ(window->SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(w.Shown(), w.Expected(true));
}
