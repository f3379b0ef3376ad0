#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "tavrin/spectrum.h"

namespace tavrin {

// The sum of spectra, as one night of runs: each of the 1025 words (the
// duration and the counts) summed exactly, the 6 header bytes of the first.
class SpectrumSum {
 public:
  // Adds one file's words; false, and nothing added, once 2^32 files are in
  // (beyond that the 64-bit sums could overflow).
  bool Add(const SpectrumFileBytes& file);

  std::uint64_t Count() const { return m_count; }
  // The exact sum of word k so far (0 the durations, n channel n).
  std::int64_t Word(std::size_t k) const { return m_sums[k]; }
  // The first word whose sum lies outside the signed 32-bit range.
  std::optional<std::size_t> FirstOutOfRange() const;
  // The summed file: the first file's header and every word's sum, little
  // endian. Only when some file was added and every sum is in range.
  SpectrumFileBytes Bytes() const;

 private:
  std::int64_t m_sums[kWordCount] = {};
  unsigned char m_header[kHeaderSize] = {};
  std::uint64_t m_count = 0;
};

// Writes a spectrum file's bytes at `path` through the file layer's safe
// replace: false, and the system's reason in `why`, when the file cannot be
// created; OS errors after that throw FileException.
bool WriteSpectrumFile(const std::u16string& path, const SpectrumFileBytes& bytes, std::error_code& why);

}  // namespace tavrin
