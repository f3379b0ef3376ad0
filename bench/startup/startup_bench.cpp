// Cold start to the first paint of the window, and peak resident memory, of
// the real program beside an empty Qt dialog; runs alternate, medians shown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "probe.h"

namespace {

struct Sample {
  double startMs;
  double peakMiB;
};

Sample RunOnce(const char* program) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  const std::string start = std::to_string(FirstPaintProbe::NowNs());
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    execl(program, program, start.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[64] = {};
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program);
    std::exit(1);
  }
  return {std::atof(buffer) / 1000.0, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench APP_PROBE EMPTY_PROBE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 21;
  std::vector<double> appStart, appPeak, emptyStart, emptyPeak;
  RunOnce(argv[1]);  // warm the file cache for both
  RunOnce(argv[2]);
  for (int i = 0; i < runs; ++i) {
    const Sample a = RunOnce(argv[1]);
    const Sample e = RunOnce(argv[2]);
    appStart.push_back(a.startMs);
    appPeak.push_back(a.peakMiB);
    emptyStart.push_back(e.startMs);
    emptyPeak.push_back(e.peakMiB);
  }
  std::printf("runs=%d (alternating)\n", runs);
  std::printf("start to first paint: app %.1f ms, empty dialog %.1f ms, ratio %.2f\n", Median(appStart),
              Median(emptyStart), Median(appStart) / Median(emptyStart));
  std::printf("peak resident memory: app %.1f MiB, empty dialog %.1f MiB, ratio %.2f\n", Median(appPeak),
              Median(emptyPeak), Median(appPeak) / Median(emptyPeak));
  return 0;
}
