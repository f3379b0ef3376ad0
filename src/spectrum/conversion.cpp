#include "spectrum/conversion.h"

#include "platform/file.h"
#include "platform/text.h"

std::u16string ConversionFileName(const std::u16string& path, std::int32_t duration) {
  std::u16string name = path;
  name.push_back(u'.');
  AppendDecimal(name, duration);
  name.append(u"s.txt");
  return name;
}

WriteOutcome WriteConversionFile(const std::u16string& path, std::int32_t duration, const std::u16string& listing) {
  File file;
  if (!file.CreateForWrite(ConversionFileName(path, duration))) return WriteOutcome::CannotCreate;

  // Little-endian byte by byte, whatever the host's own order.
  std::string bytes(listing.size() * 2, '\0');
  for (std::size_t i = 0; i < listing.size(); ++i) {
    bytes[2 * i] = static_cast<char>(listing[i] & 0xFFu);
    bytes[2 * i + 1] = static_cast<char>(listing[i] >> 8);
  }
  file.Write(bytes.data(), bytes.size());
  file.Flush();
  file.Close();
  return WriteOutcome::Written;
}
