// The graph menu's commands that change how the graph is seen, and the
// energy calibration it is read in.
#include "dialog/dialog_template.h"
#include "dialog/energy_calibration_dialog.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"

namespace tavrin {

std::optional<bool> MainDialog::CommandCheck(int id) const {
  if (id == ID_GRAPH_LOG_SCALE) return m_logScale;
  if (id == ID_GRAPH_REPORT_WINDOW) return m_view.IsReportWindowShown();
  if (id == ID_GRAPH_SUBTRACT_BACKGROUND) return m_subtractBackground;
  if (id == ID_GRAPH_PEAK_LIST) return m_view.IsPeakListWindowShown();
  return std::nullopt;
}

bool MainDialog::OnGraphMenuKey(KeyChord chord) {
  const int command = CommandOfKey(GraphMenuTemplate(), chord);
  if (command == 0) return false;
  // A greyed command's key is taken and does nothing, as its item would.
  if (IsCommandEnabled(command)) OnCommand(command);
  return true;
}

void MainDialog::OnLogarithmicScale() { SetLogarithmicScale(!m_logScale); }

void MainDialog::SetLogarithmicScale(bool logarithmic) {
  m_logScale = logarithmic;
  // Before any spectrum there is nothing to draw; the first picture follows the mark.
  DrawGraph();
}

void MainDialog::OnEnergyCalibration() {
  // Kept only in this window, until the program ends.
  EnergyCalibrationDialog box(m_calibration);
  if (m_view.RunModalBox(box) != IDOK) return;
  SetEnergyCalibration(box.TakenCalibration());
}

void MainDialog::SetEnergyCalibration(const std::optional<Calibration>& calibration) {
  m_calibration = calibration;
  // The picture is in channels and stays as it is, but for the reference
  // lines, which move with the energies; the report, the Peak List and the
  // texts under the graph show keV.
  PlaceReferenceLinesNow();
  if (!m_referenceNuclides.empty()) DrawGraph();
  m_reportCurrent = false;
  UpdateAxisTexts();
  UpdateReportWindow();
  UpdatePeakList();
}

}  // namespace tavrin
