#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavrin {

// An operating-system error on a file that is already open. Carries the
// file's name and the cause so whoever reports it can name both.
class FileException : public std::runtime_error {
 public:
  FileException(std::u16string fileName, int osError, const std::string& cause);

  const std::u16string& FileName() const { return m_fileName; }
  // The failing call's error code (errno; GetLastError() on Windows); 0 when
  // the cause is not an OS error code.
  int OsError() const { return m_osError; }
  const std::string& Cause() const { return m_cause; }

 private:
  std::u16string m_fileName;
  int m_osError;
  std::string m_cause;
};

// What reading a spectrum needs of an open file. A seam, so that the loader
// can be driven through failures that a real disk cannot be made to show.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t GetLength() = 0;
  virtual void Seek(std::uint64_t offset) = 0;
  // One read of up to count bytes; fewer (0 at end of file) is not an error here.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual void Close() = 0;
  virtual const std::u16string& Name() const = 0;
};

// A file opened without sharing: an exclusive flock (on Windows, share mode
// 0) that a holder elsewhere makes fail. Opening returns a plain false; every
// later error throws FileException. The file is closed when the object goes
// away.
class File final : public ReadableFile {
 public:
  // The longest name the program accepts, in UTF-16 code units.
  static constexpr std::size_t kMaxNameLength = 259;

  File() = default;
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing file, read only. Never blocks, even on a FIFO or a device.
  bool OpenForRead(const std::u16string& path);
  // Creates the file, or replaces an existing one once it is safely locked:
  // after the first Write (or a Flush or Close without one) the file holds
  // exactly the bytes written. An existing file without any write permission
  // bit counts as read-only.
  bool CreateForWrite(const std::u16string& path);

  bool IsOpen() const {
#ifdef _WIN32
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
  }
  const std::u16string& Name() const override { return m_name; }

  // The length when the file was opened and locked; 0 for FIFOs and devices.
  std::uint64_t GetLength() override;
  void Seek(std::uint64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  // Writes all bytes: one system call on POSIX; on Windows one WriteFile per
  // GiB, the most one call moves. A short write is reported as a full disk.
  void Write(const void* buffer, std::size_t count);
  // Forces written data out to the storage device.
  void Flush();
  void Close() override;

 private:
  bool Open(const std::u16string& path, bool forWriting);
  [[noreturn]] void Fail(int osError) const;

  std::u16string m_name;
#ifdef _WIN32
  void* m_handle = nullptr;  // a HANDLE, kept out of this header's includes
#else
  int m_fd = -1;
  std::uint64_t m_length = 0;
  // Length of an existing file opened for writing, until its old bytes are
  // dropped by the first Write, Flush or Close.
  std::uint64_t m_staleLength = 0;
  // Regular files are read and written at m_offset with pread and pwrite;
  // others with plain read and write.
  bool m_positioned = false;
  std::uint64_t m_offset = 0;
#endif
};

}  // namespace tavrin
