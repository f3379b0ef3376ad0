#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The converter's options as one table: each option a row (its names, the
// values it takes, what it sets, the options it goes with, its help), and
// the rules on which options go together as data beside it, checked in one
// place. The rows and the rules are the converter's own (convert_cli.cpp);
// this is what reads them.
namespace convert {

// What the rules speak of: each option, and --png - apart from --png OUT.
enum class Opt : unsigned {
  NoConvert,
  Stdout,
  Info,
  Csv,
  Summary,
  Report,
  Calib,
  Background,
  Peaks,
  FitCalib,
  Png,
  PngToStdout,
  Size,
  Cursors,
  Grid,
  Ticks,
  Connect,
  Log,
  Spe,
  Sum,
  Help,
  Version,
  Count
};

class OptSet {
 public:
  constexpr OptSet() = default;
  constexpr OptSet(std::initializer_list<Opt> opts) {
    for (const Opt opt : opts) m_bits |= Bit(opt);
  }
  static constexpr OptSet Every() {
    OptSet every;
    every.m_bits = Bit(Opt::Count) - 1;
    return every;
  }
  constexpr bool Has(Opt opt) const { return (m_bits & Bit(opt)) != 0; }
  constexpr bool Any(OptSet other) const { return (m_bits & other.m_bits) != 0; }
  constexpr bool All(OptSet other) const { return (m_bits & other.m_bits) == other.m_bits; }
  constexpr bool Empty() const { return m_bits == 0; }
  constexpr OptSet operator|(OptSet other) const {
    OptSet both;
    both.m_bits = m_bits | other.m_bits;
    return both;
  }
  void Add(Opt opt) { m_bits |= Bit(opt); }

 private:
  static constexpr std::uint32_t Bit(Opt opt) { return std::uint32_t{1} << static_cast<unsigned>(opt); }
  static_assert(static_cast<unsigned>(Opt::Count) < 32, "one bit an option");
  std::uint32_t m_bits = 0;
};

struct Options;  // what the options set: the converter's own

// Why an option's values are refused. An empty message means the row's
// usage line.
struct Refusal {
  std::string message;
  // A usage line is followed by the pointer to --help; a value that was read
  // but cannot be used is named with its reason alone.
  bool tryHelp = true;
};

using FlagSetter = void (*)(Options& options);
using ValueSetter = std::optional<Refusal> (*)(Options& options, const std::u16string* values);
// An option that is an answer of its own (--help, --fit-calib): it prints
// and gives the exit status, and nothing after it is read.
using Answer = int (*)(const std::u16string* values, std::ostream& out, std::ostream& err);

// One option. Made by Option() (or Mode()) and the calls after it, so that
// each row reads as what it declares.
struct OptionRow {
  Opt id = Opt::Count;
  std::vector<const char*> names;  // as typed: "-h", "--help"
  // A mode of another option rather than an option: given with that option
  // when its value is this one ("--png -").
  Opt modeOf = Opt::Count;
  const char16_t* modeValue = nullptr;
  int values = 0;               // how many arguments follow it
  const char* valueNames = "";  // for the help: "A B", "OUT"
  const char* usage = nullptr;  // the bad usage when they are missing or refused without a reason
  FlagSetter setFlag = nullptr;
  ValueSetter setValues = nullptr;
  Answer answer = nullptr;
  const char* alone = nullptr;  // an answer that takes nothing else: the bad usage otherwise
  bool repeatable = false;      // a flag given twice is the same as once
  OptSet goesWith;              // the options it may be given with
  bool underPrevious = false;   // in the help, under the option above (--png's own)
  const char* help = nullptr;   // its lines in the help, '\n' between them

  // A flag: no values, and given twice it counts once.
  OptionRow& Flag(FlagSetter set) {
    setFlag = set;
    repeatable = true;
    return *this;
  }
  // `count` values, shown in the help as `shownAs`; `missing` the bad usage
  // when they are not there.
  OptionRow& Takes(int count, const char* shownAs, const char* missing, ValueSetter set) {
    setValues = set;
    return Values(count, shownAs, missing);
  }
  OptionRow& Answers(int count, const char* shownAs, const char* missing, Answer then) {
    answer = then;
    return Values(count, shownAs, missing);
  }
  OptionRow& Alone(const char* refusal) {
    alone = refusal;
    return *this;
  }
  OptionRow& GoesWith(OptSet with) {
    goesWith = with;
    return *this;
  }
  OptionRow& Under() {
    underPrevious = true;
    return *this;
  }
  OptionRow& Help(const char* text) {
    help = text;
    return *this;
  }

 private:
  OptionRow& Values(int count, const char* shownAs, const char* missing) {
    values = count;
    valueNames = shownAs;
    usage = missing;
    return *this;
  }
};

inline OptionRow Option(Opt id, std::initializer_list<const char*> names) {
  OptionRow row;
  row.id = id;
  row.names = names;
  return row;
}
inline OptionRow Mode(Opt id, Opt of, const char16_t* value) {
  OptionRow row;
  row.id = id;
  row.modeOf = of;
  row.modeValue = value;
  return row;
}

// A rule on which options go together, broken when:
struct OptionRule {
  enum Kind {
    NeedsFile,  // no FILE is given
    Needs,      // one of `subject` is given without all of any one set in `needs`
    Excludes,   // one of `subject` is given with one of `excludes`
    OneFile,    // one of `subject` is given with several FILEs
  } kind;
  OptSet subject;
  std::vector<OptSet> needs;
  OptSet excludes;
  const char* message;  // the bad usage
};

inline OptionRule NeedsFile(const char* message) { return {OptionRule::NeedsFile, {}, {}, {}, message}; }
inline OptionRule Needs(OptSet subject, std::vector<OptSet> anyOf, const char* message) {
  return {OptionRule::Needs, subject, std::move(anyOf), {}, message};
}
inline OptionRule Excludes(OptSet subject, OptSet excluded, const char* message) {
  return {OptionRule::Excludes, subject, {}, excluded, message};
}
inline OptionRule OneFile(OptSet subject, const char* message) {
  return {OptionRule::OneFile, subject, {}, {}, message};
}

// The converter's table (convert_cli.cpp): the rows in the order of the
// help, the rules in the order they are checked.
const std::vector<OptionRow>& OptionRows();
const std::vector<OptionRule>& OptionRules();

const OptionRow& RowOf(Opt id);
// The option a command-line word names; none for a word that is no option.
const OptionRow* FindOption(const std::u16string& word);
// How messages name an entry: "--report", "--png -".
std::string NameOf(Opt id);
// The options given, and the modes their values make.
void NoteGiven(OptSet& given, const OptionRow& row, const std::u16string* values);

// The first rule that the options given with `files` FILEs break, or none.
const OptionRule* BrokenRule(OptSet given, std::size_t files);
// Whether the table declares that two options go together (either row says so).
bool GoTogether(Opt a, Opt b);
// Two options given together that the table does not declare to go
// together, or none: a net under the rules, so that a row added without its
// rules is refused rather than skipped.
std::optional<std::pair<Opt, Opt>> UndeclaredPair(OptSet given);

// The options' part of the help, laid out from the rows.
std::string OptionsHelp();

}  // namespace convert
