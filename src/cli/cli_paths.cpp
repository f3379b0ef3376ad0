#include "cli/cli_paths.h"

#include <optional>
#include <system_error>

#ifdef _WIN32
#include "tavrin/windows_api.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tavrin/file.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace convert {

std::string Display(const std::u16string& path) {
#ifndef _WIN32
  std::string native;
  if (PathToNative(path, native)) return native;
#endif
  return ToUtf8(path);
}

std::string Display(const std::u16string& path, bool terminal) {
  return terminal ? ForTerminal(Display(path)) : Display(path);
}

namespace {

// The length of the UTF-8 sequence of a printable character at `at`, or 0
// for a control character or a byte that starts no whole sequence.
std::size_t PrintableLength(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x20 || lead == 0x7F) return 0;
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned second = byte(at + 1);
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  // U+0080..U+009F, the C1 controls: a terminal may act on them as on ESC.
  if (lead == 0xC2 && second < 0xA0) return 0;
  return length;
}

}  // namespace

std::string ForTerminal(const std::string& text) {
  bool plain = true;
  for (std::size_t at = 0; at < text.size() && plain;) {
    const std::size_t length = PrintableLength(text, at);
    plain = length > 0;
    at += length;
  }
  if (plain) return text;
  std::string quoted = "$'";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = PrintableLength(text, at);
    if (length > 0) {
      const char c = text[at];
      if (c == '\\' || c == '\'') quoted.push_back('\\');
      quoted.append(text, at, length);
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at++]);
    static const char kLetters[] = "abtnvfr";  // \a (7) to \r (13)
    if (byte >= 7 && byte <= 13) {
      quoted += {'\\', kLetters[byte - 7]};
    } else if (byte == 0x1B) {
      quoted += "\\e";
    } else {
      quoted += {'\\', 'x', "0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xF]};
    }
  }
  quoted.push_back('\'');
  return quoted;
}

std::filesystem::path FsPath(const std::u16string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
  std::string native;
  PathToNative(path, native);
  return std::filesystem::path(native);
#endif
}

std::u16string FromFsPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  return std::u16string(wide.begin(), wide.end());
#else
  return PathFromNative(path.native());
#endif
}

bool IsFolder(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::is_directory(FsPath(path), error);
}

std::optional<std::string> NotAFolder(const std::u16string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FsPath(path), error);
  if (error) return error.message();
  if (status.type() != std::filesystem::file_type::directory) return std::string("not a folder");
  return std::nullopt;
}

std::u16string OwnName(const std::u16string& file) { return FromFsPath(FsPath(file).filename()); }

std::u16string FoldCase(const std::u16string& name) {
#ifdef _WIN32
  // The system's own upper case, free of any language's rules, as its file
  // systems compare names (and from KERNEL32, which the converter keeps to).
  const std::wstring wide(name.begin(), name.end());
  std::wstring upper(wide.size(), L'\0');
  if (wide.empty() || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                    upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0) == 0) {
    return name;
  }
  return std::u16string(upper.begin(), upper.end());
#else
  return name;
#endif
}

namespace {

// The absolute name, cleaned up and folded as the file system compares names.
std::filesystem::path Normal(const std::filesystem::path& cwd, const std::filesystem::path& path) {
  const std::filesystem::path normal = (path.is_absolute() ? path : cwd / path).lexically_normal();
#ifdef _WIN32
  return FsPath(FoldCase(FromFsPath(normal)));
#else
  return normal;
#endif
}

}  // namespace

bool SameFile(const std::u16string& a, const std::u16string& b) {
  std::error_code error;
  const std::filesystem::path pa = FsPath(a);
  const std::filesystem::path pb = FsPath(b);
  if (std::filesystem::equivalent(pa, pb, error)) return true;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return !error && Normal(cwd, pa) == Normal(cwd, pb);
}

std::u16string ConvertedFrom(const std::u16string& name) {
  const std::u16string folded = FoldCase(name);  // ".<duration>s.txt" as the file system sees it
  const std::u16string tail = FoldCase(u"s.txt");
  if (folded.size() < tail.size() || folded.compare(folded.size() - tail.size(), tail.size(), tail) != 0) return {};
  std::size_t at = folded.size() - tail.size();
  const std::size_t digitsEnd = at;
  while (at > 0 && folded[at - 1] >= u'0' && folded[at - 1] <= u'9') --at;
  if (at == digitsEnd || digitsEnd - at > 10) return {};
  if (at > 0 && folded[at - 1] == u'-') --at;
  if (at < 2 || folded[at - 1] != u'.') return {};
  return folded.substr(0, at - 1);
}

bool MayBeConversionFileOf(const std::u16string& out, const std::u16string& file) {
  const std::u16string own = OwnName(file);
  if (own.empty() || ConvertedFrom(OwnName(out)) != FoldCase(own)) return false;
  const std::filesystem::path outFolder = FsPath(out).parent_path();
  const std::filesystem::path fileFolder = FsPath(file).parent_path();
  return SameFile(FromFsPath(outFolder.empty() ? "." : outFolder), FromFsPath(fileFolder.empty() ? "." : fileFolder));
}

namespace {

// The file's identity on its system: device and inode, or volume and file
// index; none when there is no file.
std::optional<std::pair<unsigned long long, unsigned long long>> Identity(const std::filesystem::path& path) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return std::make_pair(static_cast<unsigned long long>(info.dwVolumeSerialNumber),
                        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::make_pair(static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino));
#endif
}

}  // namespace

FileSet::FileSet() {
  std::error_code error;
  m_cwd = std::filesystem::current_path(error);
}

const std::u16string* FileSet::Add(const std::u16string& name) {
  const std::filesystem::path path = FsPath(name);
  std::filesystem::path normal = Normal(m_cwd, path);
  const auto named = m_normal.find(normal);
  if (named != m_normal.end()) return &named->second;
  const auto identity = Identity(path);
  if (identity) {
    const auto same = m_identities.find(*identity);
    if (same != m_identities.end()) {
      // This name too is that file's, under the name the set knows it by.
      m_normal.emplace(std::move(normal), same->second);
      return &same->second;
    }
    m_identities.emplace(*identity, name);
  }
  m_normal.emplace(std::move(normal), name);
  return nullptr;
}

const std::u16string* FileSet::Find(const std::u16string& name) const {
  const std::filesystem::path path = FsPath(name);
  const auto named = m_normal.find(Normal(m_cwd, path));
  if (named != m_normal.end()) return &named->second;
  const auto identity = Identity(path);
  if (!identity) return nullptr;
  const auto same = m_identities.find(*identity);
  return same != m_identities.end() ? &same->second : nullptr;
}

std::u16string SharedOwnName(const std::vector<std::u16string>& files) {
  std::set<std::u16string> names;
  for (const std::u16string& file : files) {
    const std::u16string name = OwnName(file);
    if (!name.empty() && !names.insert(FoldCase(name)).second) return name;
  }
  return {};
}

std::u16string InFolder(const std::u16string& folder, const std::u16string& name) {
  std::u16string path = folder;
  // On Windows "C:" names the drive's current folder: nothing between.
#ifdef _WIN32
  const std::u16string_view ends = u"/\\:";
#else
  const std::u16string_view ends = u"/";
#endif
  if (folder.empty() || ends.find(folder.back()) == std::u16string_view::npos) path.push_back(tavrin::kFolderSeparator);
  return path + name;
}

}  // namespace convert
