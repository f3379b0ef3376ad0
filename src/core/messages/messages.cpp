#include "tavrin/messages.h"

#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin::messages {

std::u16string FileError(std::u16string_view fileName, std::string_view cause) {
  std::u16string text = u"An error occurred with the file\r\n";
  text.append(fileName);
  text.append(u"\r\n\r\n");
  // The name decoder reads UTF-8, and keeps any byte that is not.
  text.append(PathFromNative(cause));
  text.push_back(u'.');
  return text;
}

namespace {

// "<what> cannot be used:", the file's name, and the core's reason as a
// sentence.
std::u16string Unusable(std::u16string_view what, std::u16string_view fileName, std::string_view why) {
  std::u16string text(what);
  text.append(u" cannot be used:\r\n");
  text.append(fileName);
  text.append(u"\r\n\r\n");
  const std::size_t start = text.size();
  text.append(PathFromNative(why));
  if (text.size() > start && text[start] >= u'a' && text[start] <= u'z') text[start] = static_cast<char16_t>(text[start] - u'a' + u'A');
  text.push_back(u'.');
  return text;
}

}  // namespace

std::u16string UnusableBackground(std::u16string_view fileName, std::string_view why) {
  return Unusable(u"The background spectrum", fileName, why);
}

std::u16string UnusableCalibrationFile(std::u16string_view fileName, std::string_view why) {
  return Unusable(u"The calibration file", fileName, why);
}

std::u16string WrongLength(std::uint64_t size) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + size % 10));
    size /= 10;
  } while (size != 0);
  std::u16string text(kWrongLength);
  text.append(u" (");
  text.append(digits);
  text.append(u" bytes; a spectrum file has ");
  AppendDecimal(text, static_cast<std::int64_t>(kSpectrumFileSize));
  text.append(u")");
  return text;
}

std::u16string UpperEdge(std::int32_t value) {
  std::u16string text = u"Upper edge = ";
  AppendDecimal(text, value);
  return text;
}

}  // namespace tavrin::messages
