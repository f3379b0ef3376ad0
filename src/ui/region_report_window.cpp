#include "ui/region_report_window.h"

#include <QScreen>
#include <QWindow>

#include "dialog/placement.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "ui/app_icon.h"
#include "ui/dialog_builder.h"
#include "ui/report_view.h"

CRegionReportWnd::CRegionReportWnd(QWidget* owner)
    : QDialog(owner, DialogWindowFlags(tavrin::RegionReportDialogTemplate())) {
  BuildDialog(*this, tavrin::RegionReportDialogTemplate(), AppIcon());
  m_text = Control<ReportView>(*this, IDC_REGION_REPORT_TEXT);
  m_text->SetTabStop(DialogUnitsFor(font()).X(tavrin::kRegionReportTabStop));
  // Opened from the main window's menu, it leaves the keys there: the
  // cursors go on moving while it follows them.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void CRegionReportWnd::SetText(std::u16string_view text) {
  QString shown = FromView(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_text->SetText(shown);
}

void CRegionReportWnd::PlaceBesideOwner() { PlaceBeside(*this); }

void PlaceBeside(QDialog& window) {
  QWidget* owner = window.parentWidget();
  QWindow* native = owner != nullptr ? owner->windowHandle() : nullptr;
  if (native == nullptr || native->screen() == nullptr) return;
  const QRect area = native->screen()->availableGeometry();
  const QRect over = owner->frameGeometry();
  // The frame this window will get is not known before it is shown: the
  // owner's stands for it.
  const QMargins frame = native->frameMargins();
  const QSize outer = window.size().grownBy(frame);
  const tavrin::ScreenPoint at =
      tavrin::BesideWithin({over.x(), over.y(), over.width(), over.height()}, outer.width(), outer.height(),
                           {area.x(), area.y(), area.width(), area.height()});
  window.move(at.x, at.y);
}
