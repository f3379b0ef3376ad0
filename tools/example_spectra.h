#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A small deterministic generator of spectra for examples, tests and
// benchmarks. It uses only + - * / and sqrt, which IEEE 754 rounds exactly,
// so the same parameters give the same bytes on every machine.

struct Peak {
  double channel;
  double sigma;
  double height;
};

struct ExampleSpectrum {
  std::string fileName;
  std::int32_t duration;
  double continuum;        // counts at channel 0 of a falling continuum
  double continuumFall;    // channel at which the continuum has halved
  std::vector<Peak> peaks;
  std::uint32_t seed;      // noise; 0 for none
};

// The spectra shipped in examples/.
const std::vector<ExampleSpectrum>& BundledExamples();

// Word 0 the duration, words 1..1024 the counts.
std::array<std::int32_t, 1025> GenerateWords(const ExampleSpectrum& example);

// The 4106-byte file: 6 zero header bytes, then the words little-endian.
std::string EncodeSpectrumFile(const std::array<std::int32_t, 1025>& words);
