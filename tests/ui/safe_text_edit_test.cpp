#include "ui/safe_text_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/main_dialog.h"
#include "dialog/resource.h"
#include "ui_test_support.h"

namespace {

// What another program's clipboard looks like once that program has gone:
// the text is still listed, but asking for it brings nothing.
class OwnerGone : public QMimeData {
 public:
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }

 protected:
  QVariant retrieveData(const QString&, QMetaType) const override { return {}; }
};

struct Offer {
  const char* name;
  std::function<QMimeData*()> make;  // nullptr: nothing on the clipboard at all
  QString pasted;                    // what a paste inserts; empty: nothing
};

const QString kHuge(SafeTextEdit::kMaxPasteLength + 1, QLatin1Char('7'));

const Offer kOffers[] = {
    {"nothing on the clipboard", [] { return nullptr; }, {}},
    // What the X clipboard hands over when nobody owns the selection.
    {"no formats at all", [] { return new QMimeData; }, {}},
    {"a picture, no text",
     [] {
       auto* data = new QMimeData;
       data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n", 6));
       return data;
     },
     {}},
    {"the owner went away", [] { return new OwnerGone; }, {}},
    {"empty text",
     [] {
       auto* data = new QMimeData;
       data->setText(QString());
       return data;
     },
     {}},
    {"more than the longest paste",
     [] {
       auto* data = new QMimeData;
       data->setText(kHuge);
       return data;
     },
     {}},
    {"plain text",
     [] {
       auto* data = new QMimeData;
       data->setText(QStringLiteral("1\t25\n2\t31"));
       return data;
     },
     QStringLiteral("1\t25\n2\t31")},
    // Markdown listed first is what the toolkit's own path would take as
    // formatted text; the box takes the plain text beside it.
    {"markdown first, plain text too",
     [] {
       auto* data = new QMimeData;
       data->setData(QStringLiteral("text/markdown"), "**42**");
       data->setText(QStringLiteral("42"));
       return data;
     },
     QStringLiteral("42")},
};

void PutOnClipboard(const Offer& offer) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  if (QMimeData* data = offer.make()) clipboard->setMimeData(data);
}

// The box's own context menu, opened as a right click opens it.
QMenu* OpenContextMenu(QPlainTextEdit* box) {
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
  QApplication::sendEvent(box->viewport(), &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* PasteItem(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste")) return action;
  }
  return nullptr;
}

struct Way {
  const char* name;
  std::function<void(QPlainTextEdit*, const Offer&)> paste;
};

const Way kWays[] = {
    {"Ctrl+V", [](QPlainTextEdit* box, const Offer&) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert",
     [](QPlainTextEdit* box, const Offer&) { QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"the context menu's Paste",
     [](QPlainTextEdit* box, const Offer& offer) {
       QMenu* menu = OpenContextMenu(box);
       ASSERT_NE(menu, nullptr);
       QAction* paste = PasteItem(menu);
       ASSERT_NE(paste, nullptr);
       EXPECT_EQ(paste->isEnabled(), !offer.pasted.isEmpty()) << "Paste offered";
       // Even reached another way, an offer without text inserts nothing.
       emit paste->triggered(false);
       menu->close();
     }},
};

// Each test starts with an empty clipboard, and leaves one behind.
class SafeTextEditTest : public FreshSpectrum {
 protected:
  void SetUp() override {
    FreshSpectrum::SetUp();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

QPlainTextEdit* Box(const QWidget& dialog, int id) { return Control<QPlainTextEdit>(dialog, id); }

}  // namespace

TEST_F(SafeTextEditTest, PastableTextIsOnlyPlainTextReallyOffered) {
  EXPECT_EQ(PastableText(nullptr), std::nullopt);
  for (const Offer& offer : kOffers) {
    const std::unique_ptr<QMimeData> data(offer.make());
    const std::optional<QString> text = PastableText(data.get());
    if (offer.pasted.isEmpty()) {
      EXPECT_EQ(text, std::nullopt) << offer.name;
    } else {
      EXPECT_EQ(text, offer.pasted) << offer.name;
    }
  }
}

TEST_F(SafeTextEditTest, TheLongestPasteIsTakenOneMoreIsRefused) {
  QMimeData data;
  for (const auto& [length, limit, taken] :
       {std::tuple{8, 8, true}, std::tuple{9, 8, false}, std::tuple{int{SafeTextEdit::kMaxPasteLength}, -1, true}}) {
    data.setText(QString(length, QLatin1Char('x')));
    const std::optional<QString> text =
        limit < 0 ? PastableText(&data) : PastableText(&data, static_cast<qsizetype>(limit));
    EXPECT_EQ(text.has_value(), taken) << length << " characters, limit " << limit;
  }
}

// Each way of pasting, on each multi-line box of the window, with each kind
// of offer: only real text is inserted, at the cursor, and nothing crashes.
TEST_F(SafeTextEditTest, EveryPasteIntoResultAndRawDataChecksTheOffer) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  for (const int id : {IDC_RESULT, IDC_RAW_DATA}) {
    QPlainTextEdit* box = Box(dlg, id);
    ASSERT_NE(box, nullptr);
    for (const Way& way : kWays) {
      for (const Offer& offer : kOffers) {
        box->setPlainText(QStringLiteral("before"));
        box->moveCursor(QTextCursor::End);
        box->setFocus();
        PutOnClipboard(offer);
        way.paste(box, offer);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("before") + offer.pasted)
            << id << ", " << way.name << ", " << offer.name;
      }
    }
  }
}

TEST_F(SafeTextEditTest, APasteReplacesTheSelectionAndUndoes) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  QPlainTextEdit* box = Box(dlg, IDC_RAW_DATA);
  box->setPlainText(QStringLiteral("1\t10\n2\t20"));
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(2);
  cursor.setPosition(4, QTextCursor::KeepAnchor);  // "10"
  box->setTextCursor(cursor);
  box->setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("99"));
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->toPlainText(), QStringLiteral("1\t99\n2\t20"));
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->toPlainText(), QStringLiteral("1\t10\n2\t20"));
}

// Pasted text is the box's until the program next fills it: Result at the
// next summary, Raw Data at the next file opened.
TEST_F(SafeTextEditTest, PastedTextIsReplacedAtTheNextUpdate) {
  TempDir dir;
  WriteBytes(dir / "flat.dat", SpectrumFile(60, [](int) { return 0; }));
  CTavrindataprocessorDlg dlg;
  dlg.SetFileDialog([&]() -> std::optional<QString> { return QString::fromStdString(dir / "flat.dat"); });
  dlg.SetMessageBox([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
  ShowActive(dlg);
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  for (const int id : {IDC_RESULT, IDC_RAW_DATA}) {
    Box(dlg, id)->setFocus();
    QTest::keyClick(Box(dlg, id), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Box(dlg, id)->toPlainText().contains(QStringLiteral("pasted"))) << id;
  }
  QTest::mouseClick(FindControl(dlg, IDC_OPEN), Qt::LeftButton);
  for (const int id : {IDC_RESULT, IDC_RAW_DATA}) {
    const QString shown = Box(dlg, id)->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("pasted"))) << id;
    EXPECT_FALSE(shown.isEmpty()) << id;
  }
  EXPECT_TRUE(Box(dlg, IDC_RAW_DATA)->toPlainText().startsWith(QStringLiteral("1\t0\n2\t0\n")));
}

// A box made read-only takes no paste, whatever is offered.
TEST_F(SafeTextEditTest, AReadOnlyBoxTakesNoPaste) {
  SafeTextEdit box(QStringLiteral("kept"));
  box.setReadOnly(true);
  ShowActive(box);
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  QMetaObject::invokeMethod(&box, "paste");
  EXPECT_EQ(box.toPlainText(), QStringLiteral("kept"));
}

// The box ends as setPlainText leaves it, but when the line count matches
// only the lines that differ are edited, and only they are repainted.
TEST_F(SafeTextEditTest, ReplaceChangedLinesEditsAndRepaintsOnlyTheLinesThatDiffer) {
  struct Case {
    const char* shown;
    const char* typed;  // by the user, at the end, before the update
    const char* text;
    std::set<int> changed;  // lines; empty with `whole`
    bool whole = false;     // the lines no longer pair up: all is replaced
  };
  const Case cases[] = {
      {"Left\n1\nRight\n9", "", "Left\n2\nRight\n9", {1}},
      {"Left\n1\nRight\n9", "", "Left\n1\nRight\n9", {}},
      {"Left\n2903\nRight\n1065907", "", "Left\n2948\nRight\n1063004", {1, 3}},
      {"Left\n8\nRight\n9", "", "Left\n1234567\nRight\n9", {1}},
      {"Left\n1234567\nRight\n9", "", "Left\n1\nRight\n", {1, 3}},
      {"Left\n1\nRight\n9", "x", "Left\n2\nRight\n9", {1, 3}},
      {"Left\n1\nRight\n9", "\nx", "Left\n2\nRight\n9", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after typing " + c.typed);
    SafeTextEdit box;
    box.resize(200, 120);
    ShowActive(box);
    box.setPlainText(QString::fromUtf8(c.shown));
    box.moveCursor(QTextCursor::End);
    box.insertPlainText(QString::fromUtf8(c.typed));  // as typing does: undoable
    box.moveCursor(QTextCursor::Start);
    std::set<int> edited;
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box,
                     [&](int position, int, int) { edited.insert(box.document()->findBlock(position).blockNumber()); });
    QRegion repainted;
    QObject::connect(&box, &QPlainTextEdit::updateRequest, &box, [&](const QRect& rect, int) { repainted += rect; });
    ReplaceChangedLines(box, QString::fromUtf8(c.text));
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8(c.text));
    if (!c.whole) {
      EXPECT_EQ(edited, c.changed);
      for (QTextBlock line = box.document()->firstBlock(); line.isValid(); line = line.next()) {
        QTextCursor at(line);
        const QPoint middle = box.cursorRect(at).center();
        EXPECT_EQ(repainted.contains(QPoint(box.viewport()->width() / 2, middle.y())),
                  c.changed.count(line.blockNumber()) == 1)
            << "line " << line.blockNumber();
      }
    }
    EXPECT_FALSE(box.document()->isUndoAvailable());
    EXPECT_FALSE(box.document()->isRedoAvailable());
    EXPECT_FALSE(box.document()->isModified());
    EXPECT_EQ(box.textCursor().position(), 0);
  }
}

// Whatever is typed, pasted or cut, in one line or across lines, no line
// keeps a layout of text it no longer holds, and the box still shows every
// line where the layout puts it.
TEST_F(SafeTextEditTest, EditsOfAnyShapeLeaveNoLineLaidOutWithOldText) {
  std::mt19937 random(17);
  const QString pieces[] = {QString(), QStringLiteral("x"), QStringLiteral("12345678"), QStringLiteral("\n"),
                            QStringLiteral("ab\ncd"), QStringLiteral("\n\nlong line of text\n")};
  SafeTextEdit box;
  box.resize(300, 400);
  ShowActive(box);
  box.setPlainText(QStringLiteral("Left\n1\nRight\n1024\n\nArea\n123456"));
  for (int step = 0; step < 300; ++step) {
    QTextCursor edit(box.document());
    const int size = box.document()->characterCount() - 1;
    const int from = static_cast<int>(random() % static_cast<unsigned>(size + 1));
    edit.setPosition(from);
    edit.setPosition(std::min(size, from + static_cast<int>(random() % 12)), QTextCursor::KeepAnchor);
    const bool together = random() % 2 == 0;  // several steps reported as one change
    if (together) edit.beginEditBlock();
    edit.insertText(pieces[random() % std::size(pieces)]);
    if (random() % 3 == 0) edit.insertText(pieces[random() % std::size(pieces)]);
    if (together) edit.endEditBlock();
    for (QTextBlock line = box.document()->firstBlock(); line.isValid(); line = line.next()) {
      box.document()->documentLayout()->blockBoundingRect(line);  // lays out a line not laid out yet
      const QTextLayout* layout = line.layout();
      ASSERT_GT(layout->lineCount(), 0);
      int laidOut = 0;
      for (int i = 0; i < layout->lineCount(); ++i) laidOut += layout->lineAt(i).textLength();
      ASSERT_EQ(laidOut, line.text().size()) << "step " << step << " line " << line.blockNumber();
    }
  }
}

// What the user had selected goes, as with setPlainText.
TEST_F(SafeTextEditTest, ReplaceChangedLinesDropsTheSelection) {
  SafeTextEdit box;
  ShowActive(box);
  box.setPlainText(QStringLiteral("Left\n1"));
  box.selectAll();
  ReplaceChangedLines(box, QStringLiteral("Left\n2"));
  EXPECT_FALSE(box.textCursor().hasSelection());
  EXPECT_EQ(box.textCursor().position(), 0);
  EXPECT_EQ(box.toPlainText(), QStringLiteral("Left\n2"));
}

// Tells when the box hands its selection over as data: here, only a drag
// starting does that.
class DragWatch : public SafeTextEdit {
 public:
  mutable int handedOver = 0;

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    ++handedOver;
    return SafeTextEdit::createMimeDataFromSelection();
  }
};

static QString ManyLines() {
  QStringList lines;
  for (int i = 1; i <= 200; ++i) lines << QString::number(i);
  return lines.join(QLatin1Char('\n'));
}

// The scroll-while-selecting timer moves as if the left button were down.
// When the release went elsewhere, a press on the selection followed by such
// a move started a drag that nothing could end (the window took no keys).
TEST_F(SafeTextEditTest, AMoveWithTheButtonUpStartsNoDragAndEndsTheSelecting) {
  DragWatch box;
  box.resize(200, 120);
  ShowActive(box);
  box.setPlainText(ManyLines());
  box.selectAll();
  QWidget* viewport = box.viewport();
  const QPoint on(10, 10);
  // Sent straight to the box: the application never saw the button go down.
  QMouseEvent press(QEvent::MouseButtonPress, on, viewport->mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
  const QPoint below(10, viewport->height() + 40);
  QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  QTest::qWait(350);  // the scroll timer ticks every 100 ms while selecting
  EXPECT_EQ(box.handedOver, 0);
  const int scrolled = box.verticalScrollBar()->value();
  QTest::qWait(250);
  EXPECT_EQ(box.verticalScrollBar()->value(), scrolled) << "still scrolling as if selecting";
}

// With the button really down (as the system reports it), a press and move
// still select, and a press on a selection and a move still drag it.
TEST_F(SafeTextEditTest, AMoveWithTheButtonDownStillSelectsAndDrags) {
  DragWatch box;
  box.resize(200, 120);
  ShowActive(box);
  box.setPlainText(ManyLines());
  QWindow* window = box.window()->windowHandle();
  const QPoint from = box.viewport()->mapTo(box.window(), QPoint(2, 5));
  const QPoint to = box.viewport()->mapTo(box.window(), QPoint(30, 60));
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, to);
  ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_TRUE(box.textCursor().hasSelection());
  EXPECT_EQ(box.handedOver, 0);

  box.selectAll();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_EQ(box.handedOver, 1);
}

// Lines rewritten one or a few at a time are painted alone, each part of the
// update with only the lines that have pixels in it: what the window holds
// is what a whole paint draws, for lines whose glyphs reach their edges
// (descenders, accents, tabs), with the box's cursor and selection off.
TEST_F(SafeTextEditTest, LinesPaintedAloneLeaveTheBoxAsAWholePaintDrawsIt) {
  SafeTextEdit box;
  box.setFont(DialogFont());
  box.document()->setDefaultFont(DialogFont());
  box.setLineWrapMode(QPlainTextEdit::NoWrap);
  box.resize(220, 200);
  QWidget other;  // takes the focus, so that no cursor blinks in the box
  ShowActive(other);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QString words[] = {QStringLiteral("gypsy jig"), QStringLiteral("ÉÅÎ Ôg"), QStringLiteral("Net\tqp 12"),
                           QStringLiteral("1024"), QStringLiteral("-"), QStringLiteral("(gÿ)|")};
  std::mt19937 random(3);
  QStringList lines;
  for (int i = 0; i < 10; ++i) lines << words[static_cast<std::size_t>(i) % std::size(words)];
  ReplaceChangedLines(box, lines.join(u'\n'));
  for (int step = 0; step < 60; ++step) {
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) lines[static_cast<qsizetype>(random() % 10)] = words[random() % std::size(words)];
    ReplaceChangedLines(box, lines.join(u'\n'));
    QApplication::processEvents();
  }
  ExpectHeldAsAWholePaint(box);
}
