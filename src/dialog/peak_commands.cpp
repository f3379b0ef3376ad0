// The peaks found in the spectrum shown: the Peak List window, the cursors
// put around a peak (a row chosen, Next Peak, Previous Peak), and the
// calibration through the peaks selected.
#include "dialog/main_dialog.h"
#include "dialog/peak_list_window.h"
#include "dialog/resource.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/peak_marks.h"

namespace tavrin {

const std::vector<Peak>& MainDialog::Peaks() const {
  if (!m_peaksCurrent) {
    if (Spectrum.loaded) {
      const std::optional<ScaledBackground> background = SubtractedBackground();
      m_peaks = SearchShownPeaks(Spectrum, background ? &*background : nullptr).peaks;
    } else {
      m_peaks.clear();
    }
    m_peaksCurrent = true;
  }
  return m_peaks;
}

void MainDialog::ForgetPeaks() {
  m_peaksCurrent = false;
  m_surroundedPeak.reset();
}

void MainDialog::OnPeakList() {
  if (m_view.IsPeakListWindowShown()) {
    m_view.ShowPeakListWindow(false);
  } else {
    // Whatever it showed when it was hidden, it shows what is current now.
    m_listCurrent = false;
    m_view.ShowPeakListWindow(true);
    UpdatePeakList();
  }
  DrawGraph();  // the marks come or go with the list
}

void MainDialog::OnPeakListHidden() { DrawGraph(); }

void MainDialog::UpdatePeakList() {
  if (!m_view.IsPeakListWindowShown()) return;
  PeakListTable table = PeakListRows(Peaks(), m_calibration, BuiltInNuclideLibrary());
  if (m_listCurrent && table == m_listShown) return;
  m_view.SetPeakList(table);
  m_listShown = std::move(table);
  m_listCurrent = true;
  // New rows come with none selected.
  m_view.EnablePeakListControl(ID_PEAKS_CALIBRATE, false);
}

void MainDialog::OnPeakChosen(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= Peaks().size()) return;
  SurroundPeak(static_cast<std::size_t>(row));
}

void MainDialog::OnPeakSelectionChanged() {
  m_view.EnablePeakListControl(ID_PEAKS_CALIBRATE, IsCommandEnabled(ID_PEAKS_CALIBRATE));
}

void MainDialog::OnNextPeak() {
  if (const std::optional<std::size_t> next = NeighbourPeak(true)) SurroundPeak(*next);
}

void MainDialog::OnPreviousPeak() {
  if (const std::optional<std::size_t> previous = NeighbourPeak(false)) SurroundPeak(*previous);
}

std::optional<std::size_t> MainDialog::NeighbourPeak(bool next) const {
  const std::vector<Peak>& peaks = Peaks();
  if (peaks.empty()) return std::nullopt;
  const std::int32_t a = m_view.SliderPosition(IDC_CURSOR_A);
  const std::int32_t b = m_view.SliderPosition(IDC_CURSOR_B);
  const std::int32_t left = a < b ? a : b;
  const std::int32_t right = a < b ? b : a;
  // The members of a multiplet share their region: which of them the
  // cursors stand around is remembered.
  if (m_surroundedPeak && *m_surroundedPeak < peaks.size()) {
    const Peak& at = peaks[*m_surroundedPeak];
    if (at.left == left && at.right == right) {
      const std::size_t k = *m_surroundedPeak;
      if (next) return k + 1 < peaks.size() ? std::optional<std::size_t>(k + 1) : std::nullopt;
      return k > 0 ? std::optional<std::size_t>(k - 1) : std::nullopt;
    }
  }
  if (next) {
    for (std::size_t k = 0; k < peaks.size(); ++k) {
      if (peaks[k].centroid > left) return k;
    }
    return std::nullopt;
  }
  for (std::size_t k = peaks.size(); k-- > 0;) {
    if (peaks[k].centroid < right) return k;
  }
  return std::nullopt;
}

void MainDialog::SurroundPeak(std::size_t index) {
  const Peak& peak = Peaks()[index];
  MoveCursorTo(IDC_CURSOR_A, peak.left);
  MoveCursorTo(IDC_CURSOR_B, peak.right);
  m_surroundedPeak = index;
  if (m_view.IsPeakListWindowShown()) m_view.SelectPeakRow(static_cast<int>(index));
}

std::vector<double> MainDialog::SelectedPeakCentroids() const {
  std::vector<double> centroids;
  if (!m_view.IsPeakListWindowShown()) return centroids;
  const std::vector<Peak>& peaks = Peaks();
  for (const int row : m_view.SelectedPeakRows()) {
    if (row >= 0 && static_cast<std::size_t>(row) < peaks.size()) {
      centroids.push_back(peaks[static_cast<std::size_t>(row)].centroid);
    }
  }
  return centroids;
}

void MainDialog::OnCalibrateFromPeaks() {
  const std::vector<double> centroids = SelectedPeakCentroids();
  if (centroids.size() >= 2) CalibrateFromPeaks(centroids);
}

}  // namespace tavrin
