#include "ui/dialog_builder.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QHeaderView>
#include <QVariant>

#include "ui/classic_group_box.h"
#include "ui/fixed_size_guard.h"
#include "ui/graph_frame.h"
#include "ui/report_view.h"
#include "ui/safe_text_edit.h"

using tavrin::ControlKind;
using tavrin::ControlTemplate;
using tavrin::DialogTemplate;

namespace {

// a * b / c rounded half away from zero, as dialog-unit conversion rounds.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

QWidget* CreateControl(QDialog& dialog, const ControlTemplate& control, const QIcon& icon, const DialogUnits& units) {
  const QString caption = FromView(control.caption);
  switch (control.kind) {
    case ControlKind::GroupBox:
      return new ClassicGroupBox(caption, &dialog);
    case ControlKind::PushButton: {
      auto* button = new QPushButton(caption, &dialog);
      button->setAutoDefault(true);  // drawn as the default button while focused
      button->setDefault((control.flags & tavrin::kDefaultButton) != 0);
      return button;
    }
    case ControlKind::CheckBox:
      return new QCheckBox(caption, &dialog);
    case ControlKind::BlackFrame:
      if (control.flags & tavrin::kStaticEdge) {
        auto* rule = new QFrame(&dialog);
        rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        return rule;
      }
      return new GraphFrame(&dialog);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(caption, &dialog);
      edit->setFrame((control.flags & tavrin::kBorder) != 0);
      if (control.flags & tavrin::kCentred) edit->setAlignment(Qt::AlignCenter);
      return edit;
    }
    case ControlKind::MultiLineEdit: {
      auto* edit = new SafeTextEdit(caption, &dialog);  // our paste path: see safe_text_edit.h
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->setTabChangesFocus(true);  // Tab moves on, as in any dialog box
      edit->setTabStopDistance(units.X(32));  // the classic edit box's tab stops
      edit->setVerticalScrollBarPolicy((control.flags & tavrin::kVerticalScroll) ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (!(control.flags & tavrin::kBorder)) edit->setFrameShape(QFrame::NoFrame);
      return edit;
    }
    case ControlKind::Text: {
      auto* label = new QLabel(caption, &dialog);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      const Qt::Alignment across = (control.flags & tavrin::kRightAligned) ? Qt::AlignRight
                                   : (control.flags & tavrin::kCentred)    ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
      label->setAlignment(across | Qt::AlignTop);
      return label;
    }
    case ControlKind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, &dialog);
      slider->setTickPosition(QSlider::NoTicks);
      return slider;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(&dialog);
      label->setPixmap(icon.pixmap(32, 32));  // the standard icon size; the control takes its size
      return label;
    }
    case ControlKind::ListView: {
      // Rows in columns, without a tree's indentation; several rows chosen
      // with Shift and Ctrl, as in the platform's lists.
      auto* list = new QTreeWidget(&dialog);
      list->setRootIsDecorated(false);
      list->setItemsExpandable(false);
      list->setUniformRowHeights(true);
      list->setAllColumnsShowFocus(true);
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->header()->setSectionsMovable(false);
      list->header()->setStretchLastSection(false);  // each column keeps its width
      if (!(control.flags & tavrin::kBorder)) list->setFrameShape(QFrame::NoFrame);
      return list;
    }
    case ControlKind::ReportView: {
      auto* view = new ReportView(&dialog);  // opaque, read-only, a tab stop of its own
      if (!(control.flags & tavrin::kBorder)) view->setFrameShape(QFrame::NoFrame);
      return view;
    }
  }
  return nullptr;
}

}  // namespace

int DialogUnits::X(int units) const { return MulDiv(units, baseX, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseY, 8); }
QRect DialogUnits::Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }

QFont DialogFont() {
  // Liberation Sans has the metrics of the classic dialog fonts and ships in
  // Debian; 12 pixels is 9 points at 96 dots per inch.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

DialogUnits DialogUnitsFor(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average of the 52 letters, rounded as the classic dialog manager does.
  return {(letters / 26 + 1) / 2, metrics.height()};
}

Qt::WindowFlags DialogWindowFlags(const DialogTemplate& dialogTemplate) {
  // A tool window has no taskbar entry and stays above the window it belongs to.
  Qt::WindowFlags flags = (dialogTemplate.toolWindow ? Qt::Tool : Qt::Dialog) | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialogTemplate.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

std::vector<BuiltControl> BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const QIcon& icon) {
  std::vector<BuiltControl> built;
  built.reserve(dialogTemplate.controlCount);
  dialog.setFont(DialogFont());
  dialog.setWindowTitle(FromView(dialogTemplate.caption));
  const DialogUnits units = DialogUnitsFor(dialog.font());
  for (std::size_t i = 0; i < dialogTemplate.controlCount; ++i) {
    const ControlTemplate& control = dialogTemplate.controls[i];
    QWidget* widget = CreateControl(dialog, control, icon, units);
    widget->setObjectName(QStringLiteral("control%1").arg(control.id));
    widget->setProperty("controlId", control.id);
    QRect rect = units.Rect(control.x, control.y, control.width, control.height);
    if (control.kind == ControlKind::Icon) rect.setSize(QSize(32, 32));
    widget->setGeometry(rect);
    widget->setEnabled(!(control.flags & tavrin::kDisabled));
    // Controls that repaint often paint their own background: being opaque,
    // they repaint alone, without the group box behind them.
    if (control.kind == ControlKind::Slider || control.kind == ControlKind::Edit ||
        control.kind == ControlKind::MultiLineEdit) {
      widget->setAutoFillBackground(true);
    }
    if (!(control.flags & tavrin::kTabStop)) widget->setFocusPolicy(Qt::NoFocus);
    built.push_back({&control, widget});
  }
  dialog.setFixedSize(units.X(dialogTemplate.width), units.Y(dialogTemplate.height));
  new FixedSizeGuard(dialog);
  return built;
}

QWidget* FindControl(const QWidget& dialog, int id) {
  return dialog.findChild<QWidget*>(QStringLiteral("control%1").arg(id), Qt::FindDirectChildrenOnly);
}
