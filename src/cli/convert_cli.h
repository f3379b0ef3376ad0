#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The batch converter's whole behaviour, apart from the process around it:
// arguments in, text out, exit status back. 0 all files done, 1 any failed,
// 2 bad usage (nothing touched).
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);
