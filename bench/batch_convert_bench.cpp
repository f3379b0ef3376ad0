// Runs tavrin-convert over N generated spectra several times beside the floor
// for the same work, a plain C loop that reads each file and writes, fsyncs
// and closes a file of the converted text's size, and the same loop with the
// converter's safe replace, and reports medians per file and their ratios. Then the start-up of `tavrin-convert --version`
// beside /bin/true. All pairs run interleaved, so both see the same load.
//
// Usage: batch_convert_bench [FILES [RUNS [PARENT_DIR [STARTUP_RUNS]]]]
// (defaults 2000 7 /tmp 301).
// PARENT_DIR decides the file system: /dev/shm for tmpfs, a disk folder for
// the cost with real fsyncs.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "example_spectra.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::exit(1);
}

// Microseconds a program took: on the clock, and on a CPU (user + system).
// The CPU time hardly depends on what else the machine is doing.
struct Timing {
  double wall;
  double cpu;
};

double Micros(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); }

// Runs a program to its end with stdout on /dev/null.
Timing RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);  // or the child would print what is still buffered
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double took = Micros(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return {took, Micros(usage.ru_utime) + Micros(usage.ru_stime)};
}

// The floor: per file one open, read and close of the spectrum, then one
// open (O_TRUNC), write, fsync and close of a file of the text's size.
// Arguments: pairs of a spectrum's name and the size to write beside it.
// Runs as a program of its own (this one, started again), so that it pays
// for starting a process as the converter does. `safe` does what the
// converter does for safety, to show what those system calls alone cost: an
// flock and fstat on the spectrum, and the text written as a new file in the
// same folder (the old one looked at without following a link, locked, its
// mode copied), synced, moved over the name, the folder synced.
int CLoop(int count, char** pairs, bool safe) {
  static char text[40000];
  std::memset(text, 'x', sizeof text);
  char spectrum[4106];
  char output[4096];
  for (int i = 0; i + 1 < count; i += 2) {
    const std::size_t size = std::strtoul(pairs[i + 1], nullptr, 10);
    struct stat st {};
    int fd = open(pairs[i], O_RDONLY | O_CLOEXEC);
    if (safe && (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0)) return 1;
    if (fd < 0 || read(fd, spectrum, sizeof spectrum) != static_cast<ssize_t>(sizeof spectrum)) return 1;
    close(fd);
    if (size > sizeof text) return 1;
    if (!safe) {
      if (std::snprintf(output, sizeof output, "%s.loop.txt", pairs[i]) >= 4096) return 1;
      fd = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) return 1;
      if (fsync(fd) != 0 || close(fd) != 0) return 1;
      continue;
    }
    const char* slash = std::strrchr(pairs[i], '/');
    const std::string folderName = slash != nullptr ? std::string(pairs[i], static_cast<std::size_t>(slash - pairs[i])) : std::string(".");
    if (std::snprintf(output, sizeof output, "%s.safe.txt", slash != nullptr ? slash + 1 : pairs[i]) >= 4096) return 1;
    const int folder = open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 1;
    int old = -1;
    if (fstatat(folder, output, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      old = openat(folder, output, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (old < 0 || flock(old, LOCK_EX | LOCK_NB) != 0 || fstat(old, &st) != 0) return 1;
    }
    char temporary[64];
    std::snprintf(temporary, sizeof temporary, ".loop-%d.tmp", i);
    fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 || (old >= 0 && fchmod(fd, st.st_mode & 07777) != 0)) return 1;
    if (write(fd, text, size) != static_cast<ssize_t>(size) || fsync(fd) != 0 || close(fd) != 0) return 1;
    if (renameat(folder, temporary, folder, output) != 0 || fsync(folder) != 0) return 1;
    if (old >= 0) close(old);
    close(folder);
  }
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Median(const std::vector<Timing>& timings, double Timing::*part) {
  std::vector<double> v;
  for (const Timing& t : timings) v.push_back(t.*part);
  return Median(v);
}

// Bytes of the converted text: 1024 "n<TAB>count<CR><LF>" lines in UTF-16.
std::size_t TextSize(const std::array<std::int32_t, 1025>& words) {
  std::size_t units = 0;
  for (int n = 1; n <= 1024; ++n)
    units += std::to_string(n).size() + std::to_string(words[static_cast<std::size_t>(n)]).size() + 3;
  return units * 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--c-loop") == 0) return CLoop(argc - 2, argv + 2, false);
  if (argc > 1 && std::strcmp(argv[1], "--c-loop-safe") == 0) return CLoop(argc - 2, argv + 2, true);
  // All programs run on one CPU, the last this one may use: moving between
  // CPUs made even the C loop's time swing by a third from run to run.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (std::size_t cpu = CPU_SETSIZE; cpu-- > 0;) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      Check(sched_setaffinity(0, sizeof one, &one) == 0, "sched_setaffinity");
      break;
    }
  }
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string parent = argc > 3 ? argv[3] : "/tmp";
  const int startupRuns = argc > 4 ? std::atoi(argv[4]) : 301;
  std::string dir = parent + "/tavrin-batch-XXXXXX";
  Check(files > 0 && runs > 0 && startupRuns > 0, "arguments");
  Check(mkdtemp(dir.data()) != nullptr, "mkdtemp");

  ExampleSpectrum example = BundledExamples().front();
  std::vector<std::string> names;
  std::vector<std::string> loopArgs = {"/proc/self/exe", "--c-loop"};
  std::vector<std::size_t> textSizes;
  for (int i = 0; i < files; ++i) {
    example.seed = 0x1234567u + static_cast<std::uint32_t>(i);
    example.duration = 60 + i;
    const auto words = GenerateWords(example);
    names.push_back(dir + "/run" + std::to_string(i) + ".dat");
    std::ofstream(names.back(), std::ios::binary) << EncodeSpectrumFile(words);
    textSizes.push_back(TextSize(words));
    loopArgs.push_back(names.back());
    loopArgs.push_back(std::to_string(textSizes.back()));
  }

  std::vector<std::string> convertArgs = {TAVRIN_CONVERT_PATH};
  convertArgs.insert(convertArgs.end(), names.begin(), names.end());
  std::vector<std::string> loadArgs = convertArgs;
  loadArgs.insert(loadArgs.begin() + 1, "--no-convert");

  // Each run first converts into a folder without the text files (all three
  // create them), then again over what they wrote (all replace them). The
  // converter, the C loop and the safe C loop take turns at going first.
  std::vector<std::string> safeArgs = loopArgs;
  safeArgs[1] = "--c-loop-safe";
  const auto removeOutputs = [&](const char* suffix) {
    for (int i = 0; i < files; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const std::string tail = suffix != nullptr ? suffix : "." + std::to_string(60 + i) + "s.txt";
      std::remove((names[k] + tail).c_str());
    }
  };
  // Freeing the removed files' inodes and pages is partly deferred by the
  // kernel; whichever program ran next was charged for it. Removing each
  // program's own files just before it runs and letting that work settle
  // gives all three the same start.
  const auto runFresh = [&](const std::vector<std::string>& args, const char* suffix) {
    removeOutputs(suffix);
    usleep(100000);
    return RunProgram(args);
  };
  struct Contender {
    const std::vector<std::string>* args;
    const char* suffix;  // of its text files; nullptr for the converter's own names
    std::vector<Timing>* fresh;
    std::vector<Timing>* rewrite;
  };
  std::vector<Timing> fresh, freshLoop, freshSafe, rewrite, rewriteLoop, rewriteSafe, loadOnly;
  const Contender contenders[3] = {{&convertArgs, nullptr, &fresh, &rewrite},
                                   {&loopArgs, ".loop.txt", &freshLoop, &rewriteLoop},
                                   {&safeArgs, ".safe.txt", &freshSafe, &rewriteSafe}};
  for (int r = 0; r < runs; ++r) {
    for (int j = 0; j < 3; ++j) {
      const Contender& c = contenders[(r + j) % 3];
      c.fresh->push_back(runFresh(*c.args, c.suffix));
    }
    if (r == 0) {
      // The floor writes as much as the converter does, or the ratio means nothing.
      for (int i = 0; i < files; ++i) {
        const auto k = static_cast<std::size_t>(i);
        struct stat st {};
        const std::string written = names[k] + "." + std::to_string(60 + i) + "s.txt";
        Check(stat(written.c_str(), &st) == 0, written.c_str());
        if (static_cast<std::size_t>(st.st_size) != textSizes[k]) {
          std::fprintf(stderr, "%s: %lld bytes, the C loop writes %zu\n", written.c_str(),
                       static_cast<long long>(st.st_size), textSizes[k]);
          return 1;
        }
      }
    }
    for (int j = 0; j < 3; ++j) {
      const Contender& c = contenders[(r + j) % 3];
      c.rewrite->push_back(RunProgram(*c.args));
    }
    loadOnly.push_back(RunProgram(loadArgs));
  }

  std::printf("files=%d runs=%d in %s; medians per file, on the clock (on a CPU)\n", files, runs, parent.c_str());
  // Ratios are medians of each run's own ratio: the programs of one run ran
  // within a second of each other, while the machine's speed drifts between runs.
  const auto ratio = [](const std::vector<Timing>& a, const std::vector<Timing>& b, double Timing::*part) {
    std::vector<double> each;
    for (std::size_t r = 0; r < a.size(); ++r) each.push_back(a[r].*part / b[r].*part);
    return Median(each);
  };
  const auto report = [&](const char* what, const std::vector<Timing>& ours, const std::vector<Timing>& floor,
                          const std::vector<Timing>& safe) {
    std::printf("%s: tavrin-convert %.1f us (%.1f), C loop %.1f us (%.1f), its safe replace %.1f us (%.1f)\n", what,
                Median(ours, &Timing::wall) / files, Median(ours, &Timing::cpu) / files,
                Median(floor, &Timing::wall) / files, Median(floor, &Timing::cpu) / files,
                Median(safe, &Timing::wall) / files, Median(safe, &Timing::cpu) / files);
    std::printf("  ratio to the C loop %.3f (%.3f); the safe loop's %.3f (%.3f); to the safe loop %.3f (%.3f)\n",
                ratio(ours, floor, &Timing::wall), ratio(ours, floor, &Timing::cpu), ratio(safe, floor, &Timing::wall),
                ratio(safe, floor, &Timing::cpu), ratio(ours, safe, &Timing::wall), ratio(ours, safe, &Timing::cpu));
  };
  report("new text files     ", fresh, freshLoop, freshSafe);
  report("replaced text files", rewrite, rewriteLoop, rewriteSafe);
  std::printf("load only (--no-convert): %.1f us (%.1f)\n", Median(loadOnly, &Timing::wall) / files,
              Median(loadOnly, &Timing::cpu) / files);

  std::vector<Timing> version, floorStart;
  for (int r = 0; r < startupRuns; ++r) {
    version.push_back(RunProgram({TAVRIN_CONVERT_PATH, "--version"}));
    floorStart.push_back(RunProgram({"/bin/true"}));
  }
  const double start = Median(version, &Timing::wall), startFloor = Median(floorStart, &Timing::wall);
  std::printf("start-up, median of %d: tavrin-convert --version %.0f us, /bin/true %.0f us, ratio %.3f\n", startupRuns,
              start, startFloor, start / startFloor);
  const std::string cleanup = "rm -rf '" + dir + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
