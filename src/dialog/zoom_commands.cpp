// The channels the graph shows: Zoom to Cursors and Full Spectrum, the wheel,
// a pan, and the view following a cursor; and the texts that name the
// shown range ("Upper edge" and the three under the graph).
#include "dialog/axis_texts.h"
#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "tavrin/channel_range.h"
#include "tavrin/cursor_column.h"
#include "tavrin/messages.h"

namespace tavrin {

namespace {

constexpr int kAxisTexts[3] = {IDC_AXIS_FIRST, IDC_AXIS_MIDDLE, IDC_AXIS_LAST};

// A text's caption in the window's template: what it shows at start.
std::u16string_view TemplateCaption(int id) {
  const DialogTemplate& main = MainDialogTemplate();
  for (std::size_t i = 0; i < main.controlCount; ++i) {
    if (main.controls[i].id == id) return main.controls[i].caption;
  }
  return {};
}

}  // namespace

void MainDialog::OnZoomToCursors() {
  if (!m_hasPicture) return;
  SetShownRange(ShownRange(m_view.SliderPosition(IDC_CURSOR_A), m_view.SliderPosition(IDC_CURSOR_B)));
}

void MainDialog::OnFullSpectrum() { SetShownRange({}); }

void MainDialog::OnGraphWheel(std::int32_t column, std::int32_t notches) {
  if (!m_hasPicture || notches == 0) return;
  SetShownRange(ZoomAround(m_range, ChannelAtColumn(column), notches));
}

void MainDialog::OnGraphPanStart(std::int32_t column) {
  if (!m_hasPicture || m_range.IsFull()) return;
  m_panning = true;
  m_panFrom = m_range;
  m_panChannel = ChannelAtColumn(column);
}

void MainDialog::OnGraphPanDrag(std::int32_t column) {
  if (!m_panning) return;
  // Measured on the range the pan started from, so the pointer's channel
  // does not shift under it as the range moves.
  const std::int32_t under = CursorAtColumn(column, m_view.GraphDeviceSize().width, m_panFrom);
  SetShownRange(Pan(m_panFrom, m_panChannel - under));
}

void MainDialog::OnGraphPanEnd() { m_panning = false; }

void MainDialog::SetShownRange(const ChannelRange& range) {
  if (range == m_range) return;
  m_range = range;
  DrawGraph();  // the texts follow the picture
  UpdateAxisTexts();
}

void MainDialog::FollowCursor(std::int32_t position, std::int32_t before) {
  if (position == before || m_range.IsFull() || !Spectrum.loaded) return;
  // The picture follows at the slider's paint: its range is no longer the drawn one.
  m_range = Follow(m_range, position);
}

void MainDialog::UpdateAxisTexts() {
  if (Spectrum.loaded) {
    const std::int32_t upperEdge = RangeUpperEdge(Spectrum, m_range);
    if (m_upperEdgeShown != upperEdge) {
      m_view.SetText(IDC_UPPER_EDGE, messages::UpperEdge(upperEdge));
      m_upperEdgeShown = upperEdge;
    }
  }
  const std::optional<std::array<std::u16string, 3>> texts =
      GraphAxisTexts(m_range, m_calibration, m_view.GraphDeviceSize().width);
  for (std::size_t i = 0; i < 3; ++i) {
    // An empty text stands for the template's own.
    const std::u16string_view wanted = texts ? std::u16string_view((*texts)[i]) : std::u16string_view();
    if (wanted == m_axisShown[i]) continue;
    m_view.SetText(kAxisTexts[i], wanted.empty() ? TemplateCaption(kAxisTexts[i]) : wanted);
    m_axisShown[i] = std::u16string(wanted);
  }
}

}  // namespace tavrin
