// The Windows side of the file layer. Names go to the system as the UTF-16
// they already are; sharing is refused by the system itself (share mode 0).
#include "tavrin/windows_api.h"

#include <algorithm>
#include <cstdint>

#include "tavrin/file.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

// The system's own text for an error code, as UTF-8 without the line end.
std::string Describe(DWORD osError) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, osError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Error " + std::to_string(osError);
  std::u16string message(text, text + length);
  LocalFree(text);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ')) {
    message.pop_back();
  }
  return ToUtf8(message);
}

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(GetLastError()); }

bool IsDisk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

File::~File() {
  if (m_handle != nullptr) CloseHandle(Native(m_handle));  // errors on this path have nobody to go to
}

bool File::OpenForRead(const std::u16string& path) { return Open(path, false); }

bool File::CreateForWrite(const std::u16string& path) { return Open(path, true); }

bool File::Open(const std::u16string& path, bool forWriting) {
  if (m_handle != nullptr || path.empty() || path.size() > kMaxNameLength) return false;
  // wchar_t is UTF-16 on Windows: the name goes to the system unchanged.
  const std::wstring name(path.begin(), path.end());

  // Share mode 0: the open fails while anyone else holds the file, and nobody
  // else gets in while we do. OPEN_ALWAYS rather than CREATE_ALWAYS, because
  // emptying must wait until that open has succeeded. A folder, a read-only
  // file (for writing) and a held file all fail here.
  const HANDLE handle = CreateFileW(name.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                                    forWriting ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (forWriting && IsDisk(handle)) {
    // Windows itself refuses to write a read-only file, but a compatibility
    // layer on a POSIX host may let its superuser through; the attribute
    // decides, as the permission bits do on the POSIX side.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool usable = GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0 && SetEndOfFile(handle);
    if (!usable) {
      CloseHandle(handle);
      return false;
    }
  }
  m_handle = handle;
  m_name = path;
  return true;
}

void File::Fail(int osError) const { throw FileException(m_name, osError, Describe(static_cast<DWORD>(osError))); }

std::uint64_t File::GetLength() {
  const HANDLE handle = Native(m_handle);
  // Devices, consoles and pipes report no length and so are never read.
  if (!IsDisk(handle)) return 0u;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) Fail(LastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

void File::Seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) Fail(ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(Native(m_handle), to, nullptr, FILE_BEGIN)) Fail(LastError());
}

std::size_t File::Read(void* buffer, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(Native(m_handle), buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, nullptr)) {
    // The writer of a pipe went away: that is the end of the data, not an error.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    Fail(LastError());
  }
  return got;
}

void File::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const DWORD piece = static_cast<DWORD>(std::min(count, kMaxTransfer));
    DWORD put = 0;
    if (!WriteFile(Native(m_handle), bytes, piece, &put, nullptr)) Fail(LastError());
    if (put != piece) Fail(ERROR_DISK_FULL);
    bytes += put;
    count -= put;
  }
}

void File::Flush() {
  // Only files on a disk have buffers to force out; a device or pipe has none.
  const HANDLE handle = Native(m_handle);
  if (IsDisk(handle) && !FlushFileBuffers(handle)) Fail(LastError());
}

void File::Close() {
  if (m_handle == nullptr) return;
  const HANDLE handle = Native(m_handle);
  m_handle = nullptr;
  if (!CloseHandle(handle)) Fail(LastError());
}

}  // namespace tavrin
