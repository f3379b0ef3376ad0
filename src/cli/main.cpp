#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include "tavrin/windows_api.h"

#include <cstring>
#include <cwchar>
#include <memory>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "cli/convert_cli.h"
#include "cli/drained_buffer.h"
#include "cli/output_buffer.h"
#include "cli/wildcards.h"
#include "tavrin/file.h"

#ifdef _WIN32

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The progress line redraws itself with "\r" and an ANSI erase, which a
// console shows only with its terminal processing on. Files and pipes get no
// progress, as on POSIX.
bool ProgressOnConsole() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return GetConsoleMode(err, &mode) && SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// The program's UTF-8 text for a console, as UTF-16 through WriteConsoleW:
// every character shows whatever the console's code page, which for bytes
// is seldom UTF-8. A character whose bytes are split between two flushes
// waits for the rest.
class ConsoleBuffer final : public DrainedBuffer {
 public:
  explicit ConsoleBuffer(HANDLE console) : m_console(console) { setp(m_bytes, m_bytes + sizeof m_bytes); }
  ~ConsoleBuffer() override { Drain(); }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 private:
  // How many of the first `count` bytes end with a whole UTF-8 sequence.
  static std::size_t Whole(const char* bytes, std::size_t count) {
    for (std::size_t back = 1; back <= 4 && back <= count; ++back) {
      const auto byte = static_cast<unsigned char>(bytes[count - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? count - back : count;
    }
    return count;  // no lead byte near the end: not UTF-8 to wait for
  }

  bool Drain() override {
    const auto count = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = Whole(pbase(), count);
    bool written = true;
    if (whole > 0) {
      // Invalid bytes become U+FFFD; our own text is always valid UTF-8.
      const int units = MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(whole), m_units, kUnits);
      for (int done = 0; done < units && written;) {
        DWORD put = 0;
        written = WriteConsoleW(m_console, m_units + done, static_cast<DWORD>(units - done), &put, nullptr) && put > 0;
        done += static_cast<int>(put);
      }
      written = written && units > 0;
    }
    // The start of a split character goes to the buffer's front.
    std::memmove(m_bytes, pbase() + whole, count - whole);
    setp(m_bytes, m_bytes + sizeof m_bytes);
    pbump(static_cast<int>(count - whole));
    return written;
  }

  static constexpr int kUnits = 4096;  // UTF-8 never takes fewer units in UTF-16
  HANDLE m_console;
  char m_bytes[kUnits];
  wchar_t m_units[kUnits];
};

// Puts a console buffer under a standard stream while its handle is a
// console; the stream's own buffer (binary bytes) stays for pipes and files.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, DWORD which) : m_stream(stream) {
    const HANDLE handle = GetStdHandle(which);
    if (!IsConsole(handle)) return;
    m_buffer = std::make_unique<ConsoleBuffer>(handle);
    m_old = m_stream.rdbuf(m_buffer.get());
  }
  ~ConsoleStream() {
    if (!m_buffer) return;
    m_stream.flush();
    m_stream.rdbuf(m_old);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 private:
  std::ostream& m_stream;
  std::unique_ptr<ConsoleBuffer> m_buffer;
  std::streambuf* m_old = nullptr;
};

}  // namespace

// wmain: the arguments as the UTF-16 the system holds them in, so every file
// name arrives unchanged.
int wmain(int argc, wchar_t** argv) {
  // UTF-8 bytes with LF line ends, as on every system: no CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::ios::sync_with_stdio(false);
  tavrin::RemoveUnfinishedFilesOnInterrupt();
  // stderr on a console writes through a console buffer; stdout's stream
  // below takes one too when it is on the console, else the bytes' buffer.
  const ConsoleStream err(std::cerr, STD_ERROR_HANDLE);
  std::vector<std::u16string> given;
  given.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) given.emplace_back(argv[i], argv[i] + std::wcslen(argv[i]));
  // "*.dat" arrives as typed: a Windows program expands it itself.
  const wchar_t* line = GetCommandLineW();
  const std::vector<std::u16string> args =
      convert::ExpandWildcards(given, std::u16string(line, line + std::wcslen(line)), convert::ListMatches);
  const HANDLE outHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool outOnConsole = IsConsole(outHandle);
  OutputBuffer bytes(_fileno(stdout));
  ConsoleBuffer console(outHandle);
  std::ostream out(outOnConsole ? static_cast<std::streambuf*>(&console) : &bytes);
  const bool progress = ProgressOnConsole();
  // A process has one console: stdout on a console is on stderr's.
  return RunConvert(args, out, std::cerr, progress, progress && outOnConsole,
                    convert::Terminals{outOnConsole, IsConsole(GetStdHandle(STD_ERROR_HANDLE))});
}

#else

namespace {

// Whether stdout prints to the terminal that stderr is.
bool OutSharesTerminal() {
  struct stat out {}, err {};
  return isatty(STDOUT_FILENO) != 0 && fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
         out.st_rdev == err.st_rdev;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tavrin::RemoveUnfinishedFilesOnInterrupt();
  const std::vector<std::string> args(argv + 1, argv + argc);
  OutputBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  const bool progress = isatty(STDERR_FILENO) != 0;
  // Names shown on a terminal are escaped: one could hold the sequences
  // that retitle or redraw it.
  int status = RunConvert(args, out, std::cerr, progress, progress && OutSharesTerminal(),
                          convert::Terminals{isatty(STDOUT_FILENO) != 0, progress});
  // The close is the last word of a file system that writes late (NFS); a
  // standard output that was never open has nothing to report.
  if (buffer.Error() == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
    std::cerr << "tavrin-convert: standard output: " << std::strerror(errno) << "\n";
    status = 1;
  }
  return status;
}

#endif
