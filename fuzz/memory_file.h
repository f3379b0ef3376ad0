#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/file.h"

// An open file held in memory. Its reported length may differ from the bytes
// it really has, as for a file that shrinks or grows after the length check.
class MemoryFile final : public ReadableFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size, std::uint64_t reportedLength)
      : m_data(data), m_size(size), m_length(reportedLength) {}

  std::uint64_t GetLength() override { return m_length; }
  void Seek(std::uint64_t offset) override { m_pos = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_size)); }
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, m_size - m_pos);
    if (n > 0) std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    return n;
  }
  void Close() override { closed = true; }
  const std::u16string& Name() const override { return m_name; }

  bool closed = false;

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::uint64_t m_length;
  std::size_t m_pos = 0;
  std::u16string m_name = u"fuzz.dat";
};
