#pragma once

#include <cstdint>
#include <optional>

#include "dialog/dialog_view.h"
#include "tavrin/windows_api.h"

// The Set Cursors box on Windows: the platform's dialog from the box's
// template, its behaviour the dialog layer's SetCursorsDialog. The chosen
// positions, or nothing when cancelled.
std::optional<tavrin::CursorPair> RunSetCursorsBox(HINSTANCE instance, HWND owner, std::int32_t cursorA,
                                                   std::int32_t cursorB);
