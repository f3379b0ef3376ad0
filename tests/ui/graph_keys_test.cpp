// The graph commands' keys on the real window: each key with the focus on
// each kind of control, the controls' own keys left to them, the Menu key
// and Shift+F10 opening the graph menu, and the pointer tip over the graph.
// Run on Qt's offscreen platform and, on an X display, with the X11
// keyboard scheme, whose line edits take more Ctrl keys for themselves.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolTip>
#include <cmath>

#include "dialog/dialog_template.h"
#include "dialog/pointer_readout.h"
#include "dialog/resource.h"
#include "tavrin/cursor_column.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/main_dialog.h"
#include "ui/safe_text_edit.h"
#include "ui_test_support.h"

using namespace tavrin;

namespace {

// A key of the table as a test presses it.
QKeyCombination Combination(KeyChord chord) {
  Qt::Key key = Qt::Key_unknown;
  if (chord.key >= u'A' && chord.key <= u'Z') key = static_cast<Qt::Key>(Qt::Key_A + (chord.key - u'A'));
  if (chord.key >= u'0' && chord.key <= u'9') key = static_cast<Qt::Key>(Qt::Key_0 + (chord.key - u'0'));
  if (chord.key == u'+') key = Qt::Key_Plus;
  if (chord.key == u'=') key = Qt::Key_Equal;
  if (chord.key > KeyF(0) && chord.key <= KeyF(24)) key = static_cast<Qt::Key>(Qt::Key_F1 + (chord.key - KeyF(1)));
  Qt::KeyboardModifiers modifiers;
  if (chord.modifiers & kCtrl) modifiers |= Qt::ControlModifier;
  if (chord.modifiers & kShift) modifiers |= Qt::ShiftModifier;
  if (chord.modifiers & kAlt) modifiers |= Qt::AltModifier;
  return QKeyCombination(modifiers, key);
}

KeyChord KeyOf(int command) { return *ShownKey(GraphMenuTemplate(), command); }

// The window with its dialogs replaced: the open dialog answers `toOpen`
// and counts, the save dialog counts and is cancelled.
class Window {
 public:
  Window() {
    dlg.SetFileDialog([this]() -> std::optional<QString> {
      ++opens;
      return QString::fromStdString(toOpen);
    });
    dlg.SetSaveDialog([this](const QString&) -> std::optional<QString> {
      ++saves;
      return std::nullopt;
    });
    dlg.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    frame = Control<GraphFrame>(dlg, IDC_GRAPH);
  }
  void Show() { ShowActive(dlg); }
  void Open(const std::string& path) {
    toOpen = path;
    Control<QPushButton>(dlg, IDC_OPEN)->click();
    QApplication::processEvents();
  }
  // Puts the focus on a control, the window active.
  testing::AssertionResult Focus(int id) {
    QWidget* control = FindControl(dlg, id);
    dlg.activateWindow();
    control->setFocus();
    if (WaitFor([&] { return control->hasFocus() && dlg.isActiveWindow(); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no focus on " << id;
  }
  // The key pressed where the focus is.
  void Press(KeyChord chord) {
    const QKeyCombination key = Combination(chord);
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    QApplication::processEvents();
  }

  CTavrindataprocessorDlg dlg;
  GraphFrame* frame = nullptr;
  std::string toOpen;
  int opens = 0;
  int saves = 0;
  std::vector<std::string> messages;
};

class GraphKeys : public FreshSpectrum {};

// The window shown with a spectrum of one peak open, and the pointer's
// device column of the picture at a logical x of the frame.
class GraphPointer : public GraphKeys {
 protected:
  void SetUp() override {
    GraphKeys::SetUp();
    WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
    w.Show();
    w.Open(dir / "co60.dat");
    width = w.frame->DevicePictureSize().width();
  }
  // A point of the window over the frame's middle row.
  QPoint At(int x) const { return w.frame->mapTo(&w.dlg, QPoint(x, w.frame->height() / 2)); }
  int Column(int x) const {
    const qreal ratio = w.dlg.devicePixelRatioF();
    return static_cast<int>(std::lround(At(x).x() * ratio)) -
           static_cast<int>(std::lround(w.frame->mapTo(&w.dlg, QPoint(0, 0)).x() * ratio));
  }

  TempDir dir;
  Window w;
  int width = 0;
};

// The kinds of control the focus can rest on in the main window: a line
// edit, the two multi-line boxes (Raw Data: the listing nobody needs to
// type in), a slider, a push button and a check box.
const struct {
  const char* kind;
  int id;
} kFocusKinds[] = {
    {"edit box (Duration)", IDC_DURATION}, {"multi-line box (Result)", IDC_RESULT},
    {"listing (Raw Data)", IDC_RAW_DATA},   {"slider", IDC_CURSOR_A},
    {"push button", IDC_EXIT},              {"check box", IDC_SHOW_GRID},
};

}  // namespace

TEST_F(GraphKeys, EachCommandsKeyWorksWithTheFocusOnEachKindOfControl) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", SpectrumFile(1800, PeakCounts));
  WriteBytes(dir / "room.dat", SpectrumFile(3600, [](int n) { return 5 + n % 3; }));
  for (const auto& focus : kFocusKinds) {
    SCOPED_TRACE(focus.kind);
    Window w;
    w.Show();
    w.Open(dir / "co60.dat");
    ASSERT_FALSE(w.frame->Picture().isNull());
    const auto press = [&](int command) {
      ASSERT_TRUE(w.Focus(focus.id));
      w.Press(KeyOf(command));
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    press(ID_GRAPH_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              w.frame->Picture().convertToFormat(QImage::Format_RGB32));
    press(ID_GRAPH_COPY_REPORT);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("co60.dat")))
        << QGuiApplication::clipboard()->text().toStdString();
    press(ID_GRAPH_SAVE_AS);
    EXPECT_EQ(w.saves, 1);
    press(ID_GRAPH_LOG_SCALE);
    EXPECT_EQ(w.dlg.Dialog().CommandCheck(ID_GRAPH_LOG_SCALE), std::optional<bool>(true));
    // The two boxes open over the window; each is cancelled.
    for (const int command : {ID_GRAPH_SET_CURSORS, ID_GRAPH_ENERGY_CALIBRATION}) {
      QString caption;
      WhenModalOpens(
          [&](QWidget* box) {
            caption = box->windowTitle();
            static_cast<QDialog*>(box)->reject();
          },
          &w.dlg);
      press(command);
      EXPECT_EQ(caption, command == ID_GRAPH_SET_CURSORS ? QStringLiteral("Set Cursors")
                                                         : QStringLiteral("Energy Calibration"));
    }
    press(ID_GRAPH_REPORT_WINDOW);
    ASSERT_NE(w.dlg.ReportWindow(), nullptr);
    EXPECT_TRUE(w.dlg.ReportWindow()->isVisible());
    press(ID_GRAPH_REPORT_WINDOW);
    EXPECT_FALSE(w.dlg.ReportWindow()->isVisible());
    // Remove and Subtract are greyed before a background: their keys do nothing.
    press(ID_GRAPH_SUBTRACT_BACKGROUND);
    EXPECT_EQ(w.dlg.Dialog().CommandCheck(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
    w.toOpen = dir / "room.dat";
    press(ID_GRAPH_LOAD_BACKGROUND);
    EXPECT_EQ(w.opens, 2);
    EXPECT_TRUE(w.dlg.Dialog().BackgroundSpectrum().has_value());
    EXPECT_EQ(w.dlg.Dialog().CommandCheck(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(true));
    press(ID_GRAPH_SUBTRACT_BACKGROUND);
    EXPECT_EQ(w.dlg.Dialog().CommandCheck(ID_GRAPH_SUBTRACT_BACKGROUND), std::optional<bool>(false));
    press(ID_GRAPH_REMOVE_BACKGROUND);
    EXPECT_FALSE(w.dlg.Dialog().BackgroundSpectrum().has_value());
    EXPECT_TRUE(w.messages.empty());
    // No key left the focus elsewhere or closed the window.
    EXPECT_TRUE(w.dlg.isVisible());
    EXPECT_TRUE(FindControl(w.dlg, focus.id)->hasFocus());
  }
}

TEST_F(GraphKeys, TheMenuKeyAndShiftF10OpenTheGraphMenuWithItsKeysFromEveryControl) {
  for (const auto& focus : kFocusKinds) {
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
      SCOPED_TRACE(testing::Message() << focus.kind << ", " << QKeySequence(key).toString().toStdString());
      Window w;
      w.Show();
      // The pointer away from the graph: the menu opens at its top left corner.
      QCursor::setPos(w.dlg.mapToGlobal(QPoint(w.dlg.width() - 5, w.dlg.height() - 5)));
      ASSERT_TRUE(w.Focus(focus.id));
      QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
      QMenu* menu = w.frame->ContextMenu();
      ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
      EXPECT_EQ(QApplication::activePopupWidget(), menu);
      EXPECT_EQ(menu->pos(), w.frame->mapToGlobal(QPoint(0, 0)));
      // Each item shows its key, as the platform writes it.
      const MenuTemplate& items = GraphMenuTemplate();
      ASSERT_EQ(static_cast<std::size_t>(menu->actions().size()), items.itemCount);
      for (std::size_t i = 0; i < items.itemCount; ++i) {
        EXPECT_EQ(menu->actions()[static_cast<int>(i)]->shortcut(), QKeySequence(Combination(KeyOf(items.items[i].command))))
            << i;
      }
      QTest::keyClick(menu, Qt::Key_Escape);
      EXPECT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
    }
  }
  // The pointer resting on the graph: the menu opens there (near the
  // corner, where it fits on the screen as there, at any density).
  Window w;
  w.Show();
  const QPoint on = w.frame->mapToGlobal(QPoint(12, 6));
  QCursor::setPos(on);
  ASSERT_TRUE(w.Focus(IDC_DURATION));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
  QMenu* menu = w.frame->ContextMenu();
  ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
  EXPECT_EQ(menu->pos().x(), on.x());
  // A menu taller than the room below the pointer is moved up to fit.
  if (on.y() + menu->height() <= w.frame->screen()->availableGeometry().bottom()) {
    EXPECT_EQ(menu->pos().y(), on.y());
  }
  menu->close();
}

TEST_F(GraphKeys, TheControlsKeepTheirOwnKeysAndNoneOfTheirsIsACommandsKey) {
  Window w;
  w.Show();
  // The edit box's own keys go on working beside the commands' keys.
  auto* duration = Control<QLineEdit>(w.dlg, IDC_DURATION);
  duration->setText(QStringLiteral("1234"));
  ASSERT_TRUE(w.Focus(IDC_DURATION));
  duration->setCursorPosition(0);
  QTest::keyClick(duration, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(duration->selectedText(), QStringLiteral("1234"));
  QTest::keyClick(duration, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(duration->text().isEmpty());
  QTest::keyClick(duration, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(duration->text(), QStringLiteral("1234"));
  // The slider's keys move it, the cursor with it.
  auto* slider = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  ASSERT_TRUE(w.Focus(IDC_CURSOR_A));
  QTest::keyClick(slider, Qt::Key_PageUp);
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 12);
  // Asked the way Qt asks a focused control before a shortcut: no control
  // of the window wants any command's key for itself, on this platform's
  // keyboard scheme. A line edit's Ctrl+A (and, on X11, its Ctrl+E: the end
  // of the line) it does want.
  QWidget* controls[] = {duration, Control<QPlainTextEdit>(w.dlg, IDC_RESULT), Control<QPlainTextEdit>(w.dlg, IDC_RAW_DATA),
                         slider, FindControl(w.dlg, IDC_EXIT), FindControl(w.dlg, IDC_SHOW_GRID)};
  const auto wants = [](QWidget* control, QKeyCombination key) {
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
    override.ignore();
    QApplication::sendEvent(control, &override);
    return override.isAccepted();
  };
  EXPECT_TRUE(wants(duration, QKeyCombination(Qt::ControlModifier, Qt::Key_A)));
  const bool endOfLineByCtrlE = QKeySequence::keyBindings(QKeySequence::MoveToEndOfLine)
                                    .contains(QKeySequence(Qt::ControlModifier | Qt::Key_E));
  EXPECT_EQ(wants(duration, QKeyCombination(Qt::ControlModifier, Qt::Key_E)), endOfLineByCtrlE);
  // On X the keyboard scheme is X11's, with Ctrl+E: why Energy Calibration is not Ctrl+E.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    EXPECT_TRUE(endOfLineByCtrlE);
  }
  const MenuTemplate& menu = GraphMenuTemplate();
  for (QWidget* control : controls) {
    for (std::size_t i = 0; i < menu.keyCount; ++i) {
      EXPECT_FALSE(wants(control, Combination(menu.keys[i].chord)))
          << control->metaObject()->className() << " wants " << ToUtf8(KeyName(menu.keys[i].chord));
    }
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
      EXPECT_FALSE(wants(control, key)) << control->metaObject()->className();
    }
  }
}

TEST_F(GraphPointer, ShiftWithADragSetsACursorWhereItStartsAndBWhereItEnds) {
  // Through the window, as the platform delivers the pointer.
  const auto at = [&](int x) { return At(x); };
  const auto column = [&](int x) { return Column(x); };
  auto* a = Control<QSlider>(w.dlg, IDC_CURSOR_A);
  auto* b = Control<QSlider>(w.dlg, IDC_CURSOR_B);
  const int start = w.frame->width() * 3 / 4;  // nearer to B: a plain press would move B
  const int end = w.frame->width() / 5;
  QTest::mousePress(w.dlg.windowHandle(), Qt::LeftButton, Qt::ShiftModifier, at(start));
  QTest::mouseMove(w.dlg.windowHandle(), at((start + end) / 2));
  QTest::mouseMove(w.dlg.windowHandle(), at(end));
  QTest::mouseRelease(w.dlg.windowHandle(), Qt::LeftButton, Qt::ShiftModifier, at(end));
  QApplication::processEvents();
  EXPECT_EQ(a->value(), CursorAtColumn(column(start), width));
  EXPECT_EQ(b->value(), CursorAtColumn(column(end), width));
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_A_POS)->text(), QString::number(a->value()));
  EXPECT_EQ(Control<QLineEdit>(w.dlg, IDC_CURSOR_B_POS)->text(), QString::number(b->value()));
  EXPECT_EQ(Control<QPlainTextEdit>(w.dlg, IDC_RESULT)->toPlainText(), ShownSummary(a->value(), b->value()));
  // Without Shift the nearer cursor moves as before: B, now left of A... the nearer to the press.
  const int plain = w.frame->width() / 10;
  const int beforeA = a->value();
  QTest::mouseClick(w.dlg.windowHandle(), Qt::LeftButton, {}, at(plain));
  QApplication::processEvents();
  EXPECT_EQ(a->value(), beforeA);
  EXPECT_EQ(b->value(), CursorAtColumn(column(plain), width));
}

TEST_F(GraphPointer, ThePointerTipShowsTheChannelUnderThePointerAndGoesWhenItLeaves) {
  const auto expected = [&](int x, const std::optional<Calibration>& calibration) {
    const std::int32_t channel = CursorAtColumn(Column(x), width);
    return QString::fromStdU16String(PointerReadout(channel, Spectrum.words[channel], calibration));
  };
  const auto moveTo = [&](int x) {
    const QPoint local(x, w.frame->height() / 2);
    QCursor::setPos(w.frame->mapToGlobal(local));
    QTest::mouseMove(w.dlg.windowHandle(), At(x));
    QApplication::processEvents();
  };
  for (const int x : {w.frame->width() / 4, w.frame->width() / 4 + 1, w.frame->width() / 2, w.frame->width() - 1}) {
    SCOPED_TRACE(x);
    moveTo(x);
    ASSERT_TRUE(WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected(x, std::nullopt); }))
        << QToolTip::text().toStdString();
  }
  // The cursors stay where they were.
  EXPECT_EQ(Control<QSlider>(w.dlg, IDC_CURSOR_A)->value(), 1);
  EXPECT_EQ(Control<QSlider>(w.dlg, IDC_CURSOR_B)->value(), 1024);
  // Out of the graph, onto the window: the tip goes.
  QTest::mouseMove(w.dlg.windowHandle(), QPoint(w.dlg.width() - 5, w.dlg.height() - 5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.frame, &leave);
  EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
  // With a calibration, the energy too.
  WhenModalOpens(
      [](QWidget* box) {
        Control<QLineEdit>(*box, IDC_CALIBRATION_A0)->setText(QStringLiteral("0"));
        Control<QLineEdit>(*box, IDC_CALIBRATION_A1)->setText(QStringLiteral("0.5"));
        static_cast<QDialog*>(box)->accept();
      },
      &w.dlg);
  w.dlg.Dialog().OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  ASSERT_TRUE(w.dlg.Dialog().EnergyCalibration().has_value());
  const int x = w.frame->width() / 3;
  moveTo(x);
  ASSERT_TRUE(WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected(x, Calibration{0, 0.5, 0}); }))
      << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral(" keV")));
  QToolTip::hideText();
}
