// What the region targets make of their bytes: two cursors (any 32-bit
// values, as a caller may pass), then words that fill the spectrum, repeated
// to its length; and the region those cursors mean, worked out here on its
// own terms rather than by the code under test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrin/spectrum.h"

struct RegionInput {
  std::int32_t a = 0;
  std::int32_t b = 0;
  tavrin::SpectrumRecord record{};
  int left = 0;   // min(A, B), each held to 1..1024
  int right = 0;  // max(A, B), likewise
};

// False when there are too few bytes for the cursors.
inline bool ReadRegionInput(const std::uint8_t* data, std::size_t size, RegionInput& in) {
  if (size < 8) return false;
  std::memcpy(&in.a, data, 4);
  std::memcpy(&in.b, data + 4, 4);
  data += 8;
  size -= 8;
  for (std::size_t k = 0; k < tavrin::kWordCount && size >= 4; ++k) {
    std::memcpy(&in.record.words[k], data + (4 * k) % (size - size % 4), 4);
  }
  const auto clamp = [](std::int32_t p) { return p < 1 ? 1 : (p > 1024 ? 1024 : p); };
  in.left = std::min(clamp(in.a), clamp(in.b));
  in.right = std::max(clamp(in.a), clamp(in.b));
  return true;
}

inline void Check(bool condition) {
  if (!condition) std::abort();
}
