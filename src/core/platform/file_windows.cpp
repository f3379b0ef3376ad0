// The Windows side of the file layer. Names go to the system as the UTF-16
// they already are; sharing is refused by the system itself (share mode 0).
#include "tavrin/windows_api.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>

#include "tavrin/file.h"
#include "tavrin/text.h"
#include "unfinished_files.h"

namespace tavrin {

// A new file not yet moved over its name, for the console's Ctrl+C handler
// (a thread of its own) to remove: its path, published under key 1.
struct UnfinishedFile {
  std::atomic<int> key{-1};
  wchar_t name[300] = {};
};

namespace {

UnfinishedTable<UnfinishedFile> g_unfinished;

// The thread that writes the files; the handler runs on a thread of its own.
HANDLE g_writer = nullptr;

// The writer is stopped first, so it cannot make a new file once the table
// has been read. A new file is open with delete sharing, so it can be
// deleted while the writer holds it: it goes when the ending process closes it.
BOOL WINAPI RemoveUnfinishedAndEnd(DWORD) {
  if (g_writer != nullptr && SuspendThread(g_writer) != static_cast<DWORD>(-1)) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(g_writer, &context);  // returns once the thread has really stopped
  }
  g_unfinished.ForEach([](int, const wchar_t* path) { DeleteFileW(path); });
  return FALSE;  // the next handler, the system's, ends the program
}

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(GetLastError()); }

bool IsDisk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kMaxTransfer = 1u << 30;

// A name for the new file that nobody else picks: short, so that it fits
// wherever the name it replaces fits, and different for every call.
std::wstring TemporaryName() {
  static const std::uint64_t seed =
      (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ static_cast<std::uint64_t>(GetTickCount64());
  wchar_t name[] = L"~tv00000000.tmp";
  PutHexDigits(name + 3, 8, NextNameBits(seed));
  return name;
}

// A refusal to open: false, with the reason for whoever asks.
bool Refuse(std::error_code& why, DWORD error) {
  why = SystemFileError(static_cast<int>(error));
  return false;
}

// What every open checks first: the object is free and the name is one the
// program takes. ERROR_SUCCESS when it is.
DWORD FirstRefusal(const void* handle, const std::u16string& path) {
  if (handle != nullptr) return ERROR_BUSY;
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (path.size() > File::kMaxNameLength) return ERROR_FILENAME_EXCED_RANGE;
  return ERROR_SUCCESS;
}

// A folder's name for the system: "" is the current folder.
std::wstring FolderName(const std::u16string& path) {
  return path.empty() ? std::wstring(L".") : std::wstring(path.begin(), path.end());
}

// A file's or folder's identity: its volume, and its index there.
bool IdentityOf(HANDLE handle, std::uint64_t& volume, std::uint64_t& index) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  volume = info.dwVolumeSerialNumber;
  index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool Folder::Open(const std::u16string& path, std::error_code& why) {
  if (m_handle != nullptr) return Refuse(why, ERROR_BUSY);
  if (path.size() > File::kMaxNameLength) return Refuse(why, ERROR_FILENAME_EXCED_RANGE);
  // Listing access takes part in sharing, so leaving out delete sharing
  // keeps anyone from moving the folder (or one around it) away meanwhile.
  const HANDLE handle = CreateFileW(FolderName(path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Refuse(why, GetLastError());
  if (!IdentityOf(handle, m_volume, m_index)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Refuse(why, error);
  }
  m_handle = handle;
  m_path = path;
  return true;
}

void Folder::Close() noexcept {
  if (m_handle != nullptr) CloseHandle(Native(m_handle));
  m_handle = nullptr;
}

bool Folder::StillAtItsPath() const {
  const HANDLE handle = CreateFileW(FolderName(m_path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  const bool same = IdentityOf(handle, volume, index) && volume == m_volume && index == m_index;
  CloseHandle(handle);
  return same;
}

File::~File() {
  if (m_writing) {
    Discard();
  } else if (m_handle != nullptr) {
    CloseHandle(Native(m_handle));  // errors on this path have nobody to go to
  }
}

bool File::OpenForRead(const std::u16string& path, std::error_code& why) {
  if (const DWORD error = FirstRefusal(m_handle, path)) return Refuse(why, error);
  // wchar_t is UTF-16 on Windows: the name goes to the system unchanged.
  const std::wstring name(path.begin(), path.end());
  // Share mode 0: the open fails while anyone else holds the file, and nobody
  // else gets in while we do. A folder fails here too.
  const HANDLE handle =
      CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Refuse(why, GetLastError());
  m_handle = handle;
  m_name = path;
  return true;
}

namespace {

// A name of its own, for a file directly in a folder.
bool IsOwnName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\:") == std::u16string::npos;
}

}  // namespace

// The file is opened by its path, then the folder is checked to be still the
// one held: it was there all along, as the held folder cannot be moved.
bool File::OpenForRead(const Folder& folder, const std::u16string& name, std::error_code& why) {
  if (m_handle != nullptr) return Refuse(why, ERROR_BUSY);
  if (!folder.IsOpen()) return Refuse(why, ERROR_INVALID_HANDLE);
  if (!IsOwnName(name)) return Refuse(why, ERROR_INVALID_NAME);
  if (!OpenForRead(folder.NameOf(name), why)) return false;
  if (folder.StillAtItsPath()) return true;
  CloseHandle(Native(m_handle));
  m_handle = nullptr;
  return Refuse(why, ERROR_PATH_NOT_FOUND);
}

bool File::CreateForWrite(const Folder& folder, const std::u16string& name, std::error_code& why) {
  if (m_handle != nullptr) return Refuse(why, ERROR_BUSY);
  if (!folder.IsOpen()) return Refuse(why, ERROR_INVALID_HANDLE);
  if (!IsOwnName(name)) return Refuse(why, ERROR_INVALID_NAME);
  if (!folder.StillAtItsPath()) return Refuse(why, ERROR_PATH_NOT_FOUND);
  if (!CreateForWrite(folder.NameOf(name), why)) return false;
  m_inFolder = &folder;  // checked once more before the move
  return true;
}

bool File::CreateForWrite(const std::u16string& path, std::error_code& why) {
  const auto refuse = [&why](DWORD error) { return Refuse(why, error); };
  if (const DWORD error = FirstRefusal(m_handle, path)) return refuse(error);
  std::wstring target(path.begin(), path.end());
  const std::size_t cut = target.find_last_of(L"\\/");
  std::wstring folder;
  if (cut != std::wstring::npos) {
    folder = target.substr(0, cut + 1);
  } else if (target.size() >= 2 && target[1] == L':') {
    folder = target.substr(0, 2);  // "C:name": the drive's current folder
  }
  const std::wstring base = target.substr(folder.size());
  if (base.empty() || base == L"." || base == L"..") return refuse(ERROR_ACCESS_DENIED);  // names a folder

  // What the name holds now. A link there is looked at, not followed; a file
  // another program holds (share mode 0 refused) is refused as before.
  const HANDLE old = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return refuse(error);
  } else {
    // FileBasicInfo, not GetFileInformationByHandle: the latter also asks
    // for the volume's serial number, a costly round trip under Wine.
    FILE_BASIC_INFO info{};
    const bool known = IsDisk(old) && GetFileInformationByHandleEx(old, FileBasicInfo, &info, sizeof info);
    CloseHandle(old);
    if (!known) return refuse(ERROR_INVALID_FUNCTION);  // a device: nothing a file replaces
    const DWORD attributes = info.FileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse(ERROR_ACCESS_DENIED);
    // Windows itself refuses to replace a read-only file, but a compatibility
    // layer on a POSIX host may let its superuser through; the attribute
    // decides. A link is replaced as a name whatever it points at.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return refuse(ERROR_ACCESS_DENIED);
    }
  }

  std::wstring temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  UnfinishedFile* unfinished = nullptr;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + TemporaryName();
    // Remembered before it exists: Ctrl+C right after the create must find it.
    unfinished = g_unfinished.Remember(1, temporary.c_str(), temporary.size());
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      g_unfinished.Forget(unfinished);
      SetLastError(error);
      if (error != ERROR_FILE_EXISTS) break;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return refuse(GetLastError());
  m_handle = handle;
  m_name = path;
  m_writing = true;
  m_flushed = false;
  m_target = std::move(target);
  m_temporary = std::move(temporary);
  m_unfinished = unfinished;
  m_inFolder = nullptr;
  return true;
}

void RemoveUnfinishedFilesOnInterrupt() {
  if (g_writer == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_writer,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  }
  SetConsoleCtrlHandler(RemoveUnfinishedAndEnd, TRUE);
}

namespace {

// The volume and file index of an existing file, read without keeping it
// from anyone; false when there is no such file.
bool FileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const std::wstring name(path.begin(), path.end());
  const HANDLE file =
      CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

bool IsSameExistingFile(const std::u16string& a, const std::u16string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return FileIdentity(a, first) && FileIdentity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

void File::Fail(int osError) const { throw FileException(m_name, SystemFileError(osError)); }

std::uint64_t File::GetLength() {
  const HANDLE handle = Native(m_handle);
  // Devices, consoles and pipes report no length and so are never read.
  if (!IsDisk(handle)) return 0u;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) Fail(LastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::int64_t> File::ModificationTime() {
  // The handle is held without sharing: nobody can write the file between
  // this and the length.
  FILETIME written{};
  if (m_handle == nullptr || m_writing || !GetFileTime(Native(m_handle), nullptr, nullptr, &written)) {
    return std::nullopt;
  }
  // 100-nanosecond steps since 1601-01-01, which was 11644473600 s before 1970.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600;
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

void File::Discard() noexcept {
  if (m_handle != nullptr) CloseHandle(Native(m_handle));
  m_handle = nullptr;
  if (!m_temporary.empty()) DeleteFileW(m_temporary.c_str());
  g_unfinished.Forget(m_unfinished);
  m_temporary.clear();
  m_inFolder = nullptr;
  m_writing = false;
}

void File::Write(const void* buffer, std::size_t count) {
  m_flushed = false;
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
  m_flushed = true;
}

void File::Close() {
  if (m_handle == nullptr) return;
  const HANDLE handle = Native(m_handle);
  if (!m_writing) {
    m_handle = nullptr;
    if (!CloseHandle(handle)) Fail(LastError());
    return;
  }
  // Every byte is on the device before the name points at it, and the move
  // itself is written through: the name holds the whole old file or the
  // whole new one. A link at the name is replaced, not followed.
  DWORD error = 0;
  if (!m_flushed && !FlushFileBuffers(handle)) error = GetLastError();
  m_handle = nullptr;
  if (!CloseHandle(handle) && error == 0) error = GetLastError();
  // A folder written by its handle must still be the one at its path.
  if (error == 0 && m_inFolder != nullptr && !m_inFolder->StillAtItsPath()) error = ERROR_PATH_NOT_FOUND;
  if (error == 0 && !MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    Discard();
    Fail(static_cast<int>(error));
  }
  // Forgotten only now: Ctrl+C in between finds the name already gone.
  g_unfinished.Forget(m_unfinished);
  m_temporary.clear();
  m_inFolder = nullptr;
  m_writing = false;
}

}  // namespace tavrin
