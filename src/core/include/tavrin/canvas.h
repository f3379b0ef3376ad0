#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tavrin {

// 0xFFRRGGBB: opaque, and laid out as Qt's RGB32 images expect.
using Color = std::uint32_t;

constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (static_cast<Color>(r) << 16) | (static_cast<Color>(g) << 8) | b;
}

enum class PenStyle { Solid, Dot };

struct Pen {
  PenStyle style;
  int width;  // pixels across the stroke, 1 or more
  Color color;
};

// An off-screen picture of W x H pixels with the few drawing operations the
// graph needs. Everything outside the picture is clipped silently; any 32-bit
// coordinate is accepted, and work stays bounded by the picture's size.
class Canvas {
 public:
  // A negative size is taken as 0. Pixels are 0 until painted. The memory is
  // only cleared if something reads or paints part of it before a fill of
  // the whole canvas, so a picture that starts with a full fill (every graph
  // does) is written once, not twice.
  Canvas(std::int32_t width, std::int32_t height);

  std::int32_t Width() const { return m_width; }
  std::int32_t Height() const { return m_height; }
  // Row-major, Width() pixels per row.
  const Color* Pixels() const {
    Clear();
    return m_pixels.get();
  }
  // The same, to change in place.
  Color* Pixels() {
    Clear();
    return m_pixels.get();
  }
  Color PixelAt(std::int32_t x, std::int32_t y) const;

  // Paints the rectangle and makes its colour the background that fills the
  // gaps of dotted lines.
  void FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color);
  void SelectPen(const Pen& pen) { m_pen = pen; }
  void MoveTo(std::int32_t x, std::int32_t y);
  // Strokes from the current position towards (x, y): the start pixel is set,
  // the end pixel is not, and (x, y) becomes the current position.
  void LineTo(std::int32_t x, std::int32_t y);
  void SetPixel(std::int32_t x, std::int32_t y, Color color);

 private:
  // Gives never-written memory its value 0.
  void Clear() const;

  void Plot(std::int64_t x, std::int64_t y, Color color) {
    if (static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(m_width) &&
        static_cast<std::uint64_t>(y) < static_cast<std::uint64_t>(m_height)) {
      m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = color;
    }
  }

  std::int32_t m_width;
  std::int32_t m_height;
  struct Free {
    void operator()(Color* p) const { std::free(p); }
  };
  std::unique_ptr<Color[], Free> m_pixels;
  mutable bool m_blank = true;  // not written yet, not even cleared
  Color m_background = Rgb(255, 255, 255);
  Pen m_pen{PenStyle::Solid, 1, Rgb(0, 0, 0)};
  std::int32_t m_x = 0;
  std::int32_t m_y = 0;
};

}  // namespace tavrin
