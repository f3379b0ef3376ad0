#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include "tavrin/windows_api.h"

#include <cwchar>
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "cli/convert_cli.h"
#include "cli/output_buffer.h"

#ifdef _WIN32

namespace {

// The progress line redraws itself with "\r" and an ANSI erase, which a
// console shows only with its terminal processing on. Files and pipes get no
// progress, as on POSIX.
bool ProgressOnConsole() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return GetConsoleMode(err, &mode) && SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace

// wmain: the arguments as the UTF-16 the system holds them in, so every file
// name arrives unchanged.
int wmain(int argc, wchar_t** argv) {
  // UTF-8 bytes with LF line ends, as on every system: no CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::ios::sync_with_stdio(false);
  std::vector<std::u16string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], argv[i] + std::wcslen(argv[i]));
  OutputBuffer buffer(_fileno(stdout));
  std::ostream out(&buffer);
  return RunConvert(args, out, std::cerr, ProgressOnConsole());
}

#else

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  OutputBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  int status = RunConvert(args, out, std::cerr, isatty(STDERR_FILENO) != 0);
  // The close is the last word of a file system that writes late (NFS); a
  // standard output that was never open has nothing to report.
  if (buffer.Error() == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
    std::cerr << "tavrin-convert: standard output: " << std::strerror(errno) << "\n";
    status = 1;
  }
  return status;
}

#endif
