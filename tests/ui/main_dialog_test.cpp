#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTreeWidget>
#include <QTest>

#include "app/app.h"
#include "test_support.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/classic_group_box.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/region_report_window.h"
#include "ui/report_view.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "ui_test_support.h"

using tavrin::ControlKind;
using tavrin::ControlTemplate;
using tavrin::DialogTemplate;
using tavrin::kDisabled;
using tavrin::MainDialogTemplate;

class AboutBox : public FreshSpectrum {};
class MainDialog : public FreshSpectrum {};

namespace {

// The caption a widget shows, by the kind of control it was made for.
QString CaptionOf(QWidget* w, ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return static_cast<QGroupBox*>(w)->title();
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
      return static_cast<QAbstractButton*>(w)->text();
    case ControlKind::Edit:
      return static_cast<QLineEdit*>(w)->text();
    case ControlKind::MultiLineEdit:
      return static_cast<QPlainTextEdit*>(w)->toPlainText();
    case ControlKind::Text:
      return static_cast<QLabel*>(w)->text();
    default:
      return QString();
  }
}

bool IsKind(QWidget* w, ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return qobject_cast<QGroupBox*>(w);
    case ControlKind::PushButton:
      return qobject_cast<QPushButton*>(w);
    case ControlKind::CheckBox:
      return qobject_cast<QCheckBox*>(w);
    case ControlKind::BlackFrame:
      return dynamic_cast<GraphFrame*>(w);
    case ControlKind::Edit:
      return qobject_cast<QLineEdit*>(w);
    case ControlKind::MultiLineEdit:
      return qobject_cast<QPlainTextEdit*>(w);
    case ControlKind::Text:
      return qobject_cast<QLabel*>(w);
    case ControlKind::Slider:
      return qobject_cast<QSlider*>(w);
    case ControlKind::Icon:
      return qobject_cast<QLabel*>(w);
    case ControlKind::ReportView:
      return dynamic_cast<ReportView*>(w);
    case ControlKind::ListView:
      return qobject_cast<QTreeWidget*>(w);
  }
  return false;
}

std::vector<QWidget*> Controls(const QWidget& dialog) {
  std::vector<QWidget*> controls;
  for (QObject* child : dialog.children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->property("controlId").isValid()) controls.push_back(w);
  }
  return controls;
}

// The window's controls are the template's: in its order, of its kinds,
// with its captions, at its places.
void ExpectBuiltFrom(const QWidget& dialog, const DialogTemplate& t) {
  const std::vector<QWidget*> controls = Controls(dialog);
  ASSERT_EQ(controls.size(), t.controlCount);
  const DialogUnits units = DialogUnitsFor(dialog.font());
  EXPECT_EQ(dialog.font().family(), QStringLiteral("Liberation Sans"));
  EXPECT_GE(units.baseX, 5);
  EXPECT_GE(units.baseY, 12);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate& e = t.controls[i];
    QWidget* w = controls[i];
    SCOPED_TRACE(testing::Message() << "control " << i + 1 << " (" << e.id << ")");
    EXPECT_EQ(w->property("controlId").toInt(), e.id);
    ASSERT_TRUE(IsKind(w, e.kind));
    // The position boxes are filled in at initialisation.
    if (e.id != IDC_CURSOR_A_POS && e.id != IDC_CURSOR_B_POS) {
      EXPECT_EQ(CaptionOf(w, e.kind), FromView(e.caption));
    }
    EXPECT_EQ(w->isEnabled(), !(e.flags & kDisabled));
    EXPECT_EQ(w->geometry(), units.Rect(e.x, e.y, e.width, e.height));
  }
  EXPECT_EQ(dialog.windowTitle(), FromView(t.caption));
  const QSize client(units.X(t.width), units.Y(t.height));
  EXPECT_EQ(dialog.minimumSize(), client);
  EXPECT_EQ(dialog.maximumSize(), client);
}

}  // namespace

TEST_F(MainDialog, HasEveryControlOfTheTemplateInItsOrderAndPlace) {
  CTavrindataprocessorDlg dlg;
  ExpectBuiltFrom(dlg, MainDialogTemplate());
  const std::vector<QWidget*> controls = Controls(dlg);
  const DialogUnits units = DialogUnitsFor(dlg.font());
  // Dialog units round half away from zero: 9 units at a base of 6 are 13.5 pixels.
  EXPECT_EQ((DialogUnits{6, 13}.Rect(9, 27, 270, 209)), QRect(14, 44, 405, 340));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tavrin data processor"));
  const QSize client(units.X(423), units.Y(284));
  EXPECT_EQ(dlg.minimumSize(), client);
  EXPECT_EQ(dlg.maximumSize(), client);
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dlg.windowIcon().isNull());
  // The dedication is right-aligned; the multi-line boxes never wrap.
  EXPECT_TRUE(static_cast<QLabel*>(controls[26])->alignment() & Qt::AlignRight);
  EXPECT_EQ(Control<QPlainTextEdit>(dlg, IDC_RAW_DATA)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Control<QPlainTextEdit>(dlg, IDC_RESULT)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Control<QPlainTextEdit>(dlg, IDC_RESULT)->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Control<QLineEdit>(dlg, IDC_DURATION)->alignment(), Qt::AlignCenter);
  // Tab stops every 32 horizontal dialog units, as in the classic edit box.
  for (const int id : {IDC_RAW_DATA, IDC_RESULT}) {
    EXPECT_EQ(Control<QPlainTextEdit>(dlg, id)->tabStopDistance(), units.X(32)) << id;
  }
}

// The Region Report window too is what its template says: the report view
// in the template's place, a tab stop of the window.
TEST_F(MainDialog, ItsRegionReportWindowIsBuiltFromItsTemplate) {
  CTavrindataprocessorDlg dlg;
  CRegionReportWnd report(&dlg);
  ExpectBuiltFrom(report, tavrin::RegionReportDialogTemplate());
  auto* text = Control<ReportView>(report, IDC_REGION_REPORT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(text->frameShape(), QFrame::StyledPanel);
  EXPECT_EQ(report.windowType(), Qt::Tool);
}

TEST_F(MainDialog, StartsWithItsInitialStates) {
  CTavrindataprocessorDlg dlg;
  EXPECT_TRUE(Control<QCheckBox>(dlg, IDC_CONVERT_ON_OPEN)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dlg, IDC_SHOW_LABEL)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, IDC_CONNECT_POINTS)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, IDC_SHOW_GRID)->isChecked());
  for (const auto& [id, position] : {std::pair{IDC_CURSOR_A, 1}, std::pair{IDC_CURSOR_B, 1024}}) {
    auto* slider = Control<QSlider>(dlg, id);
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 1024);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->pageStep(), 10);
    EXPECT_EQ(slider->value(), position);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
  }
  EXPECT_EQ(Control<QLineEdit>(dlg, IDC_CURSOR_A_POS)->text(), "1");
  EXPECT_EQ(Control<QLineEdit>(dlg, IDC_CURSOR_B_POS)->text(), "1024");
  EXPECT_TRUE(Control<GraphFrame>(dlg, IDC_GRAPH)->Picture().isNull());
}

TEST_F(MainDialog, TabVisitsTheTwelveStopsFromExit) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  const int expected[] = {
      IDC_EXIT,   IDC_ABOUT,    IDC_CONVERT_ON_OPEN, IDC_OPEN,     IDC_CONNECT_POINTS, IDC_SHOW_GRID, IDC_SHOW_LABEL,
      IDC_RESULT, IDC_RAW_DATA, IDC_DURATION,        IDC_CURSOR_B, IDC_CURSOR_A,       IDC_EXIT};
  for (const int id : expected) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->property("controlId").toInt(), id);
    QTest::keyClick(focus, Qt::Key_Tab);
  }
}

TEST_F(MainDialog, EveryWayOfEnding) {
  struct Way {
    const char* name;
    std::function<void(CTavrindataprocessorDlg&)> act;
    int result;
  };
  const Way ways[] = {
      {"Exit click", [](auto& d) { QTest::mouseClick(FindControl(d, IDC_EXIT), Qt::LeftButton); }, -1},
      {"Enter at start (Exit has the focus)", [](auto& d) { QTest::keyClick(&d, Qt::Key_Return); }, -1},
      {"Space on Exit", [](auto& d) { QTest::keyClick(FindControl(d, IDC_EXIT), Qt::Key_Space); }, -1},
      {"Esc", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
      {"close box", [](auto& d) { d.close(); }, IDCANCEL},
      {"Close in the window menu", [](auto& d) { d.SystemMenu()->actions().at(1)->trigger(); }, IDCANCEL},
      {"Enter on a check box",
       [](auto& d) {
         QWidget* box = FindControl(d, IDC_SHOW_GRID);
         box->setFocus();
         QTest::keyClick(box, Qt::Key_Return);
       },
       IDOK},
      {"Enter in the Result box",
       [](auto& d) {
         QWidget* box = FindControl(d, IDC_RESULT);
         box->setFocus();
         QTest::keyClick(box, Qt::Key_Enter);
       },
       IDOK},
  };
  for (const Way& way : ways) {
    CTavrindataprocessorDlg dlg;
    WhenModalOpens([&](QWidget*) { way.act(dlg); });
    EXPECT_EQ(dlg.DoModal(), way.result) << way.name;
    EXPECT_FALSE(dlg.isVisible()) << way.name;
  }
}

TEST_F(MainDialog, InitInstanceRunsTheWindowAndReturnsFalse) {
  QWidget* seen = nullptr;
  WhenModalOpens([&](QWidget* modal) {
    seen = modal;
    EXPECT_EQ(theApp.m_pMainWnd, modal);
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(MainDialog, TheWindowMenuEndsWithTheAboutItem) {
  CTavrindataprocessorDlg dlg;
  const QList<QAction*> actions = dlg.SystemMenu()->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), QString::fromUtf8("关于 Tavrin data processor(&A)..."));
}

TEST_F(MainDialog, OpensCentredOnTheScreensFreeArea) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  const QRect area = dlg.screen()->availableGeometry();
  const QRect outer = dlg.frameGeometry();
  EXPECT_EQ(outer.left() - area.left(), (area.width() - outer.width()) / 2);
  EXPECT_EQ(outer.top() - area.top(), (area.height() - outer.height()) / 2);
}

TEST_F(MainDialog, OnlyAFocusedPushButtonShowsTheDefaultFrame) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  auto* exitButton = Control<QPushButton>(dlg, IDC_EXIT);
  auto* about = Control<QPushButton>(dlg, IDC_ABOUT);
  ASSERT_TRUE(exitButton->hasFocus());
  EXPECT_TRUE(exitButton->isDefault());
  for (const int id : {IDC_CONVERT_ON_OPEN, IDC_CURSOR_A, IDC_RAW_DATA, IDC_DURATION}) {
    FindControl(dlg, id)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return FindControl(dlg, id)->hasFocus(); })) << id;
    EXPECT_FALSE(exitButton->isDefault()) << id;
    EXPECT_FALSE(about->isDefault()) << id;
    about->setFocus();  // a push button takes the frame while it has the focus
    ASSERT_TRUE(WaitFor([&] { return about->hasFocus(); }));
    EXPECT_TRUE(about->isDefault()) << id;
    EXPECT_FALSE(exitButton->isDefault()) << id;
  }
  // Enter with the focus off a push button still ends the window as OK.
  auto* box = FindControl(dlg, IDC_CONVERT_ON_OPEN);
  box->setFocus();
  ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), IDOK);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(MainDialog, AltSpaceOpensTheWindowMenuAndShiftF10TheGraphMenu) {
  const struct {
    const char* name;
    int focused;
    QKeyCombination key;
    bool graphMenu;
  } ways[] = {
      {"Alt+Space on Exit", IDC_EXIT, Qt::ALT | Qt::Key_Space, false},
      {"Alt+Space in Raw Data", IDC_RAW_DATA, Qt::ALT | Qt::Key_Space, false},
      {"Shift+F10 on a check box", IDC_SHOW_GRID, Qt::SHIFT | Qt::Key_F10, true},
      {"Shift+F10 on a slider", IDC_CURSOR_A, Qt::SHIFT | Qt::Key_F10, true},
  };
  for (const auto& way : ways) {
    CTavrindataprocessorDlg dlg;
    ShowActive(dlg);
    FindControl(dlg, way.focused)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return FindControl(dlg, way.focused)->hasFocus(); })) << way.name;
    QTest::keyClick(QApplication::focusWidget(), way.key.key(), way.key.keyboardModifiers());
    QMenu* menu = way.graphMenu ? Control<GraphFrame>(dlg, IDC_GRAPH)->ContextMenu() : dlg.SystemMenu();
    EXPECT_TRUE(WaitFor([&] { return menu->isVisible(); })) << way.name;
    menu->close();
    EXPECT_TRUE(dlg.isVisible()) << way.name;
  }
}

TEST_F(MainDialog, GraphOptionsBeforeAnyFileOnlyToggle) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  for (const int id : {IDC_CONNECT_POINTS, IDC_SHOW_GRID, IDC_SHOW_LABEL, IDC_CONVERT_ON_OPEN}) {
    auto* box = Control<QCheckBox>(dlg, id);
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_NE(box->isChecked(), before) << id;
  }
  EXPECT_TRUE(Control<GraphFrame>(dlg, IDC_GRAPH)->Picture().isNull());
  EXPECT_TRUE(Control<QPlainTextEdit>(dlg, IDC_RESULT)->toPlainText().isEmpty());
}

TEST_F(AboutBox, OpensFromTheButtonAndTheWindowMenu) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  for (const bool fromMenu : {false, true}) {
    QString title;
    std::vector<QString> texts;
    bool okFocused = false;
    WhenModalOpens(
        [&](QWidget* box) {
          title = box->windowTitle();
          for (QLabel* label : box->findChildren<QLabel*>()) texts.push_back(label->text());
          okFocused = QApplication::focusWidget() == FindControl(*box, IDOK);
          // The main window takes no input meanwhile.
          EXPECT_FALSE(dlg.isEnabled() && QApplication::activeModalWidget() == &dlg);
          static_cast<QDialog*>(box)->reject();
        },
        &dlg);
    if (fromMenu) {
      dlg.SystemMenu()->actions().back()->trigger();
    } else {
      QTest::mouseClick(FindControl(dlg, IDC_ABOUT), Qt::LeftButton);
    }
    EXPECT_EQ(title, QStringLiteral("About Tavrin data processor.v4 (Pell)"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Tavrin data processor, Version 1.0")), texts.end());
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  QStringLiteral("Tavrin data processor, convert format and process data collected by Tavrin 3.6")),
        texts.end());
    EXPECT_TRUE(okFocused);
    EXPECT_TRUE(dlg.isVisible());  // the main window is unchanged
  }
}

TEST_F(AboutBox, ClosesByOkEnterSpaceEscAndTheCloseBox) {
  const struct {
    const char* name;
    std::function<void(QWidget*)> act;
    int result;
  } ways[] = {
      {"OK", [](QWidget* b) { QTest::mouseClick(FindControl(*b, IDOK), Qt::LeftButton); }, IDOK},
      {"Enter", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Return); }, IDOK},
      {"Space", [](QWidget* b) { QTest::keyClick(FindControl(*b, IDOK), Qt::Key_Space); }, IDOK},
      {"Esc", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); }, IDCANCEL},
      {"close box", [](QWidget* b) { b->close(); }, IDCANCEL},
  };
  for (const auto& way : ways) {
    CAboutDlg about(nullptr);
    WhenModalOpens([&](QWidget* box) { way.act(box); });
    EXPECT_EQ(about.DoModal(), way.result) << way.name;
    auto* ok = Control<QPushButton>(about, IDOK);
    EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
    EXPECT_TRUE(ok->isDefault());
  }
}

// The icon's pictures are read once: the application, the window and the
// About box all hold the same shared icon, in all its sizes.
TEST_F(MainDialog, TheApplicationAndItsWindowsShareOneIcon) {
  const QIcon icon = AppIcon();
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
  EXPECT_EQ(QApplication::windowIcon().cacheKey(), icon.cacheKey());
  CTavrindataprocessorDlg dlg;
  EXPECT_EQ(dlg.windowIcon().cacheKey(), icon.cacheKey());
  CAboutDlg about(&dlg);
  EXPECT_EQ(AppIcon().cacheKey(), icon.cacheKey());
}

TEST_F(MainDialog, TheGraphFrameShowsItsThinBlackOutlineUntilThePicture) {
  CTavrindataprocessorDlg dlg;
  ShowActive(dlg);
  auto* frame = Control<GraphFrame>(dlg, IDC_GRAPH);
  const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int w = shown.width(), h = shown.height();
  ASSERT_EQ(shown.size(), frame->size());
  const QRgb black = qRgb(0, 0, 0);
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(shown.pixel(x, 0), black) << x;
    EXPECT_EQ(shown.pixel(x, h - 1), black) << x;
  }
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(shown.pixel(0, y), black) << y;
    EXPECT_EQ(shown.pixel(w - 1, y), black) << y;
  }
  // One pixel thick; the inside is the dialog's own background.
  EXPECT_NE(shown.pixel(1, 1), black);
  EXPECT_NE(shown.pixel(w / 2, h / 2), black);
  EXPECT_EQ(shown.pixel(w / 2, h / 2), dlg.palette().color(QPalette::Window).rgb());
}

// The frame picture read ahead must be what QPixmap itself finds for that
// file (else Fusion loads it again through the plugins), and draw the same.
TEST(GroupFramePicture, IsCachedUnderQPixmapsOwnKeyAndDrawsTheSame) {
  const QString path = QString::fromLatin1(kFusionGroupFramePicture);
  QPixmapCache::clear();
  const QPixmap loaded(path);  // as Fusion loads it
  ASSERT_FALSE(loaded.isNull());
  QPixmap cached;
  ASSERT_TRUE(QPixmapCache::find(PixmapCacheKeyForFile(path), &cached));
  EXPECT_EQ(cached.toImage(), loaded.toImage());

  ClassicGroupBox box(QStringLiteral("&Cursors"), nullptr);
  box.resize(180, 90);
  static_cast<void>(box.grab());  // a first paint, which may read ahead itself
  QPixmapCache::clear();
  const QImage byTheStyle = box.grab().toImage();
  QPixmapCache::clear();
  ASSERT_TRUE(PrimeStyleFramePixmap());
  const QImage readAhead = box.grab().toImage();
  EXPECT_EQ(readAhead, byTheStyle);
  // A frame was drawn at all: the picture is not all one colour.
  EXPECT_NE(byTheStyle.pixel(0, 60), byTheStyle.pixel(90, 60));
  QPixmapCache::clear();
}

// The frame's top line runs through the caption's middle whatever the font,
// also when boxes with other fonts were painted before.
TEST(ClassicGroupBoxFrame, TopLineRunsThroughTheCaptionsMiddleForEachFont) {
  for (const int pixelSize : {12, 30, 12, 19}) {
    ClassicGroupBox box(QStringLiteral("&Cursors"), nullptr);
    QFont font = box.font();
    font.setPixelSize(pixelSize);
    box.setFont(font);
    box.resize(200, 120);
    const QImage picture = box.grab().toImage();
    const int x = box.width() - 20;
    const QRgb above = picture.pixel(x, 0);  // the window's own background
    int top = 0;
    while (top < picture.height() && picture.pixel(x, top) == above) ++top;
    EXPECT_EQ(top, box.FrameTop()) << "font of " << pixelSize << " px";
    EXPECT_GT(box.FrameTop(), 0);
  }
}
