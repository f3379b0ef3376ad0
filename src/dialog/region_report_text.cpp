#include "dialog/region_report_text.h"

#include "tavrin/region_report.h"

namespace tavrin {

std::u16string RegionReportClipboardText(std::u16string_view file, std::int32_t cursorA, std::int32_t cursorB,
                                         const SpectrumRecord& spectrum, std::optional<std::int64_t> modified,
                                         const std::optional<Calibration>& calibration,
                                         const ScaledBackground* background) {
  const Calibration* energy = calibration ? &*calibration : nullptr;
  // The file's name keeps its own UTF-16 units; the rest is ASCII.
  std::string ascii = ReportHeader(ReportColumns::WithRegion, '\t', energy, background != nullptr);
  ascii.append("\r\n");
  const std::size_t rowStart = ascii.size();
  AppendReportFields(ascii, ReportColumns::WithRegion, '\t', cursorA, cursorB, spectrum, modified, energy, background);
  ascii.append("\r\n");

  std::u16string text(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(rowStart));
  text.append(QuoteField(file, u'\t'));
  text.append(ascii.begin() + static_cast<std::ptrdiff_t>(rowStart), ascii.end());
  return text;
}

}  // namespace tavrin
