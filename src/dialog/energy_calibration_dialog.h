#pragma once

#include <optional>
#include <string>

#include "dialog/modal_box.h"
#include "tavrin/calibration.h"

namespace tavrin {

// The graph menu's "Energy Calibration..." box: a0, a1 and a2 of
// E(n) = a0 + a1 n + a2 n^2 (keV) in three boxes, and "Load..." and
// "Save..." for a calibration file.
const DialogTemplate& EnergyCalibrationDialogTemplate();

// The calibration file's choices in the file dialogs: "Calibration
// File(*.calib)", then every file for Load.
const FileFilters& CalibrationFileFilters();

// The box's behaviour. It opens with the calibration set (each coefficient
// the shortest number that reads back the same), or empty. OK takes a good
// calibration (an empty a2 is 0), or none when all three boxes are empty;
// anything else gets a message naming the box and why, and the box stays
// open with that box focused.
//
// "A0,A1,A2" as --fit-calib prints it (spaces or tabs around the numbers,
// or only spaces or tabs between them) pasted into any box fills all
// three: a box whose text becomes three such numbers by an edit that puts
// in more than one character (a key puts in one). Load fills them from a calibration file, for OK to take; Save
// writes what they hold, read as OK reads it, to a calibration file. A file
// that cannot be read or written, or that holds no usable calibration, gets
// a message naming it, and the boxes stay as they were.
class EnergyCalibrationDialog final : public ModalBox {
 public:
  explicit EnergyCalibrationDialog(const std::optional<Calibration>& calibration) : m_calibration(calibration) {}

  const DialogTemplate& Template() const override { return EnergyCalibrationDialogTemplate(); }
  bool OnInitDialog(BoxView& view) override;
  void OnOK(BoxView& view) override;
  void OnCommand(BoxView& view, int id) override;
  void OnEditChange(BoxView& view, int id) override;

  // The calibration OK took (the starting one until then); nothing: none.
  const std::optional<Calibration>& TakenCalibration() const { return m_calibration; }

 private:
  // The boxes' calibration as OK reads it: false after refusing it (the
  // message shown, the box at fault focused); `read` is nothing when all
  // three boxes are empty.
  bool ReadBoxes(BoxView& view, std::optional<Calibration>& read) const;
  // Puts the calibration's shortest numbers into the boxes.
  void Show(BoxView& view, const Calibration& calibration);
  void SetBox(BoxView& view, int index, const std::u16string& text);
  void OnLoad(BoxView& view);
  void OnSave(BoxView& view);

  std::optional<Calibration> m_calibration;
  // What each box held at its last change: a change's new text is told
  // from a key typed by what differs.
  std::u16string m_shown[3];
  // The file last loaded or saved, which Save proposes.
  std::u16string m_file;
};

}  // namespace tavrin
