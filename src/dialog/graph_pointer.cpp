// Cursors placed by other means than their sliders: the pointer on the graph
// (a press takes the nearer cursor to the channel under it, a drag keeps
// moving it) and the Set Cursors box. Each moves a slider as a key would.
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "dialog/set_cursors_dialog.h"
#include "tavrin/coordinates.h"
#include "tavrin/cursor_column.h"

namespace tavrin {

void MainDialog::OnGraphPress(std::int32_t column) {
  const std::int32_t width = m_view.GraphDeviceSize().width;
  if (width <= 0) return;
  const auto distance = [&](int slider) {
    const std::int64_t d = std::int64_t{CursorX(m_view.SliderPosition(slider), width, m_range)} - column;
    return d < 0 ? -d : d;
  };
  m_draggedCursor = distance(IDC_CURSOR_A) <= distance(IDC_CURSOR_B) ? IDC_CURSOR_A : IDC_CURSOR_B;
  MoveCursorTo(m_draggedCursor, ChannelAtColumn(column));
}

void MainDialog::OnGraphDrag(std::int32_t column) {
  const std::int32_t width = m_view.GraphDeviceSize().width;
  if (m_draggedCursor == 0 || width <= 0) return;
  MoveCursorTo(m_draggedCursor, ChannelAtColumn(column));
}

std::int32_t MainDialog::ChannelAtColumn(std::int32_t column) const {
  return CursorAtColumn(column, m_view.GraphDeviceSize().width, m_range);
}

void MainDialog::OnGraphRelease() { m_draggedCursor = 0; }

void MainDialog::OnSetCursors() {
  SetCursorsDialog box(m_view.SliderPosition(IDC_CURSOR_A), m_view.SliderPosition(IDC_CURSOR_B), m_calibration);
  if (m_view.RunModalBox(box) != IDOK) return;
  MoveCursorTo(IDC_CURSOR_A, box.CursorA());
  MoveCursorTo(IDC_CURSOR_B, box.CursorB());
}

void MainDialog::MoveCursorTo(int slider, std::int32_t position) {
  if (m_view.SliderPosition(slider) == position) return;
  m_view.SetSliderPosition(slider, position);
  // A view may report the slider's paint only later: what the move changes
  // is drawn now, and that paint then finds nothing to do.
  OnNotifyCustomDraw(slider);
}

}  // namespace tavrin
