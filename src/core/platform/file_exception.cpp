// What both sides of the file layer share.
#include "tavrin/file.h"
#include "tavrin/text.h"

#ifdef _WIN32
#include "tavrin/windows_api.h"
#endif

namespace tavrin {

namespace {

#ifdef _WIN32
// GetLastError() codes, in the system's own words.
class WindowsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override {
    const DWORD error = static_cast<DWORD>(code);
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return "Error " + std::to_string(error);
    std::u16string words(text, text + length);
    LocalFree(text);
    // Without the line end the system puts after it.
    while (!words.empty() && (words.back() == u'\r' || words.back() == u'\n' || words.back() == u' ')) {
      words.pop_back();
    }
    return ToUtf8(words);
  }
  std::error_condition default_error_condition(int code) const noexcept override {
    // The portable conditions of the refusals and failures a file meets; the
    // rest as the library maps them.
    switch (code) {
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        return std::errc::no_such_file_or_directory;
      case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
      case ERROR_ACCESS_DENIED:
        return std::errc::permission_denied;
      case ERROR_SHARING_VIOLATION:
      case ERROR_BUSY:
        return std::errc::device_or_resource_busy;
      default:
        return std::system_category().default_error_condition(code);
    }
  }
};
#endif

class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "tavrin.file"; }
  std::string message(int code) const override {
    switch (static_cast<FileErrc>(code)) {
      case FileErrc::kUnexpectedEnd:
        return "unexpected end of file";
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& SystemFileCategory() {
#ifdef _WIN32
  static const WindowsCategory category;
  return category;
#else
  return std::generic_category();
#endif
}

std::error_code make_error_code(FileErrc error) {
  static const FileCategory category;
  return {static_cast<int>(error), category};
}

FileException::FileException(std::u16string fileName, std::error_code code, const std::string& doing)
    : std::system_error(code, doing.empty() ? ToUtf8(fileName) : ToUtf8(fileName) + ": " + doing),
      m_fileName(std::move(fileName)),
      m_cause(doing.empty() ? code.message() : doing + ": " + code.message()) {}

namespace {

bool EndsAFolder(char16_t c) {
#ifdef _WIN32
  return c == u'/' || c == u'\\' || c == u':';
#else
  return c == u'/';
#endif
}

}  // namespace

void SplitPath(const std::u16string& path, std::u16string& folder, std::u16string& name) {
  std::size_t cut = path.size();
  while (cut > 0 && path[cut - 1] != u'/'
#ifdef _WIN32
         && path[cut - 1] != u'\\'
#endif
  ) {
    --cut;
  }
#ifdef _WIN32
  if (cut == 0 && path.size() >= 2 && path[1] == u':') cut = 2;  // "C:name": the drive's current folder
#endif
  folder = path.substr(0, cut);
  name = path.substr(cut);
}

std::u16string Folder::NameOf(const std::u16string& name) const {
  if (m_path.empty() || EndsAFolder(m_path.back())) return m_path + name;
  return m_path + kFolderSeparator + name;
}

}  // namespace tavrin
