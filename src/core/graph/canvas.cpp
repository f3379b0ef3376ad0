#include "tavrin/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavrin {

namespace {

// q = floor((2 * first * a + n) / (2 * n)) and r the remainder, exactly, for
// 0 <= first, a <= n < 2^33. The numerator can pass 2^64, so the rare lines
// that need it are divided bit by bit on a pair of 64-bit halves.
void RoundedStep(std::uint64_t first, std::uint64_t a, std::uint64_t n, std::int64_t& q, std::int64_t& r) {
  const std::uint64_t divisor = 2 * n;
  if (first == 0 || a <= (UINT64_MAX - n) / 2 / first) {
    const std::uint64_t numerator = 2 * first * a + n;
    q = static_cast<std::int64_t>(numerator / divisor);
    r = static_cast<std::int64_t>(numerator % divisor);
    return;
  }
  // 2 * first * a from 32-bit pieces, then + n, as hi:lo.
  const std::uint64_t f = 2 * first;  // < 2^34
  const std::uint64_t fLo = f & 0xFFFFFFFFu, fHi = f >> 32, aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const std::uint64_t lowProduct = fLo * aLo;
  const std::uint64_t middle = fHi * aLo + fLo * aHi + (lowProduct >> 32);  // < 2^37
  std::uint64_t hi = fHi * aHi + (middle >> 32);
  std::uint64_t lo = (middle << 32) | (lowProduct & 0xFFFFFFFFu);
  lo += n;
  if (lo < n) ++hi;
  std::uint64_t quotient = 0, remainder = 0;  // remainder < divisor < 2^35
  for (int bit = 127; bit >= 0; --bit) {
    const std::uint64_t next = bit >= 64 ? (hi >> (bit - 64)) & 1u : (lo >> bit) & 1u;
    remainder = (remainder << 1) | next;
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1u;
    }
  }
  q = static_cast<std::int64_t>(quotient);
  r = static_cast<std::int64_t>(remainder);
}

std::int32_t NonNegative(std::int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

Canvas::Canvas(std::int32_t width, std::int32_t height) : m_width(NonNegative(width)), m_height(NonNegative(height)) {
  const std::size_t count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
  if (count > SIZE_MAX / sizeof(Color)) throw std::bad_alloc();
  m_pixels.reset(static_cast<Color*>(std::malloc(count == 0 ? 1 : count * sizeof(Color))));
  if (!m_pixels) throw std::bad_alloc();
}

void Canvas::Clear() const {
  if (!m_blank) return;
  std::memset(m_pixels.get(), 0,
              static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * sizeof(Color));
  m_blank = false;
}

Color Canvas::PixelAt(std::int32_t x, std::int32_t y) const {
  if (m_blank) return 0;
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void Canvas::FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color) {
  m_background = color;
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + w, m_width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, m_height);
  if (left >= right || top >= bottom) return;
  if (left == 0 && top == 0 && right == m_width && bottom == m_height) {
    m_blank = false;  // every pixel gets written below
  } else {
    Clear();
  }
  // One row by hand, the others copied from it: memcpy is the fast path.
  const auto span = static_cast<std::size_t>(right - left);
  Color* first = m_pixels.get() + top * m_width + left;
  std::fill(first, first + span, color);
  for (std::int64_t row = top + 1; row < bottom; ++row) {
    std::memcpy(first + (row - top) * m_width, first, span * sizeof(Color));
  }
}

void Canvas::MoveTo(std::int32_t x, std::int32_t y) {
  m_x = x;
  m_y = y;
}

void Canvas::SetPixel(std::int32_t x, std::int32_t y, Color color) {
  Clear();
  Plot(x, y, color);
}

void Canvas::LineTo(std::int32_t x, std::int32_t y) {
  const std::int64_t x0 = m_x;
  const std::int64_t y0 = m_y;
  m_x = x;
  m_y = y;
  const std::int64_t dx = std::int64_t{x} - x0;
  const std::int64_t dy = std::int64_t{y} - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;

  // Step i = 0 .. n-1 along the major axis; the minor axis moves by
  // round(i * a / n), halves rounded onwards, which is Bresenham's line.
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady;
  if (n == 0) return;
  const std::int64_t a = xMajor ? ady : adx;
  const std::int64_t major0 = xMajor ? x0 : y0;
  const std::int64_t minor0 = xMajor ? y0 : x0;
  const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;

  // Only the steps whose major coordinate lies on the canvas can show, which
  // bounds the work by the canvas size whatever the coordinates.
  const std::int64_t limit = xMajor ? m_width : m_height;
  std::int64_t first, end;
  if (majorStep > 0) {
    first = std::max<std::int64_t>(0, -major0);
    end = std::min<std::int64_t>(n, limit - major0);
  } else {
    first = std::max<std::int64_t>(0, major0 - limit + 1);
    end = std::min<std::int64_t>(n, major0 + 1);
  }
  if (first >= end) return;
  Clear();

  // Minor offset of step `first`, exactly: 2 * first * a can pass 2^64.
  const std::int64_t twoN = 2 * n;
  std::int64_t offset, remainder;
  RoundedStep(static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(n), offset,
              remainder);

  // A wide pen covers `width` pixels across the line, centred on it.
  const std::int64_t across0 = -(m_pen.width / 2);
  const std::int64_t across1 = (m_pen.width - 1) / 2;
  const bool dotted = m_pen.style == PenStyle::Dot;
  for (std::int64_t i = first; i < end; ++i) {
    // A dotted pen alternates pen colour and background from the line's start.
    const Color color = dotted && (i & 1) ? m_background : m_pen.color;
    const std::int64_t major = major0 + i * majorStep;
    const std::int64_t minor = minor0 + offset * minorStep;
    for (std::int64_t k = across0; k <= across1; ++k) {
      if (xMajor) {
        Plot(major, minor + k, color);
      } else {
        Plot(minor + k, major, color);
      }
    }
    remainder += 2 * a;
    if (remainder >= twoN) {
      remainder -= twoN;
      ++offset;
    }
  }
}

}  // namespace tavrin
