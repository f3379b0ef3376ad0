#pragma once

#include <iosfwd>
#include <string>

#include "cli/drained_buffer.h"

// Standard output for the converter: a stream buffer straight on a file
// descriptor that keeps the reason of the first write that failed, so a full
// disk or a closed pipe is reported instead of passing for success.
class OutputBuffer final : public DrainedBuffer {
 public:
  explicit OutputBuffer(int fd);
  ~OutputBuffer() override;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // errno of the first failed write; 0 while every write went through.
  int Error() const { return m_error; }

 protected:
  bool Drain() override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;

 private:
  bool WriteAll(const char* data, std::size_t count);

  int m_fd;
  int m_error = 0;
  char m_buffer[1 << 16];
};

// Why writing `out` failed: the system's reason where `out` writes through an
// OutputBuffer, a plain "write error" otherwise.
std::string OutputFailure(const std::ostream& out);
