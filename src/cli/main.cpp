#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include "tavrin/windows_api.h"

#include <cwchar>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/convert_cli.h"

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
  return RunConvert(args, std::cout, std::cerr, ProgressOnConsole());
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
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool progress = isatty(STDERR_FILENO) != 0;
  return RunConvert(args, std::cout, std::cerr, progress, progress && OutSharesTerminal());
}

#endif
