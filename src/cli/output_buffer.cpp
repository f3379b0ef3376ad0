#include "cli/output_buffer.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

OutputBuffer::OutputBuffer(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }

OutputBuffer::~OutputBuffer() { Drain(); }

bool OutputBuffer::WriteAll(const char* data, std::size_t count) {
  // After a failure nothing more goes out: a later success must not hide it.
  while (count > 0 && m_error == 0) {
#ifdef _WIN32
    const int piece = static_cast<int>(count < (1u << 30) ? count : (1u << 30));
    const int put = ::_write(m_fd, data, static_cast<unsigned>(piece));
#else
    const ssize_t put = ::write(m_fd, data, count);
#endif
    if (put < 0) {
      if (errno == EINTR) continue;
      m_error = errno != 0 ? errno : EIO;
    } else if (put == 0) {
      m_error = ENOSPC;  // nothing taken and no reason given: the device is full
    } else {
      data += put;
      count -= static_cast<std::size_t>(put);
    }
  }
  return m_error == 0;
}

bool OutputBuffer::Drain() {
  const bool ok = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(m_buffer, m_buffer + sizeof m_buffer);
  return ok;
}

std::streamsize OutputBuffer::xsputn(const char* data, std::streamsize count) {
  const auto n = static_cast<std::size_t>(count);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return count;
  }
  // Larger than the room left: what is buffered goes first, then this whole.
  if (!Drain() || !WriteAll(data, n)) return 0;
  return count;
}

std::string OutputFailure(const std::ostream& out) {
  const auto* buffer = dynamic_cast<const OutputBuffer*>(out.rdbuf());
  if (buffer == nullptr || buffer->Error() == 0) return "write error";
  return std::strerror(buffer->Error());
}
