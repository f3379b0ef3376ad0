// The test helpers that are the same on every system.
#include <array>

#include "example_spectra.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

std::u16string U16(const std::string& utf8) { return PathFromNative(utf8); }

std::int32_t PeakCounts(int channel) { return 20 + (channel > 300 && channel < 320 ? 900 : 0) + channel % 7; }

std::string SpectrumFile(std::int32_t duration, const std::function<std::int32_t(int channel)>& count) {
  std::array<std::int32_t, kWordCount> words{};
  words[0] = duration;
  for (int n = 1; n <= kChannelCount; ++n) words[static_cast<std::size_t>(n)] = count(n);
  return EncodeSpectrumFile(words);
}

std::string SpectrumBytes(std::size_t size, std::size_t offset, const std::string& patch) {
  std::string bytes(size, '\0');
  bytes.replace(offset, patch.size(), patch);
  bytes.resize(size);
  return bytes;
}

std::string Le32(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
          static_cast<char>(u >> 24)};
}
