// The floor for the converter under Windows (or Wine): the same file work in
// a plain loop on the Win32 API. Each spectrum is opened without sharing,
// its length asked, read and closed; its text (the same lines, as UTF-16) is
// written as the converter writes it: the name looked at without following a
// link, a new file beside it, written, flushed, moved over the name with
// write-through. Usage: tavrin-convert-loop FILE...
#include "tavrin/windows_api.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

bool ReadSpectrum(const wchar_t* path, std::int32_t (&words)[1025]) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  unsigned char bytes[4106];
  DWORD got = 0;
  const bool ok = GetFileSizeEx(file, &size) && size.QuadPart == 4106 && ReadFile(file, bytes, 4106, &got, nullptr) &&
                  got == 4106;
  CloseHandle(file);
  if (ok) std::memcpy(words, bytes + 6, sizeof words);
  return ok;
}

bool WriteText(const std::wstring& target, const std::u16string& text) {
  const HANDLE old = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (old != INVALID_HANDLE_VALUE) {
    FILE_BASIC_INFO info{};
    const bool ok = GetFileInformationByHandleEx(old, FileBasicInfo, &info, sizeof info);
    CloseHandle(old);
    if (!ok) return false;
  }
  static unsigned counter = 0;
  const std::size_t cut = target.find_last_of(L"\\/");
  wchar_t name[32];
  std::swprintf(name, 32, L"~lp%08x.tmp", ++counter);
  const std::wstring temporary = (cut == std::wstring::npos ? L"" : target.substr(0, cut + 1)) + name;
  const HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const auto bytes = static_cast<DWORD>(text.size() * 2);
  bool ok = WriteFile(file, text.data(), bytes, &put, nullptr) && put == bytes && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  return ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::int32_t words[1025];
    if (!ReadSpectrum(argv[i], words)) {
      ++failed;
      continue;
    }
    char line[32];
    std::u16string text;
    text.reserve(18 * 1024);
    for (int n = 1; n <= 1024; ++n) {
      const int length = std::snprintf(line, sizeof line, "%d\t%d\r\n", n, static_cast<int>(words[n]));
      text.append(line, line + length);
    }
    wchar_t suffix[24];
    std::swprintf(suffix, 24, L".%ds.txt", static_cast<int>(words[0]));
    if (!WriteText(std::wstring(argv[i]) + suffix, text)) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
