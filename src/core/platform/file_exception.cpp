// What both sides of the file layer share.
#include "tavrin/file.h"
#include "tavrin/text.h"

namespace tavrin {

FileException::FileException(std::u16string fileName, int osError, const std::string& cause)
    : std::runtime_error(ToUtf8(fileName) + ": " + cause),
      m_fileName(std::move(fileName)),
      m_osError(osError),
      m_cause(cause) {}

}  // namespace tavrin
