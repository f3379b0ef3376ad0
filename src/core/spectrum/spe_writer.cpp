#include "tavrin/spe_writer.h"

#include <limits>

#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

template <typename Char>
void AppendAscii(std::string& out, std::basic_string_view<Char> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back('_');
    // A surrogate pair is one character.
    if constexpr (sizeof(Char) == 2) {
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
    } else {
      // A UTF-8 sequence is one character: skip its continuation bytes.
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
}

void AppendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::optional<std::int64_t> MeasurementStart(std::int64_t modified, std::int32_t duration) {
  if (duration < 0) return modified;
  if (modified < std::numeric_limits<std::int64_t>::min() + duration) return std::nullopt;
  return modified - duration;
}

std::string FormatSpe(std::u16string_view id, std::string_view remark, std::optional<std::int64_t> start,
                      const SpectrumRecord& spectrum, const Calibration* calibration) {
  std::string text;
  text.reserve(12 * kChannelCount + 256);
  text.append("$SPEC_ID:\r\n");
  AppendAscii(text, id);
  text.append("\r\n$SPEC_REM:\r\n");
  AppendAscii(text, remark);
  text.append("\r\n");
  if (const std::optional<UtcTime> moment = start ? CalendarTime(*start) : std::nullopt) {
    const UtcTime& t = *moment;
    text.append("$DATE_MEA:\r\n");
    AppendTwoDigits(text, t.month);
    text.push_back('/');
    AppendTwoDigits(text, t.day);
    text.push_back('/');
    const std::string year = std::to_string(t.year);  // 1..9999, four digits
    text.append(4 - year.size(), '0');
    text.append(year);
    text.push_back(' ');
    AppendTwoDigits(text, t.hour);
    text.push_back(':');
    AppendTwoDigits(text, t.minute);
    text.push_back(':');
    AppendTwoDigits(text, t.second);
    text.append("\r\n");
  }
  text.append("$MEAS_TIM:\r\n");
  AppendDecimal(text, spectrum.words[0]);
  text.push_back(' ');
  AppendDecimal(text, spectrum.words[0]);
  text.append("\r\n$DATA:\r\n0 1023\r\n");
  for (int n = 1; n <= kChannelCount; ++n) {
    AppendDecimal(text, spectrum.words[n]);
    text.append("\r\n");
  }
  if (calibration) {
    // SPE counts channels from 0: E at k = n - 1.
    const double b[3] = {calibration->a0 + calibration->a1 + calibration->a2, calibration->a1 + 2 * calibration->a2,
                         calibration->a2};
    // The older key holds a line only; readers that know the newer take its three terms.
    if (calibration->a2 == 0) {
      text.append("$ENER_FIT:\r\n");
      AppendShortest(text, b[0]);
      text.push_back(' ');
      AppendShortest(text, b[1]);
      text.append("\r\n");
    }
    text.append("$MCA_CAL:\r\n3\r\n");
    for (const double term : b) {
      AppendShortest(text, term);
      text.push_back(' ');
    }
    text.append("keV\r\n");
  }
  return text;
}

namespace {

void PutText(File& file, std::string_view text) {
  file.Write(text.data(), text.size());
  file.Flush();
  file.Close();
}

}  // namespace

bool WriteSpeFile(const std::u16string& path, std::string_view text, std::error_code& why) {
  File file;
  if (!file.CreateForWrite(path, why)) return false;
  PutText(file, text);
  return true;
}

bool WriteSpeFile(const Folder& folder, const std::u16string& name, std::string_view text, std::error_code& why) {
  File file;
  if (!file.CreateForWrite(folder, name, why)) return false;
  PutText(file, text);
  return true;
}

}  // namespace tavrin
