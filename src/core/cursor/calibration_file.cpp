#include "tavrin/calibration_file.h"

#include <vector>

#include "tavrin/file.h"
#include "tavrin/parse.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

// The file's lines, without their LF or CR LF ends; the text after the last
// LF is one more line (empty when the file ends in a line end).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

std::string LineNumber(std::size_t index) { return "line " + std::to_string(index + 1); }

}  // namespace

std::string CalibrationFileText(const Calibration& calibration) {
  std::string text(kCalibrationFileFirstLine);
  const double coefficients[3] = {calibration.a0, calibration.a1, calibration.a2};
  for (int i = 0; i < 3; ++i) {
    text.append("\na").append(std::to_string(i)).append(" = ");
    AppendShortest(text, coefficients[i]);
  }
  text.push_back('\n');
  return text;
}

Result<Calibration> ParseCalibrationFile(std::string_view bytes) {
  if (bytes.size() > kMaxCalibrationFileSize) {
    return Failure{"it is longer than a calibration file (" + std::to_string(kMaxCalibrationFileSize) +
                   " bytes at most)"};
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = Lines(bytes);
  if (lines[0] != kCalibrationFileFirstLine) {
    return Failure{"it is not a calibration file: its first line is not \"" + std::string(kCalibrationFileFirstLine) +
                   "\""};
  }
  double values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const std::size_t index = static_cast<std::size_t>(i) + 1;
    const std::string name = "a" + std::to_string(i);
    if (index >= lines.size() || Trimmed(lines[index]).empty()) {
      return Failure{"it ends before " + name + " (" + LineNumber(index) + ")", i};
    }
    const std::string_view line = lines[index];
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != name) {
      return Failure{LineNumber(index) + " is not \"" + name + " = NUMBER\"", i};
    }
    const Result<double> value = ParseNumber(line.substr(equals + 1));
    if (!value) return Failure{name + " is " + value.Why() + " (" + LineNumber(index) + ")", i};
    values[i] = *value;
  }
  for (std::size_t index = 4; index < lines.size(); ++index) {
    if (!Trimmed(lines[index]).empty()) return Failure{"there is more after a2 (" + LineNumber(index) + ")"};
  }
  const Calibration read{values[0], values[1], values[2]};
  if (const Result<Ok> check = CheckCalibration(read); !check) return check.Fault();
  return read;
}

Result<Calibration> ReadCalibrationFile(const std::u16string& path) {
  File file;
  std::error_code why;
  if (!file.OpenForRead(path, why)) throw FileException(path, why, "Cannot open for reading");
  // One byte beyond the most a calibration file holds tells a longer file;
  // the length is not asked, so that a FIFO is read as a file is.
  std::string bytes(kMaxCalibrationFileSize + 1, '\0');
  std::size_t read = 0;
  while (read < bytes.size()) {
    const std::size_t got = file.Read(bytes.data() + read, bytes.size() - read);
    if (got == 0) break;
    read += got;
  }
  file.Close();
  bytes.resize(read);
  return ParseCalibrationFile(bytes);
}

void WriteCalibrationFile(const Calibration& calibration, const std::u16string& path) {
  const std::string text = CalibrationFileText(calibration);
  File file;
  std::error_code why;
  if (!file.CreateForWrite(path, why)) throw FileException(path, why, "Cannot open for writing");
  try {
    file.Write(text.data(), text.size());
    file.Flush();
    file.Close();
  } catch (const FileException& e) {
    throw FileException(path, e.code(), "Cannot write");
  }
}

}  // namespace tavrin
