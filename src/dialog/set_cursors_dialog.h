#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/modal_box.h"
#include "tavrin/calibration.h"

namespace tavrin {

// The graph menu's "Set Cursors..." box: two boxes holding the cursors'
// positions, typed into and taken by OK.
const DialogTemplate& SetCursorsDialogTemplate();

// What a box may hold: a channel 1..1024, or, while a calibration is set, an
// energy followed by "keV" (any case, spaces between allowed), which stands
// for the channel whose energy is nearest (the smaller of two as near).
// Spaces around it are allowed.
struct CursorInput {
  std::optional<std::int32_t> channel;  // set when the text is a good position
  // Refused because it is an energy and no calibration is set.
  bool needsCalibration = false;
};
CursorInput ParseCursorInput(std::u16string_view text, const std::optional<Calibration>& calibration = std::nullopt);

// The channel 1..1024 whose energy is nearest to `energy` (keV), the smaller
// one when two are as near; an energy beyond the calibrated range is
// nearest to the end it lies past.
std::int32_t NearestChannel(const Calibration& calibration, double energy);

// The box's behaviour. OK takes both boxes, or names the first that holds
// no position in a message and keeps the box open with that box focused.
class SetCursorsDialog final : public ModalBox {
 public:
  SetCursorsDialog(std::int32_t cursorA, std::int32_t cursorB,
                   const std::optional<Calibration>& calibration = std::nullopt)
      : m_cursorA(cursorA), m_cursorB(cursorB), m_calibration(calibration) {}

  const DialogTemplate& Template() const override { return SetCursorsDialogTemplate(); }
  // The boxes show the positions.
  bool OnInitDialog(BoxView& view) override;
  void OnOK(BoxView& view) override;

  // The positions OK took (the starting ones until then).
  std::int32_t CursorA() const { return m_cursorA; }
  std::int32_t CursorB() const { return m_cursorB; }

 private:
  std::int32_t m_cursorA;
  std::int32_t m_cursorB;
  std::optional<Calibration> m_calibration;
};

}  // namespace tavrin
