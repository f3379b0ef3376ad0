#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "cli/convert_cli.h"
#include "cli/sum_command.h"
#include "cli_run.h"
#include "memory_file.h"
#include "tavrin/file_time.h"
#include "tavrin/text.h"
#include "test_support.h"

namespace {

// A spectrum file from its header and its 1025 words, put together here
// byte by byte, apart from the program's own encoding.
std::string FileOf(const std::string& header, const std::vector<std::int64_t>& words) {
  std::string bytes = header;
  for (const std::int64_t w : words) {
    const auto u = static_cast<std::uint64_t>(w);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// Words 0..1024 as f(k).
template <typename F>
std::vector<std::int64_t> Words(F f) {
  std::vector<std::int64_t> words(1025);
  for (int k = 0; k < 1025; ++k) words[static_cast<std::size_t>(k)] = f(k);
  return words;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
    const auto name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Sum, WordsAreTheExactSumsAndTheHeaderIsTheFirstFiles) {
  TempDir dir;
  const std::vector<std::int64_t> a = Words([](int k) { return k == 0 ? 3600 : k * 7 - 3000; });
  const std::vector<std::int64_t> b = Words([](int k) { return k == 0 ? 3599 : (k % 5) * 100000 - 250000; });
  const std::vector<std::int64_t> c = Words([](int k) { return k == 0 ? -1 : k == 512 ? INT32_MAX - 1000 : 1; });
  WriteBytes(dir / "a.dat", FileOf("ABCDEF", a));
  WriteBytes(dir / "b.dat", FileOf("\x01\x02\x03\x04\x05\x06", b));
  WriteBytes(dir / "c.dat", FileOf(std::string(6, '\xFF'), c));
  std::vector<std::int64_t> sum(1025);
  for (std::size_t k = 0; k < sum.size(); ++k) sum[k] = a[k] + b[k] + c[k];

  const CliRun run = Convert({"--sum", dir / "night.dat", dir / "a.dat", dir / "b.dat", dir / "c.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir / "night.dat\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir / "night.dat"), FileOf("ABCDEF", sum));
  // No text file for any of them.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "night.dat"}));

  // One file: its own bytes. Summed again over an older sum: replaced whole.
  const CliRun one = Convert({"--sum", dir / "night.dat", dir / "b.dat"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(ReadBytes(dir / "night.dat"), ReadBytes(dir / "b.dat"));
}

// The sum is the night's spectrum: it takes the time the last run ended,
// the latest of the FILEs' times wherever that FILE stands, not the time of
// summing, so a report or an SPE file made from it dates the night right.
TEST(Sum, TheSumTakesTheLatestTimeOfItsFiles) {
  TempDir dir;
  constexpr std::int64_t kLastRunEnded = 1709210096;  // 2024-02-29T12:34:56Z
  const struct {
    const char* name;
    std::int64_t ended;
  } runs[] = {{"1.dat", kLastRunEnded - 7200}, {"3.dat", kLastRunEnded}, {"2.dat", kLastRunEnded - 3600}};
  std::vector<std::string> args = {"--sum", dir / "night.dat"};
  for (const auto& run : runs) {
    WriteBytes(dir / run.name, FileOf("header", Words([](int k) { return k == 0 ? 3600 : 1; })));
    ASSERT_TRUE(SetModificationTime(dir / run.name, run.ended));
    args.push_back(dir / run.name);
  }
  // An older sum at the name, with a time of its own: replaced, time and all.
  WriteBytes(dir / "night.dat", "old");
  ASSERT_TRUE(SetModificationTime(dir / "night.dat", kLastRunEnded + 86400));
  const CliRun run = Convert(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(tavrin::FileModificationTime(U16(dir / "night.dat")), kLastRunEnded);
  const CliRun report = Convert({"--report", "1", "2", dir / "night.dat"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find(",2024-02-29T12:34:56Z,"), std::string::npos) << report.out;
}

// The FILEs are read through the loader's seam: a FILE that fails part-way
// is refused with the cause, and nothing is written.
TEST(Sum, AFileThatFailsPartWayWritesNothing) {
  TempDir dir;
  const std::string good = FileOf("aaaaaa", Words([](int k) { return k; }));
  const std::string shrunk = good.substr(0, 2001);
  const auto open = [&](const std::u16string& path) -> std::unique_ptr<tavrin::ReadableFile> {
    const std::string& bytes = path == u"shrunk.dat" ? shrunk : good;
    MemoryFile::Options options;
    options.piece = 7;
    options.name = path;
    return std::make_unique<MemoryFile>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 4106,
                                        options);
  };
  WriteBytes(dir / "sum.dat", "old");
  std::ostringstream out, err;
  EXPECT_EQ(RunSum(U16(dir / "sum.dat"), {u"a.dat", u"shrunk.dat", u"b.dat"}, out, err, {}, open), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tavrin-convert: shrunk.dat: unexpected end of file\ntavrin-convert: " + dir /
                           "sum.dat: not written: a FILE was refused\n");
  EXPECT_EQ(ReadBytes(dir / "sum.dat"), "old");
  // The same files whole: read in pieces, summed.
  std::ostringstream wholeOut, wholeErr;
  EXPECT_EQ(RunSum(U16(dir / "sum.dat"), {u"a.dat", u"b.dat"}, wholeOut, wholeErr, {}, open), 0) << wholeErr.str();
  EXPECT_EQ(ReadBytes(dir / "sum.dat"), FileOf("aaaaaa", Words([](int k) { return 2 * k; })));
}

TEST(Sum, SumsAtTheLimitsAndBeyond) {
  // Word `at` of two files; the first file's other words 1, the second's 0.
  const struct {
    int at;
    std::int64_t first;
    std::int64_t second;
    const char* refusal;  // empty: written
  } cases[] = {
      {700, INT32_MAX - 5, 5, ""},
      {700, INT32_MAX - 5, 6, "the sum of word 700 (channel 700), 2147483648, is outside the signed 32-bit range"},
      {1, INT32_MIN + 5, -5, ""},
      {1, INT32_MIN + 5, -6, "the sum of word 1 (channel 1), -2147483649, is outside the signed 32-bit range"},
      {1024, INT32_MAX, INT32_MAX, "the sum of word 1024 (channel 1024), 4294967294, is outside the signed 32-bit range"},
      {1024, INT32_MIN, INT32_MIN, "the sum of word 1024 (channel 1024), -4294967296, is outside the signed 32-bit range"},
      {0, INT32_MAX, 1, "the sum of word 0 (the duration), 2147483648, is outside the signed 32-bit range"},
      {0, INT32_MIN, INT32_MAX, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + ": " + std::to_string(c.first) + " + " + std::to_string(c.second));
    TempDir dir;
    std::vector<std::int64_t> first = Words([](int) { return 1; });
    std::vector<std::int64_t> second = Words([](int) { return 0; });
    first[static_cast<std::size_t>(c.at)] = c.first;
    second[static_cast<std::size_t>(c.at)] = c.second;
    WriteBytes(dir / "1.dat", FileOf("header", first));
    WriteBytes(dir / "2.dat", FileOf("HEADER", second));
    WriteBytes(dir / "sum.dat", "old");
    const CliRun run = Convert({"--sum", dir / "sum.dat", dir / "1.dat", dir / "2.dat"});
    if (*c.refusal == '\0') {
      EXPECT_EQ(run.status, 0) << run.err;
      std::vector<std::int64_t> sum = first;
      sum[static_cast<std::size_t>(c.at)] += c.second;
      EXPECT_EQ(ReadBytes(dir / "sum.dat"), FileOf("header", sum));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "tavrin-convert: " + dir / "sum.dat: not written: " + c.refusal + "\n");
      EXPECT_EQ(ReadBytes(dir / "sum.dat"), "old");
    }
  }
}

TEST(Sum, ARefusedFileOrAnUnwritableSumWritesNothing) {
  TempDir dir;
  WriteBytes(dir / "a.dat", FileOf("aaaaaa", Words([](int k) { return k; })));
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));
  WriteBytes(dir / "sum.dat", "old");
  const CliRun run = Convert({"--sum", dir / "sum.dat", dir / "missing.dat", dir / "a.dat", dir / "short.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n" + "tavrin-convert: " +
                         dir / "short.dat: The length of the file is not right! (4105 bytes; a spectrum file has 4106)\n" +
                         "tavrin-convert: " + dir / "sum.dat: not written: a FILE was refused\n");
  EXPECT_EQ(ReadBytes(dir / "sum.dat"), "old");

  ASSERT_TRUE(MakeReadOnly(dir / "sum.dat"));
  const CliRun readOnly = Convert({"--sum", dir / "sum.dat", dir / "a.dat"});
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_EQ(readOnly.err, "tavrin-convert: " + dir / "sum.dat: Unable to write file! (" + PermissionDenied() + ")\n");
  EXPECT_EQ(ReadBytes(dir / "sum.dat"), "old");
}

TEST(Sum, BadUsageTouchesNothing) {
  TempDir dir;
  const std::string a = dir / "a.dat";
  const std::string b = dir / "b.dat";
  WriteBytes(a, FileOf("aaaaaa", Words([](int k) { return k; })));
  WriteBytes(b, FileOf("bbbbbb", Words([](int k) { return -k; })));
  const std::string sum = dir / "sum.dat";
  ExpectBadUsages({
      {{"--sum"}, "--sum needs an output file"},
      {{"--sum", "", a}, "--sum needs an output file"},
      {{"--sum", sum}, "no FILE given"},
      {{"--sum", a, a, b}, "would replace the input"},
      {{"--sum", b, a, b}, "would replace the input"},
      {{"--sum", dir.Path() + "/./b.dat", a, b}, "would replace the input"},
      {{"--sum", sum, "--info", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--csv", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--report", "1", "2", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--summary", "1", "2", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--stdout", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--png", dir / "p.png", a}, "--sum writes only the sum"},
      {{"--sum", sum, "--sum", sum, a}, "--sum can be given only once"},
      // A FILE given twice would be counted twice: both names are told.
      {{"--sum", sum, a, b, a}, "--sum: '" + a + "' and '" + a + "' are one file, which would be counted twice"},
      {{"--sum", sum, a, dir.Path() + "/./a.dat"}, "'" + a + "' and '" + dir.Path() + "/./a.dat' are one file"},
#ifdef _WIN32
      // Windows takes both cases for one letter.
      {{"--sum", sum, a, dir / "A.DAT"}, "'" + a + "' and '" + dir / "A.DAT' are one file"},
#endif
  }, [&dir] { EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.dat", "b.dat"})); });
  // Another name of an input: the same file.
  std::filesystem::create_hard_link(std::filesystem::u8path(a), std::filesystem::u8path(dir / "link.dat"));
  const CliRun link = Convert({"--sum", dir / "link.dat", a, b});
  EXPECT_EQ(link.status, 2);
  EXPECT_NE(link.err.find("would replace the input '" + a + "'"), std::string::npos) << link.err;
  EXPECT_EQ(ReadBytes(dir / "link.dat"), ReadBytes(a));
  // ... and as a FILE, counted twice.
  const CliRun twice = Convert({"--sum", sum, a, dir / "link.dat"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("'" + a + "' and '" + dir / "link.dat' are one file"), std::string::npos) << twice.err;
  EXPECT_FALSE(Exists(sum));
  std::filesystem::remove(std::filesystem::u8path(dir / "link.dat"));
  // --no-convert changes nothing: --sum writes no text file anyway.
  EXPECT_EQ(Convert({"--no-convert", "--sum", sum, a, b}).status, 0);
  EXPECT_EQ(ReadBytes(sum), FileOf("aaaaaa", Words([](int) { return 0; })));
}

// "-" is standard output for the sum as for the picture: its bytes and
// nothing else, never on a terminal; a file named "-" is "./-".
TEST(Sum, DashIsStandardOutput) {
  TempDir dir;
  const std::string a = dir / "a.dat";
  const std::string b = dir / "b.dat";
  WriteBytes(a, FileOf("aaaaaa", Words([](int k) { return k; })));
  WriteBytes(b, FileOf("bbbbbb", Words([](int k) { return 2 * k; })));
  const CliRun run = Convert({"--sum", "-", a, b});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, FileOf("aaaaaa", Words([](int k) { return 3 * k; })));
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.dat", "b.dat"}));

  std::ostringstream out, err;
  EXPECT_EQ(RunConvert(std::vector<std::string>{"--sum", "-", a}, out, err, false, false, convert::Terminals{true, true}),
            2);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("--sum - would write the sum's bytes to the terminal"), std::string::npos) << err.str();

  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::u8path(dir.Path()));
  const CliRun named = Convert({"--sum", "./-", "a.dat"});
  std::filesystem::current_path(here);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "./-\n");
  EXPECT_EQ(ReadBytes(dir / "-"), ReadBytes(a));
}
