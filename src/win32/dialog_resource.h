#pragma once

#include <cstdint>
#include <vector>

#include "dialog/dialog_template.h"

// A dialog template of the platform's own (DLGTEMPLATEEX with its items),
// built in memory from the shared template data, for DialogBoxIndirectParamW.
// The dialog's font is the shell dialog font (DS_SHELLFONT), so its dialog
// units are the platform's own; styles and identifiers are the design's.
std::vector<std::uint16_t> BuildDialogResource(const tavrin::DialogTemplate& dialog);

// The window and extended styles a control of the template gets.
struct ControlStyles {
  std::uint32_t style;
  std::uint32_t exStyle;
};
ControlStyles StylesOf(const tavrin::ControlTemplate& control);
