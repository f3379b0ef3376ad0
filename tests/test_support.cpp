// The POSIX side of the test helpers.
#include "test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrin-XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so the pattern must be modifiable and
  // m_path is set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make read-only test files removable again first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
    // With nofollow a link in the folder does not pass the change on to its target, which may lie
    // elsewhere.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(m_path, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushed here because a write that failed in the stream's destructor would go unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// access follows links, so a link to nothing counts as absent.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

FullFolder::FullFolder() : m_path(m_dir / "full") {
  if (::mkdir(m_path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed");
  // 64 KiB: room for a few spectra, which Fill() then takes away.
  m_mounted = ::mount("tavrin-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
}

FullFolder::~FullFolder() {
  // Runs before m_dir's destructor, which could not remove the folder while it is a mount point.
  // MNT_DETACH lets go even if a file in it is still open.
  if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
}

// Call it only when Available() is true: without the small mount the filler would grow on the
// scratch folder's own file system until that was full.
void FullFolder::Fill() const {
  const int fd = ::open((*this / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create the filler");
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // The last pages of a block that did not fit whole.
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

std::vector<std::string> FullFolder::Names() const {
  std::vector<std::string> names = FolderNames(m_path);
  names.erase(std::remove(names.begin(), names.end(), "filler"), names.end());
  return names;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeReadOnly(const std::string& path) { return chmod(path.c_str(), 0444) == 0; }

bool SetModificationTime(const std::string& path, std::int64_t seconds) {
  // The first entry is the access time, left alone; the second is the modification time in whole
  // seconds, negative for dates before 1970.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string RegularFileBytes(const std::string& path) {
  // The type is checked before anything is opened, so a FIFO with no writer cannot block the read.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? ReadBytes(path) : std::string();
}

bool MakeHostileFiles(const TempDir& dir) {
  WriteBytes(dir / "empty.dat", "");
  // Stops at the first refusal. A link's target need not exist, which lets loop-a point to loop-b
  // before that is made.
  return mkdir((dir / "folder.dat").c_str(), 0755) == 0 && mkfifo((dir / "fifo.dat").c_str(), 0644) == 0 &&
         symlink((dir / "nowhere.dat").c_str(), (dir / "broken.dat").c_str()) == 0 &&
         symlink((dir / "loop-b.dat").c_str(), (dir / "loop-a.dat").c_str()) == 0 &&
         symlink((dir / "loop-a.dat").c_str(), (dir / "loop-b.dat").c_str()) == 0;
}

// Two pipes keep the processes in step. The child sends y or n once it has tried for the lock, and
// the constructor waits for that byte, so the lock is held when it returns. The child then sleeps
// in a read until the parent closes its end.
HeldByOtherProcess::HeldByOtherProcess(const std::string& path) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe failed");
  m_pid = fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    close(ready[0]);
    // A copy of the write end left open here would keep the child's own read below from ever
    // seeing the end of the pipe.
    close(release[1]);
    const int fd = open(path.c_str(), O_RDONLY);
    const char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char byte;
    (void)!read(release[0], &byte, 1);  // returns when the parent closes its end
    // _exit skips the exit handlers and buffered output inherited from the test program; the end
    // of the process also drops the lock.
    _exit(0);
  }
  // With this copy closed, the read below returns 0 instead of waiting forever if the child dies
  // without an answer.
  close(ready[1]);
  close(release[0]);
  m_release = release[1];
  char ok = 'n';
  const bool answered = read(ready[0], &ok, 1) == 1;
  close(ready[0]);
  if (!answered || ok != 'y') throw std::runtime_error("helper could not lock " + path);
}

HeldByOtherProcess::~HeldByOtherProcess() {
  // The close must come before the wait, since the child exits only after it. Once waitpid has
  // reaped the child, the lock is gone.
  close(m_release);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

const std::string& ZeroDevice() {
  // Declared before path, so the folder exists when the node is made in it. Both are set up once,
  // on the first call, and the folder is removed at program exit.
  static const TempDir dir;
  static const std::string path = [] {
    const std::string node = dir / "zero";
    if (::mknod(node.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) return std::string("/dev/zero");
    const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);  // refused on a nodev mount
    if (fd < 0) return std::string("/dev/zero");
    ::close(fd);
    return node;
  }();
  return path;
}
