#include "tavrin/nuclide_library.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "tavrin/parse.h"

namespace tavrin {

namespace detail {
// Generated from data/nuclides.tsv at build time (cmake/embed_text.cmake).
extern const unsigned char kNuclideLibraryText[];
extern const std::size_t kNuclideLibrarySize;
}  // namespace detail

namespace {

// The tropical year in days. LNHB's LARA tables give each half-life in years
// and in seconds, and their seconds follow this year rather than the Julian
// 365.25 d (Co-60: 5.2711 a = 166.340E6 s); data/nuclides.tsv cites them.
constexpr double kDaysPerYear = 365.2422;
constexpr double kSecondsPerDay = 86400.0;
// Positron annihilation gives two photons, so its rows may reach 200 %.
constexpr double kAnnihilationMaximumPercent = 200.0;
constexpr const char* kAnnihilationName = "Annihilation";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

std::string LineFailure(std::size_t line_number, const std::string& why) {
  return "line " + std::to_string(line_number) + ": " + why;
}

// A finite number, or nothing.
std::optional<double> Finite(std::string_view text) {
  const Result<double> value = ParseNumber(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value;
}

bool SameHalfLife(const std::optional<HalfLife>& a, const std::optional<HalfLife>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->value == b->value && a->unit == b->unit && a->uncertainty == b->uncertainty;
}

double Distance(const NuclideLine& line, double energy_kev) { return std::fabs(line.energy_kev - energy_kev); }

Result<Ok> CheckQuery(double energy_kev, double tolerance_kev) {
  if (!std::isfinite(energy_kev)) return Failure{"the energy is not a finite number"};
  if (!std::isfinite(tolerance_kev) || tolerance_kev < 0) {
    return Failure{"the tolerance is not a finite number of keV, 0 or more"};
  }
  return Ok{};
}

// Nearest first, then the stronger line, then the nuclide's name and the
// energy, so that equal distances always come out in the same order.
bool NearerThan(const NuclideLine& a, const NuclideLine& b, double energy_kev) {
  const double da = Distance(a, energy_kev);
  const double db = Distance(b, energy_kev);
  if (da != db) return da < db;
  if (a.intensity_percent != b.intensity_percent) return a.intensity_percent > b.intensity_percent;
  if (a.nuclide != b.nuclide) return a.nuclide < b.nuclide;
  return a.energy_kev < b.energy_kev;
}

}  // namespace

const char* LineKindName(LineKind kind) {
  switch (kind) {
    case LineKind::Gamma:
      return "gamma";
    case LineKind::XRay:
      return "X";
    case LineKind::Annihilation:
      return "annihilation";
  }
  return "gamma";
}

double HalfLifeSeconds(const HalfLife& half_life) {
  if (half_life.unit == "a") return half_life.value * kDaysPerYear * kSecondsPerDay;
  if (half_life.unit == "d") return half_life.value * kSecondsPerDay;
  if (half_life.unit == "h") return half_life.value * 3600.0;
  if (half_life.unit == "min") return half_life.value * 60.0;
  return half_life.value;  // "s": the parser lets no other unit in
}

Result<std::string> CanonicalNuclideName(std::string_view name) {
  const std::string_view text = Trim(name);
  const Failure unknown{"unknown nuclide: \"" + std::string(text) + "\""};
  if (EqualsIgnoringCase(text, kAnnihilationName)) return std::string(kAnnihilationName);

  // Either ELEMENT[sep]MASS[m] or MASS[m][sep]ELEMENT.
  std::string_view element;
  std::string_view mass;
  bool isomer = false;
  std::size_t i = 0;
  auto skip_separator = [&] {
    if (i < text.size() && (text[i] == '-' || text[i] == ' ')) ++i;
  };
  auto read_run = [&](bool (*is)(char)) {
    const std::size_t start = i;
    while (i < text.size() && is(text[i])) ++i;
    return text.substr(start, i - start);
  };
  if (!text.empty() && IsLetter(text.front())) {
    element = read_run(IsLetter);
    skip_separator();
    mass = read_run(IsDigit);
    if (i < text.size() && Lower(text[i]) == 'm') {
      isomer = true;
      ++i;
    }
  } else {
    mass = read_run(IsDigit);
    // "99m-Tc", "99m Tc" and "99mTc" are isomers; "54Mn" is manganese.
    if (i + 1 < text.size() && Lower(text[i]) == 'm' && (text[i + 1] == '-' || text[i + 1] == ' ')) {
      isomer = true;
      ++i;
    }
    skip_separator();
    element = read_run(IsLetter);
    if (!isomer && element.size() == 3 && Lower(element.front()) == 'm') {
      isomer = true;
      element.remove_prefix(1);
    }
  }
  if (i != text.size() || element.empty() || element.size() > 2 || mass.empty() || mass.size() > 3 ||
      mass.front() == '0') {
    return unknown;
  }
  std::string canonical;
  canonical.push_back(Upper(element[0]));
  if (element.size() == 2) canonical.push_back(Lower(element[1]));
  canonical.push_back('-');
  canonical.append(mass);
  if (isomer) canonical.push_back('m');
  return canonical;
}

Result<const Nuclide*> NuclideLibrary::Find(std::string_view name) const {
  const Result<std::string> canonical = CanonicalNuclideName(name);
  if (!canonical) return Failure{canonical.Why()};
  for (const Nuclide& nuclide : m_nuclides) {
    if (nuclide.name == *canonical) return &nuclide;
  }
  return Failure{"unknown nuclide: \"" + std::string(Trim(name)) + "\""};
}

Result<std::vector<NuclideLine>> NuclideLibrary::LinesNear(double energy_kev, double tolerance_kev) const {
  if (const Result<Ok> fine = CheckQuery(energy_kev, tolerance_kev); !fine) return Failure{fine.Why()};
  std::vector<NuclideLine> found;
  for (const Nuclide& nuclide : m_nuclides) {
    for (const NuclideLine& line : nuclide.lines) {
      if (Distance(line, energy_kev) <= tolerance_kev) found.push_back(line);
    }
  }
  std::sort(found.begin(), found.end(),
            [energy_kev](const NuclideLine& a, const NuclideLine& b) { return NearerThan(a, b, energy_kev); });
  return found;
}

Result<std::vector<const Nuclide*>> NuclideLibrary::Candidates(double energy_kev, double tolerance_kev) const {
  if (const Result<Ok> fine = CheckQuery(energy_kev, tolerance_kev); !fine) return Failure{fine.Why()};
  // Each nuclide by its best line: the nearest strong enough one.
  std::vector<std::pair<const NuclideLine*, const Nuclide*>> best;
  for (const Nuclide& nuclide : m_nuclides) {
    const NuclideLine* chosen = nullptr;
    for (const NuclideLine& line : nuclide.lines) {
      if (line.intensity_percent < kCandidateMinimumPercent || Distance(line, energy_kev) > tolerance_kev) continue;
      if (!chosen || NearerThan(line, *chosen, energy_kev)) chosen = &line;
    }
    if (chosen) best.emplace_back(chosen, &nuclide);
  }
  std::sort(best.begin(), best.end(), [energy_kev](const auto& a, const auto& b) {
    return NearerThan(*a.first, *b.first, energy_kev);
  });
  constexpr std::size_t kMostCandidates = 3;
  std::vector<const Nuclide*> candidates;
  for (const auto& [line, nuclide] : best) {
    if (candidates.size() == kMostCandidates) break;
    candidates.push_back(nuclide);
  }
  return candidates;
}

Result<NuclideLibrary> ParseNuclideLibrary(std::string_view text) {
  NuclideLibrary library;
  // Rows wait here until every @source line is known, wherever it stands.
  struct PendingRow {
    std::size_t line_number;
    NuclideLine line;
  };
  std::vector<PendingRow> pending;

  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;

    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.front() == "@source") {
      if (fields.size() != 3 || Trim(fields[1]).empty() || Trim(fields[2]).empty()) {
        return Failure{LineFailure(line_number, "an @source line needs a key and a citation")};
      }
      if (!library.m_sources.emplace(std::string(Trim(fields[1])), std::string(Trim(fields[2]))).second) {
        return Failure{LineFailure(line_number, "source \"" + std::string(Trim(fields[1])) + "\" is defined twice")};
      }
      continue;
    }
    if (fields.size() != 10 && fields.size() != 11) {
      return Failure{LineFailure(line_number, "a row needs 10 or 11 tab-separated columns, not " +
                                                  std::to_string(fields.size()))};
    }
    const std::string_view name = Trim(fields[0]);
    const Result<std::string> canonical = CanonicalNuclideName(name);
    if (!canonical || *canonical != name) {
      return Failure{LineFailure(line_number, "\"" + std::string(name) + "\" is not a nuclide name as the library writes them")};
    }

    NuclideLine row;
    row.nuclide = std::string(name);
    const std::optional<double> energy = Finite(fields[1]);
    if (!energy || *energy <= 0) return Failure{LineFailure(line_number, "the energy is not a positive number of keV")};
    row.energy_kev = *energy;
    auto uncertainty = [&](std::string_view field, std::optional<double>& into) {
      if (Trim(field).empty()) return true;
      into = Finite(field);
      return into && *into >= 0;
    };
    if (!uncertainty(fields[2], row.energy_unc_kev)) {
      return Failure{LineFailure(line_number, "the energy's uncertainty is not a number, 0 or more")};
    }

    const std::string_view kind = Trim(fields[8]);
    if (kind == "gamma") {
      row.kind = LineKind::Gamma;
    } else if (kind == "X") {
      row.kind = LineKind::XRay;
    } else if (kind == "annihilation") {
      row.kind = LineKind::Annihilation;
    } else {
      return Failure{LineFailure(line_number, "the kind \"" + std::string(kind) + "\" is none of gamma, X, annihilation")};
    }
    const double most = row.kind == LineKind::Annihilation ? kAnnihilationMaximumPercent : 100.0;
    const std::optional<double> intensity = Finite(fields[3]);
    if (!intensity || *intensity <= 0 || *intensity > most) {
      return Failure{LineFailure(line_number, "the intensity is not a number above 0 and at most " +
                                                  std::to_string(static_cast<int>(most)) + " %")};
    }
    row.intensity_percent = *intensity;
    if (!uncertainty(fields[4], row.intensity_unc_percent)) {
      return Failure{LineFailure(line_number, "the intensity's uncertainty is not a number, 0 or more")};
    }

    std::optional<HalfLife> half_life;
    if (!Trim(fields[5]).empty() || !Trim(fields[6]).empty() || !Trim(fields[7]).empty()) {
      HalfLife read;
      const std::optional<double> value = Finite(fields[5]);
      if (!value || *value <= 0) return Failure{LineFailure(line_number, "the half-life is not a positive number")};
      read.value = *value;
      read.unit = std::string(Trim(fields[6]));
      if (read.unit != "a" && read.unit != "d" && read.unit != "h" && read.unit != "min" && read.unit != "s") {
        return Failure{LineFailure(line_number, "the half-life's unit \"" + read.unit + "\" is none of a, d, h, min, s")};
      }
      if (!uncertainty(fields[7], read.uncertainty)) {
        return Failure{LineFailure(line_number, "the half-life's uncertainty is not a number, 0 or more")};
      }
      half_life = read;
    }

    row.source = std::string(Trim(fields[9]));
    if (fields.size() == 11) row.note = std::string(Trim(fields[10]));

    std::vector<Nuclide>& nuclides = library.m_nuclides;
    if (nuclides.empty() || nuclides.back().name != row.nuclide) {
      const bool seen = std::any_of(nuclides.begin(), nuclides.end(),
                                    [&](const Nuclide& n) { return n.name == row.nuclide; });
      if (seen) return Failure{LineFailure(line_number, row.nuclide + "'s rows are not together")};
      nuclides.push_back(Nuclide{row.nuclide, half_life, {}});
    } else if (!SameHalfLife(nuclides.back().half_life, half_life)) {
      return Failure{LineFailure(line_number, row.nuclide + "'s half-life differs from its first row's")};
    }
    pending.push_back(PendingRow{line_number, row});
  }

  for (PendingRow& row : pending) {
    if (library.m_sources.count(row.line.source) == 0) {
      return Failure{LineFailure(row.line_number, "source \"" + row.line.source + "\" has no @source line")};
    }
    const auto nuclide = std::find_if(library.m_nuclides.begin(), library.m_nuclides.end(),
                                      [&](const Nuclide& n) { return n.name == row.line.nuclide; });
    nuclide->lines.push_back(std::move(row.line));
  }
  for (Nuclide& nuclide : library.m_nuclides) {
    std::stable_sort(nuclide.lines.begin(), nuclide.lines.end(),
                     [](const NuclideLine& a, const NuclideLine& b) { return a.energy_kev < b.energy_kev; });
  }
  return library;
}

const NuclideLibrary& BuiltInNuclideLibrary() {
  static const NuclideLibrary library = [] {
    const std::string_view text(reinterpret_cast<const char*>(detail::kNuclideLibraryText),
                                detail::kNuclideLibrarySize);
    Result<NuclideLibrary> parsed = ParseNuclideLibrary(text);
    // The tests parse the same file; a build whose data does not parse is
    // one that never passed them.
    if (!parsed) std::abort();
    return std::move(*parsed);
  }();
  return library;
}

}  // namespace tavrin
