#include "ui/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QToolTip>
#include <QCursor>
#include <QTextDocument>
#include <QWindow>
#include <cstring>

#include "dialog/placement.h"
#include "dialog/resource.h"
#include "tavrin/canvas.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/graph_frame.h"
#include "ui/modal_box.h"
#include "ui/platform_dialogs.h"
#include "ui/peak_list_window.h"
#include "ui/region_report_window.h"
#include "ui/safe_text_edit.h"

using tavrin::ControlKind;

namespace {

// A key of the dialog layer's as Qt names it.
QKeySequence KeySequence(tavrin::KeyChord chord) {
  int key = 0;
  if (chord.key >= u'A' && chord.key <= u'Z') {
    key = Qt::Key_A + (chord.key - u'A');
  } else if (chord.key >= u'0' && chord.key <= u'9') {
    key = Qt::Key_0 + (chord.key - u'0');
  } else if (chord.key == u'+') {
    key = Qt::Key_Plus;
  } else if (chord.key == u'=') {
    key = Qt::Key_Equal;
  } else if (chord.key > tavrin::KeyF(0) && chord.key <= tavrin::KeyF(24)) {
    key = Qt::Key_F1 + (chord.key - tavrin::KeyF(1));
  } else if (chord.key == tavrin::kMenuKey) {
    key = Qt::Key_Menu;
  }
  Qt::KeyboardModifiers modifiers;
  if (chord.modifiers & tavrin::kCtrl) modifiers |= Qt::ControlModifier;
  if (chord.modifiers & tavrin::kShift) modifiers |= Qt::ShiftModifier;
  if (chord.modifiers & tavrin::kAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

// Text for a control: Qt's break lines at LF.
QString ForDisplay(std::u16string_view text) {
  QString shown = FromView(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// A copy of the canvas as an image of its own.
QImage ToImage(const tavrin::Canvas& canvas) {
  QImage image(canvas.Width(), canvas.Height(), QImage::Format_RGB32);  // rows of exactly its width
  if (!image.isNull()) {
    std::memcpy(image.bits(), canvas.Pixels(), static_cast<std::size_t>(image.sizeInBytes()));
  }
  return image;
}

}  // namespace

CTavrindataprocessorDlg::CTavrindataprocessorDlg()
    : QDialog(nullptr, DialogWindowFlags(tavrin::MainDialogTemplate())),
      m_icon(AppIcon()),
      m_messageBox([this](const QString& text) { ShowMessageBox(this, text); }) {
  const std::vector<BuiltControl> controls = BuildDialog(*this, tavrin::MainDialogTemplate(), m_icon);
  for (const BuiltControl& built : controls) {
    const int id = built.control->id;
    if (id != IDC_STATIC) m_controls.emplace(id, Bound{built.control->kind, built.widget});
  }
  m_cursorA = static_cast<QSlider*>(Widget(IDC_CURSOR_A));
  m_cursorB = static_cast<QSlider*>(Widget(IDC_CURSOR_B));
  m_graphFrame = static_cast<GraphFrame*>(Widget(IDC_GRAPH));
  setWindowIcon(m_icon);
  m_systemMenu = new QMenu(this);
  m_systemMenu->addAction(QStringLiteral("Minimize"), this, [this] { OnSysCommand(SC_MINIMIZE); });
  m_systemMenu->addAction(QStringLiteral("Close"), this, [this] { OnSysCommand(SC_CLOSE); });
  FillGraphMenu();
  ConnectControls(controls);
  m_graphFrame->SetPointerHandler([this](GraphFrame::Pointer pointer, int column) {
    switch (pointer) {
      case GraphFrame::Pointer::Press:
      case GraphFrame::Pointer::ShiftPress:
        m_dialog.OnGraphPress(column, pointer == GraphFrame::Pointer::ShiftPress);
        break;
      case GraphFrame::Pointer::Drag:
        m_dialog.OnGraphDrag(column);
        break;
      case GraphFrame::Pointer::Release:
        m_dialog.OnGraphRelease();
        break;
      case GraphFrame::Pointer::Hover:
        m_dialog.OnGraphHover(column);
        break;
      case GraphFrame::Pointer::Leave:
        m_dialog.OnGraphLeave();
        break;
    }
  });
  m_graphFrame->SetPanHandler([this](GraphFrame::Pointer pointer, int column) {
    if (pointer == GraphFrame::Pointer::Press) m_dialog.OnGraphPanStart(column);
    if (pointer == GraphFrame::Pointer::Drag) m_dialog.OnGraphPanDrag(column);
    if (pointer == GraphFrame::Pointer::Release) m_dialog.OnGraphPanEnd();
  });
  m_graphFrame->SetWheelHandler([this](int column, int notches) { m_dialog.OnGraphWheel(column, notches); });
  // The window exists once it is built, so its initialisation runs now,
  // before it is first shown.
  if (m_dialog.OnInitDialog()) Widget(IDC_EXIT)->setFocus();  // the first tab stop
}

CTavrindataprocessorDlg::~CTavrindataprocessorDlg() {
  // The focus moves while the base class takes the controls down, when this
  // object is no longer a whole window to ask.
  disconnect(m_focusWatch);
}

QWidget* CTavrindataprocessorDlg::Widget(int id) const {
  const auto found = m_controls.find(id);
  return found == m_controls.end() ? nullptr : found->second.widget;
}

void CTavrindataprocessorDlg::ConnectControls(const std::vector<BuiltControl>& controls) {
  for (const BuiltControl& built : controls) {
    const int id = built.control->id;
    if (id == IDC_STATIC) continue;
    switch (built.control->kind) {
      case ControlKind::PushButton:
      case ControlKind::CheckBox:
        // clicked is reported after a box has toggled its own mark, and not for setChecked().
        connect(static_cast<QAbstractButton*>(built.widget), &QAbstractButton::clicked, this,
                [this, id] { m_dialog.OnCommand(id); });
        break;
      case ControlKind::Slider:
        // Every paint of a slider is seen here before the slider paints itself.
        built.widget->installEventFilter(this);
        // A moved slider is also answered at once, before it repaints: what
        // the handler changes is then painted in the same pass as the slider
        // and reaches the screen with it, not one pass later. The slider's
        // paint then finds everything up to date and changes nothing.
        connect(static_cast<QSlider*>(built.widget), &QSlider::valueChanged, this, [this, id] {
          if (isVisible()) m_dialog.OnNotifyCustomDraw(id);
        });
        break;
      case ControlKind::MultiLineEdit:
        connect(static_cast<QPlainTextEdit*>(built.widget)->document(), &QTextDocument::contentsChange, this,
                [this, id] { m_dialog.OnEditChange(id); });
        // Enter in a multi-line box is the dialog's Enter, as in any dialog box.
        built.widget->installEventFilter(this);
        break;
      case ControlKind::Edit:
        // Its keyboard menu is the graph's (see eventFilter).
        built.widget->installEventFilter(this);
        break;
      default:
        break;
    }
  }
  connect(&m_frameWatch, &QTimer::timeout, this, &CTavrindataprocessorDlg::CheckFrame);
  m_focusWatch =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
  // The platform's key for the window menu; the keyboard's menu keys open the graph's.
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this), &QShortcut::activated, this,
          [this] { m_systemMenu->popup(mapToGlobal(QPoint(0, 0))); });
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, &CTavrindataprocessorDlg::OpenGraphMenuFromKeyboard);
  }
  // The graph commands' keys, in any control of the window. A control's own
  // keys come first (Qt asks the focused control), and none of these is one.
  const tavrin::MenuTemplate& menu = tavrin::GraphMenuTemplate();
  for (std::size_t i = 0; i < menu.keyCount; ++i) {
    const tavrin::KeyChord chord = menu.keys[i].chord;
    if (tavrin::CommandOfKey(menu, chord) == 0) continue;  // not in the menu: the key stays the controls'
    connect(new QShortcut(KeySequence(chord), this), &QShortcut::activated, this,
            [this, chord] { m_dialog.OnGraphMenuKey(chord); });
  }
}

void CTavrindataprocessorDlg::FillGraphMenu() {
  QMenu* menu = m_graphFrame->ContextMenu();
  const tavrin::MenuTemplate& items = tavrin::GraphMenuTemplate();
  for (std::size_t i = 0; i < items.itemCount; ++i) {
    const int command = items.items[i].command;
    QAction* action = menu->addAction(FromView(items.items[i].text));
    action->setCheckable(m_dialog.CommandCheck(command).has_value());
    // Shown beside the item; the window's own shortcuts carry it out.
    if (const tavrin::KeyChord* key = tavrin::ShownKey(items, command)) action->setShortcut(KeySequence(*key));
    connect(action, &QAction::triggered, this, [this, command] { m_dialog.OnCommand(command); });
  }
  // Items are greyed and checked as the dialog says when the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
      const int command = tavrin::GraphMenuTemplate().items[i].command;
      actions[i]->setEnabled(m_dialog.IsCommandEnabled(command));
      if (const std::optional<bool> checked = m_dialog.CommandCheck(command)) actions[i]->setChecked(*checked);
    }
  });
}

void CTavrindataprocessorDlg::OnFocusChanged(QWidget* now) {
  if (now == nullptr || now->window() != this || qobject_cast<QPushButton*>(now) != nullptr) return;
  for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) button->setDefault(false);
}

void CTavrindataprocessorDlg::OpenGraphMenuFromKeyboard() {
  // At the pointer while it rests on the graph, else at the graph's corner.
  const QPoint pointer = QCursor::pos();
  const bool onGraph = m_graphFrame->rect().contains(m_graphFrame->mapFromGlobal(pointer));
  m_graphFrame->ContextMenu()->popup(onGraph ? pointer : m_graphFrame->mapToGlobal(QPoint(0, 0)));
}

void CTavrindataprocessorDlg::CentreOnScreen() {
  QWindow* native = windowHandle();
  if (native == nullptr || native->screen() == nullptr) return;
  const QRect area = native->screen()->availableGeometry();
  m_centredFrame = native->frameMargins();  // as far as the platform has told
  const QSize outer = size().grownBy(m_centredFrame);
  const tavrin::ScreenRect workArea{area.x(), area.y(), area.width(), area.height()};
  const tavrin::ScreenPoint at = tavrin::CentredWithin(workArea, outer.width(), outer.height(), workArea);
  native->setFramePosition(QPoint(at.x, at.y));
  m_centredAt = native->position();
}

void CTavrindataprocessorDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  CentreOnScreen();
  // A window manager tells the frame it put round the window only after the
  // window is shown, and without an event of its own: look for it a little
  // while, and centre again counting it, unless the user has moved the window.
  m_frameChecks = 40;
  m_frameWatch.start(50);
}

void CTavrindataprocessorDlg::CheckFrame() {
  QWindow* native = windowHandle();
  if (--m_frameChecks <= 0 || native == nullptr || !isVisible() || native->position() != m_centredAt) {
    m_frameWatch.stop();
    return;
  }
  if (native->frameMargins() != m_centredFrame) {
    CentreOnScreen();
    m_frameWatch.stop();
  }
}

void CTavrindataprocessorDlg::OnSysCommand(unsigned code) {
  if (m_dialog.OnSysCommand(code)) return;
  switch (code & 0xFFF0u) {
    case SC_MINIMIZE:
      showMinimized();
      break;
    case SC_CLOSE:
      close();  // becomes the Cancel command
      break;
    default:
      break;
  }
}

void CTavrindataprocessorDlg::accept() { m_dialog.OnCommand(IDOK); }

void CTavrindataprocessorDlg::reject() { m_dialog.OnCommand(IDCANCEL); }

void CTavrindataprocessorDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused push button takes Enter itself; anywhere else it is OK.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
      } else {
        accept();
      }
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CTavrindataprocessorDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    OpenGraphMenuFromKeyboard();
  } else {
    m_systemMenu->popup(event->globalPos());
  }
}

bool CTavrindataprocessorDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    if (watched == m_cursorA) m_dialog.OnNotifyCustomDraw(IDC_CURSOR_A);
    if (watched == m_cursorB) m_dialog.OnNotifyCustomDraw(IDC_CURSOR_B);
  } else if (event->type() == QEvent::ContextMenu &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    // The Menu key on X11 comes as a keyboard menu request to the focused
    // edit box as well as a key: it opens the graph's menu there too. The
    // right button keeps the box's own menu.
    OpenGraphMenuFromKeyboard();
    return true;
  } else if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched) != nullptr) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The view's side of the dialog layer.

void CTavrindataprocessorDlg::SetText(int id, std::u16string_view text) {
  if (id == IDC_REGION_REPORT_TEXT) {
    if (m_reportWindow != nullptr) m_reportWindow->SetText(text);
    return;
  }
  const auto found = m_controls.find(id);
  if (found == m_controls.end()) return;
  QWidget* widget = found->second.widget;
  switch (found->second.kind) {
    case ControlKind::Edit: {
      auto* edit = static_cast<QLineEdit*>(widget);
      edit->setText(FromView(text));
      // A long text in a box nobody can type in shows from its beginning, as
      // the path must. The centred boxes hold short numbers that always fit,
      // and moving their cursor lays them out again (50 k instructions of a
      // cursor step).
      if (!edit->isEnabled() && (edit->alignment() & Qt::AlignLeft)) edit->setCursorPosition(0);
      break;
    }
    case ControlKind::MultiLineEdit:
      static_cast<QPlainTextEdit*>(widget)->setPlainText(ForDisplay(text));
      break;
    case ControlKind::Text:
      static_cast<QLabel*>(widget)->setText(ForDisplay(text));
      break;
    default:
      break;
  }
}

void CTavrindataprocessorDlg::RewriteText(int id, std::u16string_view text) {
  if (id == IDC_REGION_REPORT_TEXT) {
    SetText(id, text);  // the window redoes only the lines that changed
    return;
  }
  const auto found = m_controls.find(id);
  if (found == m_controls.end()) return;
  if (found->second.kind == ControlKind::MultiLineEdit) {
    // Only the lines that differ are laid out again.
    ReplaceChangedLines(*static_cast<SafeTextEdit*>(found->second.widget), ForDisplay(text));
  } else {
    SetText(id, text);
  }
}

bool CTavrindataprocessorDlg::IsChecked(int id) const {
  // Asked three times a cursor step: by the kind the control was made as.
  const auto found = m_controls.find(id);
  return found != m_controls.end() && found->second.kind == ControlKind::CheckBox &&
         static_cast<const QCheckBox*>(found->second.widget)->isChecked();
}

void CTavrindataprocessorDlg::SetCheck(int id, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Widget(id))) box->setChecked(checked);
}

void CTavrindataprocessorDlg::SetUpSlider(int id, const tavrin::SliderSetup& setup) {
  auto* slider = qobject_cast<QSlider*>(Widget(id));
  if (slider == nullptr) return;
  slider->setRange(setup.minimum, setup.maximum);
  slider->setSingleStep(setup.lineSize);
  slider->setPageStep(setup.pageSize);
  slider->setValue(setup.position);
}

std::int32_t CTavrindataprocessorDlg::SliderPosition(int id) const {
  // Asked several times a step: the two cursors are at hand.
  if (id == IDC_CURSOR_A) return m_cursorA->value();
  if (id == IDC_CURSOR_B) return m_cursorB->value();
  const auto* slider = qobject_cast<const QSlider*>(Widget(id));
  return slider != nullptr ? slider->value() : 0;
}

void CTavrindataprocessorDlg::SetSliderPosition(int id, std::int32_t position) {
  if (auto* slider = qobject_cast<QSlider*>(Widget(id))) slider->setValue(position);
}

void CTavrindataprocessorDlg::AppendSystemMenuItem(unsigned command, std::u16string_view text) {
  m_systemMenu->addSeparator();
  m_systemMenu->addAction(FromView(text), this, [this, command] { OnSysCommand(command); });
}

void CTavrindataprocessorDlg::ShowMessage(std::u16string_view text) { m_messageBox(ForDisplay(text)); }

std::optional<std::u16string> CTavrindataprocessorDlg::AskPathToOpen(const tavrin::FileFilters& filters) {
  const std::optional<QString> chosen = m_fileDialog ? m_fileDialog() : AskForFileToOpen(this, filters);
  if (!chosen) return std::nullopt;
  return chosen->toStdU16String();
}

std::optional<std::u16string> CTavrindataprocessorDlg::AskPathToSave(const tavrin::FileFilter& filter,
                                                                     std::u16string_view proposed) {
  const QString offered = FromView(proposed);
  const std::optional<QString> chosen = m_saveDialog ? m_saveDialog(offered) : AskForFileToSave(this, filter, offered);
  if (!chosen) return std::nullopt;
  return chosen->toStdU16String();
}

void CTavrindataprocessorDlg::RunAboutBox() {
  CAboutDlg about(this);
  about.DoModal();
}

int CTavrindataprocessorDlg::RunModalBox(tavrin::ModalBox& box) {
  // The box's file dialogs are the window's (a test's where it set them),
  // over the box.
  CModalBoxDlg dialog(
      this, box, m_messageBox,
      [this](QWidget* owner, const tavrin::FileFilters& filters) {
        return m_fileDialog ? m_fileDialog() : AskForFileToOpen(owner, filters);
      },
      [this](QWidget* owner, const tavrin::FileFilter& filter, const QString& proposed) {
        return m_saveDialog ? m_saveDialog(proposed) : AskForFileToSave(owner, filter, proposed);
      });
  return dialog.DoModal();
}

void CTavrindataprocessorDlg::EndDialog(int result) { done(result); }

tavrin::DeviceSize CTavrindataprocessorDlg::GraphDeviceSize() const {
  const QSize size = m_graphFrame->DevicePictureSize();
  return {size.width(), size.height()};
}

void CTavrindataprocessorDlg::ShowPicture(const tavrin::Canvas& picture) {
  // The frame paints straight from the dialog's canvas, which stays alive and
  // changes only as ShowColumns says: nothing is copied, whole or per step.
  m_graphFrame->SetPicture(QImage(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(), picture.Height(),
                                  picture.Width() * 4, QImage::Format_RGB32));
}

void CTavrindataprocessorDlg::ShowColumns(const std::int32_t* x, int count) {
  for (int i = 0; i < count; ++i) m_graphFrame->ColumnChanged(x[i]);
}

QDialog* CTavrindataprocessorDlg::ReportWindow() const { return m_reportWindow; }

void CTavrindataprocessorDlg::ShowReportWindow(bool shown) {
  if (!shown) {
    if (m_reportWindow != nullptr) m_reportWindow->hide();
    return;
  }
  if (m_reportWindow == nullptr) m_reportWindow = new CRegionReportWnd(this);
  m_reportWindow->PlaceBesideOwner();
  m_reportWindow->show();
}

bool CTavrindataprocessorDlg::IsReportWindowShown() const {
  return m_reportWindow != nullptr && m_reportWindow->isVisible();
}

void CTavrindataprocessorDlg::ShowPeakListWindow(bool shown) {
  if (!shown) {
    if (m_peakListWindow != nullptr) m_peakListWindow->hide();
    return;
  }
  if (m_peakListWindow == nullptr) m_peakListWindow = new CPeakListWnd(this, m_dialog);
  m_peakListWindow->PlaceBesideOwner();
  m_peakListWindow->show();
}

bool CTavrindataprocessorDlg::IsPeakListWindowShown() const {
  return m_peakListWindow != nullptr && m_peakListWindow->isVisible();
}

void CTavrindataprocessorDlg::SetPeakList(const tavrin::PeakListTable& table) {
  if (m_peakListWindow != nullptr) m_peakListWindow->SetList(table);
}

void CTavrindataprocessorDlg::SelectPeakRow(int row) {
  if (m_peakListWindow != nullptr) m_peakListWindow->SelectRow(row);
}

std::vector<int> CTavrindataprocessorDlg::SelectedPeakRows() const {
  return m_peakListWindow != nullptr ? m_peakListWindow->SelectedRows() : std::vector<int>();
}

void CTavrindataprocessorDlg::EnablePeakListControl(int id, bool enabled) {
  if (m_peakListWindow != nullptr) m_peakListWindow->EnableControl(id, enabled);
}

void CTavrindataprocessorDlg::ShowPointerTip(std::u16string_view text) {
  if (text.empty()) {
    QToolTip::hideText();
    return;
  }
  // The tip follows the pointer in steps of a few pixels: moving a window
  // costs the display more than the rest of a pointer move, and a tip that
  // trails the pointer by a pixel or two reads the same. Its square around
  // that place is the tip's: leaving it places the tip anew, at the pointer.
  constexpr int kSlack = 6;
  const QPoint pointer = m_graphFrame->PointerOnScreen();
  if (!QToolTip::isVisible() || (pointer - m_tipAt).manhattanLength() > kSlack) m_tipAt = pointer;
  const QRect square(m_graphFrame->mapFromGlobal(m_tipAt) - QPoint(kSlack, kSlack), QSize(2 * kSlack + 1, 2 * kSlack + 1));
  QToolTip::showText(m_tipAt, ForDisplay(text), m_graphFrame, square);
}

void CTavrindataprocessorDlg::PutPictureOnClipboard(const tavrin::Canvas& picture) {
  const QImage image = ToImage(picture);
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

void CTavrindataprocessorDlg::PutTextOnClipboard(std::u16string_view text) {
  QGuiApplication::clipboard()->setText(FromView(text));  // CR LF kept: spreadsheets take it as rows
}
