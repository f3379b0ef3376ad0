#pragma once

#include <optional>

#include "dialog/modal_box.h"
#include "tavrin/calibration.h"

namespace tavrin {

// The graph menu's "Energy Calibration..." box: a0, a1 and a2 of
// E(n) = a0 + a1 n + a2 n^2 (keV) in three boxes.
const DialogTemplate& EnergyCalibrationDialogTemplate();

// The box's behaviour. It opens with the calibration set (each coefficient
// the shortest number that reads back the same), or empty. OK takes a good
// calibration (an empty a2 is 0), or none when all three boxes are empty;
// anything else gets a message naming the box and why, and the box stays
// open with that box focused.
class EnergyCalibrationDialog final : public ModalBox {
 public:
  explicit EnergyCalibrationDialog(const std::optional<Calibration>& calibration) : m_calibration(calibration) {}

  const DialogTemplate& Template() const override { return EnergyCalibrationDialogTemplate(); }
  bool OnInitDialog(BoxView& view) override;
  void OnOK(BoxView& view) override;

  // The calibration OK took (the starting one until then); nothing: none.
  const std::optional<Calibration>& TakenCalibration() const { return m_calibration; }

 private:
  std::optional<Calibration> m_calibration;
};

}  // namespace tavrin
