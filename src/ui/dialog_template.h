#pragma once

#include <cstddef>

// A dialog described as data: its controls in template order (which is also
// creation, z and tab order), placed in dialog units of the dialog's font.

enum class ControlKind { GroupBox, PushButton, CheckBox, BlackFrame, Edit, MultiLineEdit, Text, Slider, Icon };

// What a control's styles ask for.
enum ControlFlag : unsigned {
  kTabStop = 1u << 0,
  kDisabled = 1u << 1,
  kBorder = 1u << 2,
  kCentred = 1u << 3,         // text centred in an edit box
  kVerticalScroll = 1u << 4,  // a vertical scroll bar on a multi-line edit
  kRightAligned = 1u << 5,
  kDefaultButton = 1u << 6,
  kStaticEdge = 1u << 7,  // a sunken edge, for a thin rule
};

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* caption;  // UTF-8; "\n" breaks a line
  int x, y, width, height;
  unsigned flags;
};

struct DialogTemplate {
  const char* caption;
  int width, height;  // client area
  const ControlTemplate* controls;
  std::size_t controlCount;
};

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
