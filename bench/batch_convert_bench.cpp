// Runs tavrin-convert over N generated spectra several times beside the floor
// for the same work, a plain C loop that reads each file and writes, fsyncs
// and closes a file of the converted text's size, and reports medians per
// file and their ratio. Then the start-up of `tavrin-convert --version`
// beside /bin/true. All pairs run interleaved, so both see the same load.
//
// Usage: batch_convert_bench [FILES [RUNS [PARENT_DIR [STARTUP_RUNS]]]]
// PARENT_DIR decides the file system: /dev/shm for tmpfs, a disk folder for
// the cost with real fsyncs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs a program to its end with stdout on /dev/null; microseconds taken.
double RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double took = Micros(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return took;
}

struct LoopFile {
  std::string input;
  std::string output;
  std::size_t outputSize;
};

// The floor: per file one open, read and close of the spectrum, then one
// open (O_TRUNC), write, fsync and close of a file of the text's size. Run in
// a child process, as the converter is.
double RunCLoop(const std::vector<LoopFile>& files, const std::vector<char>& text) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    char spectrum[4106];
    for (const LoopFile& f : files) {
      int fd = open(f.input.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || read(fd, spectrum, sizeof spectrum) != static_cast<ssize_t>(sizeof spectrum)) _exit(1);
      close(fd);
      fd = open(f.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || write(fd, text.data(), f.outputSize) != static_cast<ssize_t>(f.outputSize)) _exit(1);
      if (fsync(fd) != 0 || close(fd) != 0) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double took = Micros(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the C loop failed (status %d)\n", status);
    std::exit(1);
  }
  return took;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string parent = argc > 3 ? argv[3] : "/tmp";
  const int startupRuns = argc > 4 ? std::atoi(argv[4]) : 301;
  std::string dir = parent + "/tavrin-batch-XXXXXX";
  Check(files > 0 && runs > 0 && startupRuns > 0, "arguments");
  Check(mkdtemp(dir.data()) != nullptr, "mkdtemp");

  ExampleSpectrum example = BundledExamples().front();
  std::vector<std::string> names;
  std::vector<LoopFile> loop;
  std::vector<std::size_t> textSizes;
  std::size_t largest = 0;
  for (int i = 0; i < files; ++i) {
    example.seed = 0x1234567u + static_cast<std::uint32_t>(i);
    example.duration = 60 + i;
    const auto words = GenerateWords(example);
    names.push_back(dir + "/run" + std::to_string(i) + ".dat");
    std::ofstream(names.back(), std::ios::binary) << EncodeSpectrumFile(words);
    textSizes.push_back(TextSize(words));
    loop.push_back({names.back(), names.back() + ".loop.txt", textSizes.back()});
    largest = std::max(largest, textSizes.back());
  }
  const std::vector<char> text(largest, 'x');

  std::vector<std::string> convertArgs = {TAVRIN_CONVERT_PATH};
  convertArgs.insert(convertArgs.end(), names.begin(), names.end());
  std::vector<std::string> loadArgs = convertArgs;
  loadArgs.insert(loadArgs.begin() + 1, "--no-convert");

  std::vector<double> convert, cLoop, loadOnly;
  for (int r = 0; r < runs; ++r) {
    convert.push_back(RunProgram(convertArgs));
    if (r == 0) {
      // The floor writes as much as the converter does, or the ratio means nothing.
      for (int i = 0; i < files; ++i) {
        struct stat st {};
        const std::string written = names[static_cast<std::size_t>(i)] + "." + std::to_string(60 + i) + "s.txt";
        Check(stat(written.c_str(), &st) == 0, written.c_str());
        if (static_cast<std::size_t>(st.st_size) != textSizes[static_cast<std::size_t>(i)]) {
          std::fprintf(stderr, "%s: %lld bytes, the C loop writes %zu\n", written.c_str(),
                       static_cast<long long>(st.st_size), textSizes[static_cast<std::size_t>(i)]);
          return 1;
        }
      }
    }
    cLoop.push_back(RunCLoop(loop, text));
    loadOnly.push_back(RunProgram(loadArgs));
  }

  std::vector<double> version, floorStart;
  for (int r = 0; r < startupRuns; ++r) {
    version.push_back(RunProgram({TAVRIN_CONVERT_PATH, "--version"}));
    floorStart.push_back(RunProgram({"/bin/true"}));
  }

  const double perFile = Median(convert) / files;
  const double perFileLoop = Median(cLoop) / files;
  const double perFileLoad = Median(loadOnly) / files;
  std::printf("files=%d runs=%d in %s\n", files, runs, parent.c_str());
  std::printf("median per file, tavrin-convert (load, listing, fsync'd text): %.1f us\n", perFile);
  std::printf("median per file, C loop (read, write same size, fsync):        %.1f us\n", perFileLoop);
  std::printf("median per file, tavrin-convert --no-convert:                 %.1f us\n", perFileLoad);
  std::printf("ratio tavrin-convert / C loop: %.3f\n", perFile / perFileLoop);
  std::printf("start-up, median of %d: tavrin-convert --version %.0f us, /bin/true %.0f us, ratio %.3f\n", startupRuns,
              Median(version), Median(floorStart), Median(version) / Median(floorStart));
  const std::string cleanup = "rm -rf '" + dir + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
