#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Windows leaves "*.dat" for the program to expand, as its own programs do:
// in an argument that was not in quotes, a '*' or '?' in the name part
// (after the last '\', '/' or drive colon) stands for the names that match
// in that folder, in name order as "dir /on" lists them. A quoted argument,
// one with a wildcard in its folder part, and a pattern that matches
// nothing stay as given.
namespace convert {

// One argument of a Windows command line, as the C runtime splits it, and
// whether any of it was inside double quotes.
struct CommandLineArgument {
  std::u16string text;
  bool quoted = false;
};

// The arguments of a whole command line, the program's name first: spaces
// and tabs between them; double quotes group and are taken away; 2n
// backslashes before a quote give n and the quote groups, 2n+1 give n and a
// quote; "" inside quotes is a quote; other backslashes are themselves.
std::vector<CommandLineArgument> SplitCommandLine(std::u16string_view line);

// The names (name part only) that match `pattern` (an argument, folder part
// and all), sorted as "dir /on" sorts them; none when nothing matches.
using MatchLister = std::function<std::vector<std::u16string>(const std::u16string& pattern)>;

// The program's arguments (without its name) with each pattern replaced by
// its matches, each led by the pattern's folder part. `args` are the C
// runtime's; `commandLine` is the line they came from, which tells which
// were quoted. Where the two disagree about an argument, it stays as given.
std::vector<std::u16string> ExpandWildcards(const std::vector<std::u16string>& args, std::u16string_view commandLine,
                                            const MatchLister& list);

// Whether a name matches the name part of a pattern, both as FoldCase gives
// them: '*' stands for any characters, dots too, '?' for exactly one; a
// pattern that ends in ".*" also takes a name without a dot ("*.*" is every
// name). The long name decides: "*.DAT" is no match for "R3.DATA", whose
// short 8.3 name R3~1.DAT the system matches too.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view name);

#ifdef _WIN32
// The file system's matches for a pattern, with FindFirstFileW and each name
// found matched again by WildcardMatches: every name but "." and "..", in
// the order of lstrcmpiW as "dir /on" has it.
std::vector<std::u16string> ListMatches(const std::u16string& pattern);
#endif

}  // namespace convert
