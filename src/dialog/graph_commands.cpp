// The graph menu's commands that change how the graph is seen.
#include "dialog/main_dialog.h"
#include "dialog/resource.h"

namespace tavrin {

std::optional<bool> MainDialog::CommandCheck(int id) const {
  if (id == ID_GRAPH_LOG_SCALE) return m_logScale;
  if (id == ID_GRAPH_REPORT_WINDOW) return m_view.IsReportWindowShown();
  return std::nullopt;
}

void MainDialog::OnLogarithmicScale() {
  m_logScale = !m_logScale;
  // Before any spectrum there is nothing to draw; the first picture follows the mark.
  DrawGraph();
}

}  // namespace tavrin
