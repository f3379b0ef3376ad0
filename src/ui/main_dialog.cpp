#include "ui/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QTextDocument>
#include <QWindow>
#include <new>

#include "tavrin/canvas.h"
#include "tavrin/conversion.h"
#include "tavrin/file.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "ui/graph_frame.h"
#include "ui/platform_dialogs.h"
#include "ui/resource.h"
#include "ui/safe_text_edit.h"

using namespace tavrin;

namespace {

template <typename Widget>
void Bind(const QWidget& dialog, int id, Widget*& member) {
  // Like attaching a control: a member that already has its control keeps it.
  if (member == nullptr) member = Control<Widget>(dialog, id);
  Q_ASSERT(member != nullptr);
}

QString FromUtf16(const std::u16string& text) { return QString::fromStdU16String(text); }

// Text for an edit box: the controls break lines at LF.
QString ForDisplay(const std::u16string& text) {
  QString shown = FromUtf16(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

CTavrindataprocessorDlg::CTavrindataprocessorDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_icon(AppIcon()),
      m_fileDialog([this] { return AskForSpectrumFile(this); }),
      m_messageBox([this](const QString& text) { ShowMessageBox(this, text); }) {
  BuildDialog(*this, MainDialogTemplate(), m_icon);
  // The window exists once it is built, so its initialisation runs now,
  // before it is first shown.
  OnInitDialog();
}

CTavrindataprocessorDlg::~CTavrindataprocessorDlg() {
  // The focus moves while the base class takes the controls down, when this
  // object is no longer a whole window to ask.
  disconnect(m_focusWatch);
}

void CTavrindataprocessorDlg::DoDataExchange() {
  Bind(*this, IDC_FILE_PATH, m_filePath);
  Bind(*this, IDC_CONVERT_ON_OPEN, m_convertOnOpen);
  Bind(*this, IDC_CONNECT_POINTS, m_connectPoints);
  Bind(*this, IDC_SHOW_GRID, m_showGrid);
  Bind(*this, IDC_UPPER_EDGE, m_upperEdgeLabel);
  Bind(*this, IDC_RAW_DATA, m_rawData);
  Bind(*this, IDC_SHOW_LABEL, m_showLabel);
  Bind(*this, IDC_DURATION, m_duration);
  Bind(*this, IDC_CURSOR_A, m_cursorA);
  Bind(*this, IDC_CURSOR_B, m_cursorB);
  Bind(*this, IDC_GRAPH, m_graphFrame);
  Bind(*this, IDC_CURSOR_A_POS, m_cursorAPos);
  Bind(*this, IDC_CURSOR_B_POS, m_cursorBPos);
  Bind(*this, IDC_CURSOR_A, m_cursorA);
  Bind(*this, IDC_RESULT, m_result);
}

void CTavrindataprocessorDlg::ConnectMessageMap() {
  // The window menu stands in for the system menu (row 1). Painting the
  // minimised window and its drag icon (rows 2 and 3) are the platform's.
  connect(Control<QPushButton>(*this, IDC_ABOUT), &QPushButton::clicked, this,
          &CTavrindataprocessorDlg::OnBnClickedAbout);
  connect(Control<QPushButton>(*this, IDC_EXIT), &QPushButton::clicked, this,
          &CTavrindataprocessorDlg::OnBnClickedExit);
  connect(Control<QPushButton>(*this, IDC_OPEN), &QPushButton::clicked, this,
          [this] { Dispatch(&CTavrindataprocessorDlg::OnBnClickedOpen); });
  // clicked is reported after the box has toggled its own mark, and not for setChecked().
  connect(m_connectPoints, &QCheckBox::clicked, this, &CTavrindataprocessorDlg::OnGraphOptionClicked);
  connect(m_showGrid, &QCheckBox::clicked, this, &CTavrindataprocessorDlg::OnGraphOptionClicked);
  connect(m_showLabel, &QCheckBox::clicked, this, &CTavrindataprocessorDlg::OnGraphOptionClicked);
  // Every paint of a slider is seen here before the slider paints itself.
  m_cursorA->installEventFilter(this);
  m_cursorB->installEventFilter(this);
  // A moved slider is also answered at once, before it repaints: what the
  // handler changes is then painted in the same pass as the slider and
  // reaches the screen with it, not one pass later. The slider's paint then
  // finds everything up to date and changes nothing.
  connect(m_cursorA, &QSlider::valueChanged, this, [this] {
    if (isVisible()) OnCustomDrawCursorA();
  });
  connect(m_cursorB, &QSlider::valueChanged, this, [this] {
    if (isVisible()) OnCustomDrawCursorB();
  });
  // Text typed or pasted into Result is put back by the next update.
  connect(m_result->document(), &QTextDocument::contentsChange, this, [this] { m_summaryCurrent = false; });
  // Enter in a multi-line box is the dialog's Enter, as in any dialog box.
  m_result->installEventFilter(this);
  m_rawData->installEventFilter(this);
  // The graph's context menu reports through the window's message box.
  m_graphFrame->SetMessageBox([this](const QString& text) { m_messageBox(text); });
  // Its region report is of the loaded spectrum between the cursors as they stand.
  m_graphFrame->SetRegionReport([this](const QString& spectrumFile) {
    return FromUtf16(
        RegionReportClipboardText(spectrumFile.toStdU16String(), m_cursorA->value(), m_cursorB->value(), Spectrum));
  });
  connect(&m_frameWatch, &QTimer::timeout, this, &CTavrindataprocessorDlg::CheckFrame);
  m_focusWatch =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
  // The platform's keys for the window menu and for a context menu.
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this), &QShortcut::activated, this,
          [this] { m_systemMenu->popup(mapToGlobal(QPoint(0, 0))); });
  connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated, this,
          &CTavrindataprocessorDlg::OpenContextMenuFromKeyboard);
}

void CTavrindataprocessorDlg::OnFocusChanged(QWidget* now) {
  if (now == nullptr || now->window() != this || qobject_cast<QPushButton*>(now) != nullptr) return;
  for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) button->setDefault(false);
}

void CTavrindataprocessorDlg::OpenContextMenuFromKeyboard() {
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  const QPoint at = target->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  // Unhandled, it travels up to the dialog, whose menu is the window menu.
  QApplication::sendEvent(target, &event);
}

void CTavrindataprocessorDlg::CentreOnScreen() {
  QWindow* native = windowHandle();
  if (native == nullptr || native->screen() == nullptr) return;
  const QRect area = native->screen()->availableGeometry();
  m_centredFrame = native->frameMargins();  // as far as the platform has told
  const QSize outer = size().grownBy(m_centredFrame);
  native->setFramePosition(
      QPoint(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2));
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

bool CTavrindataprocessorDlg::OnInitDialog() {
  DoDataExchange();
  ConnectMessageMap();

  m_systemMenu = new QMenu(this);
  m_systemMenu->addAction(QStringLiteral("Minimize"), this, [this] { OnSysCommand(SC_MINIMIZE, 0); });
  m_systemMenu->addAction(QStringLiteral("Close"), this, [this] { OnSysCommand(SC_CLOSE, 0); });
  m_systemMenu->addSeparator();
  m_systemMenu->addAction(QString::fromUtf8("关于 Tavrin data processor(&A)..."), this,
                          [this] { OnSysCommand(IDM_ABOUTBOX, 0); });

  setWindowIcon(m_icon);
  m_convertOnOpen->setChecked(true);
  m_showLabel->setChecked(true);

  // The cursor sliders: channels 1..1024, one per arrow key, ten per page.
  for (const auto& [slider, position] : {std::pair{m_cursorA, 1}, std::pair{m_cursorB, 1024}}) {
    slider->setRange(1, 1024);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setValue(position);
  }
  m_cursorAPos->setText(QString::number(m_cursorA->value()));
  m_cursorBPos->setText(QString::number(m_cursorB->value()));

  // The first tab stop takes the focus: Exit.
  Control<QPushButton>(*this, IDC_EXIT)->setFocus();
  return true;
}

void CTavrindataprocessorDlg::OnSysCommand(unsigned code, long) {
  switch (code & 0xFFF0u) {
    case IDM_ABOUTBOX:
      OnBnClickedAbout();
      break;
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

void CTavrindataprocessorDlg::OnBnClickedAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

void CTavrindataprocessorDlg::OnBnClickedExit() { done(-1); }

void CTavrindataprocessorDlg::Dispatch(void (CTavrindataprocessorDlg::*handler)()) {
  try {
    (this->*handler)();
  } catch (const FileException& e) {
    m_messageBox(QStringLiteral("An error occurred with the file\n%1\n\n%2.")
                     .arg(FromUtf16(e.FileName()), QString::fromStdString(e.Cause())));
  } catch (const std::bad_alloc&) {
    // The command ends; the window and what it shows stay as they were.
    m_messageBox(QStringLiteral("Not enough memory"));
  }
}

void CTavrindataprocessorDlg::OnBnClickedOpen() {
  const std::optional<QString> chosen = m_fileDialog();
  if (!chosen) return;
  const std::u16string path = chosen->toStdU16String();
  // The path shows before the file is opened, so a refused file is named too.
  m_filePath->setText(*chosen);
  m_filePath->setCursorPosition(0);  // show the path from its beginning
  m_graphCurrent = false;            // the spectrum may change from here on
  m_summaryCurrent = false;

  switch (LoadSpectrumFile(path)) {
    case LoadOutcome::CannotOpen:
      m_messageBox(QStringLiteral("Unable to open file!"));
      return;
    case LoadOutcome::WrongLength:
      m_messageBox(QStringLiteral("The length of the file is not right!"));
      return;
    case LoadOutcome::Loaded:
      break;
  }
  m_graphFrame->SetSpectrumFile(*chosen);  // "Save Graph As..." proposes a name beside it
  m_upperEdgeLabel->setText(QStringLiteral("Upper edge = %1").arg(Spectrum.upperEdge));
  m_duration->setText(QString::number(Spectrum.words[0]));
  const std::u16string listing = FormatRawListing(Spectrum.words);
  m_rawData->setPlainText(ForDisplay(listing));

  if (m_convertOnOpen->isChecked() &&
      WriteConversionFile(path, Spectrum.words[0], listing) == WriteOutcome::CannotCreate) {
    m_messageBox(QStringLiteral("Unable to write file!"));
    return;
  }
  DrawGraph();
}

void CTavrindataprocessorDlg::OnGraphOptionClicked() { DrawGraph(); }

namespace {

// A box is set (and so repainted) only when its text changes.
void SetTextIfChanged(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

}  // namespace

void CTavrindataprocessorDlg::OnCustomDrawCursorA() {
  SetTextIfChanged(m_cursorAPos, QString::number(m_cursorA->value()));
  MoveGraphCursors();
}

void CTavrindataprocessorDlg::OnCustomDrawCursorB() {
  SetTextIfChanged(m_cursorBPos, QString::number(m_cursorB->value()));
  MoveGraphCursors();
}

void CTavrindataprocessorDlg::MoveGraphCursors() {
  if (!Spectrum.loaded) return;
  const GraphOptions options = CurrentGraphOptions();
  const GraphOptions& drawn = m_graph.Options();
  const QSize size = m_graphFrame->DevicePictureSize();
  if (!m_graphCurrent || options.grid != drawn.grid || options.ticks != drawn.ticks ||
      options.joined != drawn.joined || size != QSize(m_graph.Width(), m_graph.Height())) {
    DrawGraph();
    return;
  }
  const CursorGraph::Columns changed =
      m_graph.MoveCursors(m_graphFrame->PicturePixels(), options.cursorA, options.cursorB);
  for (int i = 0; i < changed.count; ++i) m_graphFrame->ColumnChanged(changed.x[i]);
  UpdateRegionSummary();
}

void CTavrindataprocessorDlg::DrawGraph() {
  if (!Spectrum.loaded) return;
  // The picture has the frame's size in device pixels.
  const QSize size = m_graphFrame->DevicePictureSize();
  const int width = size.width();
  const int height = size.height();
  if (width <= 0 || height <= 0) return;  // a frame with no area has nothing to show
  m_graph.Render(Spectrum, CurrentGraphOptions(), width, height);
  QImage picture(width, height, QImage::Format_RGB32);  // rows of exactly `width` pixels
  if (picture.isNull()) return;                         // no memory for it
  m_graph.DrawPicture(reinterpret_cast<Color*>(picture.bits()));
  m_graphFrame->SetPicture(std::move(picture));
  m_graphCurrent = true;
  UpdateRegionSummary();
}

GraphOptions CTavrindataprocessorDlg::CurrentGraphOptions() const {
  return {m_showGrid->isChecked(), m_showLabel->isChecked(), m_connectPoints->isChecked(), m_cursorA->value(),
          m_cursorB->value()};
}

void CTavrindataprocessorDlg::UpdateRegionSummary() {
  const int a = m_cursorA->value();
  const int b = m_cursorB->value();
  if (m_summaryCurrent && a == m_summaryA && b == m_summaryB) return;
  // Most steps change a few of the lines: only those are laid out again.
  ReplaceChangedLines(*m_result, ForDisplay(FormatRegionSummary(a, b, Spectrum)));
  m_summaryA = a;
  m_summaryB = b;
  m_summaryCurrent = true;
}

void CTavrindataprocessorDlg::accept() { done(IDOK); }

void CTavrindataprocessorDlg::reject() { done(IDCANCEL); }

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

void CTavrindataprocessorDlg::contextMenuEvent(QContextMenuEvent* event) { m_systemMenu->popup(event->globalPos()); }

bool CTavrindataprocessorDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    if (watched == m_cursorA) OnCustomDrawCursorA();
    if (watched == m_cursorB) OnCustomDrawCursorB();
  } else if (event->type() == QEvent::KeyPress && (watched == m_result || watched == m_rawData)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
