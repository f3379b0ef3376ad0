// The test helpers that are the same on every system.
#include <array>
#include <cmath>

#include "example_spectra.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

std::u16string U16(const std::string& utf8) { return PathFromNative(utf8); }

// Channels 301 to 319 stand 900 counts above a base of 20, with channel % 7 as a ripple; channel
// 310 gives 20 + 900 + 2 = 922.
std::int32_t PeakCounts(int channel) { return 20 + (channel > 300 && channel < 320 ? 900 : 0) + channel % 7; }

double GaussianLine(double centre, double fwhm, double area, int n) {
  const double sigma = fwhm / 2.3548200450309493;  // 2 sqrt(2 ln 2)
  const double z = (n - centre) / sigma;
  return area / (sigma * 2.5066282746310002) * std::exp(-0.5 * z * z);  // sqrt(2 pi)
}

std::int32_t KnownLinesCounts(int channel) {
  double counts = 30;
  for (const KnownLine& line : kKnownLines) counts += GaussianLine(line.centre, line.fwhm, line.area, channel);
  return static_cast<std::int32_t>(std::lround(counts));
}

std::string SpectrumFile(std::int32_t duration, const std::function<std::int32_t(int channel)>& count) {
  std::array<std::int32_t, kWordCount> words{};
  words[0] = duration;
  // Word 0 holds the duration, so channels count from 1 and `count` is never asked for channel 0.
  for (int n = 1; n <= kChannelCount; ++n) words[static_cast<std::size_t>(n)] = count(n);
  return EncodeSpectrumFile(words);
}

std::string SpectrumBytes(std::size_t size, std::size_t offset, const std::string& patch) {
  std::string bytes(size, '\0');
  bytes.replace(offset, patch.size(), patch);
  // A patch running past the end lengthens the string, so it is cut back: size 8, offset 6 and a
  // 4-byte patch give 10 bytes, then 8. An offset beyond `size` throws std::out_of_range.
  bytes.resize(size);
  return bytes;
}

std::string Le32(std::int32_t value) {
  // Unsigned, so the shifts bring in zeros for negative values too; 1800 (0x708) becomes 08 07 00
  // 00.
  const auto u = static_cast<std::uint32_t>(value);
  return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
          static_cast<char>(u >> 24)};
}
