#pragma once

// The converter run in this process, as its command line would run it.

#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_cli.h"

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun Convert(const std::vector<std::string>& args, bool progress = false) {
  std::ostringstream out, err;
  const int status = RunConvert(args, out, err, progress);
  return {status, out.str(), err.str()};
}
