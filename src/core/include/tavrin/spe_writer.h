#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tavrin/calibration.h"
#include "tavrin/spectrum.h"

namespace tavrin {

class Folder;

// A spectrum as an IAEA SPE text file, which peak fitters and analyser
// programs read: ASCII with CR LF, sections headed "$NAME:".
//   $SPEC_ID:   `id` (the spectrum file's own name)
//   $SPEC_REM:  `remark` (the program and its version)
//   $DATE_MEA:  the start of the measurement, "mm/dd/yyyy hh:mm:ss" in UTC
//               (left out when `start` is none or outside the years 1 to
//               9999, which four digits hold)
//   $MEAS_TIM:  "D D", live and real time, both the duration
//   $DATA:      "0 1023", then the 1024 counts a line each: SPE channel k
//               holds our channel k+1; negative counts as they are
// and, with a calibration E(n) = a0 + a1 n + a2 n^2 (n = 1..1024), the same
// moved to SPE's channels k = n - 1: b0 = a0 + a1 + a2, b1 = a1 + 2 a2,
// b2 = a2, each the shortest decimal that reads back as the same double:
//   $ENER_FIT:  "b0 b1", only for a line (a2 = 0)
//   $MCA_CAL:   "3", then "b0 b1 b2 keV"
// Characters of `id` and `remark` outside printable ASCII become '_'.
std::string FormatSpe(std::u16string_view id, std::string_view remark, std::optional<std::int64_t> start,
                      const SpectrumRecord& spectrum, const Calibration* calibration = nullptr);

// When a run that ended at `modified` (seconds since 1970 UTC, the file's
// time) began: `modified` less the duration, or `modified` itself when the
// duration is negative; none when that moment is before any the seconds
// can count.
std::optional<std::int64_t> MeasurementStart(std::int64_t modified, std::int32_t duration);

// Writes the text at `path` through the file layer's safe replace: false,
// and the system's reason in `why`, when the file cannot be created; OS
// errors after that throw FileException.
bool WriteSpeFile(const std::u16string& path, std::string_view text, std::error_code& why);
// The same for the file `name` in an open folder.
bool WriteSpeFile(const Folder& folder, const std::u16string& name, std::string_view text, std::error_code& why);

}  // namespace tavrin
