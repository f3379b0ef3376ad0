// Runs tavrin-convert over N generated spectra several times and reports the
// median cost per file, with and without writing the text files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "example_spectra.h"

namespace {

double RunOnce(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "tavrin-convert failed (status %d)\n", status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string dir = "/tmp/tavrin-batch-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return 1;

  ExampleSpectrum example = BundledExamples().front();
  std::vector<std::string> names;
  for (int i = 0; i < files; ++i) {
    example.seed = 0x1234567u + static_cast<std::uint32_t>(i);
    example.duration = 60 + i;
    names.push_back(dir + "/run" + std::to_string(i) + ".dat");
    std::ofstream(names.back(), std::ios::binary) << EncodeSpectrumFile(GenerateWords(example));
  }

  std::vector<double> convert, loadOnly;
  for (int r = 0; r < runs; ++r) {
    // Interleaved, so that both see the same machine load.
    std::vector<std::string> args = {TAVRIN_CONVERT_PATH};
    args.insert(args.end(), names.begin(), names.end());
    convert.push_back(RunOnce(args));
    args.insert(args.begin() + 1, "--no-convert");
    loadOnly.push_back(RunOnce(args));
  }
  const double perFile = Median(convert) / files;
  const double perFileLoad = Median(loadOnly) / files;
  std::printf("files=%d runs=%d\n", files, runs);
  std::printf("median per file, load+listing+conversion (fsync'd): %.1f us\n", perFile);
  std::printf("median per file, load only (--no-convert):          %.1f us\n", perFileLoad);
  std::printf("ratio conversion/load-only: %.2f\n", perFile / perFileLoad);
  const std::string cleanup = "rm -rf '" + dir + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
