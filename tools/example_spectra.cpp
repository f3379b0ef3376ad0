#include "example_spectra.h"

#include <cmath>

namespace {

// xorshift32: tiny and fully specified.
std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A bell curve close to a Gaussian, (1 + x^2 / 16)^-8, without exp().
double Bell(double x) {
  double base = 1.0 / (1.0 + x * x / 16.0);
  double b2 = base * base;
  double b4 = b2 * b2;
  return b4 * b4;
}

}  // namespace

const std::vector<ExampleSpectrum>& BundledExamples() {
  static const std::vector<ExampleSpectrum> examples = {
      {"two-peaks.dat", 1800, 3000.0, 160.0, {{560.0, 9.0, 2400.0}, {636.0, 10.0, 2100.0}}, 0x2545F491u},
      {"single-peak.dat", 600, 400.0, 220.0, {{331.0, 7.5, 1500.0}}, 0x9E3779B9u},
      // The room measured without a sample for 2 h, with a line of its own
      // at 480, and a sample measured in it for 30 min: its own peak at 331,
      // and the room's line at a quarter of the room's counts.
      {"room-background.dat", 7200, 240.0, 200.0, {{480.0, 8.0, 900.0}}, 0x6A09E667u},
      {"sample-in-room.dat", 1800, 400.0, 200.0, {{331.0, 7.5, 1200.0}, {480.0, 8.0, 225.0}}, 0xBB67AE85u},
  };
  return examples;
}

std::array<std::int32_t, 1025> GenerateWords(const ExampleSpectrum& example) {
  std::array<std::int32_t, 1025> words{};
  words[0] = example.duration;
  std::uint32_t state = example.seed;
  for (int n = 1; n <= 1024; ++n) {
    const double ch = static_cast<double>(n);
    double mean = example.continuum * example.continuumFall / (example.continuumFall + ch);
    for (const Peak& p : example.peaks) mean += p.height * Bell((ch - p.channel) / p.sigma);
    double value = mean;
    if (state != 0) {
      // Sum of four uniforms: roughly normal, spread like counting noise.
      double u = 0.0;
      for (int k = 0; k < 4; ++k) u += static_cast<double>(NextRandom(state)) / 4294967296.0;
      value += (u - 2.0) * std::sqrt(3.0 * mean);
    }
    words[static_cast<std::size_t>(n)] = value < 0.0 ? 0 : static_cast<std::int32_t>(value + 0.5);
  }
  return words;
}

std::string EncodeSpectrumFile(const std::array<std::int32_t, 1025>& words) {
  std::string bytes(6, '\0');
  bytes.reserve(4106);
  for (const std::int32_t w : words) {
    const auto u = static_cast<std::uint32_t>(w);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFFu));
  }
  return bytes;
}
