#include "synthetic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

#include "example_spectra.h"

namespace peakbench {

namespace {

constexpr double kFwhmPerSigma = 2.3548200450309493;

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : m_engine(seed) {}
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
  double LogUniform(double low, double high) { return std::exp(Uniform(std::log(low), std::log(high))); }
  int Integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
  long long Poisson(double mean) { return mean > 0 ? std::poisson_distribution<long long>(mean)(m_engine) : 0; }

 private:
  std::mt19937_64 m_engine;
};

// The continuum: c1 exp(-x / l1) + c2 exp(-x / l2) + c3 counts per channel.
struct Continuum {
  double c1, l1, c2, l2, c3;
  // Its integral from x0 to x1.
  double Integral(double x0, double x1) const {
    return c1 * l1 * (std::exp(-x0 / l1) - std::exp(-x1 / l1)) + c2 * l2 * (std::exp(-x0 / l2) - std::exp(-x1 / l2)) +
           c3 * (x1 - x0);
  }
};

double Fwhm(const SyntheticSpectrum& s, double x) { return std::sqrt(s.fwhmA + s.fwhmB * x); }

// The area that gives a peak the figure S on a continuum of B counts.
double AreaFor(double s, double b) { return 0.5 * (s * s + std::sqrt(s * s * s * s + 8 * s * s * b)); }

double FigureS(double area, double b) { return area / std::sqrt(area + 2 * b); }

double ContinuumUnder(const Continuum& c, double centroid, double fwhm) {
  return c.Integral(centroid - 1.25 * fwhm, centroid + 1.25 * fwhm);
}

double GaussianShare(double centroid, double fwhm, double x0, double x1) {
  const double scale = 1 / (fwhm / kFwhmPerSigma * std::sqrt(2.0));
  return 0.5 * (std::erfc((x0 - centroid) * scale) - std::erfc((x1 - centroid) * scale));
}

}  // namespace

const char* FamilyName(Family family) {
  switch (family) {
    case Family::Semiconductor:
      return "semiconductor";
    case Family::Medium:
      return "medium";
    case Family::Scintillator:
      return "scintillator";
  }
  return "";
}

SyntheticSpectrum MakeSpectrum(int index) {
  Draw draw(static_cast<std::uint64_t>(0x7ea5'0000 + index));
  SyntheticSpectrum s{};
  s.family = static_cast<Family>(index % 3);
  // Per family: the ranges of the FWHM at the first and the last channel,
  // of the number of lone peaks, and the number of doublets.
  static const struct {
    double first[2];
    double last[2];
    int singles[2];
    int doublets;
  } kFamilies[] = {
      {{1.4, 2.0}, {2.5, 4.0}, {8, 14}, 3},   // semiconductor
      {{2.0, 3.5}, {6.0, 14.0}, {4, 7}, 2},   // medium
      {{1.5, 3.0}, {22.0, 40.0}, {2, 4}, 1},  // scintillator
  };
  const auto& family = kFamilies[index % 3];
  const double first = draw.Uniform(family.first[0], family.first[1]);
  const double last = draw.Uniform(family.last[0], family.last[1]);
  const int singles = draw.Integer(family.singles[0], family.singles[1]);
  const int doublets = family.doublets;
  s.fwhmB = (last * last - first * first) / (kChannels - 1);
  s.fwhmA = first * first - s.fwhmB;

  Continuum c{};
  c.c1 = index % 6 == 1 ? draw.LogUniform(0.1, 3) : draw.LogUniform(3, 3000);
  c.l1 = draw.Uniform(60, 250);
  c.c2 = c.c1 * draw.Uniform(0.02, 0.3);
  c.l2 = draw.Uniform(300, 1500);
  c.c3 = draw.LogUniform(0.05, 5);

  // Peaks: lone ones and doublets, each cluster at least 5 FWHM from any
  // other and 3 FWHM + 3 channels inside the spectrum. A few in five
  // spectra have none.
  if (index % 5 != 4) {
    const auto fits = [&](const std::vector<TruePeak>& cluster) {
      for (const TruePeak& p : cluster) {
        if (p.centroid < 3 * p.fwhm + 3 || p.centroid > kChannels - 3 * p.fwhm - 3) return false;
        for (const TruePeak& q : s.peaks) {
          if (std::fabs(p.centroid - q.centroid) < 5 * std::max(p.fwhm, q.fwhm)) return false;
        }
      }
      return true;
    };
    static const double kSeparations[] = {1.0, 1.5, 2.0, 3.0};
    int pairs = 0;
    for (int cluster = 0; cluster < singles + doublets; ++cluster) {
      const bool doublet = cluster < doublets;
      for (int attempt = 0; attempt < 200; ++attempt) {
        const double x = draw.Uniform(1, kChannels);
        std::vector<TruePeak> peaks;
        if (doublet) {
          const double fwhm = Fwhm(s, x);
          const double separation = kSeparations[(index / 5 * doublets + cluster) % 4];
          const double weakS = draw.LogUniform(4, 150);
          const double ratio = draw.LogUniform(1, 10);
          const bool weakFirst = draw.Uniform(0, 1) < 0.5;
          for (int m = 0; m < 2; ++m) {
            const double centroid = x + (m == 0 ? -0.5 : 0.5) * separation * fwhm;
            const double w = Fwhm(s, centroid);
            const double b = ContinuumUnder(c, centroid, w);
            double area = AreaFor(weakS, b);
            if ((m == 0) != weakFirst) area *= ratio;
            peaks.push_back({centroid, area, w, FigureS(area, b), pairs, separation});
          }
        } else {
          const double fwhm = Fwhm(s, x);
          const double b = ContinuumUnder(c, x, fwhm);
          const double area = AreaFor(draw.LogUniform(2, 400), b);
          peaks.push_back({x, area, fwhm, FigureS(area, b), -1, 0});
        }
        if (!fits(peaks)) continue;
        if (doublet) ++pairs;
        s.peaks.insert(s.peaks.end(), peaks.begin(), peaks.end());
        break;
      }
    }
    std::sort(s.peaks.begin(), s.peaks.end(),
              [](const TruePeak& p, const TruePeak& q) { return p.centroid < q.centroid; });
  }

  s.words[0] = 1000;
  for (int n = 1; n <= kChannels; ++n) {
    double mean = c.Integral(n - 0.5, n + 0.5);
    for (const TruePeak& p : s.peaks) mean += p.area * GaussianShare(p.centroid, p.fwhm, n - 0.5, n + 0.5);
    const long long count = draw.Poisson(mean);
    s.words[static_cast<std::size_t>(n)] =
        static_cast<std::int32_t>(std::min<long long>(count, std::numeric_limits<std::int32_t>::max()));
  }
  return s;
}

namespace {

std::string SpectrumPath(const std::string& folder, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "/s%04d.dat", index);
  return folder + name;
}

}  // namespace

std::vector<double> ReadNumbers(const std::string& line, int count) {
  std::istringstream row(line);
  std::string field;
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    std::getline(row, field, ',');
    values.push_back(std::stod(field));
  }
  return values;
}

void WriteSet(const std::string& folder, int count) {
  std::ofstream spectra(folder + "/spectra.csv");
  std::ofstream truth(folder + "/truth.csv");
  spectra.precision(17);
  truth.precision(17);
  spectra << "spectrum,family,fwhm_a,fwhm_b\n";
  truth << "spectrum,centroid,area,fwhm,s,pair,separation\n";
  for (int i = 0; i < count; ++i) {
    const SyntheticSpectrum s = MakeSpectrum(i);
    spectra << i << ',' << FamilyName(s.family) << ',' << s.fwhmA << ',' << s.fwhmB << '\n';
    for (const TruePeak& p : s.peaks) {
      truth << i << ',' << p.centroid << ',' << p.area << ',' << p.fwhm << ',' << p.s << ',' << p.pair << ','
            << p.separation << '\n';
    }
    std::ofstream(SpectrumPath(folder, i), std::ios::binary) << EncodeSpectrumFile(s.words);
  }
  if (!spectra || !truth) throw std::runtime_error("cannot write the set into " + folder);
}

std::vector<SyntheticSpectrum> ReadSet(const std::string& folder) {
  std::vector<SyntheticSpectrum> set;
  std::ifstream spectra(folder + "/spectra.csv");
  std::string line;
  std::getline(spectra, line);
  while (std::getline(spectra, line)) {
    std::istringstream row(line);
    std::string field;
    SyntheticSpectrum s{};
    std::getline(row, field, ',');
    std::getline(row, field, ',');
    s.family = field == "semiconductor" ? Family::Semiconductor
               : field == "medium"      ? Family::Medium
                                        : Family::Scintillator;
    std::getline(row, field, ',');
    s.fwhmA = std::stod(field);
    std::getline(row, field, ',');
    s.fwhmB = std::stod(field);
    std::ifstream file(SpectrumPath(folder, static_cast<int>(set.size())), std::ios::binary);
    char bytes[6 + 4 * (kChannels + 1)];
    if (!file.read(bytes, sizeof bytes)) throw std::runtime_error("cannot read a spectrum of " + folder);
    for (std::size_t w = 0; w <= kChannels; ++w) {
      std::uint32_t word = 0;
      for (int b = 3; b >= 0; --b) word = word << 8 | static_cast<unsigned char>(bytes[6 + 4 * w + static_cast<std::size_t>(b)]);
      s.words[w] = static_cast<std::int32_t>(word);
    }
    set.push_back(s);
  }
  std::ifstream truth(folder + "/truth.csv");
  std::getline(truth, line);
  while (std::getline(truth, line)) {
    const std::vector<double> values = ReadNumbers(line, 7);
    const auto spectrum = static_cast<std::size_t>(values[0]);
    if (spectrum >= set.size()) throw std::runtime_error("truth.csv names a spectrum that is not there");
    set[spectrum].peaks.push_back({values[1], values[2], values[3], values[4], static_cast<int>(values[5]), values[6]});
  }
  if (set.empty()) throw std::runtime_error("no spectra in " + folder);
  return set;
}

}  // namespace peakbench
