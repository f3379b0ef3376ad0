#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/convert_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunConvert(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
