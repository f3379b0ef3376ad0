#include "tavrin/file_time.h"

#include "tavrin/file.h"

#ifdef _WIN32
#include "tavrin/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "tavrin/text.h"
#endif

namespace tavrin {

namespace {

// Floor division: the second before 1970 belongs to 1969-12-31.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// `value` is 0..9999 here.
void AppendPadded(std::string& out, std::int64_t value, int width) {
  std::string digits;
  std::int64_t rest = value;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out.append(digits);
}

}  // namespace

std::optional<std::int64_t> FileModificationTime(const std::u16string& path) {
#ifdef _WIN32
  const std::wstring name(path.begin(), path.end());
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // 100-nanosecond steps since 1601-01-01, which was 11644473600 s before 1970.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                              data.ftLastWriteTime.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600;
#else
  std::string native;
  if (!PathToNative(path, native)) return std::nullopt;
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtime);
#endif
}

bool SetFileModificationTime(const std::u16string& path, std::int64_t seconds, std::error_code& why) {
#ifdef _WIN32
  // 100-nanosecond steps since 1601-01-01, as a FILETIME holds them: a
  // moment before 1601, or past the largest such count, has none.
  constexpr std::int64_t kFrom1601 = 11644473600;
  if (seconds < -kFrom1601 || seconds > INT64_MAX / 10000000 - kFrom1601) {
    why = SystemFileError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto ticks = static_cast<std::uint64_t>(seconds + kFrom1601) * 10000000u;
  const std::wstring name(path.begin(), path.end());
  const HANDLE file = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = SystemFileError(static_cast<int>(GetLastError()));
    return false;
  }
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  if (!set) why = SystemFileError(static_cast<int>(GetLastError()));
  CloseHandle(file);
  return set;
#else
  std::string native;
  if (!PathToNative(path, native)) {
    why = SystemFileError(ENOENT);  // no file has that name
    return false;
  }
  if constexpr (sizeof(time_t) < sizeof(std::int64_t)) {
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max()) {
      why = SystemFileError(EOVERFLOW);
      return false;
    }
  }
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  if (::utimensat(AT_FDCWD, native.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    why = SystemFileError(errno);
    return false;
  }
  return true;
#endif
}

UtcTime ToUtcTime(std::int64_t seconds) {
  const std::int64_t days = FloorDiv(seconds, 86400);
  // The remainder itself, not seconds - days * 86400: that product leaves
  // the 64-bit range for the earliest days.
  const std::int64_t rest = seconds % 86400;
  const std::int64_t inDay = rest < 0 ? rest + 86400 : rest;
  // Days to a civil date, counting in 400-year eras that start on 1 March
  // (H. Hinnant's algorithm), so leap days fall at the end of each year.
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  UtcTime t{};
  t.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  t.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<int>(inDay / 3600);
  t.minute = static_cast<int>(inDay / 60 % 60);
  t.second = static_cast<int>(inDay % 60);
  return t;
}

std::optional<UtcTime> CalendarTime(std::int64_t seconds) {
  const UtcTime t = ToUtcTime(seconds);
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  return t;
}

std::string FormatIsoUtc(std::int64_t seconds) {
  const std::optional<UtcTime> moment = CalendarTime(seconds);
  if (!moment) return {};
  const UtcTime& t = *moment;
  std::string text;
  AppendPadded(text, t.year, 4);
  text.push_back('-');
  AppendPadded(text, t.month, 2);
  text.push_back('-');
  AppendPadded(text, t.day, 2);
  text.push_back('T');
  AppendPadded(text, t.hour, 2);
  text.push_back(':');
  AppendPadded(text, t.minute, 2);
  text.push_back(':');
  AppendPadded(text, t.second, 2);
  text.push_back('Z');
  return text;
}

}  // namespace tavrin
