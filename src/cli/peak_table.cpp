#include "cli/peak_table.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "tavrin/region_report.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace convert {

namespace {

constexpr const char* kPeakColumns =
    "file,peak,left,right,centroid,centroid_sigma,fwhm,net_area,net_area_sigma,significance,net_area_per_s,"
    "net_area_per_s_sigma";
constexpr const char* kEnergyColumns = ",centroid_keV,fwhm_keV,nuclides";

// A field after a comma: the number, or nothing where there is none (a
// figure that is not finite, which a table cannot use either).
void AppendField(std::string& row, std::optional<double> value) {
  row.push_back(',');
  if (value && std::isfinite(*value)) AppendShortest(row, *value);
}

// dE/dn at a channel: what turns a width or an uncertainty in channels into
// keV, as the region report turns its FWHM.
double Slope(const Calibration& calibration, double channel) { return calibration.a1 + 2 * calibration.a2 * channel; }

}  // namespace

PeakSearch SearchSpectrum(const std::int32_t (&words)[kWordCount], const ScaledBackground* background) {
  double counts[kChannelCount];
  double variances[kChannelCount];
  const double k = background != nullptr ? background->scale : 0;
  for (int i = 0; i < kChannelCount; ++i) {
    const std::int32_t c = words[i + 1];
    counts[i] = c;
    variances[i] = std::max(c, 0);
    if (background != nullptr) {
      const std::int32_t b = (*background->words)[i + 1];
      counts[i] -= k * b;
      variances[i] += k * k * std::max(b, 0);
    }
  }
  // Counts of 32 bits and a finite scale leave nothing the search refuses.
  Result<PeakSearch> found = SearchPeaks(counts, variances, kChannelCount);
  return found ? std::move(*found) : PeakSearch{};
}

std::string PeakTableHeader(const Calibration* calibration) {
  return std::string(kPeakColumns) + (calibration != nullptr ? kEnergyColumns : "");
}

double NuclideTolerance(const Peak& peak, const Calibration& calibration) {
  const double slope = std::fabs(Slope(calibration, peak.centroid));
  return std::max(0.5 * peak.fwhm * slope, 2 * peak.centroidSigma * slope);
}

void AppendPeakRows(std::string& out, std::string_view file, std::int32_t duration, const PeakSearch& found,
                    const Calibration* calibration) {
  const std::string quoted = QuoteField(file, ',');
  std::int32_t number = 0;
  for (const Peak& peak : found.peaks) {
    out.append(quoted).push_back(',');
    AppendDecimal(out, ++number);
    out.push_back(',');
    AppendDecimal(out, static_cast<std::int32_t>(peak.left));
    out.push_back(',');
    AppendDecimal(out, static_cast<std::int32_t>(peak.right));
    for (const double value : {peak.centroid, peak.centroidSigma, peak.fwhm, peak.netArea, peak.netAreaSigma,
                               peak.significance}) {
      AppendField(out, value);
    }
    std::optional<double> rate, rateSigma;
    if (duration > 0) {
      rate = peak.netArea / duration;
      rateSigma = peak.netAreaSigma / duration;
    }
    AppendField(out, rate);
    AppendField(out, rateSigma);
    if (calibration != nullptr) {
      const double energy = Energy(*calibration, peak.centroid);
      AppendField(out, energy);
      AppendField(out, peak.fwhm * Slope(*calibration, peak.centroid));
      out.push_back(',');
      const Result<std::vector<const Nuclide*>> names =
          BuiltInNuclideLibrary().Candidates(energy, NuclideTolerance(peak, *calibration));
      if (names) {
        std::string joined;
        for (const Nuclide* nuclide : *names) joined.append(joined.empty() ? "" : " ").append(nuclide->name);
        out.append(QuoteField(joined, ','));
      }
    }
    out.push_back('\n');
  }
}

std::string NuclideTableHeader() { return "nuclide,energy_keV,intensity_percent,half_life_s"; }

void AppendNuclideRow(std::string& out, const NuclideLine& line, const Nuclide* nuclide) {
  out.append(QuoteField(line.nuclide, ','));
  AppendField(out, line.energy_kev);
  AppendField(out, line.intensity_percent);
  std::optional<double> halfLife;
  if (nuclide != nullptr && nuclide->half_life) halfLife = HalfLifeSeconds(*nuclide->half_life);
  AppendField(out, halfLife);
  out.push_back('\n');
}

}  // namespace convert
