#pragma once

#include <filesystem>
#include <string>

// The converter's names: how they show on a terminal, how the file system
// library takes them, and which two are one file. Each command of the
// converter uses them to keep its outputs off its inputs.
namespace convert {

// Text for the terminal: on POSIX the name's own bytes where it has them; a
// Windows name is UTF-16 itself and goes out as UTF-8.
std::string Display(const std::u16string& path);

// A name as the file system library takes it, and back: UTF-16 on Windows,
// the name's own bytes elsewhere.
std::filesystem::path FsPath(const std::u16string& path);
std::u16string FromFsPath(const std::filesystem::path& path);

bool IsFolder(const std::u16string& path);

// The last part of a file's path: "runs/run7.dat" gives "run7.dat".
std::u16string OwnName(const std::u16string& file);

// `name` inside `folder`, with one slash between them.
std::u16string InFolder(const std::u16string& folder, const std::u16string& name);

// The same file under two names, or one name given twice: the file system's
// identity where both exist, the cleaned-up absolute names otherwise.
bool SameFile(const std::u16string& a, const std::u16string& b);

// Whether `out` may be the text file written for `file`: FILE.<duration>s.txt
// in FILE's folder, for some duration.
bool MayBeConversionFileOf(const std::u16string& out, const std::u16string& file);

}  // namespace convert
