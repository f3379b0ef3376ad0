#pragma once

#include <QDialog>
#include <vector>

#include "dialog/peak_list_window.h"

class QTreeWidget;

namespace tavrin {
class MainDialog;
}

// The Peak List window on Qt: a tool window of the main window built from
// its template, a list of the peaks (a row each, several selectable) and
// the "Calibrate from Peaks..." button. A row chosen (Enter on it, a double
// click), a change of the rows selected and the button go to the main
// window's behaviour; its close box and Esc hide it and tell the behaviour.
class CPeakListWnd : public QDialog {
 public:
  CPeakListWnd(QWidget* owner, tavrin::MainDialog& dialog);

  void SetList(const tavrin::PeakListTable& table);
  void SelectRow(int row);
  std::vector<int> SelectedRows() const;
  void EnableControl(int id, bool enabled);
  // Beside the owner's frame, as the Region Report window opens.
  void PlaceBesideOwner();
  QTreeWidget* List() const { return m_list; }

  // Esc, the close box.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  tavrin::MainDialog& m_dialog;
  QTreeWidget* m_list = nullptr;
};
