// What the converter writes is whole and its own, whatever the disk, the
// folder or the caller does: links planted at its output names, a disk that
// fills, a run killed part-way, a standard output that cannot be written, a
// picture named over its own input, too little memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/convert_cli.h"
#include "cli/output_buffer.h"
#include "test_support.h"

namespace {

std::string Spectrum(std::int32_t duration) {
  return SpectrumFile(duration, [](int n) { return (n * 37) % 1000; });
}

struct ProcessRun {
  int status;  // the exit status, or 128 + the signal that ended it
  std::string err;
};

// Runs `argv` (the converter, or a tool that runs it) with standard output
// going to `out` and standard error read back; `prepare` runs in the child
// first (a limit to set). A signal that ends it leaves no core file.
ProcessRun Start(const std::vector<std::string>& argv, const std::string& out = "/dev/null",
                 const std::function<void()>& prepare = {}) {
  int errFds[2];
  if (pipe(errFds) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {-1, "no fork"};
  if (child == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(100);
    dup2(fd, STDOUT_FILENO);
    dup2(errFds[1], STDERR_FILENO);
    const struct rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    if (prepare) prepare();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(101);
  }
  close(errFds[1]);
  ProcessRun run{-1, ""};
  char buffer[512];
  for (ssize_t n; (n = read(errFds[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<std::size_t>(n));
  close(errFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::vector<std::string> Converter(std::vector<std::string> args) {
  args.insert(args.begin(), TAVRIN_CONVERT);
  return args;
}

// What the converter makes of `spectrum` in a scratch folder: the picture at
// the default size, or the text file.
std::string Made(const std::string& spectrum, bool picture) {
  TempDir scratch;
  WriteBytes(scratch / "s.dat", spectrum);
  const ProcessRun run = Start(Converter(picture ? std::vector<std::string>{"--no-convert", "--png", scratch / "s.png",
                                                                      scratch / "s.dat"}
                                          : std::vector<std::string>{scratch / "s.dat"}));
  if (run.status != 0) return {};
  return ReadBytes(picture ? scratch / "s.png" : scratch / "s.dat.600s.txt");
}

bool IsRegular(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

bool HaveStrace() { return Start({"strace", "-V"}).status == 0; }

// The system calls a run on `dat` makes from the spectrum's open on (start-up
// cannot touch any file), each as (name, how many of that name so far).
std::vector<std::pair<std::string, int>> CallsFromTheOpen(const std::string& dat, const std::string& log) {
  std::vector<std::pair<std::string, int>> calls;
  // (The leak checker of a sanitizer build cannot run under a tracer.)
  if (Start({"strace", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", log, TAVRIN_CONVERT, dat}).status != 0) return calls;
  std::map<std::string, int> seen;
  std::istringstream lines(ReadBytes(log));
  bool opened = false;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t paren = line.find('(');
    if (paren == std::string::npos || line.compare(0, 3, "---") == 0 || line.compare(0, 3, "+++") == 0) continue;
    const std::string name = line.substr(0, paren);
    ++seen[name];
    // The spectrum's folder is opened first, then the spectrum in it.
    opened = opened || (name == "openat" && line.find("\"" + dat.substr(0, dat.rfind('/') + 1) + "\"") != std::string::npos);
    if (opened) calls.emplace_back(name, seen[name]);
  }
  return calls;
}

// The text file the converter writes for Spectrum(7).
std::string TextFileOfSeven() {
  TempDir scratch;
  WriteBytes(scratch / "s.dat", Spectrum(7));
  if (Start(Converter({scratch / "s.dat"})).status != 0) return {};
  return ReadBytes(scratch / "s.dat.7s.txt");
}

// The names in `folder` that the file layer gives its unfinished files.
std::vector<std::string> Unfinished(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".tavrin-", 0) == 0) names.push_back(name);
  }
  return names;
}

// Every signal whose own action ends a program, but SIGKILL, which nothing
// can take: all but the ones that stop, continue or are ignored by default.
std::vector<int> EndingSignals() {
  std::vector<int> signals;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP || signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU ||
        signal == SIGCHLD || signal == SIGCONT || signal == SIGURG || signal == SIGWINCH) {
      continue;
    }
    // glibc keeps the first real-time signals for itself: no name to send.
    if (signal > SIGSYS && signal < SIGRTMIN) continue;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps its own handler for the faults, and reports them.
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) continue;
#endif
    signals.push_back(signal);
  }
  return signals;
}

// A spectrum whose text file is already there with other bytes, longer than
// the new file so that a mix would show, for runs stopped part-way.
struct OldTextFile {
  OldTextFile() {
    WriteBytes(dat, Spectrum(7));
    WriteBytes(text, old);
  }
  TempDir dir;
  const std::string dat = dir / "a.dat";
  const std::string text = dir / "a.dat.7s.txt";
  const std::string old = std::string(30000, 'o');
};

// The converter run on `dat` under strace, `signal` ("KILL", "15") sent at
// the `nth` system call named `call`.
ProcessRun SignalledAt(const std::string& call, int nth, const std::string& signal, const std::string& dat) {
  // (The leak checker of a sanitizer build cannot run under a tracer.)
  return Start({"strace", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                "inject=" + call + ":signal=" + signal + ":when=" + std::to_string(nth), TAVRIN_CONVERT, dat});
}

}  // namespace

// A link planted at an output name is replaced by the output, never written
// through, for the text file and the picture alike; the file it names keeps
// its bytes and a dangling link creates nothing where it points. A link to
// the spectrum itself is another name of an input: refused, and kept.
TEST(SafeOutput, PlantedLinksAreReplacedNotWrittenThrough) {
  enum class Planted { Symbolic, Dangling, Hard };
  const struct {
    const char* what;
    Planted planted;
    bool picture;
  } cases[] = {
      {"symbolic link at the text file", Planted::Symbolic, false},
      {"dangling link at the text file", Planted::Dangling, false},
      {"hard link at the text file", Planted::Hard, false},
      {"symbolic link at the picture", Planted::Symbolic, true},
      {"dangling link at the picture", Planted::Dangling, true},
      {"hard link at the picture", Planted::Hard, true},
      {"symbolic link to the spectrum itself", Planted::Symbolic, false},
  };
  const std::string spectrum = Spectrum(600);
  const std::string picture = Made(spectrum, true);
  const std::string listing = Made(spectrum, false);
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(listing.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string dat = dir / "run.dat";
    WriteBytes(dat, spectrum);
    const bool atSpectrum = std::string(c.what).find("spectrum itself") != std::string::npos;
    const std::string victim = atSpectrum ? dat : dir / "settings.conf";
    if (c.planted != Planted::Dangling && !atSpectrum) WriteBytes(victim, "precious");
    const std::string before = c.planted == Planted::Dangling ? "" : ReadBytes(victim);
    const std::string target = c.picture ? dir / "run.png" : dir / "run.dat.600s.txt";
    if (c.planted == Planted::Hard) {
      ASSERT_EQ(link(victim.c_str(), target.c_str()), 0);
    } else {
      ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
    }

    const ProcessRun run = Start(Converter(c.picture ? std::vector<std::string>{"--no-convert", "--png", target, dat}
                                              : std::vector<std::string>{dat}));
    if (atSpectrum) {
      // Another name of the input: the run's guards keep every output off
      // it, and the link stays as it was.
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("would replace the input '" + dat + "'"), std::string::npos) << run.err;
      struct stat st {};
      EXPECT_TRUE(lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
      EXPECT_EQ(ReadBytes(dat), spectrum);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsRegular(target));
    EXPECT_EQ(ReadBytes(target), c.picture ? picture : listing);
    if (c.planted == Planted::Dangling) {
      EXPECT_FALSE(Exists(victim));
    } else {
      EXPECT_EQ(ReadBytes(victim), before);
    }
  }
}

// On a disk that fills, the good older text file or picture stays whole, the
// run fails naming the file and the cause, and no temporary file is left.
TEST(SafeOutput, AFullDiskKeepsTheOldFilesWhole) {
  FullFolder full;
  if (!full.Available()) GTEST_SKIP() << "mounting a small file system needs the superuser";
  WriteBytes(full / "a.dat", Spectrum(5));
  WriteBytes(full / "a.dat.5s.txt", "the old text file");
  WriteBytes(full / "a.png", "the old picture");
  full.Fill();
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {"text file", {full / "a.dat"}, full / "a.dat.5s.txt"},
      {"picture", {"--no-convert", "--png", full / "a.png", full / "a.dat"}, full / "a.png"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = Start(Converter(c.args));
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err.rfind("tavrin-convert: " + c.name + ": ", 0), 0u) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << c.what << ": " << run.err;
  }
  EXPECT_EQ(ReadBytes(full / "a.dat.5s.txt"), "the old text file");
  EXPECT_EQ(ReadBytes(full / "a.png"), "the old picture");
  EXPECT_EQ(full.Names(), (std::vector<std::string>{"a.dat", "a.dat.5s.txt", "a.png"}));
}

// A run killed at any system call leaves the old file whole or the new one
// whole, never a mix, and never touches the spectrum.
TEST(SafeOutput, ARunKilledAtEachSystemCallLeavesAWholeFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const OldTextFile file;
  const std::vector<std::pair<std::string, int>> calls = CallsFromTheOpen(file.dat, file.dir / "calls.log");
  const std::string fresh = ReadBytes(file.text);
  ASSERT_NE(fresh, file.old);
  ASSERT_GT(calls.size(), 8u);

  for (const auto& [name, nth] : calls) {
    SCOPED_TRACE("killed at " + name + " number " + std::to_string(nth));
    WriteBytes(file.text, file.old);
    const ProcessRun run = SignalledAt(name, nth, "KILL", file.dat);
    if (name != "exit_group") {
      EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
    }
    const std::string after = ReadBytes(file.text);
    ASSERT_TRUE(after == file.old || after == fresh) << after.size() << " bytes";
    ASSERT_EQ(ReadBytes(file.dat), Spectrum(7));
  }
}

// Ctrl+C, a hang-up or a termination request at any system call takes the
// unfinished new file away before the run ends as the signal says; the
// name keeps the old file or the whole new one.
TEST(SafeOutput, AnInterruptedRunLeavesNoUnfinishedFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const OldTextFile file;
  const std::vector<std::pair<std::string, int>> calls = CallsFromTheOpen(file.dat, file.dir / "calls.log");
  const std::string fresh = ReadBytes(file.text);
  ASSERT_GT(calls.size(), 8u);

  for (const auto& [name, nth] : calls) {
    if (name == "exit_group") continue;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " at " + name + " number " + std::to_string(nth));
      WriteBytes(file.text, file.old);
      const ProcessRun run = SignalledAt(name, nth, std::to_string(signal), file.dat);
      EXPECT_EQ(run.status, 128 + signal) << run.err;
      EXPECT_EQ(Unfinished(file.dir.Path()), std::vector<std::string>{});
      const std::string after = ReadBytes(file.text);
      ASSERT_TRUE(after == file.old || after == fresh) << after.size() << " bytes";
    }
  }
}

// Every other signal that would end the program does the same: taken while
// the new file is written or while it is forced out to the disk (the two
// calls in turn), it takes that file away and ends the run as it would have
// ended it by itself.
TEST(SafeOutput, EverySignalThatEndsTheRunTakesTheUnfinishedFileAway) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const OldTextFile file;
  ASSERT_EQ(Start(Converter({file.dat})).status, 0);
  const std::string fresh = ReadBytes(file.text);
  bool writing = true;
  for (const int signal : EndingSignals()) {
    const char* call = writing ? "pwrite64" : "fsync";
    writing = !writing;
    SCOPED_TRACE("signal " + std::to_string(signal) + " (" + strsignal(signal) + ") at the first " + call);
    WriteBytes(file.text, file.old);
    const ProcessRun run = SignalledAt(call, 1, std::to_string(signal), file.dat);
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    EXPECT_EQ(Unfinished(file.dir.Path()), std::vector<std::string>{});
    const std::string after = ReadBytes(file.text);
    ASSERT_TRUE(after == file.old || after == fresh) << after.size() << " bytes";
  }
}

// A file size limit (`ulimit -f`) smaller than an output refuses that
// output as too large, for that cause, whether or not the limit's signal is
// ignored: the old file stays whole and no unfinished file is left.
TEST(SafeOutput, AFileSizeLimitRefusesTheFileAsTooLarge) {
  TempDir dir;
  const std::string dat = dir / "a.dat";
  WriteBytes(dat, Spectrum(7));
  const std::string text = dir / "a.dat.7s.txt";
  const struct {
    const char* what;
    rlim_t limit;
    bool ignored;  // SIGXFSZ ignored, as a caller may leave it
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {"text file past a limit it starts under", 1000, false, {dat}, text},
      {"text file at a limit of 0", 0, false, {dat}, text},
      {"text file, the signal ignored", 1000, true, {dat}, text},
      {"picture", 200, false, {"--no-convert", "--png", dir / "a.png", dat}, dir / "a.png"},
      {"sum", 4105, false, {"--sum", dir / "sum.dat", dat}, dir / "sum.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(text, "the old text file");
    WriteBytes(dir / "a.png", "the old picture");
    WriteBytes(dir / "sum.dat", "the old sum");
    const ProcessRun run = Start(Converter(c.args), "/dev/null", [&c] {
      if (c.ignored) signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit { c.limit, c.limit };
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.status, 1) << run.err;
    // (The picture's writer says what it was doing before the cause.)
    EXPECT_EQ(run.err.rfind("tavrin-convert: " + c.name + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.size() - run.err.find(": File too large\n"), std::strlen(": File too large\n")) << run.err;
    EXPECT_EQ(ReadBytes(text), "the old text file");
    EXPECT_EQ(ReadBytes(dir / "a.png"), "the old picture");
    EXPECT_EQ(ReadBytes(dir / "sum.dat"), "the old sum");
    EXPECT_EQ(Unfinished(dir.Path()), std::vector<std::string>{});
  }
  // A limit the file fits under changes nothing.
  const ProcessRun fits = Start(Converter({dat}), "/dev/null", [] {
    const struct rlimit limit { 1 << 20, 1 << 20 };
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(ReadBytes(text), TextFileOfSeven());
}

namespace {

// A POSIX ACL in the form the system keeps it as an extended attribute:
// version 2, then (tag, permissions, id) for each entry, in tag order.
std::string Acl(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>>& entries) {
  std::string bytes("\x02\0\0\0", 4);
  for (const auto& [tag, permissions, id] : entries) {
    const std::uint16_t fields[2] = {tag, permissions};
    bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
    bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  return bytes;
}
constexpr std::uint16_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kMask = 0x10, kOthers = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// An extended attribute's value, or nothing ("-") when the file has none.
std::string Attribute(const std::string& path, const char* name) {
  char value[4096];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "-" : std::string(value, static_cast<std::size_t>(size));
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// A replaced file keeps its extended attributes and its ACL: a user's entry
// and the owning group's own bits come back as they were, not the mask in
// the group's place. A new file in a folder with a default ACL keeps what
// the folder gave it, and a file whose ACL was taken away gets none back.
TEST(SafeOutput, AReplacedFileKeepsItsExtendedAttributesAndAcl) {
  TempDir dir;
  const std::string acl =
      Acl({{kOwner, 6, kNoId}, {kUser, 6, 4321}, {kOwningGroup, 4, kNoId}, {kMask, 6, kNoId}, {kOthers, 0, kNoId}});
  WriteBytes(dir / "probe", "");
  if (setxattr((dir / "probe").c_str(), "user.probe", "1", 1, 0) != 0 ||
      setxattr((dir / "probe").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the scratch folder's file system keeps no extended attributes or ACLs: " << std::strerror(errno);
  }
  const std::string defaults =
      Acl({{kOwner, 7, kNoId}, {kUser, 7, 1234}, {kOwningGroup, 5, kNoId}, {kMask, 7, kNoId}, {kOthers, 5, kNoId}});
  const struct {
    const char* what;
    bool folderDefault;  // the folder has a default ACL
    bool oldFile;
    std::string oldAcl;  // "" for none
    std::string oldNote;
  } cases[] = {
      {"ACL and a user attribute", false, true, acl, "lab 7"},
      {"a user attribute alone", false, true, "", "calibrated"},
      {"ACL taken off a file in a folder with a default ACL", true, true, "", "-"},
      {"a new file in a folder with a default ACL", true, false, "", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const std::string folder = scratch / "runs";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    if (c.folderDefault) {
      ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
    }
    const std::string dat = folder + "/a.dat";
    const std::string text = folder + "/a.dat.7s.txt";
    WriteBytes(dat, Spectrum(7));
    if (c.oldFile) {
      WriteBytes(text, "old");
      ASSERT_EQ(chmod(text.c_str(), 0640), 0);
      if (c.folderDefault) {
        ASSERT_EQ(removexattr(text.c_str(), "system.posix_acl_access"), 0);
      }
      if (!c.oldAcl.empty()) {
        ASSERT_EQ(setxattr(text.c_str(), "system.posix_acl_access", c.oldAcl.data(), c.oldAcl.size(), 0), 0);
      }
      if (c.oldNote != "-") {
        ASSERT_EQ(setxattr(text.c_str(), "user.note", c.oldNote.data(), c.oldNote.size(), 0), 0);
      }
    }
    // What the file has before, or what a new file there is given.
    const std::string wantedAcl = c.oldFile ? Attribute(text, "system.posix_acl_access") : "";
    const mode_t wantedMode = c.oldFile ? Mode(text) : 0;
    const ProcessRun run = Start(Converter({dat}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(text), TextFileOfSeven());
    EXPECT_EQ(Attribute(text, "user.note"), c.oldNote);
    if (c.oldFile) {
      EXPECT_EQ(Attribute(text, "system.posix_acl_access"), wantedAcl);
      EXPECT_EQ(Mode(text), wantedMode);
    } else {
      // The folder's default, with the mask the creation's 0666 leaves.
      EXPECT_EQ(Attribute(text, "system.posix_acl_access"), Acl({{kOwner, 6, kNoId},
                                                                 {kUser, 7, 1234},
                                                                 {kOwningGroup, 5, kNoId},
                                                                 {kMask, 6, kNoId},
                                                                 {kOthers, 4, kNoId}}));
    }
  }
}

// On a file system that cannot lock (NFS without its lock service), files
// are read and replaced without the lock; any other failure of the lock, or
// a file that another program holds, is still refused.
TEST(SafeOutput, AFileSystemWithoutLocksIsUsedWithoutThem) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string dat = dir / "a.dat";
  WriteBytes(dat, Spectrum(7));
  const std::string text = dir / "a.dat.7s.txt";
  const std::string fresh = TextFileOfSeven();
  const struct {
    const char* error;
    int status;
    std::string err;
  } cases[] = {
      {"ENOLCK", 0, ""},
      {"EOPNOTSUPP", 0, ""},
      {"EIO", 1, "tavrin-convert: " + dat + ": Unable to open file!\n"},
  };
  for (const auto& c : cases) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.error) + (replacing ? ", replacing a file" : ", a new file"));
      std::remove(text.c_str());
      if (replacing) WriteBytes(text, "old");
      const ProcessRun run =
          Start({"strace", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", "/dev/null", "-e", "trace=flock", "-e",
                 std::string("inject=flock:error=") + c.error, TAVRIN_CONVERT, dat});
      EXPECT_EQ(run.status, c.status) << run.err;
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(Exists(text) ? ReadBytes(text) : "-", c.status == 0 ? fresh : replacing ? "old" : "-");
    }
  }
  // The old text file held by another program: refused as ever.
  WriteBytes(text, "old");
  const HeldByOtherProcess held(text);
  const ProcessRun run = Start(Converter({dat}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrin-convert: " + text + ": Unable to write file! (" + std::strerror(EBUSY) + ")\n");
  EXPECT_EQ(ReadBytes(text), "old");
}

// Standard output that cannot be written fails the run in every mode that
// prints, with one line naming standard output and the reason.
TEST(SafeOutput, AFullStandardOutputFailsTheRun) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum(3));
  WriteBytes(dir / "b.dat", Spectrum(4));
  const std::vector<std::vector<std::string>> modes = {
      {dir / "a.dat", dir / "b.dat"},
      {"--no-convert", "--csv", dir / "a.dat", dir / "b.dat"},
      {"--no-convert", "--info", dir / "a.dat"},
      {"--no-convert", "--stdout", dir / "a.dat", dir / "b.dat"},
      {"--no-convert", "--summary", "1", "1024", dir / "a.dat"},
      {"--help"},
      {"--version"},
  };
  for (const auto& args : modes) {
    const ProcessRun run = Start(Converter(args), "/dev/full");
    EXPECT_EQ(run.status, 1) << args[0] << " " << args[1 % args.size()];
    EXPECT_EQ(run.err, "tavrin-convert: standard output: No space left on device\n") << args[0];
  }
  // The same in-process, through the buffer the program uses.
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    OutputBuffer buffer(fd);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(RunConvert(std::vector<std::string>{"--no-convert", "--info", dir / "a.dat"}, out, err, false), 1);
    EXPECT_EQ(err.str(), "tavrin-convert: standard output: No space left on device\n");
  }
  close(fd);
}

// A picture never takes the place of an input or of a text file the same
// run writes: bad usage, and nothing is written.
TEST(SafeOutput, APictureOverAnInputIsBadUsage) {
  TempDir dir;
  const std::string x = dir / "x.dat";
  WriteBytes(x, Spectrum(600));
  ASSERT_EQ(mkdir((dir / "pics").c_str(), 0755), 0);
  WriteBytes(dir / "pics/x.dat.png", Spectrum(9));  // an input named like a picture
  ASSERT_EQ(symlink(x.c_str(), (dir / "alias.dat").c_str()), 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } refused[] = {
      {"the input itself", {"--png", x, x}},
      {"the input by another name", {"--png", dir / "./x.dat", x}},
      {"a link to the input", {"--png", dir / "alias.dat", x}},
      {"the text file this run writes", {"--png", x + ".600s.txt", x}},
      {"a folder-mode name that is an input", {"--png", dir / "pics", x, dir / "pics/x.dat.png"}},
  };
  for (const auto& c : refused) {
    std::ostringstream out, err;
    EXPECT_EQ(RunConvert(c.args, out, err, false), 2) << c.what;
    EXPECT_NE(err.str().find("would replace"), std::string::npos) << c.what << ": " << err.str();
    EXPECT_EQ(ReadBytes(x), Spectrum(600)) << c.what;
    EXPECT_EQ(ReadBytes(dir / "pics/x.dat.png"), Spectrum(9)) << c.what;
    EXPECT_FALSE(Exists(x + ".600s.txt")) << c.what;
  }
  // Without a text file, that name is free for the picture.
  std::ostringstream out, err;
  EXPECT_EQ(RunConvert(std::vector<std::string>{"--no-convert", "--png", x + ".600s.txt", x}, out, err, false), 0)
      << err.str();
}

// A picture only ever replaces a regular file: a FIFO, device or socket at
// OUT, or a link to one, or a link to the program's own standard output (as
// /dev/stdout is), is refused as bad usage and left as it was.
TEST(SafeOutput, APictureReplacesOnlyARegularFile) {
  TempDir dir;
  const std::string x = dir / "x.dat";
  WriteBytes(x, Spectrum(600));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir / "socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* what;
    std::string target;  // what OUT is, or what a link at OUT points at
    bool link;
  } cases[] = {
      {"a FIFO", dir / "fifo", false},
      {"a socket", socketPath, false},
      {"a device", "/dev/null", false},
      {"a link to a FIFO", dir / "fifo", true},
      {"a link to a socket", socketPath, true},
      {"a link to a device", "/dev/null", true},
      {"a link to standard output, as /dev/stdout is", "/proc/self/fd/1", true},
      {"a link to standard output through /dev/fd", "/dev/fd/1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = c.link ? dir / "out.png" : c.target;
    if (c.link) {
      ASSERT_EQ(symlink(c.target.c_str(), out.c_str()), 0);
    }
    // Standard output is a regular file, as in `> picture.png`.
    const ProcessRun run = Start(Converter({"--png", out, x}), dir / "captured");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(dir / "captured"), "");
    EXPECT_FALSE(Exists(x + ".600s.txt"));  // bad usage: nothing written at all
    struct stat st {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    if (c.link) {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      std::vector<char> points(4096);
      const ssize_t n = readlink(out.c_str(), points.data(), points.size());
      EXPECT_EQ(std::string(points.data(), n > 0 ? static_cast<std::size_t>(n) : 0u), c.target);
      ASSERT_EQ(unlink(out.c_str()), 0);
    } else {
      EXPECT_FALSE(S_ISREG(st.st_mode));
    }
  }
  close(listener);
}

// Every output meets the one set of guards, whichever option makes it: a
// link to one of the program's own streams (as /dev/stdout, /dev/stderr and
// /dev/stdin are), a FIFO, or another name of an input, standing where the
// output goes, is never replaced. An output named before the run (the sum,
// a picture, an SPE file) is bad usage and nothing is written; a text file,
// named once its FILE is read, is that FILE's refusal.
TEST(SafeOutput, EveryOutputMeetsTheSameGuards) {
  TempDir dir;
  const std::string x = dir / "x.dat";
  const std::string y = dir / "y.dat";
  WriteBytes(x, Spectrum(600));
  WriteBytes(y, Spectrum(60));
  ASSERT_EQ(mkdir((dir / "pics").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "spe").c_str(), 0755), 0);
  WriteBytes(dir / "stdin", "");
  const struct {
    const char* what;
    std::string at;  // where the output goes
    std::vector<std::string> args;
    int status;
  } outputs[] = {
      {"--sum", dir / "night.dat", {"--sum", dir / "night.dat", x, y}, 2},
      {"--png OUT", dir / "p.png", {"--no-convert", "--png", dir / "p.png", x}, 2},
      {"--png DIR", dir / "pics/x.dat.png", {"--no-convert", "--png", dir / "pics", x}, 2},
      {"--spe DIR", dir / "spe/x.dat.spe", {"--no-convert", "--spe", dir / "spe", x}, 2},
      {"the text file", x + ".600s.txt", {x}, 1},
  };
  enum class Planted { Link, Fifo, HardLinkToInput };
  const struct {
    const char* what;
    Planted planted;
    std::string target;
    std::string says;
  } hazards[] = {
      {"a link to standard output", Planted::Link, "/proc/self/fd/1", "is a link to standard output, not a regular file"},
      {"a link to standard input", Planted::Link, "/proc/self/fd/0", "is a link to standard input, not a regular file"},
      {"a link to standard error (a pipe here)", Planted::Link, "/proc/self/fd/2", "not a regular file"},
      {"a FIFO", Planted::Fifo, "", "is a FIFO, not a regular file"},
      {"another name of an input", Planted::HardLinkToInput, x, "would replace the input '" + x + "'"},
  };
  for (const auto& output : outputs) {
    for (const auto& hazard : hazards) {
      SCOPED_TRACE(std::string(output.what) + " at " + hazard.what);
      switch (hazard.planted) {
        case Planted::Link:
          ASSERT_EQ(symlink(hazard.target.c_str(), output.at.c_str()), 0);
          break;
        case Planted::Fifo:
          ASSERT_EQ(mkfifo(output.at.c_str(), 0644), 0);
          break;
        case Planted::HardLinkToInput:
          ASSERT_EQ(link(hazard.target.c_str(), output.at.c_str()), 0);
          break;
      }
      struct stat before {};
      ASSERT_EQ(lstat(output.at.c_str(), &before), 0);
      // Standard output and input are regular files, as in `< in > out`.
      const std::string in = dir / "stdin";
      const ProcessRun run = Start(Converter(output.args), dir / "captured", [&in] {
        const int fd = open(in.c_str(), O_RDONLY);
        if (fd >= 0) dup2(fd, STDIN_FILENO);
      });
      EXPECT_EQ(run.status, output.status) << run.err;
      EXPECT_NE(run.err.find(hazard.says), std::string::npos) << run.err;
      EXPECT_EQ(ReadBytes(dir / "captured"), "");
      struct stat after {};
      ASSERT_EQ(lstat(output.at.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (hazard.planted == Planted::Link) {
        std::vector<char> points(256);
        const ssize_t n = readlink(output.at.c_str(), points.data(), points.size());
        EXPECT_EQ(std::string(points.data(), n > 0 ? static_cast<std::size_t>(n) : 0u), hazard.target);
      }
      EXPECT_EQ(ReadBytes(x), Spectrum(600));
      ASSERT_EQ(unlink(output.at.c_str()), 0);
      EXPECT_EQ(FolderNames(dir / "pics"), std::vector<std::string>{});
      EXPECT_EQ(FolderNames(dir / "spe"), std::vector<std::string>{});
      EXPECT_FALSE(Exists(dir / "night.dat"));
      EXPECT_FALSE(Exists(x + ".600s.txt"));
      EXPECT_FALSE(Exists(y + ".60s.txt"));
    }
  }
}

// The superuser's /dev/stdout itself, in a mount namespace of the test's own
// with a /dev of its own: `--png /dev/stdout x.dat > picture.png` and
// `--sum /dev/stdout x.dat > night.dat` are refused and the link stays.
// Skipped where a namespace cannot be made.
TEST(SafeOutput, TheSuperusersDevStdoutIsNotReplaced) {
  TempDir dir;
  const std::string x = dir / "x.dat";
  WriteBytes(x, Spectrum(600));
  enum : int { kKept = 0, kReplaced = 1, kRunFailed = 2, kNoNamespace = 77 };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only this process and its own children see the new /dev.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tavrin-test", "/dev", "tmpfs", 0, "mode=0755") != 0 ||
        symlink("/proc/self/fd/1", "/dev/stdout") != 0 || symlink("/proc/self/fd", "/dev/fd") != 0) {
      _exit(kNoNamespace);
    }
    // The picture, and the sum (`--sum /dev/stdout a.dat > night.dat`).
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--png", "/dev/stdout", x},
                                                 std::vector<std::string>{"--sum", "/dev/stdout", x}}) {
      const ProcessRun run = Start(Converter(args), dir / "picture.png");
      if (run.status != 2) _exit(kRunFailed);
      struct stat st {};
      char points[64] = {};
      const bool kept = lstat("/dev/stdout", &st) == 0 && S_ISLNK(st.st_mode) &&
                        readlink("/dev/stdout", points, sizeof points - 1) > 0 &&
                        std::string(points) == "/proc/self/fd/1";
      if (!kept) _exit(kReplaced);
    }
    _exit(kKept);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no mount namespace of our own here (needs the superuser)";
  EXPECT_EQ(WEXITSTATUS(status), kKept);
  EXPECT_EQ(ReadBytes(dir / "picture.png"), "");
  EXPECT_FALSE(Exists(x + ".600s.txt"));
}

// `--png -` puts the picture on standard output, and only it: the text file
// is still written but not named there, and nothing else may print.
TEST(SafeOutput, APictureOnStandardOutput) {
  const std::string picture = Made(Spectrum(600), true);
  ASSERT_FALSE(picture.empty());
  TempDir dir;
  const std::string x = dir / "x.dat";
  const std::string y = dir / "y.dat";
  WriteBytes(x, Spectrum(600));
  WriteBytes(y, Spectrum(60));
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool textFile;
  } cases[] = {
      {"the picture alone", {"--no-convert", "--png", "-", x}, 0, false},
      {"the picture and the text file", {"--png", "-", x}, 0, true},
      {"two FILEs", {"--png", "-", x, y}, 2, false},
      {"with --info", {"--info", "--png", "-", x}, 2, false},
      {"with --stdout", {"--stdout", "--png", "-", x}, 2, false},
      {"with --csv", {"--csv", "--png", "-", x}, 2, false},
      {"with --summary", {"--summary", "1", "9", "--png", "-", x}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((x + ".600s.txt").c_str());
    const ProcessRun run = Start(Converter(c.args), dir / "captured");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(ReadBytes(dir / "captured"), c.status == 0 ? picture : "");
    EXPECT_EQ(Exists(x + ".600s.txt"), c.textFile);
    EXPECT_FALSE(Exists(dir / "-"));
    if (c.status == 2) {
      EXPECT_NE(run.err.find("--png -"), std::string::npos) << run.err;
    }
  }
  // A picture that standard output cannot take fails the run, as any output does.
  const ProcessRun full = Start(Converter({"--no-convert", "--png", "-", x}), "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "tavrin-convert: standard output: No space left on device\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Too little memory for one picture is that file's error; the batch goes on.
TEST(SafeOutput, NotEnoughMemoryIsOneFilesError) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum(3));
  WriteBytes(dir / "b.dat", Spectrum(4));
  ASSERT_EQ(mkdir((dir / "pics").c_str(), 0755), 0);
  // 64 MiB of address space: the program runs, a 4096 x 4096 picture does not fit.
  const ProcessRun run = Start({"prlimit", "--as=67108864", TAVRIN_CONVERT, "--size", "4096x4096", "--png", dir / "pics",
                         dir / "a.dat", dir / "b.dat"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "a.dat: Not enough memory\n" + "tavrin-convert: " + dir /
                         "b.dat: Not enough memory\n");
  EXPECT_TRUE(Exists(dir / "a.dat.3s.txt"));
  EXPECT_TRUE(Exists(dir / "b.dat.4s.txt"));
  EXPECT_EQ(FolderNames(dir / "pics"), std::vector<std::string>{});
}
#endif
