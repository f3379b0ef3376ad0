// The peak search with any words as a spectrum file's counts, and the same
// counts as a difference spectrum with variances of its own: no crash, no
// undefined behaviour, and every peak reported well formed (finite figures,
// positive uncertainties, significant, inside the spectrum and its region,
// by ascending centroid). The converter's table of them has a row a peak
// with all its columns, also less a background and with a calibration; and
// the bytes as the names of --nuclide and the energy of --lines give a table
// or bad usage, never anything else.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "cli/peak_table.h"
#include "region_input.h"
#include "tavrin/background.h"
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

// The table's rows: one a peak, each with `columns` fields (the file's
// name holds no comma here).
void CheckRows(const std::string& rows, const PeakSearch& found, std::int32_t duration, std::size_t columns) {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < rows.size()) {
    const std::size_t end = rows.find('\n', start);
    Check(end != std::string::npos);
    std::size_t fields = 1;
    for (std::size_t at = start; at < end; ++at) {
      if (rows[at] != ',') continue;
      ++fields;
      const bool empty = at + 1 == end || rows[at + 1] == ',';
      // Only the rates without a positive duration, and the nuclides where none is near.
      Check(!empty || (duration <= 0 && (fields == 11 || fields == 12)) || fields == 15);
    }
    Check(fields == columns);
    ++lines;
    start = end + 1;
  }
  Check(lines == found.peaks.size());
}

// A converter's run with one option and its value: a table (status 0,
// the header first) or bad usage (status 2, nothing on stdout).
void CheckAnswer(const char* option, const std::string& value) {
  std::ostringstream out, err;
  const int status = RunConvert(std::vector<std::string>{option, value}, out, err, false);
  Check(status == 0 || status == 2);
  if (status == 0) {
    Check(out.str().rfind("nuclide,energy_keV,intensity_percent,half_life_s\n", 0) == 0 && err.str().empty());
  } else {
    Check(out.str().empty() && !err.str().empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The region targets' reading: 8 bytes (unused here), then the words.
  RegionInput in;
  if (!ReadRegionInput(data, size, in)) return 0;
  const PeakSearch gross = SearchPeaks(in.record);
  CheckPeaks(gross, kChannelCount);

  // The table of the converter: the same peaks; with a calibration of the
  // cursors' bits that rises over every channel, and the nuclides column.
  const std::int32_t duration = in.record.words[0];
  std::string rows;
  convert::AppendPeakRows(rows, "f", duration, gross, nullptr);
  CheckRows(rows, gross, duration, 12);
  const Calibration calibration{in.a / 64.0, 0.01 + (static_cast<std::uint32_t>(in.b) & 0xFFFFu) / 1024.0, 0};
  rows.clear();
  convert::AppendPeakRows(rows, "f", duration, gross, &calibration);
  CheckRows(rows, gross, duration, 15);
  // Less the same words read backwards as a background, when both times are positive.
  SpectrumRecord background{};
  background.words[0] = in.b;
  for (int n = 1; n <= kChannelCount; ++n) background.words[n] = in.record.words[kChannelCount + 1 - n];
  if (const Result<ScaledBackground> scaled = ScaleBackground(in.record.words, background.words)) {
    const PeakSearch less = convert::SearchSpectrum(in.record.words, &*scaled);
    CheckPeaks(less, kChannelCount);
  }

  // The words' bytes as text for the nuclide tables.
  const std::string text(reinterpret_cast<const char*>(data + 8), std::min<std::size_t>(size - 8, 40));
  CheckAnswer("--nuclide", text);
  CheckAnswer("--lines", text);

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
