// The Windows side of the test helpers, on the system's own calls: the C++
// library's narrow file names would go through the ANSI code page and lose
// CJK letters, and would stop at MAX_PATH.
#include "tavrin/windows_api.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// A test path as the system's UTF-16, with '\' between the parts. Absolute
// names get the "\\?\" prefix so that the helpers can make names of any
// length, longer than what the program itself accepts.
std::wstring Wide(const std::string& path) {
  const std::u16string text = PathFromNative(path);
  std::wstring wide(text.begin(), text.end());
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // The test for a backslash in third place relies on the loop above having run: "C:/a/b" becomes
  // "C:\a\b", then "\\?\C:\a\b". The system takes prefixed names literally, so a '/' left in one
  // would not separate parts. Relative names pass without the prefix.
  if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') wide.insert(0, L"\\\\?\\");
  return wide;
}

std::string Utf8(const std::wstring& wide) { return ToUtf8(std::u16string(wide.begin(), wide.end())); }

// Works depth first, because RemoveDirectoryW takes only an empty folder. Failures are ignored:
// whatever cannot be deleted stays behind, and nothing is reported to the caller.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // In a do-while loop, continue jumps to the condition, so FindNextFileW still advances.
      // Without this skip the recursion would enter the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring full = folder + L"\\" + name;
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only test files too
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &entry));
    // The search handle must be closed before the folder is removed, since an open one keeps the
    // folder in use.
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// The full name of a program beside the running one.
std::wstring Beside(const std::wstring& program) {
  wchar_t self[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  // A name too long for the buffer is cut and reported as the buffer's size, MAX_PATH + 1, so the
  // second test catches truncation.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetModuleFileNameW failed");
  std::wstring path(self, length);
  // Keeps the last separator. With none, npos + 1 wraps to 0 and the whole text goes, leaving the
  // bare program name.
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + program;
}

// One argument as the C runtime's command-line parser takes it apart again.
std::wstring Quote(const std::wstring& arg) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special to the parser only in front of a quote. One backslash and a quote
    // become 1 * 2 + 1 = 3 backslashes and the quote, read back as one backslash and a literal
    // quote; before other characters the count stays.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // The closing quote follows these, so they are doubled: a trailing single backslash is written
  // as two and does not escape that quote.
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// Returns once every write end of the pipe is closed, so a caller must close its own copy first or
// this blocks forever.
std::string ReadAll(HANDLE pipe) {
  std::string all;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
  return all;
}

HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts a program with the given standard handles, which it inherits.
bool StartChild(const std::wstring& exe, std::wstring& commandLine, HANDLE in, HANDLE out, HANDLE err,
                PROCESS_INFORMATION& child, const wchar_t* folder = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // CreateProcessW may write into the command line, hence the mutable buffer. TRUE passes on every
  // inheritable handle, not just these three, so callers first clear the flag on the pipe ends
  // they keep.
  return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &child);
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The path from GetTempPathW already ends in a backslash. The process id separates test
    // programs running at once, the counter the folders within one.
    const std::wstring folder = std::wstring(base, length) + L"tavrin-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(counter++);
    // Fails if the folder exists, so a leftover from an earlier process with the same id just
    // moves on to the next number.
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      m_path = Utf8(folder);
      for (char& c : m_path) {
        if (c == '\\') c = '/';
      }
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() { RemoveTree(Wide(m_path)); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file = OpenShared(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD put = 0;
  // A size beyond what DWORD holds is cut by the cast, then fails the comparison with the full
  // size, so it ends in the exception too.
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  const HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + path);
  std::string all;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
  CloseHandle(file);
  return all;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SetModificationTime(const std::string& path, std::int64_t seconds) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // 100-nanosecond steps since 1601, 11644473600 s before 1970.
  const auto ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10000000u;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return set;
}

bool MakeReadOnly(const std::string& path) {
  return SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

// Unlike ReadBytes, gives an empty string for a missing file or a folder; an empty file looks the
// same to the caller.
std::string RegularFileBytes(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return ReadBytes(path);
}

// The holder is tavrin-hold-file.exe beside the test program: it opens the
// file without sharing, answers 'y' on its stdout, and keeps the file until
// its stdin ends.
HeldByOtherProcess::HeldByOtherProcess(const std::string& path) {
  const std::wstring helper = Beside(L"tavrin-hold-file.exe");

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readyRead, readyWrite, releaseRead, releaseWrite;
  if (!CreatePipe(&readyRead, &readyWrite, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  if (!CreatePipe(&releaseRead, &releaseWrite, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // Our own ends stay ours, or the child would hold its stdin open itself.
  SetHandleInformation(readyRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(releaseWrite, HANDLE_FLAG_INHERIT, 0);

  std::wstring commandLine = L"\"" + helper + L"\" \"" + Wide(path) + L"\"";
  PROCESS_INFORMATION child{};
  const bool started = StartChild(helper, commandLine, releaseRead, readyWrite, GetStdHandle(STD_ERROR_HANDLE), child);
  // With our copy of the write end still open, the read below would never end if the helper died
  // without answering.
  CloseHandle(readyWrite);
  CloseHandle(releaseRead);
  if (!started) {
    CloseHandle(readyRead);
    CloseHandle(releaseWrite);
    throw std::runtime_error("cannot start tavrin-hold-file.exe");
  }
  CloseHandle(child.hThread);
  char ok = 'n';
  DWORD got = 0;
  // Blocks until the helper has tried to open the file, so the constructor returns only when the
  // file is really held.
  const bool answered = ReadFile(readyRead, &ok, 1, &got, nullptr) && got == 1;
  CloseHandle(readyRead);
  if (!answered || ok != 'y') {
    // Ends the helper's stdin, which lets it exit; the wait below would otherwise never return.
    // The destructor does not run after a throwing constructor, so this path cleans up itself.
    CloseHandle(releaseWrite);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    throw std::runtime_error("helper could not hold " + path);
  }
  m_process = child.hProcess;
  m_release = releaseWrite;
}

HeldByOtherProcess::~HeldByOtherProcess() {
  // Release first, then wait: the other order would deadlock. After the wait the helper has ended
  // and no longer holds the file.
  if (m_release != nullptr) CloseHandle(static_cast<HANDLE>(m_release));
  m_release = nullptr;
  if (m_process != nullptr) {
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    CloseHandle(static_cast<HANDLE>(m_process));
  }
  m_process = nullptr;
}

namespace {

ProgramRun RunCommandLine(const std::string& program, const std::wstring& exe, std::wstring commandLine,
                          const wchar_t* folder) {

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION child{};
  const bool started = StartChild(exe, commandLine, INVALID_HANDLE_VALUE, outWrite, errWrite, child, folder);
  // The child has its own copies; ours must go, or both ReadAll calls would wait forever for the
  // end of the output.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!started) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    throw std::runtime_error("cannot start " + program);
  }
  CloseHandle(child.hThread);
  ProgramRun run{};
  // Both pipes at once, so that a full one never stalls the child.
  std::thread errReader([&] { run.err = ReadAll(errRead); });
  run.out = ReadAll(outRead);
  errReader.join();
  CloseHandle(outRead);
  CloseHandle(errRead);
  // Waiting comes after reading, since a child blocked on a full pipe would never exit. The exit
  // code is final only once the process has ended.
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  run.status = status;
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // Widens the name char by char, which is right for ASCII program names only.
  const std::wstring exe = Beside(std::wstring(program.begin(), program.end()));
  std::wstring commandLine = Quote(exe);
  for (const std::string& arg : args) {
    const std::u16string text = PathFromNative(arg);
    // Converted without Wide, so that slashes in options and other text reach the program
    // unchanged.
    commandLine += L" " + Quote(std::wstring(text.begin(), text.end()));
  }
  return RunCommandLine(program, exe, commandLine, nullptr);
}

ProgramRun RunProgramWithLine(const std::string& program, const std::string& arguments, const std::string& folder) {
  const std::wstring exe = Beside(std::wstring(program.begin(), program.end()));
  const std::u16string text = PathFromNative(arguments);
  // The arguments go in unquoted, so the caller decides on every quote and space. The temporary
  // from Wide lives until the call returns, long enough for the child to start in that folder.
  return RunCommandLine(program, exe, Quote(exe) + L" " + std::wstring(text.begin(), text.end()),
                        Wide(folder).c_str());
}
