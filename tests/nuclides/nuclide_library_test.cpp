#include "tavrin/nuclide_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// A small library to test the lookups' rules on, not nature: made-up
// nuclides (real names, other lines) with lines placed to tie and to cross.
const char* const kSmallTable =
    "@source\tT\ta table made for this test\n"
    "Co-60\t100.0\t0.1\t50\t1\t5\ta\t\tgamma\tT\n"
    "Co-60\t103.0\t\t0.5\t\t5\ta\t\tgamma\tT\n"
    "Cs-137\t101.0\t\t20\t\t30\ta\t\tgamma\tT\n"
    "Cs-137\t99.0\t\t60\t\t30\ta\t\tgamma\tT\n"
    "Am-241\t99.0\t\t60\t\t432\ta\t\tX\tT\tties Cs-137's line in distance and strength\n"
    "Na-22\t102.5\t\t3\t\t2.6\ta\t\tgamma\tT\n"
    "Tc-99m\t97.9\t\t1\t\t6\th\t\tgamma\tT\n"
    "Annihilation\t510.99895\t\t100\t\t\t\t\tannihilation\tT\n";

NuclideLibrary Small() {
  Result<NuclideLibrary> library = ParseNuclideLibrary(kSmallTable);
  EXPECT_TRUE(library) << (library ? "" : library.Why());
  return library ? *library : NuclideLibrary{};
}

std::vector<std::string> Names(const std::vector<const Nuclide*>& nuclides) {
  std::vector<std::string> names;
  for (const Nuclide* nuclide : nuclides) names.push_back(nuclide->name);
  return names;
}

std::vector<std::string> Described(const std::vector<NuclideLine>& lines) {
  std::vector<std::string> described;
  for (const NuclideLine& line : lines) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.1f", line.nuclide.c_str(), line.energy_kev);
    described.emplace_back(text);
  }
  return described;
}

}  // namespace

TEST(NuclideNames, SpellingsAcceptedAndRefused) {
  const struct {
    const char* typed;
    const char* canonical;  // empty when refused
  } cases[] = {
      {"Cs-137", "Cs-137"},   {"cs137", "Cs-137"},    {"CS 137", "Cs-137"},    {"  cs-137 ", "Cs-137"},
      {"137Cs", "Cs-137"},    {"137-cs", "Cs-137"},   {"137 CS", "Cs-137"},    {"K40", "K-40"},
      {"Ag-110m", "Ag-110m"}, {"ag110M", "Ag-110m"},  {"tc99m", "Tc-99m"},     {"99mTc", "Tc-99m"},
      {"99m-tc", "Tc-99m"},   {"54Mn", "Mn-54"},      {"mn54", "Mn-54"},       {"ANNIHILATION", "Annihilation"},
      {"", ""},               {"Cs", ""},             {"137", ""},             {"Cs--137", ""},
      {"Cs-137x", ""},        {"Cs-0137", ""},        {"Cs-1370", ""},         {"Abc-1", ""},
      {"Cs_137", ""},         {"Cs-137 m", ""},       {"-137", ""},
  };
  for (const auto& c : cases) {
    const Result<std::string> canonical = CanonicalNuclideName(c.typed);
    if (*c.canonical) {
      ASSERT_TRUE(canonical) << c.typed;
      EXPECT_EQ(*canonical, c.canonical) << c.typed;
    } else {
      ASSERT_FALSE(canonical) << c.typed << " read as " << *canonical;
      EXPECT_NE(canonical.Why().find("unknown nuclide"), std::string::npos) << c.typed;
    }
  }
}

TEST(NuclideNames, FindTakesAnySpellingAndNamesWhatItCannotFind) {
  const NuclideLibrary library = Small();
  const Result<const Nuclide*> found = library.Find("137cs");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->name, "Cs-137");
  ASSERT_EQ((*found)->lines.size(), 2u);
  EXPECT_EQ((*found)->lines[0].energy_kev, 99.0);  // by rising energy, whatever the file's order
  EXPECT_EQ((*found)->lines[1].energy_kev, 101.0);

  const Result<const Nuclide*> missing = library.Find("Eu-152");  // a good name the table lacks
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Why(), "unknown nuclide: \"Eu-152\"");
  const Result<const Nuclide*> nonsense = library.Find(" unobtainium ");
  ASSERT_FALSE(nonsense);
  EXPECT_EQ(nonsense.Why(), "unknown nuclide: \"unobtainium\"");
}

TEST(NuclideLookups, LinesNearestFirstThenStrongestThenByName) {
  const NuclideLibrary library = Small();
  const struct {
    double energy;
    double tolerance;
    std::vector<std::string> lines;
  } cases[] = {
      // 99.0 twice at 1.0 keV (Am-241 and Cs-137 equally strong: by name), 100 at 0.
      {100.0, 1.0, {"Co-60 100.0", "Am-241 99.0", "Cs-137 99.0", "Cs-137 101.0"}},
      {100.0, 2.2, {"Co-60 100.0", "Am-241 99.0", "Cs-137 99.0", "Cs-137 101.0", "Tc-99m 97.9"}},
      {102.0, 1.0, {"Na-22 102.5", "Cs-137 101.0", "Co-60 103.0"}},
      {102.0, 0.4, {}},
      {100.0, 0.0, {"Co-60 100.0"}},  // the tolerance's edge is inside
      {98.4, 0.6, {"Tc-99m 97.9", "Am-241 99.0", "Cs-137 99.0"}},
  };
  for (const auto& c : cases) {
    const Result<std::vector<NuclideLine>> lines = library.LinesNear(c.energy, c.tolerance);
    ASSERT_TRUE(lines);
    EXPECT_EQ(Described(*lines), c.lines) << c.energy << " +- " << c.tolerance;
  }
  // Unequal strength at one distance: 101.0 (20 %) and 99.0 (60 %) around 100.
  const Result<std::vector<NuclideLine>> around = library.LinesNear(100.0, 1.0);
  ASSERT_TRUE(around);
  EXPECT_GT((*around)[2].intensity_percent, (*around)[3].intensity_percent);
}

TEST(NuclideLookups, CandidatesAreStrongLinesNearestFirstAtMostThree) {
  const NuclideLibrary library = Small();
  const struct {
    double energy;
    double tolerance;
    std::vector<std::string> nuclides;
  } cases[] = {
      // Five nuclides qualify; the three nearest are named, Am-241 before
      // Cs-137 by name as their lines tie in distance and strength.
      {100.0, 2.6, {"Co-60", "Am-241", "Cs-137"}},
      // Co-60's 103.0 line is below 1 %: it does not make Co-60 a candidate.
      {103.0, 0.5, {"Na-22"}},
      {103.0, 0.1, {}},
      // Cs-137 counts once, by its nearer line (101.0 at 0.3 keV).
      {101.3, 2.5, {"Cs-137", "Na-22", "Co-60"}},
      // A line of exactly 1 % qualifies.
      {97.9, 0.0, {"Tc-99m"}},
      {511.0, 0.01, {"Annihilation"}},
  };
  for (const auto& c : cases) {
    const Result<std::vector<const Nuclide*>> candidates = library.Candidates(c.energy, c.tolerance);
    ASSERT_TRUE(candidates);
    EXPECT_EQ(Names(*candidates), c.nuclides) << c.energy << " +- " << c.tolerance;
  }
}

TEST(NuclideLookups, RefuseEnergiesAndTolerancesThatAreNoNumbers) {
  const NuclideLibrary library = Small();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double energy;
    double tolerance;
    const char* why;
  } cases[] = {
      {nan, 1, "the energy is not a finite number"},
      {inf, 1, "the energy is not a finite number"},
      {100, -0.5, "the tolerance is not a finite number of keV, 0 or more"},
      {100, nan, "the tolerance is not a finite number of keV, 0 or more"},
      {100, inf, "the tolerance is not a finite number of keV, 0 or more"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<NuclideLine>> lines = library.LinesNear(c.energy, c.tolerance);
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.Why(), c.why);
    const Result<std::vector<const Nuclide*>> candidates = library.Candidates(c.energy, c.tolerance);
    ASSERT_FALSE(candidates);
    EXPECT_EQ(candidates.Why(), c.why);
  }
}

TEST(NuclideLibraryText, MalformedTablesAreRefusedNamingTheLine) {
  const std::string source = "@source\tT\tcited\n";
  const struct {
    std::string rows;
    const char* why;  // a part of the reason
  } cases[] = {
      {"Co-60\t100\t\t50\t\t5\ta\t\tgamma\n", "line 2: a row needs 10 or 11"},
      {"Co-60\tx\t\t50\t\t5\ta\t\tgamma\tT\n", "line 2: the energy is not a positive number"},
      {"Co-60\t-1\t\t50\t\t5\ta\t\tgamma\tT\n", "the energy is not a positive number"},
      {"Co-60\t100\t-0.1\t50\t\t5\ta\t\tgamma\tT\n", "the energy's uncertainty"},
      {"Co-60\t100\t\t100.5\t\t5\ta\t\tgamma\tT\n", "the intensity is not a number above 0 and at most 100 %"},
      {"Co-60\t100\t\t0\t\t5\ta\t\tX\tT\n", "the intensity is not a number above 0"},
      {"Na-22\t511\t\t201\t\t2.6\ta\t\tannihilation\tT\n", "at most 200 %"},
      {"Co-60\t100\t\t50\t\tnan\ta\t\tgamma\tT\n", "the half-life is not a positive number"},
      {"Co-60\t100\t\t50\t\t5\tyears\t\tgamma\tT\n", "the half-life's unit \"years\""},
      {"Co-60\t100\t\t50\t\t5\ta\t\tbeta\tT\n", "the kind \"beta\""},
      {"Co-60\t100\t\t50\t\t5\ta\t\tgamma\tU\n", "line 2: source \"U\" has no @source line"},
      {"cs137\t100\t\t50\t\t5\ta\t\tgamma\tT\n", "\"cs137\" is not a nuclide name as the library writes them"},
      {"Co-60\t100\t\t50\t\t5\ta\t\tgamma\tT\nCs-137\t200\t\t50\t\t30\ta\t\tgamma\tT\n"
       "Co-60\t300\t\t50\t\t5\ta\t\tgamma\tT\n",
       "line 4: Co-60's rows are not together"},
      {"Co-60\t100\t\t50\t\t5\ta\t\tgamma\tT\nCo-60\t200\t\t50\t\t5.1\ta\t\tgamma\tT\n",
       "line 3: Co-60's half-life differs"},
      {"@source\tT\tagain\n", "line 2: source \"T\" is defined twice"},
      {"@source\tV\n", "an @source line needs a key and a citation"},
  };
  for (const auto& c : cases) {
    const Result<NuclideLibrary> library = ParseNuclideLibrary(source + c.rows);
    ASSERT_FALSE(library) << c.rows;
    EXPECT_NE(library.Why().find(c.why), std::string::npos) << library.Why();
  }
  // Comments, blank lines, carriage returns and a source defined after its rows are fine.
  const Result<NuclideLibrary> fine = ParseNuclideLibrary(
      "# a comment\r\n\r\nNa-22\t511\t\t180.7\t0.2\t2.6\ta\t0.1\tannihilation\tT\tnote\r\n" + source);
  ASSERT_TRUE(fine) << fine.Why();
  ASSERT_EQ(fine->Nuclides().size(), 1u);
  const NuclideLine& line = fine->Nuclides()[0].lines[0];
  EXPECT_EQ(line.kind, LineKind::Annihilation);
  EXPECT_FALSE(line.energy_unc_kev);
  EXPECT_EQ(line.intensity_unc_percent, 0.2);
  EXPECT_EQ(line.note, "note");
  EXPECT_EQ(fine->Sources().at("T"), "cited");
}

TEST(NuclideHalfLives, EachUnitInSeconds) {
  const struct {
    HalfLife half_life;
    double seconds;
  } cases[] = {
      {{1, "s", {}}, 1},
      {{2, "min", {}}, 120},
      {{1.5, "h", {}}, 5400},
      {{2, "d", {}}, 172800},
      // The tropical year: 365.2422 d.
      {{1, "a", {}}, 31556926.08},
      {{30.018, "a", {}}, 30.018 * 31556926.08},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(HalfLifeSeconds(c.half_life), c.seconds, c.seconds * 1e-12) << c.half_life.unit;
  }
}

// LNHB's LARA tables give each half-life in years or days and again in
// seconds; converted here, the first must give the second to the table's last
// digit. A Julian year (365.25 d) would miss both years: Co-60, 5.2711 a =
// 166.340E6 s, and Sr-90, 28.80 a = 908.8E6 s (ehsteve/roentgen @ 65b53e2,
// roentgen/data/lara/Co-60_@00.lara.txt and Sr-90_@00.lara.txt); Lu-177,
// 6.6443 d = 574.07E3 s (aurascoper/Biofilms @ 0814a0f,
// docs/visualization/macos-arm64-2026-09-11/sources/Lu-177.lara.txt).
TEST(NuclideHalfLives, GiveTheSecondsOfTheTables) {
  const struct {
    HalfLife half_life;
    double seconds;
    double half_last_digit;
  } cases[] = {
      {{5.2711, "a", {}}, 166.340e6, 0.0005e6},
      {{28.80, "a", {}}, 908.8e6, 0.05e6},
      {{6.6443, "d", {}}, 574.07e3, 0.005e3},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(HalfLifeSeconds(c.half_life), c.seconds, c.half_last_digit)
        << c.half_life.value << " " << c.half_life.unit;
  }
}

// Lines anyone can check against a table of radionuclides: the DDEP
// recommended data (M.-M. Be et al., Table de Radionucleides, Monographie
// BIPM-5, and LNHB's tables of each nuclide), which the data file cites row
// by row. Energies in keV, photons per 100 decays.
TEST(BuiltInNuclides, TextbookLinesAndHalfLives) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const struct {
    const char* nuclide;
    double energy;
    double intensity;
  } lines[] = {
      {"Am-241", 59.5409, 35.92},   {"Ba-133", 356.0129, 62.05},  {"Cd-109", 88.0336, 3.66},
      {"Co-57", 122.06065, 85.49},  {"Co-60", 1173.228, 99.85},   {"Co-60", 1332.492, 99.9826},
      {"Cs-137", 661.655, 85.05},   {"Eu-152", 121.7817, 28.41},  {"Eu-152", 1408.013, 20.85},
      {"Mn-54", 834.848, 99.9752},  {"Na-22", 1274.537, 99.94},   {"K-40", 1460.822, 10.55},
      {"Bi-214", 609.312, 45.49},   {"Pb-214", 351.932, 35.60},   {"Tl-208", 2614.511, 99.755},
      {"Ac-228", 911.196, 26.2},    {"Ru-103", 497.080, 89.5},    {"Ru-106", 621.90, 9.87},
      {"Ce-144", 696.505, 1.41},    {"Lu-177", 208.3661, 10.425},
  };
  for (const auto& l : lines) {
    const Result<const Nuclide*> nuclide = library.Find(l.nuclide);
    ASSERT_TRUE(nuclide) << l.nuclide;
    const Result<std::vector<NuclideLine>> near = library.LinesNear(l.energy, 0.0);
    ASSERT_TRUE(near);
    bool found = false;
    for (const NuclideLine& line : *near) {
      if (line.nuclide != l.nuclide) continue;
      found = true;
      EXPECT_EQ(line.intensity_percent, l.intensity) << l.nuclide << " " << l.energy;
    }
    EXPECT_TRUE(found) << l.nuclide << " " << l.energy;
  }

  const struct {
    const char* nuclide;
    double days;
  } half_lives[] = {
      {"Cs-137", 30.018 * 365.2422}, {"Co-60", 5.2711 * 365.2422}, {"I-131", 8.0233},
      {"Bi-214", 19.8 / 1440},       {"F-18", 1.82890 / 24},
  };
  for (const auto& h : half_lives) {
    const Result<const Nuclide*> nuclide = library.Find(h.nuclide);
    ASSERT_TRUE(nuclide && (*nuclide)->half_life) << h.nuclide;
    EXPECT_NEAR(HalfLifeSeconds(*(*nuclide)->half_life), h.days * 86400, h.days * 86400 * 1e-12) << h.nuclide;
  }
  const Result<const Nuclide*> annihilation = library.Find("annihilation");
  ASSERT_TRUE(annihilation);
  EXPECT_FALSE((*annihilation)->half_life);
}

// What the peak list will show: a peak on the Cs-137 line is named Cs-137
// first, one on 1460.8 keV K-40, and so on.
TEST(BuiltInNuclides, CandidatesForWellKnownPeaks) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const struct {
    double energy;
    double tolerance;
    const char* first;
  } cases[] = {
      {661.7, 0.5, "Cs-137"},      {1460.8, 1.0, "K-40"},      {1332.5, 0.5, "Co-60"},
      {59.54, 0.2, "Am-241"},      {2614.5, 1.0, "Tl-208"},    {1274.5, 0.5, "Na-22"},
      {609.3, 0.5, "Bi-214"},      {351.9, 0.3, "Pb-214"},     {1173.2, 0.3, "Co-60"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<const Nuclide*>> candidates = library.Candidates(c.energy, c.tolerance);
    ASSERT_TRUE(candidates);
    ASSERT_FALSE(candidates->empty()) << c.energy;
    EXPECT_LE(candidates->size(), 3u);
    EXPECT_EQ(candidates->front()->name, c.first) << c.energy;
  }
  // On 511 keV the positron emitters' annihilation rows and the line on its
  // own lie at the same energy: the strongest come first.
  const Result<std::vector<const Nuclide*>> at511 = library.Candidates(510.999, 0.01);
  ASSERT_TRUE(at511);
  EXPECT_EQ(Names(*at511), (std::vector<std::string>{"F-18", "Na-22", "Annihilation"}));
}
