// The calibration file's reader on any bytes: it never fails but by its
// Failure; what it takes passes CheckCalibration and is written back as a
// text that reads as the same doubles; what it refuses says why in plain
// ASCII that quotes nothing of the file, pointing at a0, a1, a2 or nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrin/calibration_file.h"

using namespace tavrin;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Result<Calibration> read = ParseCalibrationFile(bytes);
  if (!read) {
    const Failure& why = read.Fault();
    Check(!why.why.empty() && why.part >= -1 && why.part <= 2);
    for (const char c : why.why) Check(c >= ' ' && c <= '~');
    return 0;
  }
  Check(size <= kMaxCalibrationFileSize);
  Check(static_cast<bool>(CheckCalibration(*read)));
  const Result<Calibration> again = ParseCalibrationFile(CalibrationFileText(*read));
  Check(static_cast<bool>(again));
  Check(Same(again->a0, read->a0) && Same(again->a1, read->a1) && Same(again->a2, read->a2));
  return 0;
}
