#include "cli/wildcards.h"

#include <gtest/gtest.h>

#include <map>

using namespace convert;

TEST(SplitCommandLine, QuotesBackslashesAndBlanks) {
  const struct {
    std::u16string line;
    std::vector<std::u16string> texts;  // after the program's name
    std::vector<bool> quoted;
  } cases[] = {
      {u"prog *.dat", {u"*.dat"}, {false}},
      {u"prog \"*.dat\"", {u"*.dat"}, {true}},
      {u"prog  a\tb   c ", {u"a", u"b", u"c"}, {false, false, false}},
      {u"prog run\"s 7\"*.dat", {u"runs 7*.dat"}, {true}},    // quotes inside an argument
      {u"prog \"\"", {u""}, {true}},                           // an empty argument
      {u"prog a\\\\b\\c", {u"a\\\\b\\c"}, {false}},          // backslashes before no quote stay
      {u"prog a\\\"b", {u"a\"b"}, {false}},                   // \" is a quote of the text
      {u"prog a\\\\\"b c\"", {u"a\\b c"}, {true}},            // \\" is a backslash, then grouping
      {u"prog a\\\\\\\"b", {u"a\\\"b"}, {false}},             // \\\" is a backslash and a quote
      {u"prog \"a\"\"b\"", {u"a\"b"}, {true}},                // "" inside quotes
      {u"\"C:\\Program Files\\t.exe\" x", {u"x"}, {false}},   // a quoted program name with a space
      {u"C:\\t.exe", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    const std::vector<CommandLineArgument> split = SplitCommandLine(c.line);
    ASSERT_EQ(split.size(), c.texts.size() + 1);
    for (std::size_t k = 0; k < c.texts.size(); ++k) {
      EXPECT_EQ(split[k + 1].text, c.texts[k]) << k;
      EXPECT_EQ(split[k + 1].quoted, c.quoted[k]) << k;
    }
  }
  EXPECT_EQ(SplitCommandLine(u"\"C:\\Program Files\\t.exe\" x")[0].text, u"C:\\Program Files\\t.exe");
}

TEST(ExpandWildcards, PatternsInTheNamePartOfUnquotedArguments) {
  // A folder's names as a lister gives them, sorted; the patterns it was asked.
  std::vector<std::u16string> asked;
  const std::map<std::u16string, std::vector<std::u16string>> folders = {
      {u"*.dat", {u"a.dat", u"B.dat", u"c.dat"}},
      {u"runs\\r?.dat", {u"r1.dat", u"r2.dat"}},
      {u"C:*.dat", {u"x.dat"}},
      {u"D:/night/*", {u"one", u"two"}},
  };
  const MatchLister list = [&](const std::u16string& pattern) {
    asked.push_back(pattern);
    const auto found = folders.find(pattern);
    return found == folders.end() ? std::vector<std::u16string>() : found->second;
  };
  const struct {
    std::vector<std::u16string> args;  // as the C runtime gave them
    std::u16string line;
    std::vector<std::u16string> expanded;
    std::vector<std::u16string> asked;
  } cases[] = {
      {{u"*.dat"}, u"t.exe *.dat", {u"a.dat", u"B.dat", u"c.dat"}, {u"*.dat"}},
      {{u"--info", u"runs\\r?.dat", u"z.dat"},
       u"t.exe --info runs\\r?.dat z.dat",
       {u"--info", u"runs\\r1.dat", u"runs\\r2.dat", u"z.dat"},
       {u"runs\\r?.dat"}},
      {{u"C:*.dat", u"D:/night/*"}, u"t.exe C:*.dat D:/night/*", {u"C:x.dat", u"D:/night/one", u"D:/night/two"},
       {u"C:*.dat", u"D:/night/*"}},
      // Quoted, even in part: as given, and nobody asked.
      {{u"*.dat"}, u"t.exe \"*.dat\"", {u"*.dat"}, {}},
      {{u"*.dat"}, u"t.exe *\".dat\"", {u"*.dat"}, {}},
      // Nothing matches: as given.
      {{u"*.txt"}, u"t.exe *.txt", {u"*.txt"}, {u"*.txt"}},
      // A wildcard in the folder part: as given.
      {{u"r*\\a.dat"}, u"t.exe r*\\a.dat", {u"r*\\a.dat"}, {}},
      // The runtime and the line disagree (a runtime with other rules): as given.
      {{u"*.dat", u"x"}, u"t.exe *.dat", {u"*.dat", u"x"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    asked.clear();
    EXPECT_EQ(ExpandWildcards(c.args, c.line, list), c.expanded);
    EXPECT_EQ(asked, c.asked);
  }
}

// A name found is matched again against the pattern by its long name: the
// system's own search matches short 8.3 names too, so "*.dat" found
// "r3.data" (R3~1.DAT) and "r1.dat~". Both sides as FoldCase gives them.
TEST(WildcardMatches, TheLongNameDecides) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  } cases[] = {
      {u"*.DAT", u"R1.DAT", true},        {u"*.DAT", u"R1.DAT~", false},     {u"*.DAT", u"R3.DATA", false},
      {u"*.DAT", u"R1.DAT.ORIG", false}, {u"*.DAT", u".DAT", true},         {u"*.DAT", u"A.B.DAT", true},
      {u"R?.DAT", u"R1.DAT", true},       {u"R?.DAT", u"R10.DAT", false},    {u"R?.DAT", u"R.DAT", false},
      {u"*", u"ANYTHING", true},          {u"*.*", u"README", true},         {u"*.*", u"A.B", true},
      {u"R*.*", u"RUN", true},            {u"R*.*", u"X.RUN", false},        {u"*1*", u"R1.DAT", true},
      {u"**.DAT", u"X.DAT", true},        {u"*.D?T", u"X.DOT", true},        {u"*.D?T", u"X.DT", false},
      {u"RUN*7.DAT", u"RUN_17.DAT", true}, {u"RUN*7.DAT", u"RUN_17.DAT7", false}, {u"", u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches)
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) << " "
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}
