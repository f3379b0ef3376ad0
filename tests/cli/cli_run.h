#pragma once

// The converter run in this process, as its command line would run it.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "tavrin/file.h"

#ifndef _WIN32
#include <cerrno>
#endif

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

// A command line that is bad usage, and words its message holds.
struct BadUsageCase {
  std::vector<std::string> args;
  std::string says;
};

// Runs each case: bad usage (status 2), nothing on standard output, its
// words on standard error; `untouched` then checks that nothing changed.
inline void ExpectBadUsages(const std::vector<BadUsageCase>& cases, const std::function<void()>& untouched) {
  for (const BadUsageCase& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    untouched();
  }
}

// The system's words for a file that may not be written (read-only), as the
// converter gives them after "Unable to write file!".
inline std::string PermissionDenied() {
#ifdef _WIN32
  return tavrin::SystemFileError(5).message();  // ERROR_ACCESS_DENIED
#else
  return tavrin::SystemFileError(EACCES).message();
#endif
}
