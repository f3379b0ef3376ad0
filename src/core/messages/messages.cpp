#include "tavrin/messages.h"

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

std::u16string UpperEdge(std::int32_t value) {
  std::u16string text = u"Upper edge = ";
  AppendDecimal(text, value);
  return text;
}

}  // namespace tavrin::messages
