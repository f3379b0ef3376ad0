#include "tavrin/spectrum_sum.h"

#include <cstring>

#include "tavrin/file.h"

namespace tavrin {

bool SpectrumSum::Add(const SpectrumFileBytes& file) {
  // Each word adds at most 2^31 in size: 2^32 of them stay inside 64 bits.
  if (m_count >= (std::uint64_t{1} << 32)) return false;
  if (m_count == 0) std::memcpy(m_header, file.data(), kHeaderSize);
  for (std::size_t k = 0; k < kWordCount; ++k) m_sums[k] += SpectrumWord(file, k);
  ++m_count;
  return true;
}

std::optional<std::size_t> SpectrumSum::FirstOutOfRange() const {
  for (std::size_t k = 0; k < kWordCount; ++k) {
    if (m_sums[k] < INT32_MIN || m_sums[k] > INT32_MAX) return k;
  }
  return std::nullopt;
}

SpectrumFileBytes SpectrumSum::Bytes() const {
  SpectrumFileBytes bytes{};
  std::memcpy(bytes.data(), m_header, kHeaderSize);
  for (std::size_t k = 0; k < kWordCount; ++k) {
    // In range, so the two's complement bits are the word's.
    const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(m_sums[k]));
    unsigned char* b = bytes.data() + kHeaderSize + 4 * k;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
  }
  return bytes;
}

bool WriteSpectrumFile(const std::u16string& path, const SpectrumFileBytes& bytes, std::error_code& why) {
  File file;
  if (!file.CreateForWrite(path, why)) return false;
  file.Write(bytes.data(), bytes.size());
  file.Flush();
  file.Close();
  return true;
}

}  // namespace tavrin
