// The search and fit's time per spectrum over a set that peak_quality wrote
// (its first COUNT spectra, or all):
//   peak_speed DIR [COUNT] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "synthetic.h"
#include "tavrin/peak_search.h"

namespace {

std::vector<tavrin::SpectrumRecord> g_records;

void BM_SearchPeaks(benchmark::State& state) {
  std::size_t peaks = 0;
  for (auto _ : state) {
    for (const tavrin::SpectrumRecord& record : g_records) {
      const tavrin::PeakSearch found = tavrin::SearchPeaks(record);
      peaks += found.peaks.size();
    }
  }
  benchmark::DoNotOptimize(peaks);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(g_records.size()));
  // Seconds per spectrum, as the figure to compare.
  state.counters["per_spectrum"] = benchmark::Counter(static_cast<double>(g_records.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchPeaks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: peak_speed DIR [COUNT] [benchmark flags]\n");
    return 2;
  }
  const std::size_t count = argc == 3 ? static_cast<std::size_t>(std::atol(argv[2])) : SIZE_MAX;
  for (const peakbench::SyntheticSpectrum& s : peakbench::ReadSet(argv[1])) {
    if (g_records.size() == count) break;
    tavrin::SpectrumRecord record{};
    std::copy(s.words.begin(), s.words.end(), record.words);
    g_records.push_back(record);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
