#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Synthetic spectra with known peaks for scoring the peak search: Gaussian
// peaks on exponential continua with Poisson noise, in three families of
// widths (semiconductor, medium, scintillator), some with doublets and
// some with no peak at all. Spectrum i is the same on every run.
namespace peakbench {

constexpr int kChannels = 1024;

enum class Family { Semiconductor, Medium, Scintillator };

struct TruePeak {
  double centroid;  // channel number (channel n covers n - 0.5..n + 0.5)
  double area;      // expected counts of the whole Gaussian
  double fwhm;
  double s;         // A / sqrt(A + 2B), B the continuum within +-1.25 FWHM
  int pair;         // -1 for a lone peak; else the doublet's number in its spectrum
  double separation;  // a doublet's distance in FWHM; 0 for a lone peak
};

struct SyntheticSpectrum {
  Family family;
  double fwhmA;  // FWHM(x)^2 = fwhmA + fwhmB * x, x the channel number
  double fwhmB;
  std::vector<TruePeak> peaks;
  std::array<std::int32_t, kChannels + 1> words;  // word 0 the duration
};

SyntheticSpectrum MakeSpectrum(int index);

const char* FamilyName(Family family);

// The first `count` comma-separated numbers of a CSV line.
std::vector<double> ReadNumbers(const std::string& line, int count);

// The set in a folder: s0000.dat... and truth.csv; and read back.
void WriteSet(const std::string& folder, int count);
std::vector<SyntheticSpectrum> ReadSet(const std::string& folder);

}  // namespace peakbench
