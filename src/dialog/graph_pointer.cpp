// Cursors placed by other means than their sliders: the pointer on the graph
// (a press takes the nearer cursor to the channel under it, a drag keeps
// moving it; with Shift, A stays at the press and B follows) and the Set
// Cursors box. Each moves a slider as a key would. And the readout of the
// channel under the pointer.
#include "dialog/main_dialog.h"
#include "dialog/pointer_readout.h"
#include "dialog/resource.h"
#include "dialog/set_cursors_dialog.h"
#include "tavrin/coordinates.h"
#include "tavrin/cursor_column.h"
#include "tavrin/spectrum.h"

namespace tavrin {

void MainDialog::OnGraphPress(std::int32_t column, bool bothCursors) {
  const std::int32_t width = m_view.GraphDeviceSize().width;
  if (width <= 0) return;
  if (bothCursors) {
    // A stays where the drag starts; B follows the pointer from there.
    const std::int32_t channel = ChannelAtColumn(column);
    MoveCursorTo(IDC_CURSOR_A, channel);
    m_draggedCursor = IDC_CURSOR_B;
    MoveCursorTo(IDC_CURSOR_B, channel);
    return;
  }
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

void MainDialog::OnGraphHover(std::int32_t column) {
  if (!Spectrum.loaded || m_view.GraphDeviceSize().width <= 0) {
    OnGraphLeave();
    return;
  }
  const std::int32_t channel = ChannelAtColumn(column);
  // Said again at every move, even when the text stays: the tip goes with the pointer.
  m_pointerTip = PointerReadout(channel, Spectrum.words[channel], m_calibration);
  m_view.ShowPointerTip(m_pointerTip);
}

void MainDialog::OnGraphLeave() {
  if (m_pointerTip.empty()) return;
  m_pointerTip.clear();
  m_view.ShowPointerTip(m_pointerTip);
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
