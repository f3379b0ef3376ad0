// The POSIX side of the file layer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tavrin/file.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

std::string Describe(int osError) {
  char buffer[256];
  // The GNU variant may return a static string instead of filling buffer.
  return std::string(strerror_r(osError, buffer, sizeof buffer));
}

}  // namespace

File::~File() {
  if (m_fd < 0) return;
  // Errors on this path have nobody to go to.
  if (m_staleLength != 0) static_cast<void>(::ftruncate(m_fd, 0));
  ::close(m_fd);
}

bool File::OpenForRead(const std::u16string& path) { return Open(path, false); }

bool File::CreateForWrite(const std::u16string& path) { return Open(path, true); }

bool File::Open(const std::u16string& path, bool forWriting) {
  if (m_fd >= 0 || path.empty() || path.size() > kMaxNameLength) return false;
  std::string native;
  if (!PathToNative(path, native)) return false;

  // O_NONBLOCK keeps a FIFO or device from stalling the open; no O_TRUNC,
  // because emptying must wait until the lock says nobody else holds the file.
  const int flags = (forWriting ? (O_WRONLY | O_CREAT) : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;

  // Lock first: the one fstat then sees the file as nobody else can change
  // it, so its length serves GetLength, or for writing tells whether there
  // are old bytes to drop.
  struct stat st {};
  bool usable = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  const bool regular = S_ISREG(st.st_mode);
  if (usable && forWriting && regular && (st.st_mode & 0222) == 0) {
    usable = false;  // read-only, even for a user whom the OS would let write
  }
  if (!usable) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_name = path;
  // FIFOs and character devices report no length and so are never read.
  m_length = regular && !forWriting ? static_cast<std::uint64_t>(st.st_size) : 0u;
  // An existing file is not emptied here but by the first write, which
  // overwrites its start and cuts only what lies past the new bytes: a file
  // rewritten with as much or more needs no truncating at all.
  m_staleLength = regular && forWriting ? static_cast<std::uint64_t>(st.st_size) : 0u;
  m_positioned = regular;
  m_offset = 0;
  return true;
}

void File::Fail(int osError) const { throw FileException(m_name, osError, Describe(osError)); }

std::uint64_t File::GetLength() { return m_length; }

void File::Seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) Fail(EINVAL);
  if (m_positioned) {
    m_offset = offset;  // the next pread starts there: no system call now
  } else if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail(errno);
  }
}

std::size_t File::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got =
        m_positioned ? ::pread(m_fd, buffer, count, static_cast<off_t>(m_offset)) : ::read(m_fd, buffer, count);
    if (got >= 0) {
      m_offset += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) Fail(errno);
  }
}

void File::Write(const void* buffer, std::size_t count) {
  // Old bytes before the place of a first write would survive it: empty the
  // file first, as the open would have.
  if (m_staleLength != 0 && m_offset != 0) {
    m_staleLength = 0;
    if (::ftruncate(m_fd, 0) != 0) Fail(errno);
  }
  ssize_t put;
  do {
    put = m_positioned ? ::pwrite(m_fd, buffer, count, static_cast<off_t>(m_offset)) : ::write(m_fd, buffer, count);
  } while (put < 0 && errno == EINTR);
  const int error = put < 0 ? errno : (static_cast<std::size_t>(put) != count ? ENOSPC : 0);
  if (put > 0) m_offset += static_cast<std::uint64_t>(put);
  if (m_staleLength != 0) {
    // Old bytes past the new ones go now, failed write or not: the file then
    // holds exactly what was written, as if emptied at the open.
    const std::uint64_t stale = m_staleLength;
    m_staleLength = 0;
    if (stale > m_offset && ::ftruncate(m_fd, static_cast<off_t>(m_offset)) != 0 && error == 0) Fail(errno);
  }
  if (error != 0) Fail(error);
}

void File::Flush() {
  if (m_staleLength != 0) {  // nothing written yet: the old bytes go first
    m_staleLength = 0;
    if (::ftruncate(m_fd, 0) != 0) Fail(errno);
  }
  // EINVAL: the file is of a kind that cannot be synced (a pipe, /dev/null);
  // there is nothing to force out then.
  if (::fsync(m_fd) != 0 && errno != EINVAL) Fail(errno);
}

void File::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  m_fd = -1;
  int error = 0;
  if (m_staleLength != 0) {  // nothing written: the old bytes still go
    m_staleLength = 0;
    if (::ftruncate(fd, 0) != 0) error = errno;
  }
  // The descriptor is gone after close() whatever it returns, so no retry.
  if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  if (error != 0) Fail(error);
}

}  // namespace tavrin
