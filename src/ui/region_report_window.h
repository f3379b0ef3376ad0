#pragma once

#include <QDialog>
#include <string_view>

class ReportView;

// Moves a tool window of the main window beside its owner's frame, on its
// right where the screen has room, else on its left, within the screen's
// free area.
void PlaceBeside(QDialog& window);

// The Region Report window on Qt: a tool window of the main window (no
// taskbar entry of its own), built from its template, holding one read-only
// text. Its close box and Esc hide it; the main window's behaviour asks
// whether it is shown and gives it its text.
class CRegionReportWnd : public QDialog {
 public:
  explicit CRegionReportWnd(QWidget* owner);

  // The text, only its changed cells laid out and repainted again.
  void SetText(std::u16string_view text);
  // Beside the owner's frame, on its right where the screen has room, else
  // on its left, within the screen's free area.
  void PlaceBesideOwner();

 private:
  ReportView* m_text = nullptr;
};
