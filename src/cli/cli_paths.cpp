#include "cli/cli_paths.h"

#include <optional>
#include <system_error>

#ifdef _WIN32
#include "tavrin/windows_api.h"
#else
#include <sys/stat.h>
#endif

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

std::u16string OwnName(const std::u16string& file) { return FromFsPath(FsPath(file).filename()); }

bool SameFile(const std::u16string& a, const std::u16string& b) {
  std::error_code error;
  const std::filesystem::path pa = FsPath(a);
  const std::filesystem::path pb = FsPath(b);
  if (std::filesystem::equivalent(pa, pb, error)) return true;
  const std::filesystem::path na = std::filesystem::absolute(pa, error).lexically_normal();
  const std::filesystem::path nb = std::filesystem::absolute(pb, error).lexically_normal();
  return !error && na == nb;
}

bool MayBeConversionFileOf(const std::u16string& out, const std::u16string& file) {
  const std::u16string own = OwnName(file);
  const std::u16string name = OwnName(out);
  if (own.empty() || name.size() <= own.size() + 1 || name.compare(0, own.size(), own) != 0) return false;
  std::u16string rest = name.substr(own.size());  // ".<duration>s.txt"?
  const std::u16string tail = u"s.txt";
  if (rest[0] != u'.' || rest.size() < tail.size() + 2 || rest.compare(rest.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  std::u16string digits = rest.substr(1, rest.size() - 1 - tail.size());
  if (!digits.empty() && digits[0] == u'-') digits.erase(0, 1);
  if (digits.empty() || digits.size() > 10) return false;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
  }
  const std::filesystem::path outFolder = FsPath(out).parent_path();
  const std::filesystem::path fileFolder = FsPath(file).parent_path();
  return SameFile(FromFsPath(outFolder.empty() ? "." : outFolder), FromFsPath(fileFolder.empty() ? "." : fileFolder));
}

SameFileAs::SameFileAs(const std::u16string& target) : m_target(target) {
  std::error_code error;
  m_cwd = std::filesystem::current_path(error);
  const std::filesystem::path path = FsPath(target);
  m_normal = (path.is_absolute() ? path : m_cwd / path).lexically_normal();
#ifdef _WIN32
  m_exists = std::filesystem::exists(path, error);
#else
  struct stat info {};
  m_exists = ::stat(path.c_str(), &info) == 0;
  m_device = info.st_dev;
  m_inode = info.st_ino;
#endif
}

bool SameFileAs::operator()(const std::u16string& name) const {
  const std::filesystem::path path = FsPath(name);
  if ((path.is_absolute() ? path : m_cwd / path).lexically_normal() == m_normal) return true;
  if (!m_exists) return false;
#ifdef _WIN32
  return SameFile(m_target, name);
#else
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode;
#endif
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

FileSet::FileSet(const std::vector<std::u16string>& names) {
  std::error_code error;
  m_cwd = std::filesystem::current_path(error);
  for (const std::u16string& name : names) {
    const std::filesystem::path path = FsPath(name);
    m_normal.insert((path.is_absolute() ? path : m_cwd / path).lexically_normal());
    if (const auto identity = Identity(path)) m_identities.insert(*identity);
  }
}

bool FileSet::Contains(const std::u16string& name) const {
  const std::filesystem::path path = FsPath(name);
  if (m_normal.count((path.is_absolute() ? path : m_cwd / path).lexically_normal()) != 0) return true;
  const auto identity = Identity(path);
  return identity && m_identities.count(*identity) != 0;
}

std::u16string InFolder(const std::u16string& folder, const std::u16string& name) {
  const bool endsWithSlash = !folder.empty() && folder.back() == u'/';
  return folder + (endsWithSlash ? u"" : u"/") + name;
}

}  // namespace convert
