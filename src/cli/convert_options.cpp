#include "cli/convert_options.h"

#include "tavrin/text.h"

namespace convert {

const OptionRow& RowOf(Opt id) {
  for (const OptionRow& row : OptionRows()) {
    if (row.id == id) return row;
  }
  // Every entry of Opt has its row: the table's test sees to that.
  static const OptionRow none;
  return none;
}

const OptionRow* FindOption(const std::u16string& word) {
  for (const OptionRow& row : OptionRows()) {
    for (const char* name : row.names) {
      if (tavrin::PathFromNative(name) == word) return &row;
    }
  }
  return nullptr;
}

std::string NameOf(Opt id) {
  const OptionRow& row = RowOf(id);
  if (row.modeOf != Opt::Count) return NameOf(row.modeOf) + " " + tavrin::ToUtf8(row.modeValue);
  return row.names.empty() ? std::string() : row.names.back();
}

void NoteGiven(OptSet& given, const OptionRow& row, const std::u16string* values) {
  given.Add(row.id);
  for (const OptionRow& mode : OptionRows()) {
    if (mode.modeOf == row.id && row.values > 0 && values[0] == mode.modeValue) given.Add(mode.id);
  }
}

const OptionRule* BrokenRule(OptSet given, std::size_t files) {
  for (const OptionRule& rule : OptionRules()) {
    bool broken = false;
    switch (rule.kind) {
      case OptionRule::NeedsFile:
        broken = files == 0;
        break;
      case OptionRule::Needs:
        broken = given.Any(rule.subject);
        for (const OptSet& needed : rule.needs) broken = broken && !given.All(needed);
        break;
      case OptionRule::Excludes:
        broken = given.Any(rule.subject) && given.Any(rule.excludes);
        break;
      case OptionRule::OneFile:
        broken = given.Any(rule.subject) && files > 1;
        break;
    }
    if (broken) return &rule;
  }
  return nullptr;
}

bool GoTogether(Opt a, Opt b) { return RowOf(a).goesWith.Has(b) || RowOf(b).goesWith.Has(a); }

std::optional<std::pair<Opt, Opt>> UndeclaredPair(OptSet given) {
  const auto count = static_cast<unsigned>(Opt::Count);
  for (unsigned a = 0; a < count; ++a) {
    for (unsigned b = a + 1; b < count; ++b) {
      const Opt first = static_cast<Opt>(a), second = static_cast<Opt>(b);
      if (given.Has(first) && given.Has(second) && !GoTogether(first, second)) return std::make_pair(first, second);
    }
  }
  return std::nullopt;
}

std::string OptionsHelp() {
  std::string text;
  for (const OptionRow& row : OptionRows()) {
    if (row.help == nullptr) continue;
    // The names, then the text from a column of its own; names that reach
    // the column have the text start on the next line.
    const std::size_t indent = row.underPrevious ? 4 : 2;
    const std::size_t column = indent + 17;
    std::string names(indent, ' ');
    for (std::size_t i = 0; i < row.names.size(); ++i) names += (i > 0 ? ", " : "") + std::string(row.names[i]);
    if (*row.valueNames != '\0') names += std::string(" ") + row.valueNames;
    if (names.size() >= column) {
      text += names + "\n";
      names.clear();
    }
    names.resize(column, ' ');
    text += names;
    for (const char* c = row.help; *c != '\0'; ++c) {
      text.push_back(*c);
      if (*c == '\n') text.append(column, ' ');
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace convert
