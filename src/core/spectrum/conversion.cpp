#include "tavrin/conversion.h"

#include "tavrin/file.h"
#include "tavrin/text.h"

namespace tavrin {

std::u16string ConversionFileName(const std::u16string& path, std::int32_t duration) {
  std::u16string name = path;
  name.push_back(u'.');
  AppendDecimal(name, duration);
  name.append(u"s.txt");
  return name;
}

std::string EncodeUtf16Le(const std::u16string& text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFFu);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

std::string_view Utf16LeBytes(const std::u16string& text, std::string& scratch) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The code units in memory already are the little-endian bytes.
  static_cast<void>(scratch);
  return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
#else
  scratch = EncodeUtf16Le(text);
  return scratch;
#endif
}

WriteOutcome WriteConversionFile(const std::u16string& path, std::int32_t duration, const std::u16string& listing,
                                 std::error_code& why) {
  File file;
  if (!file.CreateForWrite(ConversionFileName(path, duration), why)) return WriteOutcome::CannotCreate;
  WriteConversionFile(file, listing);
  return WriteOutcome::Written;
}

WriteOutcome WriteConversionFile(const std::u16string& path, std::int32_t duration, const std::u16string& listing) {
  std::error_code why;
  return WriteConversionFile(path, duration, listing, why);
}

WriteOutcome WriteConversionFile(const Folder& folder, const std::u16string& name, std::int32_t duration,
                                 const std::u16string& listing, std::error_code& why) {
  File file;
  if (!file.CreateForWrite(folder, ConversionFileName(name, duration), why)) return WriteOutcome::CannotCreate;
  WriteConversionFile(file, listing);
  return WriteOutcome::Written;
}

void WriteConversionFile(WritableFile& file, const std::u16string& listing) {
  std::string scratch;
  const std::string_view bytes = Utf16LeBytes(listing, scratch);
  file.Write(bytes.data(), bytes.size());
  file.Flush();
  file.Close();
}

}  // namespace tavrin
