// The POSIX side of the file layer.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tavrin/file.h"
#include "tavrin/text.h"
#include "unfinished_files.h"

namespace tavrin {

// A new file not yet moved over its name, for a signal handler to remove:
// its folder is the key, published once the name is whole.
struct UnfinishedFile {
  std::atomic<int> key{-1};
  char name[32] = {};
};

namespace {

UnfinishedTable<UnfinishedFile> g_unfinished;

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A name for the new file that nobody else picks: hidden, ours by its
// prefix, and different for every call of every process.
std::string TemporaryName() {
  static const std::uint64_t seed = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20);
  }();
  char name[] = ".tavrin-0000000000000000.tmp";
  PutHexDigits(name + 8, 16, NextNameBits(seed));
  return name;
}

// The thread that writes the files: it is the one stopped while the handler
// runs, so it cannot make a new file once the table has been read.
pthread_t g_writer;

extern "C" void RemoveUnfinishedAndEnd(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  // A fault of the thread itself (a bad address, a bad instruction: sent by
  // the system, si_code above 0) is handled where it happened, where it
  // would only recur if handed on.
  const bool fault = info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
                                           signal == SIGILL || signal == SIGTRAP || signal == SIGSYS);
  if (!fault && !pthread_equal(pthread_self(), g_writer)) {
    // Delivered to another thread (the window has a few): handed on.
    ::pthread_kill(g_writer, signal);
    errno = saved;
    return;
  }
  g_unfinished.ForEach([](int folder, const char* name) { ::unlinkat(folder, name, 0); });
  errno = saved;
  // Back to what the signal does by itself; raised again, it stays blocked
  // until this handler returns and then ends the program as it would have.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signal, &plain, nullptr);
  ::raise(signal);
}

// Every signal whose own action ends the program and that a handler can
// take, besides the real-time ones: the interrupts and requests to end, the
// timers and limits (SIGXFSZ, SIGXCPU), a closed pipe, and the faults.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void RemoveUnfinishedOn(int signal) {
  // A signal the program was started ignoring stays ignored, and one that
  // already has a handler (a sanitizer's, for the faults) keeps it.
  struct sigaction old {};
  if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_sigaction = RemoveUnfinishedAndEnd;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Takes the lock that keeps a file to us; false (errno set) when another
// program holds the file. A file system that cannot lock at all (NFS
// without its lock service) is used without: nobody can hold a lock there.
bool LockOrNone(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP;
}

// The POSIX ACL of a file, as the system keeps it among the extended attributes.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// Reads one extended attribute, or the list of their names (name null),
// into `buffer`, growing it as the size asks; its length, or -1.
ssize_t GetAttribute(int fd, const char* name, std::vector<char>& buffer) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t got = name == nullptr ? ::flistxattr(fd, buffer.data(), buffer.size())
                                        : ::fgetxattr(fd, name, buffer.data(), buffer.size());
    if (got >= 0 || errno != ERANGE) return got;
    const ssize_t needed = name == nullptr ? ::flistxattr(fd, nullptr, 0) : ::fgetxattr(fd, name, nullptr, 0);
    if (needed < 0) return needed;
    buffer.resize(static_cast<std::size_t>(needed) + 1);  // it may grow in between
  }
  return -1;
}

// The old file's extended attributes, its ACL among them, go to the new
// file. What the file system has no room for, or our rights do not allow
// (another owner's security labels), is left out: the file is still written.
void CopyExtendedAttributes(int from, int to) {
  std::vector<char> names(1024);
  std::vector<char> value(1024);
  const ssize_t length = GetAttribute(from, nullptr, names);
  bool acl = false;
  for (ssize_t at = 0; at < length;) {
    const char* name = names.data() + at;
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    const ssize_t size = GetAttribute(from, name, value);
    if (size < 0) continue;
    if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) == 0 &&
        std::strcmp(name, kAccessAcl) == 0) {
      acl = true;
    }
  }
  // The folder's default ACL gave the new file one that the old file lacks.
  if (!acl) static_cast<void>(::fremovexattr(to, kAccessAcl));
}

// The most bytes a file of ours may have: the limit of `ulimit -f`, past
// which a write would end the program instead of failing.
std::uint64_t FileSizeLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

bool Refuse(std::error_code& why, int error) {
  why = SystemFileError(error);
  return false;
}

// What every open of a file by name checks first: the object is free and the
// name is one the program takes. 0 when it is.
int FirstRefusal(int fd, const std::u16string& path) {
  if (fd >= 0) return EBUSY;
  if (path.empty()) return ENOENT;
  if (path.size() > File::kMaxNameLength) return ENAMETOOLONG;
  return 0;
}

int OpenRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(folder, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool Folder::Open(const std::u16string& path, std::error_code& why) {
  // "" is the current folder.
  if (m_fd >= 0) return Refuse(why, EBUSY);
  if (path.size() > File::kMaxNameLength) return Refuse(why, ENAMETOOLONG);
  std::string native;
  if (!PathToNative(path, native)) return Refuse(why, EINVAL);
  const char* name = native.empty() ? "." : native.c_str();
  // A folder we may write but not list still works, only unsynced.
  int fd = OpenRetrying(AT_FDCWD, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = OpenRetrying(AT_FDCWD, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Refuse(why, errno);
  m_fd = fd;
  m_path = path;
  return true;
}

void Folder::Close() noexcept { CloseQuietly(m_fd); }

File::~File() {
  if (m_writing) {
    Discard();
  } else if (m_fd >= 0) {
    ::close(m_fd);  // errors on this path have nobody to go to
  }
}

bool File::OpenForRead(const std::u16string& path, std::error_code& why) {
  return OpenForReadIn(AT_FDCWD, path, path, why);
}

bool File::OpenForRead(const Folder& folder, const std::u16string& name, std::error_code& why) {
  if (!folder.IsOpen()) return Refuse(why, EBADF);
  const std::u16string path = folder.NameOf(name);
  // The whole name counts, as it does for a path alone.
  if (path.size() > kMaxNameLength) return Refuse(why, ENAMETOOLONG);
  return OpenForReadIn(folder.m_fd, name, path, why);
}

bool File::OpenForReadIn(int folder, const std::u16string& path, const std::u16string& shownAs, std::error_code& why) {
  if (const int error = FirstRefusal(m_fd, path)) return Refuse(why, error);
  std::string native;
  if (!PathToNative(path, native)) return Refuse(why, EINVAL);

  // O_NONBLOCK keeps a FIFO or device from stalling the open.
  const int fd = OpenRetrying(folder, native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refuse(why, errno);
  // Lock first: the one fstat then sees the file as nobody else can change
  // it, so its length serves GetLength.
  struct stat st {};
  if (!LockOrNone(fd) || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return Refuse(why, error);
  }
  m_fd = fd;
  m_name = shownAs;
  // FIFOs and character devices report no length and so are never read.
  m_positioned = S_ISREG(st.st_mode);
  m_length = m_positioned ? static_cast<std::uint64_t>(st.st_size) : 0u;
  m_modified = static_cast<std::int64_t>(st.st_mtime);
  m_offset = 0;
  return true;
}

bool File::CreateForWrite(const std::u16string& path, std::error_code& why) {
  if (const int error = FirstRefusal(m_fd, path)) return Refuse(why, error);
  std::u16string folderPath;
  std::u16string name;
  SplitPath(path, folderPath, name);
  if (name.empty() || name == u"." || name == u"..") return Refuse(why, EISDIR);  // names a folder
  // The folder of this one file, held by the file until it is done.
  if (!m_ownFolder.Open(folderPath, why)) return false;
  if (CreateForWrite(m_ownFolder, name, why)) return true;
  m_ownFolder.Close();
  return false;
}

bool File::CreateForWrite(const Folder& in, const std::u16string& name, std::error_code& why) {
  int old = -1;
  // The reason is taken before the clean-up can change errno.
  const auto refuse = [&](int error) {
    CloseQuietly(old);
    return Refuse(why, error);
  };
  if (m_fd >= 0) return refuse(EBUSY);
  if (!in.IsOpen()) return refuse(EBADF);
  const std::u16string path = in.NameOf(name);
  if (path.size() > kMaxNameLength) return refuse(ENAMETOOLONG);
  std::string target;
  if (!PathToNative(name, target)) return refuse(EINVAL);
  if (target.empty() || target == "." || target == ".." || target.find('/') != std::string::npos) {
    return refuse(EISDIR);  // names a folder, or is no name of its own
  }

  // Everything below happens relative to this one folder, so the new file is
  // made, and moved, where the name is even if the path changes meanwhile.
  const int folder = in.m_fd;

  // What the name holds now, without following a link there.
  struct stat st {};
  bool replacing = false;
  if (::fstatat(folder, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(st.st_mode)) {
      // A regular file: locked while we replace it, so one that another
      // program holds is refused as before.
      old = OpenRetrying(folder, target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (old < 0 && errno == EACCES) {
        old = OpenRetrying(folder, target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      }
      if (old < 0) return refuse(errno);
      if (!LockOrNone(old)) return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
      // Looked at again through the open file: the name may have changed.
      if (::fstat(old, &st) != 0) return refuse(errno);
      if (!S_ISREG(st.st_mode)) return refuse(EINVAL);
      if ((st.st_mode & 0222) == 0) return refuse(EACCES);  // read-only, even for root
      replacing = true;
    } else if (S_ISDIR(st.st_mode)) {
      return refuse(EISDIR);
    } else if (!S_ISLNK(st.st_mode)) {
      // A FIFO, device or socket is nothing a text file or picture replaces.
      return refuse(EINVAL);
    } else {
      // Nor is a link to one (as /dev/stdout can be): whoever put it there
      // meant the data to go through it, and replacing it breaks it.
      struct stat to {};
      if (::fstatat(folder, target.c_str(), &to, 0) == 0 && !S_ISREG(to.st_mode) && !S_ISDIR(to.st_mode)) {
        return refuse(EINVAL);
      }
    }
  } else if (errno != ENOENT) {
    return refuse(errno);
  }

  std::string temporary;
  int fd = -1;
  UnfinishedFile* unfinished = nullptr;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName();
    // Remembered before it exists: an interrupt right after the open must
    // find it.
    unfinished = g_unfinished.Remember(folder, temporary.c_str(), temporary.size());
    fd = OpenRetrying(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      0666);
    if (fd < 0) {
      g_unfinished.Forget(unfinished);
      if (errno != EEXIST) break;
    }
  }
  if (fd < 0) return refuse(errno);
  if (replacing) {
    // The replacement is the old file's in all but its bytes: owner (only the
    // superuser may give a file away; others keep at least its group, which a
    // shared folder's permissions depend on), then the permission bits, which
    // a change of owner would clear.
    // A file that already has the owner and group we create with needs no
    // change (the usual case, and one system call less per file).
    const uid_t user = ::geteuid();
    if (st.st_uid != user || st.st_gid != ::getegid()) {
      static_cast<void>(::fchown(fd, user == 0 ? st.st_uid : static_cast<uid_t>(-1), st.st_gid));
    }
    // Before the permission bits: with an ACL, they set its mask, which
    // the old bits carry.
    CopyExtendedAttributes(old, fd);
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlinkat(folder, temporary.c_str(), 0);
      g_unfinished.Forget(unfinished);
      return refuse(error);
    }
  }
  m_fd = fd;
  m_name = path;
  m_writing = true;
  m_flushed = false;
  m_positioned = true;
  m_offset = 0;
  m_length = 0;
  m_sizeLimit = FileSizeLimit();
  m_folder = folder;
  m_temporary = std::move(temporary);
  m_unfinished = unfinished;
  m_target = std::move(target);
  m_old = old;
  return true;
}

void RemoveUnfinishedFilesOnInterrupt() {
  g_writer = ::pthread_self();
  for (const int signal : kEndingSignals) RemoveUnfinishedOn(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) RemoveUnfinishedOn(signal);
}

bool IsSameExistingFile(const std::u16string& a, const std::u16string& b) {
  std::string nativeA, nativeB;
  struct stat first {};
  struct stat second {};
  return PathToNative(a, nativeA) && PathToNative(b, nativeB) && ::stat(nativeA.c_str(), &first) == 0 &&
         ::stat(nativeB.c_str(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void File::Fail(int osError) const { throw FileException(m_name, SystemFileError(osError)); }

void File::Discard() noexcept {
  CloseQuietly(m_fd);
  if (!m_temporary.empty()) ::unlinkat(m_folder, m_temporary.c_str(), 0);
  g_unfinished.Forget(m_unfinished);
  m_temporary.clear();
  CloseQuietly(m_old);
  m_folder = -1;
  m_ownFolder.Close();
  m_writing = false;
}

std::uint64_t File::GetLength() { return m_length; }

std::optional<std::int64_t> File::ModificationTime() {
  if (m_fd < 0 || m_writing) return std::nullopt;
  return m_modified;
}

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
  m_flushed = false;
  // A file past `ulimit -f` is refused for that cause, before the system
  // would end the program for it.
  if (m_offset > m_sizeLimit || count > m_sizeLimit - m_offset) Fail(EFBIG);
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t put = ::pwrite(m_fd, bytes, count, static_cast<off_t>(m_offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail(errno);
    // Nothing taken and no reason given: the device is full. After a short
    // write the rest is tried again, for the system's own reason.
    if (put == 0) Fail(ENOSPC);
    m_offset += static_cast<std::uint64_t>(put);
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

void File::Flush() {
  if (::fsync(m_fd) != 0) Fail(errno);
  m_flushed = true;
}

void File::Close() {
  if (m_fd < 0) return;
  if (!m_writing) {
    const int fd = m_fd;
    m_fd = -1;
    // The descriptor is gone after close() whatever it returns, so no retry.
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    return;
  }
  // Every byte is on the device before the name points at it: a crash after
  // the move finds the whole new file, one before it the whole old one.
  int error = 0;
  if (!m_flushed && ::fsync(m_fd) != 0) error = errno;
  if (error == 0 && ::close(m_fd) != 0 && errno != EINTR) error = errno;
  m_fd = -1;
  if (error == 0 && ::renameat(m_folder, m_temporary.c_str(), m_folder, m_target.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    Fail(error);
  }
  // Forgotten only now: a signal in between finds the name already gone.
  g_unfinished.Forget(m_unfinished);
  m_temporary.clear();
  // The move itself is made durable; a folder opened only as a path (one we
  // may not list) cannot be synced and is left to the system.
  if (::fsync(m_folder) != 0 && errno != EBADF && errno != EINVAL) error = errno;
  Discard();
  if (error != 0) Fail(error);
}

}  // namespace tavrin
