#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog/modal_box.h"
#include "tavrin/calibration.h"

namespace tavrin {

// The Peak List's "Calibrate from Peaks..." box: a row for each peak, its
// centroid's channel and a box for its energy in keV. As energies are
// typed, the calibration through those typed so far (two or more) is fitted
// as --fit-calib fits it, each row shows how far it misses that peak, and
// the line under the rows tells the fit, or what it still needs. OK takes
// the fit through every peak, or names the box or the reason that keeps
// it from one, and the box stays open.
class CalibrateFromPeaksDialog final : public ModalBox {
 public:
  // The most peaks the box has rows for.
  static constexpr int kMaxPeaks = 9;

  // The peaks' centroids (channels), in the rows' order: from 2 to kMaxPeaks.
  explicit CalibrateFromPeaksDialog(const std::vector<double>& centroids);
  CalibrateFromPeaksDialog(const CalibrateFromPeaksDialog&) = delete;
  CalibrateFromPeaksDialog& operator=(const CalibrateFromPeaksDialog&) = delete;

  const DialogTemplate& Template() const override { return m_template; }
  bool OnInitDialog(BoxView& view) override;
  void OnOK(BoxView& view) override;
  void OnEditChange(BoxView& view, int id) override;

  // The calibration OK took; nothing until then.
  const std::optional<Calibration>& FittedCalibration() const { return m_fitted; }

 private:
  // The fit through the rows typed so far, and each row's residual, shown.
  void ShowFit(BoxView& view) const;

  std::vector<double> m_centroids;
  // The texts and controls the template points into, made once.
  std::vector<std::u16string> m_labels;
  std::vector<ControlTemplate> m_controls;
  DialogTemplate m_template{};
  std::optional<Calibration> m_fitted;
};

}  // namespace tavrin
