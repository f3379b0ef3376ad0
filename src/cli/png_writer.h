#pragma once

#include <string>

namespace tavrin {
class Canvas;
}

// Saves the canvas's pixels, unchanged, as an opaque RGB PNG. On failure
// returns false with the reason in `error`.
bool WritePng(const tavrin::Canvas& canvas, const std::u16string& path, std::string& error);
