/*
 * Checks how a spectrum file, 6 header bytes and then 1025 little-endian 32-bit words, becomes a
 * SpectrumRecord, and how the upper edge and the text listing are derived from its words. The
 * loading tests build the bytes in memory, put them in a scratch folder or serve them from a
 * MemoryFile, and compare the record with what went in. A file refused at the start comes back as
 * a LoadOutcome, trouble during the read as a FileException, and both must leave the record as it
 * was. The edge and listing tests need no file and work on plain word arrays.
 */
#include "tavrin/spectrum.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "memory_file.h"
#include "tavrin/file.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

// A load without a record argument writes to the global Spectrum, so the loading tests run on a
// fixture that resets it before each one.
class SpectrumLoading : public FreshSpectrum {};

namespace {

// Word k sits at byte 6 + 4k.
std::size_t WordOffset(std::size_t k) { return 6 + 4 * k; }

// The edge 4242 does not follow from the words: recomputed for Filled(77) it would be 84. A load
// that changed nothing but the edge would therefore still show in SameRecord.
SpectrumRecord Filled(std::int32_t value) {
  SpectrumRecord record{};
  std::fill(std::begin(record.words), std::end(record.words), value);
  record.upperEdge = 4242;
  record.loaded = true;
  return record;
}

bool SameRecord(const SpectrumRecord& a, const SpectrumRecord& b) {
  return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words)) && a.upperEdge == b.upperEdge &&
         a.loaded == b.loaded;
}

}  // namespace

// Taken while the program starts, before any test can load a file.
const SpectrumRecord kSpectrumAtStart = Spectrum;

// Looks at the copy made at program start, because the global itself may have been loaded or reset
// by the time this test runs.
TEST(GlobalSpectrum, StartsEmpty) {
  EXPECT_FALSE(kSpectrumAtStart.loaded);
  EXPECT_EQ(kSpectrumAtStart.upperEdge, 0);
  EXPECT_TRUE(std::all_of(std::begin(kSpectrumAtStart.words), std::end(kSpectrumAtStart.words),
                          [](std::int32_t w) { return w == 0; }));
}

TEST_F(SpectrumLoading, DecodesLittleEndianSignedWordsIntoTheGlobalRecord) {
  TempDir dir;
  std::string bytes = SpectrumBytes();
  bytes.replace(WordOffset(0), 4, Le32(600));
  // The length 4 is given because a literal with zero bytes would otherwise end at the first of
  // them; 1 + 2 * 256 = 513.
  bytes.replace(WordOffset(1), 4, std::string("\x01\x02\x00\x00", 4));  // 513
  bytes.replace(WordOffset(2), 4, std::string("\xFF\xFF\xFF\xFF", 4));  // -1
  bytes.replace(WordOffset(3), 4, std::string("\x00\x00\x00\x80", 4));  // INT32_MIN
  bytes.replace(WordOffset(1024), 4, Le32(100));
  bytes.replace(0, 6, "HEADER");  // never read
  WriteBytes(dir / "a.dat", bytes);

  ASSERT_EQ(LoadSpectrumFile(U16(dir / "a.dat")), LoadOutcome::Loaded);
  EXPECT_TRUE(Spectrum.loaded);
  EXPECT_EQ(Spectrum.words[0], 600);
  EXPECT_EQ(Spectrum.words[1], 513);
  EXPECT_EQ(Spectrum.words[2], -1);
  EXPECT_EQ(Spectrum.words[3], INT32_MIN);
  EXPECT_EQ(Spectrum.words[1024], 100);
  EXPECT_EQ(Spectrum.upperEdge, 660);  // the duration sets the scale
}

TEST_F(SpectrumLoading, HeaderBytesDoNotMatter) {
  TempDir dir;
  std::string bytes = SpectrumBytes(4106, WordOffset(7), Le32(12345));
  WriteBytes(dir / "a.dat", bytes);
  bytes.replace(0, 6, "\xFF\x01\x02\x03\x04\x05");
  WriteBytes(dir / "b.spe", bytes);  // any extension
  SpectrumRecord a{}, b{};
  ASSERT_EQ(LoadSpectrumFile(U16(dir / "a.dat"), a), LoadOutcome::Loaded);
  ASSERT_EQ(LoadSpectrumFile(U16(dir / "b.spe"), b), LoadOutcome::Loaded);
  EXPECT_TRUE(SameRecord(a, b));
  // Word 7 is the largest: 12345 + 1234 = 13579, the tenth cut to a whole number.
  EXPECT_EQ(a.upperEdge, 13579);
}

TEST_F(SpectrumLoading, AllFFAndAllZeroFiles) {
  TempDir dir;
  WriteBytes(dir / "ff", std::string(4106, '\xFF'));
  WriteBytes(dir / "zero", std::string(4106, '\0'));
  // One record serves both loads, so a word that a load failed to store would keep its old 9 or -1
  // and fail the check.
  SpectrumRecord record = Filled(9);
  ASSERT_EQ(LoadSpectrumFile(U16(dir / "ff"), record), LoadOutcome::Loaded);
  EXPECT_TRUE(std::all_of(std::begin(record.words), std::end(record.words), [](std::int32_t w) { return w == -1; }));
  EXPECT_EQ(record.upperEdge, 0);
  ASSERT_EQ(LoadSpectrumFile(U16(dir / "zero"), record), LoadOutcome::Loaded);
  EXPECT_TRUE(std::all_of(std::begin(record.words), std::end(record.words), [](std::int32_t w) { return w == 0; }));
  EXPECT_EQ(record.upperEdge, 0);
  EXPECT_TRUE(record.loaded);
}

TEST_F(SpectrumLoading, RefusedFilesLeaveTheRecordUntouched) {
  TempDir dir;
  WriteBytes(dir / "empty", "");
  // One byte too few and, next, one too many, so a check for just a minimum or just a maximum
  // length would fail here.
  WriteBytes(dir / "short", std::string(4105, '\x01'));
  WriteBytes(dir / "long", std::string(4107, '\x01'));
#ifndef _WIN32
  {
    // 4106 + 2^32 bytes, sparse: its low 32 bits of size say 4106.
    const int fd = open((dir / "huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(4106 + (std::uint64_t{1} << 32))), 0);
    close(fd);
  }
  // Nothing writes to this FIFO, so an open that waits for a writer would hang the test instead of
  // giving an outcome.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
#endif
  // The length is right, which leaves the other process's lock as the reason to refuse this file.
  WriteBytes(dir / "held", std::string(4106, '\x01'));
  HeldByOtherProcess holder(dir / "held");

  const struct {
    std::string path;
    LoadOutcome outcome;
  } cases[] = {
      {dir / "empty", LoadOutcome::WrongLength},  {dir / "short", LoadOutcome::WrongLength},
      {dir / "long", LoadOutcome::WrongLength},
#ifdef _WIN32
      {"NUL", LoadOutcome::WrongLength},  // a device: no length, never read
#else
      {dir / "huge", LoadOutcome::WrongLength},   {dir / "fifo", LoadOutcome::WrongLength},
      {ZeroDevice(), LoadOutcome::WrongLength},
#endif
      {dir / "missing", LoadOutcome::CannotOpen}, {dir.Path(), LoadOutcome::CannotOpen},
      {dir / "held", LoadOutcome::CannotOpen},
  };
  for (const auto& c : cases) {
    SpectrumRecord record = Filled(77);
    const SpectrumRecord before = record;
    EXPECT_EQ(LoadSpectrumFile(U16(c.path), record), c.outcome) << c.path;
    EXPECT_TRUE(SameRecord(record, before)) << c.path;
  }
}

TEST_F(SpectrumLoading, UnicodePaths) {
  TempDir dir;
  const std::string path = dir / "能谱 run 7.dat";
  WriteBytes(path, SpectrumBytes(4106, WordOffset(0), Le32(1800)));
  SpectrumRecord record{};
  ASSERT_EQ(LoadSpectrumFile(U16(path), record), LoadOutcome::Loaded);
  EXPECT_EQ(record.words[0], 1800);
}

TEST_F(SpectrumLoading, AnErrorPartWayLeavesTheRecordAsItWas) {
  std::string bytes = SpectrumBytes();
  // Word k holds k + 1, so no word is zero or equal to another, and one that was skipped or stored
  // at the wrong index shows.
  for (std::size_t k = 0; k < 1025; ++k) bytes.replace(WordOffset(k), 4, Le32(static_cast<std::int32_t>(k + 1)));

  const struct {
    const char* what;
    // Of 2001 bytes, 6 are header and 1995 belong to words: 498 whole ones and 3 bytes of the
    // next, so the data stops inside a word.
    std::size_t served;  // bytes of the file handed out before the trouble
    bool osError;        // an error, or the data simply ending
  } cases[] = {
      {"shrank to 2001 bytes", 2001, false},
      {"I/O error after 2001 bytes", 2001, true},
      {"shrank to the header", 6, false},
  };
  for (const auto& c : cases) {
    // Odd-sized pieces, so that words arrive split across reads.
    const std::string served = c.osError ? bytes : bytes.substr(0, c.served);
    // The stated length is 4106 in each case, so the length check passes and the trouble comes
    // during the read. SIZE_MAX puts the error out of reach where the data is simply to end.
    MemoryFile file(reinterpret_cast<const std::uint8_t*>(served.data()), served.size(), 4106,
                    {7, c.osError ? c.served : SIZE_MAX, EIO});
    SpectrumRecord record = Filled(-5);
    try {
      LoadSpectrumFile(file, record);
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const FileException& e) {
      EXPECT_EQ(e.FileName(), u"/lab/memory.dat") << c.what;
      EXPECT_EQ(e.code(), c.osError ? std::error_code(EIO, std::generic_category())
                                    : make_error_code(FileErrc::kUnexpectedEnd))
          << c.what;
      EXPECT_EQ(e.Cause(), c.osError ? std::generic_category().message(EIO) : "unexpected end of file") << c.what;
    }
    // Not one word of the half-read file: the record shows one spectrum.
    EXPECT_TRUE(SameRecord(record, Filled(-5))) << c.what;
    // A load that throws does not close the file; the complete one below does.
    EXPECT_FALSE(file.closed) << c.what;
  }
  // A record that never held a spectrum must not claim one after a failed load. The same record
  // then takes the complete file.
  SpectrumRecord fresh{};
  MemoryFile shrunk(reinterpret_cast<const std::uint8_t*>(bytes.data()), 100, 4106);
  EXPECT_THROW(LoadSpectrumFile(shrunk, fresh), FileException);
  EXPECT_FALSE(fresh.loaded);

  MemoryFile whole(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 4106, {7, SIZE_MAX, EIO});
  EXPECT_EQ(LoadSpectrumFile(whole, fresh), LoadOutcome::Loaded);
  EXPECT_TRUE(whole.closed);
  EXPECT_EQ(fresh.words[1024], 1025);
}

// The edge is the largest word plus a tenth, cut to a whole number: 99 gives 108, and 9 stays 9.
// 1952257861 + 195225786 = 2147483647 is the last sum that fits 32 bits; from 1952257862 on, the
// expected result is INT32_MIN.
TEST(ComputeUpperEdge, TruncatesMTimesOnePointOne) {
  const struct {
    std::int32_t largest;
    std::int32_t edge;
  } cases[] = {{0, 0},
               {1, 1},
               {9, 9},
               {10, 11},
               {99, 108},
               {100, 110},
               {12345, 13579},
               {1952257861, 2147483647},
               {1952257862, INT32_MIN},
               {INT32_MAX, INT32_MIN}};
  for (const auto& c : cases) {
    std::int32_t words[kWordCount] = {};
    words[512] = c.largest;
    EXPECT_EQ(ComputeUpperEdge(words), c.edge) << c.largest;
  }
  std::int32_t negative[kWordCount];
  std::fill(std::begin(negative), std::end(negative), INT32_MIN);
  EXPECT_EQ(ComputeUpperEdge(negative), 0);  // m starts at 0
  std::int32_t durationOnly[kWordCount] = {};
  durationOnly[0] = 600;
  // Word 0 takes part in the search for the largest although it is the duration and not a channel:
  // 600 + 60 = 660.
  EXPECT_EQ(ComputeUpperEdge(durationOnly), 660);
}

TEST(ComputeUpperEdge, MatchesTheIntegerRuleAcrossTheRange) {
  // m + m/10 exactly, sampled densely near the top where rounding bites.
  std::int32_t words[kWordCount] = {};
  // Single steps up to 20000, then steps of 104729. Up to the limit m + m/10 fits 32 bits, so the
  // cast changes nothing, and ASSERT stops at the first mismatch instead of reporting thousands.
  for (std::int64_t m = 0; m <= 1952257861; m += (m < 20000 ? 1 : 104729)) {
    words[1] = static_cast<std::int32_t>(m);
    ASSERT_EQ(ComputeUpperEdge(words), static_cast<std::int32_t>(m + m / 10)) << m;
  }
  // The last 20001 values one by one, since the wide steps above could pass over a wrong one.
  for (std::int64_t m = 1952257861 - 20000; m <= 1952257861; ++m) {
    words[1] = static_cast<std::int32_t>(m);
    ASSERT_EQ(ComputeUpperEdge(words), static_cast<std::int32_t>(m + m / 10)) << m;
  }
}

TEST(FormatRawListing, OneLinePerChannelWithCrLf) {
  std::int32_t words[kWordCount] = {};
  words[0] = 777777;  // the duration is not listed
  words[1] = 17;
  words[2] = -3;
  words[1024] = INT32_MIN;
  const std::string listing = ToUtf8(FormatRawListing(words));
  EXPECT_EQ(listing.substr(0, 13), "1\t17\r\n2\t-3\r\n3");
  EXPECT_EQ(listing.substr(listing.size() - 18), "1024\t-2147483648\r\n");
  std::size_t lines = 0;
  for (std::size_t pos = 0; (pos = listing.find("\r\n", pos)) != std::string::npos; pos += 2) ++lines;
  EXPECT_EQ(lines, 1024u);
  EXPECT_EQ(listing.find("777777"), std::string::npos);
  // The first line feed belongs to the first CR LF pair, so no bare one comes before it.
  EXPECT_EQ(listing.find('\n'), listing.find("\r\n") + 1);
}

TEST(FormatRawListing, AllZeroSpectrumIs7085Characters) {
  std::int32_t words[kWordCount] = {};
  const std::u16string listing = FormatRawListing(words);
  // The channel numbers take 9 * 1 + 90 * 2 + 900 * 3 + 25 * 4 = 2989 characters, and tab, 0, CR
  // and LF add 4 on each of the 1024 lines: 2989 + 4096 = 7085.
  EXPECT_EQ(listing.size(), 7085u);
  std::u16string expected;
  for (int n = 1; n <= 1024; ++n) {
    AppendDecimal(expected, n);
    expected += u"\t0\r\n";
  }
  EXPECT_EQ(listing, expected);
}

// Every count at its longest: the listing's largest size, 17,325 units.
TEST(FormatRawListing, EveryCountAtItsLongest) {
  std::int32_t words[kWordCount];
  std::fill(std::begin(words), std::end(words), INT32_MIN);
  const std::u16string listing = FormatRawListing(words);
  std::u16string expected;
  for (int n = 1; n <= 1024; ++n) {
    AppendDecimal(expected, n);
    expected += u"\t-2147483648\r\n";
  }
  // Again 2989 for the channel numbers, plus 14 a line for the tab, the 11 characters of
  // -2147483648, CR and LF: 2989 + 14336 = 17325.
  EXPECT_EQ(listing.size(), 17325u);
  EXPECT_EQ(listing, expected);
}
