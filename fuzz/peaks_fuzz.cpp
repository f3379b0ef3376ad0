// The peak search with any words as a spectrum file's counts, and the same
// counts as a difference spectrum with variances of its own: no crash, no
// undefined behaviour, and every peak reported well formed (finite figures,
// positive uncertainties, significant, inside the spectrum and its region,
// by ascending centroid).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "region_input.h"
#include "tavrin/peak_search.h"

using namespace tavrin;

namespace {

void CheckPeaks(const PeakSearch& found, int channels) {
  for (std::size_t i = 0; i < found.peaks.size(); ++i) {
    const Peak& p = found.peaks[i];
    for (double v : {p.centroid, p.centroidSigma, p.fwhm, p.fwhmSigma, p.netArea, p.netAreaSigma, p.significance}) {
      Check(std::isfinite(v));
    }
    Check(p.centroidSigma > 0 && p.fwhm > 0 && p.fwhmSigma > 0 && p.netAreaSigma > 0);
    Check(p.significance >= kPeakSignificance && p.significance == p.netArea / p.netAreaSigma);
    Check(1 <= p.left && p.left <= p.centroid && p.centroid <= p.right && p.right <= channels);
    Check(i == 0 || found.peaks[i - 1].centroid <= p.centroid);
  }
  if (found.fwhm.known) Check(std::isfinite(FwhmAt(found.fwhm, 1)) && std::isfinite(FwhmAt(found.fwhm, channels)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The region targets' reading: 8 bytes (unused here), then the words.
  RegionInput in;
  if (!ReadRegionInput(data, size, in)) return 0;
  CheckPeaks(SearchPeaks(in.record), kChannelCount);

  // The first word's low bits choose a length; the counts are halved and
  // their variances the words' magnitudes, as a difference's would be.
  const int channels = 1 + static_cast<int>(static_cast<std::uint32_t>(in.record.words[0]) % kChannelCount);
  std::vector<double> counts(static_cast<std::size_t>(channels));
  std::vector<double> variances(counts.size());
  for (int i = 0; i < channels; ++i) {
    const double word = in.record.words[i + 1];
    counts[static_cast<std::size_t>(i)] = 0.5 * word;
    variances[static_cast<std::size_t>(i)] = std::fabs(word);
  }
  const Result<PeakSearch> found = SearchPeaks(counts.data(), variances.data(), counts.size());
  Check(static_cast<bool>(found));
  CheckPeaks(*found, channels);
  return 0;
}
