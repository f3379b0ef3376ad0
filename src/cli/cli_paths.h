#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The converter's names: how they show on a terminal, how the file system
// library takes them, and which two are one file. Each command of the
// converter uses them to keep its outputs off its inputs.
namespace convert {

// Text for the terminal: on POSIX the name's own bytes where it has them; a
// Windows name is UTF-16 itself and goes out as UTF-8.
std::string Display(const std::u16string& path);

// Which of the converter's two outputs print to a terminal: names shown
// there go through ForTerminal.
struct Terminals {
  bool out = false;
  bool err = false;
};

// Text for a terminal that no name can take over: unchanged when it is all
// printable UTF-8; else quoted whole as the shell's $'...', with each control
// character (C0, DEL, C1) and each byte that is not UTF-8 escaped (\e,
// \n, \x9b, ...), and \\ and \' for the quoting's own. Pasted into bash, zsh or
// ksh it names the same file again.
std::string ForTerminal(const std::string& text);
// Display(path), through ForTerminal when it goes to a terminal.
std::string Display(const std::u16string& path, bool terminal);

// A name as the file system library takes it, and back: UTF-16 on Windows,
// the name's own bytes elsewhere.
std::filesystem::path FsPath(const std::u16string& path);
std::u16string FromFsPath(const std::filesystem::path& path);

bool IsFolder(const std::u16string& path);
// Why `path` is no existing folder ("not a folder", or the system's reason
// for what cannot be looked at); nothing for a folder.
std::optional<std::string> NotAFolder(const std::u16string& path);

// A name as the file system compares it: Windows takes upper and lower case
// as one letter, so there the name in capitals; elsewhere the name itself.
std::u16string FoldCase(const std::u16string& name);

// The last part of a file's path: "runs/run7.dat" gives "run7.dat".
std::u16string OwnName(const std::u16string& file);

// An own name that two of `files` share (compared as FoldCase does), so
// that outputs named after it would be one file; empty when they share none.
std::u16string SharedOwnName(const std::vector<std::u16string>& files);

// `name` inside `folder`, with one separator between them: the system's own
// (a backslash on Windows), none more where the folder ends in one.
std::u16string InFolder(const std::u16string& folder, const std::u16string& name);

// The same file under two names, or one name given twice: the file system's
// identity where both exist, the cleaned-up absolute names otherwise.
bool SameFile(const std::u16string& a, const std::u16string& b);

// A set of files given by name, for asking whether another name is one of
// them: each name is looked at once, so n questions about n files cost n
// looks, not n * n. A name is in the set when it cleans up to one of the
// names, or is another name (a link) of one of the files.
class FileSet {
 public:
  FileSet();
  // Puts `name` in the set; when the set already holds that file, it stays
  // as it was and the name it holds the file by is returned.
  const std::u16string* Add(const std::u16string& name);
  bool Contains(const std::u16string& name) const { return Find(name) != nullptr; }
  // The name in the set that `name` is, or nothing.
  const std::u16string* Find(const std::u16string& name) const;

 private:
  std::filesystem::path m_cwd;
  std::map<std::filesystem::path, std::u16string> m_normal;
  std::map<std::pair<unsigned long long, unsigned long long>, std::u16string> m_identities;  // device or volume, file
};

// Whether `out` may be the text file written for `file`: FILE.<duration>s.txt
// in FILE's folder, for some duration.
bool MayBeConversionFileOf(const std::u16string& out, const std::u16string& file);

// The own name of the spectrum file whose text file `name` may be
// ("x.dat" for "x.dat.600s.txt"), as FoldCase gives it; empty for a name no
// text file has.
std::u16string ConvertedFrom(const std::u16string& name);

}  // namespace convert
