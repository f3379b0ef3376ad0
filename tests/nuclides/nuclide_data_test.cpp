// The data file's own rules, checked on its text as it stands in the source
// tree (read without the library's parser, so a fault in one does not hide
// a fault in the other), and the compiled-in library checked against it.
#include "tavrin/nuclide_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

struct Row {
  int line_number;
  std::vector<std::string> fields;
};

struct DataFile {
  std::string text;
  std::map<std::string, std::string> sources;
  std::vector<Row> rows;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

const DataFile& Data() {
  static const DataFile data = [] {
    DataFile read;
    std::ifstream file(TAVRIN_NUCLIDE_DATA, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    read.text = all.str();
    std::stringstream lines(read.text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields = Split(line);
      if (fields[0] == "@source") {
        read.sources[fields.at(1)] = fields.at(2);
      } else {
        read.rows.push_back(Row{number, fields});
      }
    }
    return read;
  }();
  return data;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

TEST(NuclideDataFile, IsReadAndEveryRowIsCitedWithWhereItWasRead) {
  const DataFile& data = Data();
  ASSERT_FALSE(data.text.empty()) << TAVRIN_NUCLIDE_DATA;
  ASSERT_GT(data.rows.size(), 100u);
  std::set<std::string> used;
  for (const Row& row : data.rows) {
    ASSERT_TRUE(row.fields.size() == 10 || row.fields.size() == 11) << "line " << row.line_number;
    const std::string& key = row.fields[9];
    EXPECT_EQ(data.sources.count(key), 1u) << "line " << row.line_number << " cites \"" << key << "\"";
    used.insert(key);
  }
  for (const auto& [key, citation] : data.sources) {
    EXPECT_TRUE(used.count(key)) << key << " is cited by no row";
    // The citation names the evaluation (DDEP's, LNHB's own, or CODATA's) and
    // where its numbers were read.
    EXPECT_NE(citation.find("read in"), std::string::npos) << key;
    EXPECT_TRUE(citation.find("DDEP evaluation") != std::string::npos ||
                citation.find("LNHB evaluation") != std::string::npos || citation.find("CODATA") != std::string::npos)
        << key;
  }
}

TEST(NuclideDataFile, ProbabilitiesEnergiesAndHalfLivesKeepTheRules) {
  const DataFile& data = Data();
  std::map<std::string, std::string> half_life;  // nuclide -> its half-life columns
  std::set<std::string> finished;                // nuclides whose rows are over
  std::string current;
  double last_energy = 0;
  std::set<std::string> seen;
  for (const Row& row : data.rows) {
    const auto& f = row.fields;
    const std::string where = "line " + std::to_string(row.line_number) + " (" + f[0] + " " + f[1] + ")";
    const double energy = Number(f[1]);
    const double intensity = Number(f[3]);
    const std::string& kind = f[8];
    ASSERT_TRUE(kind == "gamma" || kind == "X" || kind == "annihilation") << where;
    EXPECT_GT(energy, 0) << where;
    EXPECT_GT(intensity, 0) << where;
    // Two photons a positron: only annihilation rows may pass 100 %.
    EXPECT_LE(intensity, kind == "annihilation" ? 200 : 100) << where;
    if (kind == "gamma" && intensity < 1) {
      EXPECT_EQ(f.size(), 11u) << where << ": a line below 1 % needs a note saying why it is listed";
    }
    if (kind == "X") {
      EXPECT_GE(intensity, 5) << where;
    }
    if (kind == "annihilation") {
      EXPECT_NEAR(energy, 511, 0.01) << where;
    }

    if (f[0] != current) {
      EXPECT_FALSE(finished.count(f[0])) << where << ": the nuclide's rows are not together";
      if (!current.empty()) finished.insert(current);
      current = f[0];
      last_energy = 0;
      half_life[current] = f[5] + " " + f[6] + " " + f[7];
    } else {
      EXPECT_GT(energy, last_energy) << where << ": energies rise within a nuclide";
      EXPECT_EQ(f[5] + " " + f[6] + " " + f[7], half_life[current]) << where;
    }
    last_energy = energy;
    EXPECT_TRUE(seen.insert(f[0] + " " + f[1] + " " + kind).second) << where << " is there twice";
    if (f[0] != "Annihilation") {
      EXPECT_GT(Number(f[5]), 0) << where;
      EXPECT_TRUE(f[6] == "a" || f[6] == "d" || f[6] == "h" || f[6] == "min" || f[6] == "s") << where;
    }
  }
}

TEST(NuclideDataFile, HoldsEveryNuclideTheLabAskedFor) {
  const char* const wanted[] = {
      // calibration sources
      "Am-241", "Ba-133", "Cd-109", "Co-57", "Co-60", "Cs-137", "Eu-152", "Mn-54", "Na-22", "Y-88", "Zn-65",
      "Sr-85", "Ce-139", "Hg-203", "Sn-113", "Cr-51",
      // natural background
      "K-40", "Th-234", "Pa-234m", "Ra-226", "Pb-214", "Bi-214", "Pb-210", "Ac-228", "Pb-212", "Bi-212",
      "Tl-208", "U-235",
      // fission and activation products
      "Cs-134", "I-131", "Co-58", "Fe-59", "Zr-95", "Nb-95", "Ru-103", "Ru-106", "Ce-144", "Ba-140", "La-140",
      "Sb-125", "Ag-110m", "Be-7", "Na-24",
      // medical and industrial
      "Tc-99m", "F-18", "I-123", "In-111", "Tl-201", "Ga-67", "Lu-177", "Ir-192", "Se-75",
      // the 511 keV line
      "Annihilation"};
  std::set<std::string> present;
  for (const Row& row : Data().rows) present.insert(row.fields[0]);
  for (const char* name : wanted) EXPECT_TRUE(present.count(name)) << name;
  // The X-ray lines of the sources known by them.
  for (const char* name : {"Am-241", "Ba-133", "Cd-109"}) {
    bool x = false;
    for (const Row& row : Data().rows) x = x || (row.fields[0] == name && row.fields[8] == "X");
    EXPECT_TRUE(x) << name;
  }
}

TEST(NuclideDataFile, TheCompiledInLibraryIsThisFile) {
  const Result<NuclideLibrary> parsed = ParseNuclideLibrary(Data().text);
  ASSERT_TRUE(parsed) << parsed.Why();
  const NuclideLibrary& built_in = BuiltInNuclideLibrary();
  ASSERT_EQ(built_in.Nuclides().size(), parsed->Nuclides().size());
  EXPECT_EQ(built_in.Sources(), parsed->Sources());
  std::size_t lines = 0;
  for (std::size_t i = 0; i < parsed->Nuclides().size(); ++i) {
    const Nuclide& a = built_in.Nuclides()[i];
    const Nuclide& b = parsed->Nuclides()[i];
    EXPECT_EQ(a.name, b.name);
    ASSERT_EQ(a.lines.size(), b.lines.size()) << b.name;
    for (std::size_t j = 0; j < a.lines.size(); ++j) {
      EXPECT_EQ(a.lines[j].energy_kev, b.lines[j].energy_kev) << b.name;
      EXPECT_EQ(a.lines[j].intensity_percent, b.lines[j].intensity_percent) << b.name;
      EXPECT_EQ(a.lines[j].source, b.lines[j].source) << b.name;
    }
    lines += b.lines.size();
  }
  EXPECT_EQ(lines, Data().rows.size());
}
