// What both sides of the file layer share.
#include "tavrin/file.h"
#include "tavrin/text.h"

#ifdef _WIN32
#include "tavrin/windows_api.h"
#endif

namespace tavrin {

FileException::FileException(std::u16string fileName, int osError, const std::string& cause)
    : std::runtime_error(ToUtf8(fileName) + ": " + cause),
      m_fileName(std::move(fileName)),
      m_osError(osError),
      m_cause(cause) {}

std::error_code FileException::Code() const {
#ifdef _WIN32
  // The system's codes for a full disk, as the portable condition; any other
  // stays the system's own.
  if (m_osError == ERROR_DISK_FULL || m_osError == ERROR_HANDLE_DISK_FULL) {
    return std::make_error_code(std::errc::no_space_on_device);
  }
  return {m_osError, std::system_category()};
#else
  return {m_osError, std::generic_category()};
#endif
}

}  // namespace tavrin
