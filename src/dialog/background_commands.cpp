// The graph menu's background spectrum: loaded, subtracted or not, removed.
#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "tavrin/messages.h"
#include "tavrin/open_spectrum.h"

namespace tavrin {

std::optional<ScaledBackground> MainDialog::ScaledBackgroundNow() const {
  if (!m_background || !Spectrum.loaded) return std::nullopt;
  const Result<ScaledBackground> scaled = ScaleBackground(Spectrum.words, m_background->words);
  return scaled ? std::optional<ScaledBackground>(*scaled) : std::nullopt;
}

std::optional<ScaledBackground> MainDialog::SubtractedBackground() const {
  return m_subtractBackground ? ScaledBackgroundNow() : std::nullopt;
}

void MainDialog::OnLoadBackground() {
  // Any spectrum file, chosen as Open chooses one and read with its checks
  // and messages; a refused one leaves the background as it was.
  const std::optional<std::u16string> chosen = m_view.AskPathToOpen(SpectrumFileFilters());
  if (!chosen) return;
  SpectrumRecord background{};
  const OpenResult read = OpenSpectrumFile(*chosen, background, {false, false}, {}, m_openSpectrum);
  if (read.outcome != OpenOutcome::Opened) {
    m_view.ShowMessage(OpenMessage(read.outcome));
    return;
  }
  const Result<Ok> duration = CheckBackgroundDuration(background.words[0]);
  if (!duration) {
    m_view.ShowMessage(messages::UnusableBackground(*chosen, duration.Why()));
    return;
  }
  SetBackground(background, true);
}

void MainDialog::OnRemoveBackground() { SetBackground(std::nullopt, false); }

void MainDialog::OnSubtractBackground() {
  if (m_background) SetBackground(m_background, !m_subtractBackground);
}

void MainDialog::SetBackground(const std::optional<SpectrumRecord>& background, bool subtract) {
  ForgetPeaks();
  m_background = background;
  m_subtractBackground = background.has_value() && subtract;
  // Result keeps the gross counts; the picture, the report and the peaks change.
  DrawGraph();
  m_reportCurrent = false;
  UpdateReportWindow();
  UpdatePeakList();
}

}  // namespace tavrin
