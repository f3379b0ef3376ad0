// The converter's table of options against what the converter does: each
// pair of options is declared to go together exactly when the rules let it,
// a pair that goes together runs, any other is refused with its rule's own
// message, and an option given twice is refused or counts once as its row
// says. A row added without deciding these fails here.
#include "cli/convert_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "test_support.h"

using namespace convert;

namespace {

const std::string kTryHelp = "Try 'tavrin-convert --help' for more information.\n";

// What the rules on pairs speak of: every row but the answers (--help,
// --version, --fit-calib), which never meet the rules.
std::vector<Opt> PairEntries() {
  std::vector<Opt> entries;
  for (const OptionRow& row : OptionRows()) {
    if (row.answer == nullptr) entries.push_back(row.id);
  }
  return entries;
}

// A mode comes with its option: "--png -" is --png too.
OptSet WithOptionsOfModes(OptSet given) {
  for (const OptionRow& row : OptionRows()) {
    if (given.Has(row.id) && row.modeOf != Opt::Count) given.Add(row.modeOf);
  }
  return given;
}

// `given` and what meets the rules that need more, with one FILE: each way
// of meeting a broken Needs rule is tried in turn. None when no way passes.
std::optional<OptSet> Completed(OptSet given, int depth = 4) {
  const OptionRule* broken = BrokenRule(given, 1);
  if (broken == nullptr) return given;
  if (broken->kind != OptionRule::Needs || depth == 0) return std::nullopt;
  for (const OptSet& needed : broken->needs) {
    if (const std::optional<OptSet> done = Completed(given | needed, depth - 1)) return done;
  }
  return std::nullopt;
}

// A run's command line for a set of entries, each as its sample gives it,
// in the table's order, and one FILE.
class Samples {
 public:
  Samples() : m_file(m_dir / "a.dat") {
    WriteBytes(m_file, SpectrumFile(60, [](int n) { return n % 50; }));
    WriteBytes(m_dir / "b.dat", SpectrumFile(600, [](int n) { return n % 7; }));
    WriteBytes(m_dir / "c.calib", "tavrin-calibration 1\na0 = 1\na1 = 2\na2 = 0\n");
    std::filesystem::create_directory(std::filesystem::u8path(m_dir / "spe"));
    m_args = {
        {"--no-convert", {"--no-convert"}},
        {"--stdout", {"--stdout"}},
        {"--info", {"--info"}},
        {"--summary", {"--summary", "1", "5"}},
        {"--csv", {"--csv"}},
        {"--report", {"--report", "1", "5"}},
        {"--calib", {"--calib", "1,2"}},
        {"--calib-file", {"--calib-file", m_dir / "c.calib"}},
        {"--background", {"--background", m_dir / "b.dat"}},
        {"--peaks", {"--peaks"}},
        {"--fit-calib", {"--fit-calib", "1=1,2=2"}},
        {"--nuclide", {"--nuclide", "Cs-137"}},
        {"--lines", {"--lines", "661.7"}},
        {"--png", {"--png", m_dir / "p.png"}},
        {"--png -", {"--png", "-"}},
        {"--size", {"--size", "8x6"}},
        {"--grid", {"--grid"}},
        {"--ticks", {"--ticks"}},
        {"--connect", {"--connect"}},
        {"--log", {"--log"}},
        {"--peaks", {"--peaks"}},
        {"--cursors", {"--cursors", "1,5"}},
        {"--reference-lines", {"--reference-lines", "Cs-137"}},
        {"--range", {"--range", "1,16"}},
        {"--spe", {"--spe", m_dir / "spe"}},
        {"--sum", {"--sum", m_dir / "sum.dat"}},
        {"--help", {"--help"}},
        {"--version", {"--version"}},
    };
  }

  bool Has(Opt entry) const { return m_args.count(NameOf(entry)) > 0; }
  const std::vector<std::string>& Of(Opt entry) const { return m_args.at(NameOf(entry)); }

  std::vector<std::string> CommandLine(OptSet entries) const {
    std::vector<std::string> args;
    for (const OptionRow& row : OptionRows()) {
      if (!entries.Has(row.id)) continue;
      // An option whose mode is given is given as the mode.
      bool asMode = false;
      for (const OptionRow& mode : OptionRows()) asMode = asMode || (mode.modeOf == row.id && entries.Has(mode.id));
      if (!asMode) args.insert(args.end(), Of(row.id).begin(), Of(row.id).end());
    }
    args.push_back(m_file);
    return args;
  }

  const std::string& File() const { return m_file; }

 private:
  TempDir m_dir;
  std::string m_file;
  std::map<std::string, std::vector<std::string>> m_args;
};

}  // namespace

TEST(ConvertOptions, EveryEntryHasARowAndEveryOptionItsHelp) {
  Samples samples;
  for (unsigned i = 0; i < static_cast<unsigned>(Opt::Count); ++i) {
    const Opt id = static_cast<Opt>(i);
    const OptionRow& row = RowOf(id);
    ASSERT_EQ(row.id, id) << "entry " << i << " has no row";
    EXPECT_TRUE(samples.Has(id)) << NameOf(id) << ": give it a sample here, for the tests of its pairs";
    if (row.modeOf != Opt::Count) {
      EXPECT_TRUE(row.names.empty()) << NameOf(id) << ": a mode is given by its option's value";
      continue;
    }
    ASSERT_FALSE(row.names.empty()) << "entry " << i;
    EXPECT_NE(row.help, nullptr) << NameOf(id);
    EXPECT_EQ(FindOption(U16(NameOf(id))), &row);
    EXPECT_EQ(row.values == 0, *row.valueNames == '\0') << NameOf(id) << ": the help names each value";
    EXPECT_EQ(row.values > 0, row.usage != nullptr) << NameOf(id) << ": the bad usage of missing values";
  }
}

// The static side: each pair is declared to go together exactly when some
// command line holding both (with what the rules need besides) passes every
// rule. A new row must decide for each pair, one way or the other.
TEST(ConvertOptions, EveryPairIsDeclaredExactlyWhenTheRulesLetItBe) {
  const std::vector<Opt> entries = PairEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const Opt a = entries[i], b = entries[j];
      const bool possible = Completed(WithOptionsOfModes({a, b})).has_value();
      EXPECT_EQ(GoTogether(a, b), possible)
          << NameOf(a) << " with " << NameOf(b)
          << (possible ? ": no rule refuses them, yet the table does not say they go together"
                       : ": the table says they go together, yet a rule refuses them");
    }
  }
}

// The running side: a pair that goes together runs (status 0, no message);
// any other is bad usage with the message of the rule that refuses it.
TEST(ConvertOptions, EachPairRunsOrIsRefusedWithItsRulesMessage) {
  Samples samples;
  const std::vector<Opt> entries = PairEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const Opt a = entries[i], b = entries[j];
      const OptSet pair = WithOptionsOfModes({a, b});
      const OptSet given = Completed(pair).value_or(pair);
      const std::vector<std::string> args = samples.CommandLine(given);
      std::string line;
      for (const std::string& arg : args) line += arg + " ";
      SCOPED_TRACE(line);
      const CliRun run = Convert(args);
      if (GoTogether(a, b)) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
      } else {
        const OptionRule* rule = BrokenRule(given, 1);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("tavrin-convert: ") + rule->message + "\n" + kTryHelp);
      }
    }
  }
}

// Given twice, an option with values is refused by name (one of the two
// would be dropped without a word); a flag counts once.
TEST(ConvertOptions, AnOptionGivenTwice) {
  TempDir dir;
  WriteBytes(dir / "f.dat", SpectrumFile(60, [](int n) { return n; }));
  const CliRun regions = Convert({"--report", "40", "61", "--report", "111", "141", dir / "f.dat"});
  EXPECT_EQ(regions.status, 2);
  EXPECT_EQ(regions.out, "");
  EXPECT_EQ(regions.err, "tavrin-convert: --report can be given only once\n" + kTryHelp);

  Samples samples;
  for (const Opt entry : PairEntries()) {
    const OptionRow& row = RowOf(entry);
    if (row.modeOf != Opt::Count) continue;  // given as its option
    const OptSet given = Completed({entry}).value();
    std::vector<std::string> args = samples.CommandLine(given);
    args.insert(args.begin(), samples.Of(entry).begin(), samples.Of(entry).end());
    SCOPED_TRACE(NameOf(entry));
    const CliRun twice = Convert(args);
    if (row.repeatable) {
      const CliRun once = Convert(samples.CommandLine(given));
      EXPECT_EQ(twice.status, 0) << twice.err;
      EXPECT_EQ(twice.out, once.out);
      EXPECT_EQ(twice.err, once.err);
    } else {
      EXPECT_EQ(twice.status, 2);
      EXPECT_EQ(twice.out, "");
      EXPECT_EQ(twice.err, "tavrin-convert: " + NameOf(entry) + " can be given only once\n" + kTryHelp);
    }
  }
}

// --help and --version answer whatever came before them; --fit-calib takes
// nothing else, before it or after.
TEST(ConvertOptions, TheAnswersTakeWhatComesWithThemTheirOwnWay) {
  Samples samples;
  const std::string alone = "tavrin-convert: --fit-calib takes its points alone, with no FILE or other option\n";
  for (const Opt entry : PairEntries()) {
    if (RowOf(entry).modeOf != Opt::Count) continue;  // given as its option
    SCOPED_TRACE(NameOf(entry));
    std::vector<std::string> args = samples.Of(entry);
    args.push_back("--help");
    const CliRun help = Convert(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tavrin-convert [OPTIONS] FILE...\n", 0), 0u);
    args.back() = "--version";
    EXPECT_EQ(Convert(args).status, 0);

    args.back() = "--fit-calib";
    args.push_back("1=1,2=2");
    const CliRun after = Convert(args);
    EXPECT_EQ(after.status, 2);
    EXPECT_EQ(after.err, alone + kTryHelp);
    std::vector<std::string> first = samples.Of(Opt::FitCalib);
    first.insert(first.end(), samples.Of(entry).begin(), samples.Of(entry).end());
    const CliRun before = Convert(first);
    EXPECT_EQ(before.status, 2);
    EXPECT_EQ(before.out, "");
    EXPECT_EQ(before.err, alone + kTryHelp);
  }
}

// The help is laid out from the rows: every option in it, no line past 80
// columns. The man page has an entry for each too.
TEST(ConvertOptions, TheHelpAndTheManPageHaveEveryOption) {
  const CliRun help = Convert({"--help"});
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const OptionRow& row : OptionRows()) {
    if (row.names.empty()) continue;
    const std::string indent(row.underPrevious ? 4 : 2, ' ');
    EXPECT_NE(help.out.find("\n" + indent + row.names.front()), std::string::npos) << row.names.front();
  }
#ifdef TAVRIN_MAN_PAGE
  std::ifstream file(TAVRIN_MAN_PAGE);
  ASSERT_TRUE(file) << TAVRIN_MAN_PAGE;
  std::vector<std::string> entries;  // the page's lines that start an option's paragraph
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(".B", 0) == 0) entries.push_back(line);
  }
  for (const OptionRow& row : OptionRows()) {
    for (const char* name : row.names) {
      std::string roff;  // as the page writes it: each '-' as "\-"
      for (const char* c = name; *c != '\0'; ++c) roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
      bool documented = false;
      for (const std::string& entry : entries) {
        // The whole name, not the start of a longer one.
        for (std::size_t at = entry.find(roff); at != std::string::npos && !documented; at = entry.find(roff, at + 1)) {
          const std::size_t end = at + roff.size();
          documented = end == entry.size() ||
                       (std::isalnum(static_cast<unsigned char>(entry[end])) == 0 && entry.compare(end, 2, "\\-") != 0);
        }
      }
      EXPECT_TRUE(documented) << name << " has no entry in the man page";
    }
  }
#endif
}
