#include "ui/report_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QStringList>
#include <QTest>
#include <iterator>
#include <random>
#include <vector>

#include "ui/dialog_builder.h"
#include "ui_test_support.h"

namespace {

// Keeps the regions it was asked to paint.
class WatchedView : public ReportView {
 public:
  std::vector<QRegion> painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted.push_back(event->region());
    ReportView::paintEvent(event);
  }
};

void ShowAlone(ReportView& view) {
  view.setFont(DialogFont());
  view.SetTabStop(DialogUnitsFor(DialogFont()).X(48));
  view.resize(260, 160);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// What the window holds, once the updates are painted, against what a
// whole paint of the view draws.
void ExpectHeldAsFresh(ReportView& view) {
  QApplication::processEvents();
  ExpectHeldAsAWholePaint(view);
}

// Cells that change their widths (the cells after them move to other tab
// stops), values that change only after their first digits, lines that
// gain and lose cells, glyphs that reach their edges.
TEST(ReportView, StepsLeaveTheViewAsAWholePaintDrawsIt) {
  ReportView view;
  ShowAlone(view);
  const QString cells[] = {QStringLiteral("1"),         QStringLiteral("1024"), QStringLiteral("-"),
                           QStringLiteral("12345.6 ± 7.8"), QStringLiteral("gypsy jig"), QStringLiteral("ÉÅÎ Ôg"),
                           QStringLiteral("754.00 keV"), QStringLiteral("(gÿ)|"),     QStringLiteral(""),
                           // values that share their first digits: only the rest is drawn again
                           QStringLiteral("5000"), QStringLiteral("5012"), QStringLiteral("5012.5 ± 3.1"),
                           QStringLiteral("501"), QStringLiteral("5012.5 ± 30.1")};
  const QString labels[] = {QStringLiteral("Left:"),     QStringLiteral("Right:"), QStringLiteral("Area:"),
                            QStringLiteral("Background:"), QStringLiteral("Net area:"), QStringLiteral("FWHM:")};
  std::mt19937 random(5);
  const auto pick = [&] { return cells[random() % std::size(cells)]; };
  std::vector<QStringList> lines;
  for (const QString& label : labels) lines.push_back({label, pick(), pick()});
  const auto text = [&] {
    QStringList rows;
    for (const QStringList& line : lines) rows << line.join(u'\t');
    return rows.join(u'\n');
  };
  view.SetText(text());
  ExpectHeldAsFresh(view);
  for (int step = 0; step < 80; ++step) {
    QStringList& line = lines[random() % lines.size()];
    switch (random() % 4) {
      case 0:
        line.append(pick());
        break;
      case 1:
        if (line.size() > 1) line.removeLast();
        break;
      default:
        if (line.size() > 1) {
          line[1 + static_cast<qsizetype>(random() % static_cast<unsigned>(line.size() - 1))] = pick();
        } else {
          line.append(pick());
        }
        break;
    }
    view.SetText(text());
    QApplication::processEvents();
  }
  ExpectHeldAsFresh(view);
  EXPECT_EQ(view.Text(), text());
  // Another count of lines: all of it again.
  lines.pop_back();
  view.SetText(text());
  ExpectHeldAsFresh(view);
}

// A step paints the changed cell's line from that cell on, and no other line.
TEST(ReportView, AStepPaintsOnlyFromTheChangedCellOn) {
  WatchedView view;
  ShowAlone(view);
  view.SetText(QStringLiteral("Left:\t301\t754.00 keV\nArea:\t5000\nFWHM:\t3.25"));
  QApplication::processEvents();
  view.painted.clear();
  view.SetText(QStringLiteral("Left:\t301\t754.00 keV\nArea:\t5012\nFWHM:\t3.25"));
  QApplication::processEvents();
  ASSERT_EQ(view.painted.size(), 1u);
  const QRect part = view.painted[0].boundingRect();
  const int pitch = view.fontMetrics().lineSpacing();
  const int textLeft = view.contentsRect().left() + 4;  // the text's margin in its frame
  const int labelEnd = textLeft + view.fontMetrics().horizontalAdvance(QStringLiteral("Area:"));
  EXPECT_GT(part.left(), labelEnd);  // the label is not drawn again
  // Nor the background past the value: a step sends the display no more
  // than the changed text.
  const int valueEnd =
      textLeft + DialogUnitsFor(DialogFont()).X(48) + view.fontMetrics().horizontalAdvance(QStringLiteral("5012"));
  EXPECT_LE(part.right(), valueEnd + 3);
  EXPECT_EQ(part.height(), pitch);   // one line
  EXPECT_GE(part.top(), view.contentsRect().top() + 4 + pitch);
  // Nothing changed: nothing painted.
  view.painted.clear();
  view.SetText(QStringLiteral("Left:\t301\t754.00 keV\nArea:\t5012\nFWHM:\t3.25"));
  QApplication::processEvents();
  EXPECT_TRUE(view.painted.empty());
}

// Keys: Ctrl+C copies the whole report, typing changes nothing, and what the
// view does not take (Esc) goes on to the window.
TEST(ReportView, CopiesTheReportAndTakesNoTyping) {
  ReportView view;
  ShowAlone(view);
  const QString report = QStringLiteral("Left:\t1\nRight:\t1024");
  view.SetText(report);
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_X);
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(view.Text(), report);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), report);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&view, &escape);
  EXPECT_FALSE(escape.isAccepted());
}

}  // namespace
