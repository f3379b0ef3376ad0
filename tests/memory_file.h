#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "tavrin/file.h"

// An open file held in memory, for driving the loader through what a disk
// rarely shows: a reported length that differs from the bytes really there
// (a file that shrank or grew after the length check), reads that return
// small pieces, and an OS error once a given offset is reached.
class MemoryFile final : public tavrin::ReadableFile {
 public:
  struct Options {
    std::size_t piece = SIZE_MAX;   // the most bytes one read returns
    std::size_t failAt = SIZE_MAX;  // a read at or past this offset fails
    int error = EIO;
    std::u16string name = u"/lab/memory.dat";
  };

  MemoryFile(const std::uint8_t* data, std::size_t size, std::uint64_t reportedLength, Options options)
      : m_data(data), m_size(size), m_length(reportedLength), m_options(std::move(options)) {}
  MemoryFile(const std::uint8_t* data, std::size_t size, std::uint64_t reportedLength)
      : MemoryFile(data, size, reportedLength, Options()) {}

  std::uint64_t GetLength() override { return m_length; }
  void Seek(std::uint64_t offset) override {
    m_pos = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_size));
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    if (m_pos >= m_options.failAt) throw tavrin::FileException(m_options.name, std::error_code(m_options.error, std::generic_category()));
    const std::size_t n = std::min({count, m_size - m_pos, m_options.piece, m_options.failAt - m_pos});
    if (n > 0) std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    return n;
  }
  void Close() override { closed = true; }
  const std::u16string& Name() const override { return m_options.name; }

  bool closed = false;

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::uint64_t m_length;
  Options m_options;
  std::size_t m_pos = 0;
};

// A file being written, held in memory: records each call in order, and
// takes at most `room` bytes in all, beyond which a write is a full disk.
class MemoryWritableFile final : public tavrin::WritableFile {
 public:
  explicit MemoryWritableFile(std::size_t room = SIZE_MAX) : m_room(room) {}

  void Write(const void* buffer, std::size_t count) override {
    calls += "write ";
    const std::size_t n = std::min(count, m_room - std::min(m_room, bytes.size()));
    bytes.append(static_cast<const char*>(buffer), n);
    if (n != count) throw tavrin::FileException(m_name, std::make_error_code(std::errc::no_space_on_device));
  }
  void Flush() override { calls += "flush "; }
  void Close() override { calls += "close"; }
  const std::u16string& Name() const override { return m_name; }

  std::string bytes;
  std::string calls;

 private:
  std::size_t m_room;
  std::u16string m_name = u"/lab/run.dat.9s.txt";
};

