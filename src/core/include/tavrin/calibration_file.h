#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tavrin/calibration.h"
#include "tavrin/result.h"

namespace tavrin {

// An energy calibration kept in a file of its own, a few lines of UTF-8
// (all of it ASCII) text:
//
//   tavrin-calibration 1
//   a0 = -1.25
//   a1 = 0.2913
//   a2 = 1e-07
//
// The first line names the format and its version; each coefficient follows
// on its own line, in this order, the shortest decimal that reads back as
// the same double. Lines end in LF (CR LF is read too); a UTF-8 byte order
// mark before the first line, spaces and tabs around the numbers and the
// "=", and blank lines after a2 are read as nothing.

inline constexpr std::string_view kCalibrationFileFirstLine = "tavrin-calibration 1";
// The file dialogs' choice for it.
inline constexpr std::u16string_view kCalibrationFileExtension = u"calib";
// More than any calibration file holds: a longer file is refused unread.
inline constexpr std::size_t kMaxCalibrationFileSize = 4096;

// The file's whole text for the calibration.
std::string CalibrationFileText(const Calibration& calibration);

// The calibration a file's bytes hold. Refused, with a reason that quotes
// nothing of the file (a line is named by its number), when the first line
// is not the format's, a coefficient's line is missing, out of order or not
// "aK = NUMBER", a number is not one or beyond the doubles, anything but
// blank lines follows a2, the file is longer than kMaxCalibrationFileSize,
// or CheckCalibration refuses the calibration; the Failure's part is then
// the coefficient at fault where there is one.
Result<Calibration> ParseCalibrationFile(std::string_view bytes);

// Reads the file at `path` with ParseCalibrationFile. A file that cannot be
// opened or read throws FileException naming it.
Result<Calibration> ReadCalibrationFile(const std::u16string& path);

// Writes the calibration to `path` as every file of the program is
// written: a new file moved over the name once whole. Throws FileException
// naming the file.
void WriteCalibrationFile(const Calibration& calibration, const std::u16string& path);

}  // namespace tavrin
