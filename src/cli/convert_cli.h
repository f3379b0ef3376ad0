#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_paths.h"

// The batch converter's whole behaviour, apart from the process around it:
// arguments in, text out, exit status back. 0 all files done, 1 any failed,
// 2 bad usage (nothing touched). The arguments are the program's UTF-16 text,
// as Windows hands them over. `showProgress`: err is a terminal that may show
// a progress line; `outSharesTerminal`: out prints to that terminal too.
// `terminals`: which of out and err print to a terminal, where the names
// shown are escaped (convert::ForTerminal).
int RunConvert(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, bool showProgress,
               bool outSharesTerminal = false, const convert::Terminals& terminals = {});
// The same for arguments that are the system's bytes (POSIX; UTF-8 text
// elsewhere), taken in through PathFromNative.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress,
               bool outSharesTerminal = false, const convert::Terminals& terminals = {});
