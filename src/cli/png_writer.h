#pragma once

#include <string>

namespace tavrin {
class Canvas;
}

// Saves the canvas's pixels, unchanged, as an opaque RGB PNG. `path` is the
// file name's own bytes. On failure returns false with the reason in `error`.
bool WritePng(const tavrin::Canvas& canvas, const std::string& path, std::string& error);
