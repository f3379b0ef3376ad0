// Cost of the per-file work: load, listing, conversion file, and the three
// together as one open with "Convert file when open" checked.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "example_spectra.h"
#include "tavrin/conversion.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

class Fixture {
 public:
  Fixture() {
    std::string pattern = "/tmp/tavrin-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_dir = pattern;
    m_path = m_dir + "/bench.dat";
    std::ofstream(m_path, std::ios::binary) << EncodeSpectrumFile(GenerateWords(BundledExamples().front()));
  }
  ~Fixture() {
    const std::string cleanup = "rm -rf '" + m_dir + "'";
    if (std::system(cleanup.c_str()) != 0) std::abort();
  }
  std::u16string Path() const { return PathFromNative(m_path); }

 private:
  std::string m_dir;
  std::string m_path;
};

void BM_Load(benchmark::State& state) {
  Fixture fixture;
  const std::u16string path = fixture.Path();
  for (auto _ : state) {
    SpectrumRecord record{};
    benchmark::DoNotOptimize(LoadSpectrumFile(path, record));
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_Load);

void BM_FormatRawListing(benchmark::State& state) {
  const auto words = GenerateWords(BundledExamples().front());
  std::int32_t raw[kWordCount];
  std::copy(words.begin(), words.end(), raw);
  for (auto _ : state) benchmark::DoNotOptimize(FormatRawListing(raw));
}
BENCHMARK(BM_FormatRawListing);

void BM_WriteConversionFile(benchmark::State& state) {
  Fixture fixture;
  const auto words = GenerateWords(BundledExamples().front());
  std::int32_t raw[kWordCount];
  std::copy(words.begin(), words.end(), raw);
  const std::u16string listing = FormatRawListing(raw);
  for (auto _ : state) benchmark::DoNotOptimize(WriteConversionFile(fixture.Path(), raw[0], listing));
}
BENCHMARK(BM_WriteConversionFile)->UseRealTime();

void BM_LoadListingConvert(benchmark::State& state) {
  Fixture fixture;
  const std::u16string path = fixture.Path();
  for (auto _ : state) {
    SpectrumRecord record{};
    if (LoadSpectrumFile(path, record) != LoadOutcome::Loaded) state.SkipWithError("load failed");
    const std::u16string listing = FormatRawListing(record.words);
    benchmark::DoNotOptimize(WriteConversionFile(path, record.words[0], listing));
  }
}
BENCHMARK(BM_LoadListingConvert)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
