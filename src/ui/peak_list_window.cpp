#include "ui/peak_list_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "ui/region_report_window.h"

CPeakListWnd::CPeakListWnd(QWidget* owner, tavrin::MainDialog& dialog)
    : QDialog(owner, DialogWindowFlags(tavrin::PeakListDialogTemplate())), m_dialog(dialog) {
  BuildDialog(*this, tavrin::PeakListDialogTemplate(), AppIcon());
  m_list = Control<QTreeWidget>(*this, IDC_PEAK_LIST);
  // Enter on a row chooses it here, before the dialog takes it for its own.
  m_list->installEventFilter(this);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { m_dialog.OnPeakChosen(m_list->indexOfTopLevelItem(item)); });
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { m_dialog.OnPeakSelectionChanged(); });
  connect(Control<QPushButton>(*this, ID_PEAKS_CALIBRATE), &QPushButton::clicked, this,
          [this] { m_dialog.OnCommand(ID_PEAKS_CALIBRATE); });
  // Opened from the main window's menu, it leaves the keys there.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void CPeakListWnd::SetList(const tavrin::PeakListTable& table) {
  const QSignalBlocker quiet(m_list);  // the rows come unselected: nothing to report
  const int columns = static_cast<int>(table.columns.size());
  // The header is laid out again only when the columns change (a
  // calibration set or removed), not at every open.
  bool sameColumns = m_list->columnCount() == columns;
  for (int c = 0; sameColumns && c < columns; ++c) {
    sameColumns = m_list->headerItem()->text(c) == FromView(table.columns[static_cast<std::size_t>(c)].title);
  }
  if (!sameColumns) {
    const DialogUnits units = DialogUnitsFor(font());
    QStringList titles;
    for (const tavrin::PeakListColumn& column : table.columns) titles << FromView(column.title);
    m_list->setColumnCount(columns);
    m_list->setHeaderLabels(titles);
    for (int c = 0; c < columns; ++c) {
      const tavrin::PeakListColumn& column = table.columns[static_cast<std::size_t>(c)];
      m_list->setColumnWidth(c, units.X(column.width));
      m_list->headerItem()->setTextAlignment(c, (column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
  }
  m_list->clearSelection();
  // The rows there are keep their items, and only cells whose text changed
  // are written: a new spectrum's list costs its changes, not a new list.
  const int rows = static_cast<int>(table.rows.size());
  while (m_list->topLevelItemCount() > rows) delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
  QList<QTreeWidgetItem*> added;
  for (int r = 0; r < rows; ++r) {
    const bool fresh = r >= m_list->topLevelItemCount();
    QTreeWidgetItem* item = fresh ? new QTreeWidgetItem : m_list->topLevelItem(r);
    const std::vector<std::u16string>& row = table.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < columns; ++c) {
      const QString text = static_cast<std::size_t>(c) < row.size() ? FromView(row[static_cast<std::size_t>(c)]) : QString();
      if (item->text(c) != text) item->setText(c, text);
      // A column's alignment is its place's: set on a new item or new columns.
      if (fresh || !sameColumns) {
        const bool numeric = table.columns[static_cast<std::size_t>(c)].numeric;
        item->setTextAlignment(c, (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      }
    }
    if (fresh) added.append(item);
  }
  m_list->addTopLevelItems(added);
}

void CPeakListWnd::SelectRow(int row) {
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  if (item == nullptr) return;
  m_list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_list->scrollToItem(item);
}

std::vector<int> CPeakListWnd::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0, n = m_list->topLevelItemCount(); i < n; ++i) {
    if (m_list->topLevelItem(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

void CPeakListWnd::EnableControl(int id, bool enabled) {
  if (QWidget* control = FindControl(*this, id)) control->setEnabled(enabled);
}

void CPeakListWnd::PlaceBesideOwner() { PlaceBeside(*this); }

void CPeakListWnd::reject() {
  hide();
  m_dialog.OnPeakListHidden();
}

bool CPeakListWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      if (QTreeWidgetItem* current = m_list->currentItem()) m_dialog.OnPeakChosen(m_list->indexOfTopLevelItem(current));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
