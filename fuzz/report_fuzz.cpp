// The region report with any words and cursors: every number is finite and
// within what its definition allows, or its field is empty; the row's
// fields read back as exactly the report's doubles; the clipboard text is
// the header and that row, TAB-separated.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialog/region_report_text.h"
#include "region_input.h"
#include "tavrin/region_report.h"

using namespace tavrin;

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1) {
    parts.push_back(text.substr(start, pos - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A field holds exactly the value, as a plain decimal, or is empty for none.
void CheckField(const std::string& field, const std::optional<double>& value) {
  if (!value) {
    Check(field.empty());
    return;
  }
  Check(!field.empty() && field.find_first_not_of("0123456789.e+-") == std::string::npos);
  double back = 0;
  const std::from_chars_result end = std::from_chars(field.data(), field.data() + field.size(), back);
  Check(end.ec == std::errc() && end.ptr == field.data() + field.size() && back == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegionInput in;
  if (!ReadRegionInput(data, size, in)) return 0;
  const std::int32_t a = in.a;
  const std::int32_t b = in.b;
  const SpectrumRecord& record = in.record;
  const int left = in.left;
  const int right = in.right;

  const RegionReport report = ReportRegion(a, b, record);
  Check(std::isfinite(report.background) && std::isfinite(report.netArea));
  if (report.netAreaSigma) Check(std::isfinite(*report.netAreaSigma) && *report.netAreaSigma >= 0);
  // The centroid weighs every channel of the region by its net count, some
  // of which may be negative: it exists exactly when their sum, the net
  // area, is positive, and may then lie anywhere, but finite.
  Check(report.centroid.has_value() == (report.netArea > 0));
  if (report.centroid) Check(std::isfinite(*report.centroid));
  if (report.fwhm) {
    // The half height is crossed inside the region. Rounding may stray by a hair.
    Check(std::isfinite(*report.fwhm) && *report.fwhm >= 0 && *report.fwhm <= right - left + 1e-6);
    Check(right - left >= 2);  // a peak inside needs a channel on each side
  }

  std::string row = "f";
  AppendReportFields(row, ReportColumns::WithRegion, ',', a, b, record);
  const std::vector<std::string> fields = Split(row, ',');
  Check(fields.size() == 17);
  CheckField(fields[9], report.background);
  CheckField(fields[10], report.netArea);
  CheckField(fields[11], report.netAreaSigma);
  CheckField(fields[12], report.centroid);
  CheckField(fields[13], report.fwhm);
  // The rates only with a positive duration; no time given, none written.
  const std::int32_t duration = record.words[0];
  CheckField(fields[14], duration > 0 ? std::optional<double>(report.netArea / duration) : std::nullopt);
  CheckField(fields[15], duration > 0 && report.netAreaSigma ? std::optional<double>(*report.netAreaSigma / duration)
                                                              : std::nullopt);
  Check(fields[16].empty());

  // The clipboard: the same header and row, with TABs, each line ending CR LF.
  std::string tabbed = row;
  for (char& c : tabbed) c = c == ',' ? '\t' : c;
  const std::u16string clip = RegionReportClipboardText(u"f", a, b, record);
  const std::string ascii(clip.begin(), clip.end());  // all ASCII with this name
  Check(ascii == ReportHeader(ReportColumns::WithRegion, '\t') + "\r\n" + tabbed + "\r\n");
  return 0;
}
