#include "cli/wildcards.h"

#include <algorithm>

#include "cli/cli_paths.h"

#ifdef _WIN32
#include "tavrin/windows_api.h"
#endif

namespace convert {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the name part of a path starts: after the last separator or drive colon.
std::size_t NameStart(const std::u16string& path) {
  const std::size_t cut = path.find_last_of(u"\\/:");
  return cut == std::u16string::npos ? 0 : cut + 1;
}

// A wildcard in the name part, and none in the folder part.
bool IsPattern(const std::u16string& text) {
  const std::size_t first = text.find_first_of(u"*?");
  return first != std::u16string::npos && first >= NameStart(text);
}

}  // namespace

std::vector<CommandLineArgument> SplitCommandLine(std::u16string_view line) {
  std::vector<CommandLineArgument> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  // The program's name: up to the closing quote if it starts with one, else
  // up to a blank; no backslash rules.
  CommandLineArgument program;
  bool inQuotes = false;
  while (i < n && (inQuotes || !IsBlank(line[i]))) {
    if (line[i] == u'"') {
      inQuotes = !inQuotes;
      program.quoted = true;
    } else {
      program.text.push_back(line[i]);
    }
    ++i;
  }
  args.push_back(program);
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    CommandLineArgument arg;
    inQuotes = false;
    while (i < n && (inQuotes || !IsBlank(line[i]))) {
      const char16_t c = line[i];
      if (c == u'\\') {
        std::size_t count = 0;
        while (i < n && line[i] == u'\\') {
          ++count;
          ++i;
        }
        if (i < n && line[i] == u'"') {
          arg.text.append(count / 2, u'\\');
          if (count % 2 == 1) {
            arg.text.push_back(u'"');  // an escaped quote: the text's own
            ++i;
          }
        } else {
          arg.text.append(count, u'\\');
        }
      } else if (c == u'"') {
        if (inQuotes && i + 1 < n && line[i + 1] == u'"') {
          arg.text.push_back(u'"');
          i += 2;
        } else {
          inQuotes = !inQuotes;
          arg.quoted = true;
          ++i;
        }
      } else {
        arg.text.push_back(c);
        ++i;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::vector<std::u16string> ExpandWildcards(const std::vector<std::u16string>& args, std::u16string_view commandLine,
                                            const MatchLister& list) {
  const std::vector<CommandLineArgument> split = SplitCommandLine(commandLine);
  // split[0] is the program's name; args starts after it.
  const bool agree = split.size() == args.size() + 1;
  std::vector<std::u16string> expanded;
  expanded.reserve(args.size());
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::u16string& arg = args[k];
    const bool expand = agree && !split[k + 1].quoted && split[k + 1].text == arg && IsPattern(arg);
    std::vector<std::u16string> names;
    if (expand) names = list(arg);
    if (names.empty()) {
      expanded.push_back(arg);
      continue;
    }
    const std::u16string folder = arg.substr(0, NameStart(arg));
    for (const std::u16string& name : names) expanded.push_back(folder + name);
  }
  return expanded;
}

bool WildcardMatches(std::u16string_view pattern, std::u16string_view name) {
  // Where the last '*' was met, and the name's position then: on a
  // mismatch, that '*' takes one character more.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::u16string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  if (p == pattern.size()) return true;
  // ".*" at the end asks for any extension, none included.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" && p == pattern.size() - 2 &&
         name.find(u'.') == std::u16string_view::npos;
}

#ifdef _WIN32
std::vector<std::u16string> ListMatches(const std::u16string& pattern) {
  std::vector<std::wstring> names;
  const std::wstring wide(pattern.begin(), pattern.end());
  const std::u16string namePattern = FoldCase(pattern.substr(NameStart(pattern)));
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    const std::wstring name = found.cFileName;
    // The system matches short 8.3 names too: "*.dat" finds "r3.data" by
    // its R3~1.DAT. Only what the long name matches is kept.
    if (name != L"." && name != L".." &&
        WildcardMatches(namePattern, FoldCase(std::u16string(name.begin(), name.end())))) {
      names.push_back(name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Case-insensitive as the shell's listing; names equal but for case (a
  // case-sensitive folder) keep a fixed order.
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order = lstrcmpiW(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
  });
  std::vector<std::u16string> result;
  result.reserve(names.size());
  for (const std::wstring& name : names) result.emplace_back(name.begin(), name.end());
  return result;
}
#endif

}  // namespace convert
