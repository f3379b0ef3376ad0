#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/result.h"

namespace tavrin {

// What a line is: a nuclear gamma ray, an X-ray of the daughter's atom, or
// the 511 keV photons of positron annihilation.
enum class LineKind { Gamma, XRay, Annihilation };

// "gamma", "X" or "annihilation", as the data file writes them.
const char* LineKindName(LineKind kind);

// One line of the library. Intensities are photons per 100 decays of the
// named nuclide (annihilation rows count two photons a positron, so they
// may pass 100); an uncertainty is missing where the evaluation gives none.
struct NuclideLine {
  std::string nuclide;
  double energy_kev = 0;
  std::optional<double> energy_unc_kev;
  double intensity_percent = 0;
  std::optional<double> intensity_unc_percent;
  LineKind kind = LineKind::Gamma;
  std::string source;  // the key of the row's citation (NuclideLibrary::Sources)
  std::string note;    // why the row is what it is, or empty
};

// A half-life as the evaluation states it: a value in one of the units
// "a" (the year of 365.2422 days), "d", "h", "min" or "s".
struct HalfLife {
  double value = 0;
  std::string unit;
  std::optional<double> uncertainty;
};

// The half-life in seconds. A year is 365.2422 days, the tropical year, which
// LNHB's decay-data tables convert with (their seconds beside the years fit it).
double HalfLifeSeconds(const HalfLife& half_life);

struct Nuclide {
  std::string name;                   // as physicists write it: "Cs-137", "Ag-110m"
  std::optional<HalfLife> half_life;  // none for the annihilation line on its own
  std::vector<NuclideLine> lines;     // by rising energy
};

// The name a user typed, in the library's spelling, or why it cannot be a
// nuclide's name. Any case; the element and the mass number in either
// order, with a '-' or a space between them or nothing ("Cs-137", "cs137",
// "CS 137", "137Cs", "137-cs"); a trailing "m" marks the isomer ("Ag-110m",
// "tc99m", "99mTc"). "annihilation" names the 511 keV line.
Result<std::string> CanonicalNuclideName(std::string_view name);

// The library: its nuclides in the data file's order and its citations.
class NuclideLibrary {
 public:
  const std::vector<Nuclide>& Nuclides() const { return m_nuclides; }
  // Citation keys to their text.
  const std::map<std::string, std::string>& Sources() const { return m_sources; }

  // The nuclide of that name (see CanonicalNuclideName), or why there is none.
  Result<const Nuclide*> Find(std::string_view name) const;

  // Every line within `tolerance_kev` of `energy_kev`, nearest first, then
  // by falling emission probability, then by nuclide name. Refused for an
  // energy or a tolerance that is not finite, or a negative tolerance.
  Result<std::vector<NuclideLine>> LinesNear(double energy_kev, double tolerance_kev) const;

  // The nuclides a peak at `energy_kev` may come from: those with a line of
  // emission probability >= 1 % within `tolerance_kev`, at most three,
  // nearest (by that nuclide's nearest such line) first, then by that line's
  // falling probability, then by name. Refused as LinesNear.
  Result<std::vector<const Nuclide*>> Candidates(double energy_kev, double tolerance_kev) const;

 private:
  friend Result<NuclideLibrary> ParseNuclideLibrary(std::string_view text);

  std::vector<Nuclide> m_nuclides;
  std::map<std::string, std::string> m_sources;
};

// The candidates' probability floor, in percent.
inline constexpr double kCandidateMinimumPercent = 1.0;

// Reads the data file's text (its format is described at its top); refuses,
// naming the line, a row with the wrong number of columns, a malformed or
// out-of-range number, an unknown kind or half-life unit, a source key that
// no @source line defines, a nuclide name not in the library's spelling,
// a nuclide whose rows are not together or disagree on the half-life.
Result<NuclideLibrary> ParseNuclideLibrary(std::string_view text);

// The library compiled into the program from data/nuclides.tsv.
const NuclideLibrary& BuiltInNuclideLibrary();

}  // namespace tavrin
