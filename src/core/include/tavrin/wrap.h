#pragma once

#include <cstdint>

namespace tavrin {

// The 32-bit two's-complement value of u, i.e. u reduced modulo 2^32 into the
// signed range, without an implementation-defined conversion.
constexpr std::int32_t WrapToInt32(std::uint32_t u) {
  return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u) : -static_cast<std::int32_t>(~u) - 1;
}

}  // namespace tavrin
