#include "tavrin/parse.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "tavrin/text.h"

namespace tavrin {

Result<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes a '-' but no '+'.
  bool plus = false;
  if (!text.empty() && text.front() == '+') {
    plus = true;
    text.remove_prefix(1);
  }
  if (text.empty() || (plus && text.front() == '-')) return Failure{std::string(kNotANumber)};
  double value = 0;
  const std::from_chars_result end = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end.ptr != text.data() + text.size()) return Failure{std::string(kNotANumber)};
  // Well formed, but past what a double holds either way ("1e400", "1e-400").
  if (end.ec == std::errc::result_out_of_range) return Failure{std::string(kOutOfRange)};
  if (end.ec != std::errc()) return Failure{std::string(kNotANumber)};
  return value;
}

Result<double> ParseTypedNumber(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) return Failure{std::string(kNotANumber)};
    ascii.push_back(static_cast<char>(c));
  }
  Result<double> value = ParseNumber(ascii);
  if (value && !std::isfinite(*value)) return Failure{std::string(kNotAFiniteNumber)};
  return value;
}

Result<std::int32_t> ParseWholeNumber(std::u16string_view text, std::int32_t max) {
  const auto refusal = [max] { return Failure{"not a whole number from 1 to " + std::to_string(max)}; };
  if (text.empty()) return refusal();
  std::int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return refusal();
    value = value * 10 + (c - u'0');
    if (value > max) return refusal();  // and so no digit string can overflow
  }
  if (value < 1) return refusal();
  return static_cast<std::int32_t>(value);
}

}  // namespace tavrin
