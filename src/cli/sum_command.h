#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_paths.h"
#include "tavrin/open_spectrum.h"

// tavrin-convert --sum OUT FILE...: the spectrum file whose words are the
// exact sums of the FILEs' words, with the first FILE's header, written at
// OUT through the safe replace, given the latest modification time of the
// FILEs (when the last run ended) and named on `out`; with OUT "-", its
// bytes are all that goes to `out`. Any FILE refused, or a sum outside the
// signed 32-bit range: a line on `err` for each, OUT left as it was, status
// 1. The caller has claimed OUT from the run's output guards.
// Names shown on a terminal (`terminals`) are escaped. The FILEs are opened
// with `open` where a test gives one.
int RunSum(const std::u16string& sumPath, const std::vector<std::u16string>& files, std::ostream& out,
           std::ostream& err, const convert::Terminals& terminals = {}, const tavrin::SpectrumOpener& open = {});
