#include "tavrin/file_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "test_support.h"

using namespace tavrin;

TEST(FormatIsoUtc, CalendarCases) {
  // Worked out independently (Python's datetime).
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},       // a leap day of a year divisible by 400
      {4102444800, "2100-01-01T00:00:00Z"},      // 2100 is no leap year
      {4107542400, "2100-03-01T00:00:00Z"},
      {1709210096, "2024-02-29T12:34:56Z"},
      {1798779661, "2027-01-01T05:01:01Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
      {-62135596800, "0001-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatIsoUtc(c.seconds), c.text) << c.seconds;
}

// The ends of the 64-bit seconds, computed with defined arithmetic (the
// sanitizer build stops on an overflow): their time of day as the floor
// remainder gives it (Python's -9223372036854775808 % 86400 = 30592), and
// no ISO date, as years outside 1..9999 have none of four digits.
TEST(FormatIsoUtc, NothingOutsideTheYearsOneToNineThousandNineHundredNinetyNine) {
  const UtcTime earliest = ToUtcTime(INT64_MIN);
  EXPECT_EQ(earliest.hour * 3600 + earliest.minute * 60 + earliest.second, 30592);
  const UtcTime latest = ToUtcTime(INT64_MAX);
  EXPECT_EQ(latest.hour * 3600 + latest.minute * 60 + latest.second, 55807);  // 9223372036854775807 % 86400
  EXPECT_LT(earliest.year, 0);
  EXPECT_GT(latest.year, 9999);
  for (const std::int64_t outside : {INT64_MIN, INT64_MIN + 1, std::int64_t{-62135596801}, std::int64_t{253402300800},
                                     INT64_MAX}) {
    EXPECT_EQ(FormatIsoUtc(outside), "") << outside;
    EXPECT_FALSE(CalendarTime(outside).has_value()) << outside;
  }
  EXPECT_EQ(CalendarTime(-62135596800)->year, 1);
  EXPECT_EQ(CalendarTime(253402300799)->year, 9999);
}

TEST(ToUtcTime, EveryDayOfFourHundredYearsFollowsTheDayBefore) {
  // Day by day from 1900-01-01: each date is the day after the one before,
  // months of the right length, leap years every 4th year but 1900 and 2100.
  UtcTime previous = ToUtcTime(-2208988800);
  ASSERT_EQ(previous.year, 1900);
  ASSERT_EQ(previous.month, 1);
  ASSERT_EQ(previous.day, 1);
  for (std::int64_t day = 1; day < 146097; ++day) {
    const UtcTime t = ToUtcTime(-2208988800 + day * 86400 + 86399);
    ASSERT_EQ(t.hour, 23);
    ASSERT_EQ(t.minute, 59);
    ASSERT_EQ(t.second, 59);
    if (t.day != previous.day + 1) {
      const std::int64_t y = previous.year;
      const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
      const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      ASSERT_EQ(previous.day, lengths[previous.month - 1]) << y << "-" << previous.month;
      ASSERT_EQ(t.day, 1);
      ASSERT_EQ(t.month, previous.month == 12 ? 1 : previous.month + 1);
      ASSERT_EQ(t.year, previous.month == 12 ? y + 1 : y);
    } else {
      ASSERT_EQ(t.month, previous.month);
      ASSERT_EQ(t.year, previous.year);
    }
    previous = t;
  }
  EXPECT_EQ(previous.year, 2299);
  EXPECT_EQ(previous.month, 12);
  EXPECT_EQ(previous.day, 31);
}

TEST(FileModificationTime, ReadsWhatWasSetAndNothingForAMissingFile) {
  TempDir dir;
  WriteBytes(dir / "a.dat", "x");
  for (const std::int64_t seconds : {std::int64_t{1709210096}, std::int64_t{86400}, std::int64_t{4102444800}}) {
    ASSERT_TRUE(SetModificationTime(dir / "a.dat", seconds));
    EXPECT_EQ(FileModificationTime(U16(dir / "a.dat")), seconds);
  }
  EXPECT_EQ(FileModificationTime(U16(dir / "missing.dat")), std::nullopt);
}

// Set by the program, read back by the program; a link is changed itself,
// never the file it leads to; a time no file system holds is refused.
TEST(SetFileModificationTime, SetsTheTimeAndLeavesALinksTargetAlone) {
  TempDir dir;
  WriteBytes(dir / "a.dat", "x");
  std::error_code why;
  for (const std::int64_t seconds : {std::int64_t{1709210096}, std::int64_t{0}, std::int64_t{-86401},
                                     std::int64_t{4102444800}}) {
    ASSERT_TRUE(SetFileModificationTime(U16(dir / "a.dat"), seconds, why)) << seconds << ": " << why.message();
    EXPECT_EQ(FileModificationTime(U16(dir / "a.dat")), seconds);
  }
  EXPECT_FALSE(SetFileModificationTime(U16(dir / "missing.dat"), 86400, why));
  EXPECT_TRUE(why) << "a reason";
#ifdef _WIN32
  // Before 1601 a FILETIME has no count.
  EXPECT_FALSE(SetFileModificationTime(U16(dir / "a.dat"), -11644473601, why));
#else
  ASSERT_EQ(symlink("a.dat", (dir / "link.dat").c_str()), 0);
  ASSERT_TRUE(SetFileModificationTime(U16(dir / "link.dat"), 86400, why)) << why.message();
  EXPECT_EQ(FileModificationTime(U16(dir / "a.dat")), 4102444800);
#endif
}
