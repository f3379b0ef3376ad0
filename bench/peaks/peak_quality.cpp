// The peak search scored on synthetic spectra with known peaks, beside a
// reference method's peaks read from a CSV file.
//
//   peak_quality write DIR COUNT      the set: DIR/s0000.dat..., spectra.csv, truth.csv
//   peak_quality score DIR [REF.csv] [--families] [--misses]
//
// A true peak is found when a reported centroid lies within half its FWHM,
// each reported peak matching at most one true peak (the nearest pairs
// first); a reported peak that matches none is false.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "synthetic.h"
#include "tavrin/peak_search.h"

using namespace peakbench;

namespace {

struct Reported {
  double centroid;
  double centroidSigma;
  double fwhm;
  double area;
  double areaSigma;
};

using Reports = std::vector<std::vector<Reported>>;  // by spectrum

Reports OurPeaks(const std::vector<SyntheticSpectrum>& set) {
  Reports reports;
  tavrin::SpectrumRecord record{};
  for (const SyntheticSpectrum& s : set) {
    std::copy(s.words.begin(), s.words.end(), record.words);
    std::vector<Reported> peaks;
    for (const tavrin::Peak& p : tavrin::SearchPeaks(record).peaks) {
      peaks.push_back({p.centroid, p.centroidSigma, p.fwhm, p.netArea, p.netAreaSigma});
    }
    reports.push_back(std::move(peaks));
  }
  return reports;
}

Reports ReadReports(const std::string& path, std::size_t spectra) {
  Reports reports(spectra);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::vector<double> v = ReadNumbers(line, 6);
    const auto spectrum = static_cast<std::size_t>(v[0]);
    if (spectrum < spectra) reports[spectrum].push_back({v[1], v[2], v[3], v[4], v[5]});
  }
  return reports;
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  return values[middle];
}

struct Ratio {
  int hits = 0;
  int total = 0;
  void Add(bool hit) {
    hits += hit ? 1 : 0;
    ++total;
  }
  double Percent() const { return total > 0 ? 100.0 * hits / total : NAN; }
};

struct Figures {
  Ratio lone;          // isolated, S >= 5, found
  Ratio loneWeak;      // isolated, 3 <= S < 5, found
  int falsePeaks = 0;
  int spectra = 0;
  int falseOnBare = 0;
  int bare = 0;
  std::vector<double> areaZ;  // isolated, found, S >= 5
  std::vector<double> centroidZ;
  std::vector<double> memberAreaZ;  // doublet members, found, S >= 5
  std::vector<double> centroidError;  // S >= 30, |dc| / FWHM
  std::vector<double> fwhmError;      // S >= 30, |dFWHM| / FWHM
  Ratio doublets[4];  // at 1, 1.5, 2, 3 FWHM, the weaker S >= 5: both found
  std::FILE* listing = nullptr;  // where to list the misses and false peaks, if anywhere
  int index = 0;
};

int SeparationIndex(double separation) { return separation < 1.25 ? 0 : separation < 1.75 ? 1 : separation < 2.5 ? 2 : 3; }

void Score(const SyntheticSpectrum& s, const std::vector<Reported>& reported, Figures& f) {
  const std::size_t nt = s.peaks.size();
  std::vector<int> match(nt, -1);
  std::vector<bool> used(reported.size(), false);
  struct Pair {
    double distance;
    std::size_t t;
    std::size_t r;
  };
  std::vector<Pair> pairs;
  for (std::size_t t = 0; t < nt; ++t) {
    for (std::size_t r = 0; r < reported.size(); ++r) {
      const double d = std::fabs(reported[r].centroid - s.peaks[t].centroid);
      if (d <= 0.5 * s.peaks[t].fwhm) pairs.push_back({d, t, r});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  for (const Pair& p : pairs) {
    if (match[p.t] >= 0 || used[p.r]) continue;
    match[p.t] = static_cast<int>(p.r);
    used[p.r] = true;
  }
  int unmatched = 0;
  for (bool u : used) unmatched += u ? 0 : 1;
  if (f.listing != nullptr) {
    for (std::size_t t = 0; t < nt; ++t) {
      const TruePeak& p = s.peaks[t];
      if (match[t] < 0 && p.s >= 5) {
        std::fprintf(f.listing, "missed  %4d %-13s x=%8.2f fwhm=%6.2f S=%7.2f A=%10.1f pair=%d sep=%.1f\n", f.index,
                     FamilyName(s.family), p.centroid, p.fwhm, p.s, p.area, p.pair, p.separation);
      }
    }
    for (std::size_t r = 0; r < reported.size(); ++r) {
      if (!used[r]) {
        std::fprintf(f.listing, "false   %4d %-13s x=%8.2f fwhm=%6.2f A=%10.1f +- %.1f\n", f.index, FamilyName(s.family),
                     reported[r].centroid, reported[r].fwhm, reported[r].area, reported[r].areaSigma);
      }
    }
  }
  f.falsePeaks += unmatched;
  ++f.spectra;
  if (nt == 0) {
    f.falseOnBare += unmatched;
    ++f.bare;
  }
  for (std::size_t t = 0; t < nt; ++t) {
    const TruePeak& p = s.peaks[t];
    const bool found = match[t] >= 0;
    if (p.pair < 0) {
      if (p.s >= 5) f.lone.Add(found);
      if (p.s >= 3 && p.s < 5) f.loneWeak.Add(found);
    }
    if (!found || p.s < 5) continue;
    const Reported& r = reported[static_cast<std::size_t>(match[t])];
    const double areaZ = (r.area - p.area) / r.areaSigma;
    if (p.pair >= 0) {
      f.memberAreaZ.push_back(areaZ);
      continue;
    }
    f.areaZ.push_back(areaZ);
    f.centroidZ.push_back((r.centroid - p.centroid) / r.centroidSigma);
    if (p.s >= 30) {
      f.centroidError.push_back(std::fabs(r.centroid - p.centroid) / p.fwhm);
      f.fwhmError.push_back(std::fabs(r.fwhm / p.fwhm - 1));
    }
  }
  for (std::size_t t = 0; t + 1 < nt; ++t) {
    const TruePeak& a = s.peaks[t];
    const TruePeak& b = s.peaks[t + 1];
    if (a.pair < 0 || a.pair != b.pair) continue;
    if (std::min(a.s, b.s) < 5) continue;
    f.doublets[SeparationIndex(a.separation)].Add(match[t] >= 0 && match[t + 1] >= 0);
  }
}

Figures ScoreAll(const std::vector<SyntheticSpectrum>& set, const Reports& reports, int family,
                 std::FILE* listing = nullptr) {
  Figures f;
  f.listing = listing;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (family >= 0 && static_cast<int>(set[i].family) != family) continue;
    f.index = static_cast<int>(i);
    Score(set[i], reports[i], f);
  }
  return f;
}

double WithinTwo(const std::vector<double>& z) {
  if (z.empty()) return NAN;
  int inside = 0;
  for (double v : z) inside += std::fabs(v) <= 2 ? 1 : 0;
  return 100.0 * inside / static_cast<double>(z.size());
}

double MedianAbs(const std::vector<double>& values) {
  std::vector<double> a;
  for (double v : values) a.push_back(std::fabs(v));
  return Median(a);
}

void PrintTable(const std::vector<const Figures*>& columns, const std::vector<std::string>& names) {
  std::printf("%-58s %-12s", "figure", "goal");
  for (const std::string& n : names) std::printf(" %12s", n.c_str());
  std::printf("\n");
  const auto row = [&](const char* label, const char* goal, auto value, const char* format) {
    std::printf("%-58s %-12s", label, goal);
    for (const Figures* f : columns) {
      char text[32];
      std::snprintf(text, sizeof text, format, value(*f));
      std::printf(" %12s", text);
    }
    std::printf("\n");
  };
  row("isolated peaks S>=5 found (%)", ">= 98", [](const Figures& f) { return f.lone.Percent(); }, "%.2f");
  row("  (number of them)", "", [](const Figures& f) { return static_cast<double>(f.lone.total); }, "%.0f");
  row("isolated peaks 3<=S<5 found (%), for information", "", [](const Figures& f) { return f.loneWeak.Percent(); },
      "%.1f");
  row("false peaks per spectrum", "<= 0.2",
      [](const Figures& f) { return f.spectra ? static_cast<double>(f.falsePeaks) / f.spectra : NAN; }, "%.3f");
  row("  on bare continua", "",
      [](const Figures& f) { return f.bare ? static_cast<double>(f.falseOnBare) / f.bare : NAN; }, "%.3f");
  row("area z within +-2, isolated S>=5 found (%)", ">= 92", [](const Figures& f) { return WithinTwo(f.areaZ); },
      "%.2f");
  row("area median |z|", "0.45..0.95", [](const Figures& f) { return MedianAbs(f.areaZ); }, "%.3f");
  row("area z within +-2, doublet members S>=5 found (%)", "",
      [](const Figures& f) { return WithinTwo(f.memberAreaZ); }, "%.2f");
  row("  their median |z|", "", [](const Figures& f) { return MedianAbs(f.memberAreaZ); }, "%.3f");
  row("centroid z within +-2 (%)", ">= 90", [](const Figures& f) { return WithinTwo(f.centroidZ); }, "%.2f");
  row("S>=30: median |centroid error| / FWHM", "<= 0.05", [](const Figures& f) { return Median(f.centroidError); },
      "%.4f");
  row("S>=30: median |FWHM error| (%)", "<= 6", [](const Figures& f) { return 100 * Median(f.fwhmError); }, "%.2f");
  static const char* const kLabels[] = {"doublets at 1 FWHM, both found (%)", "doublets at 1.5 FWHM, both found (%)",
                                        "doublets at 2 FWHM, both found (%)", "doublets at 3 FWHM, both found (%)"};
  static const char* const kGoals[] = {">= 50", ">= 80", ">= 90", ">= 95"};
  for (int d = 0; d < 4; ++d) {
    row(kLabels[d], kGoals[d], [d](const Figures& f) { return f.doublets[d].Percent(); }, "%.1f");
    row("  (number of them)", "", [d](const Figures& f) { return static_cast<double>(f.doublets[d].total); }, "%.0f");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "write") == 0) {
    WriteSet(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (argc < 3 || std::strcmp(argv[1], "score") != 0) {
    std::fprintf(stderr, "usage: peak_quality write DIR COUNT | score DIR [REFERENCE.csv] [--families] [--misses]\n");
    return 2;
  }
  const std::vector<SyntheticSpectrum> set = ReadSet(argv[2]);
  if (argc >= 5 && std::strcmp(argv[3], "--show") == 0) {
    // One spectrum's truth beside what the search reports.
    const SyntheticSpectrum& s = set.at(static_cast<std::size_t>(std::atoi(argv[4])));
    tavrin::SpectrumRecord record{};
    std::copy(s.words.begin(), s.words.end(), record.words);
    const tavrin::PeakSearch found = tavrin::SearchPeaks(record);
    std::printf("%s: FWHM^2 = %.4g + %.4g x; found %s%.4g + %.4g x\n", FamilyName(s.family), s.fwhmA, s.fwhmB,
                found.fwhm.known ? "" : "(unknown) ", found.fwhm.a, found.fwhm.b);
    for (const TruePeak& p : s.peaks) {
      std::printf("true  x=%8.2f fwhm=%6.2f A=%10.1f S=%7.2f pair=%d\n", p.centroid, p.fwhm, p.area, p.s, p.pair);
    }
    for (const tavrin::Peak& p : found.peaks) {
      std::printf("found x=%8.2f+-%.2f fwhm=%6.2f+-%.2f A=%10.1f+-%.1f [%d, %d] continuum %.1f\n", p.centroid,
                  p.centroidSigma, p.fwhm, p.fwhmSigma, p.netArea, p.netAreaSigma, p.left, p.right,
                  tavrin::ContinuumAt(p.continuum, p.centroid));
    }
    return 0;
  }
  bool families = false;
  bool misses = false;
  std::string reference;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--families") == 0) {
      families = true;
    } else if (std::strcmp(argv[i], "--misses") == 0) {
      misses = true;
    } else {
      reference = argv[i];
    }
  }
  const Reports ours = OurPeaks(set);
  if (misses) {
    ScoreAll(set, ours, -1, stdout);
    return 0;
  }
  Reports theirs;
  if (!reference.empty()) theirs = ReadReports(reference, set.size());
  std::printf("%zu spectra; S = A / sqrt(A + 2B); doublets counted when the weaker member has S >= 5\n", set.size());
  for (int family = -1; family < (families ? 3 : 0); ++family) {
    if (family >= 0) std::printf("\n%s widths\n", FamilyName(static_cast<Family>(family)));
    const Figures a = ScoreAll(set, ours, family);
    if (reference.empty()) {
      PrintTable({&a}, {"tavrin"});
    } else {
      const Figures b = ScoreAll(set, theirs, family);
      PrintTable({&a, &b}, {"tavrin", "reference"});
    }
  }
  return 0;
}
