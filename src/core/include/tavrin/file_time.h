#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace tavrin {

// When the file at `path` was last written, in whole seconds since
// 1970-01-01 00:00:00 UTC (earlier times negative, a fraction dropped
// towards the past); none when the system cannot say (no such file).
std::optional<std::int64_t> FileModificationTime(const std::u16string& path);

// Gives the file at `path` the modification time `seconds` (as
// FileModificationTime counts them), its access time left as it is. A link
// at `path` is changed itself, never the file it leads to. False, and the
// system's reason in `why`, when that cannot be done.
bool SetFileModificationTime(const std::u16string& path, std::int64_t seconds, std::error_code& why);

// A moment in seconds since 1970-01-01 00:00:00 UTC as the calendar gives
// it (the proleptic Gregorian one, in UTC).
struct UtcTime {
  std::int64_t year;
  int month;  // 1..12
  int day;    // 1..31
  int hour;
  int minute;
  int second;
};
// Any seconds, INT64_MIN and INT64_MAX too (years of some 2.9e11).
UtcTime ToUtcTime(std::int64_t seconds);

// The moment as ToUtcTime gives it when it falls in the years 1 to 9999,
// the years that a four-digit date (ISO 8601's, an SPE file's) can hold;
// none outside them.
std::optional<UtcTime> CalendarTime(std::int64_t seconds);

// "YYYY-MM-DDTHH:MM:SSZ", as ISO 8601 writes a moment in UTC; empty for a
// moment that CalendarTime leaves out.
std::string FormatIsoUtc(std::int64_t seconds);

}  // namespace tavrin
