#include "cli/convert_cli.h"
#include "cli/cli_paths.h"
#include "cli_run.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/version.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// A spectrum with duration d and count n + bump at channel n.
std::string RampFile(std::int32_t duration, std::int32_t bump) {
  return SpectrumFile(duration, [bump](int n) { return n + bump; });
}

std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

std::string Listing(std::int32_t bump, const char* eol) {
  std::string text;
  for (int n = 1; n <= 1024; ++n) text += std::to_string(n) + "\t" + std::to_string(n + bump) + eol;
  return text;
}

// The header of --csv --summary: the spectrum, the summary, the report.
const std::string kRegionHeader =
    "file,duration_s,upper_edge,left_pos,left_count,right_pos,right_count,area,area_per_s,"
    "background,net_area,net_area_sigma,centroid,fwhm,net_area_per_s,net_area_per_s_sigma,mtime,"
    "critical_level,detection_limit,detection_limit_per_s\n";

// A modification time for the files of a table, and how the table shows it.
constexpr std::int64_t kStamp = 1709210096;
const std::string kStampText = "2024-02-29T12:34:56Z";
// The detection limits of the ramp 1, 2, 3, ... of 7 s over channels 1..3:
// s0^2 = 8.25 + 1.5^2 (1 + 18/16).
const std::string kRampLimits = ",5.937727943934519,14.58099934196445,2.0829999059949214";

// A spectrum file whose run ended at kStamp.
void WriteStamped(const std::string& path, const std::string& bytes) {
  WriteBytes(path, bytes);
  ASSERT_TRUE(SetModificationTime(path, kStamp));
}

}  // namespace

TEST(ConvertCli, ConvertsEveryFileBesideItselfAndNamesWhatItWrote) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1800, 0));
  WriteBytes(dir / "b c 光谱.dat", RampFile(-5, 10));
  const CliRun run = Convert({dir / "a.dat", dir / "b c 光谱.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir / "a.dat.1800s.txt\n" + dir / "b c 光谱.dat.-5s.txt\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir / "a.dat.1800s.txt"), Utf16Le(Listing(0, "\r\n")));
  EXPECT_EQ(ReadBytes(dir / "b c 光谱.dat.-5s.txt"), Utf16Le(Listing(10, "\r\n")));
}

TEST(ConvertCli, InfoListingAndSummaryWithoutConverting) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(600, 0));
  const CliRun run = Convert({"--no-convert", "--info", "--stdout", "--summary", "3", "1", dir / "a.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Duration(s): 600\nUpper edge = 1126\n" + Listing(0, "\n") +
                "\nLeft Pos:\n1\nLeft Count:\n1\n\nRight Pos:\n3\nRight Count:\n3\n\n------------\nArea:\n6\n");
  EXPECT_FALSE(Exists(dir / "a.dat.600s.txt"));
}

TEST(ConvertCli, RefusedFilesAreReportedAndTheRestStillDone) {
  TempDir dir;
  WriteBytes(dir / "good.dat", RampFile(10, 0));
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));
  WriteBytes(dir / "ro.dat", RampFile(7, 0));
  WriteBytes(dir / "ro.dat.7s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.7s.txt"));
  const CliRun run = Convert({dir / "missing.dat", dir / "short.dat", dir / "ro.dat", dir / "good.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir / "good.dat.10s.txt\n");
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n" +
                         "tavrin-convert: " + dir / "short.dat: The length of the file is not right! (4105 bytes; a spectrum file has 4106)\n" +
                         "tavrin-convert: " + dir / "ro.dat.7s.txt: Unable to write file! (" + PermissionDenied() + ")\n");
  EXPECT_EQ(ReadBytes(dir / "ro.dat.7s.txt"), "old");
  EXPECT_TRUE(Exists(dir / "good.dat.10s.txt"));
}

// A file of the wrong length is refused with the size found; the others
// are still done.
TEST(ConvertCli, AWrongLengthNamesTheSize) {
  TempDir dir;
  WriteBytes(dir / "good.dat", RampFile(10, 0));
  for (const std::size_t size : {std::size_t{0}, std::size_t{6}, std::size_t{2048}, std::size_t{4105},
                                 std::size_t{4107}, std::size_t{8212}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    WriteBytes(dir / "odd.dat", std::string(size, '\1'));
    const CliRun run = Convert({"--no-convert", "--info", dir / "odd.dat", dir / "good.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tavrin-convert: " + dir / "odd.dat: The length of the file is not right! (" +
                           std::to_string(size) + " bytes; a spectrum file has 4106)\n");
    EXPECT_NE(run.out.find("Duration(s): 10\n"), std::string::npos) << run.out;
  }
}

#ifndef _WIN32  // a small file system that fills
TEST(ConvertCli, AnOsErrorNamesTheFileAndTheCause) {
  FullFolder full;
  if (!full.Available()) GTEST_SKIP() << "mounting a small file system needs the superuser";
  WriteBytes(full / "a.dat", RampFile(3, 0));
  full.Fill();
  const CliRun run = Convert({full / "a.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrin-convert: " + full / "a.dat.3s.txt: No space left on device\n");
}
#endif

TEST(ConvertCli, BadUsageTouchesNothing) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const std::string file = dir / "a.dat";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-convert"},
      {"--bogus", file},
      {"--summary", "0", "5", file},
      {"--summary", "5", "1025", file},
      {"--summary", "x", "3", file},
      {"--summary", "-1", "3", file},
      {file, "--summary", "5"},
      {"--report", "0", "5", file},
      {file, "--report", "5"},
      {"--report", "1", "3", "--stdout", file},
  };
  for (const auto& args : cases) {
    const CliRun run = Convert(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("tavrin-convert: "), std::string::npos);
    EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
  }
}

// A picture is no text for a terminal: its bytes would be taken as the
// terminal's commands. Redirected, the same command writes it.
TEST(ConvertCli, APictureIsNotWrittenToATerminal) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const std::vector<std::string> args = {"--png", "-", dir / "a.dat"};
  std::ostringstream out, err;
  EXPECT_EQ(RunConvert(args, out, err, false, false, convert::Terminals{true, true}), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("--png - would write the picture's bytes to the terminal"), std::string::npos) << err.str();
  EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
  const CliRun redirected = Convert(args);
  EXPECT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_EQ(redirected.out.substr(1, 3), "PNG");
}

TEST(ConvertCli, HelpVersionAndDoubleDash) {
  const CliRun help = Convert({"--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tavrin-convert [OPTIONS] FILE..."), std::string::npos);
  const CliRun version = Convert({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tavrin-convert " TAVRIN_VERSION "\n");

  TempDir dir;
  WriteBytes(dir / "--info", RampFile(2, 0));
  const CliRun dash = Convert({"--no-convert", "--", dir / "--info", "--info"});
  EXPECT_EQ(dash.status, 1);  // the second "--info" is a file name here, and missing
  EXPECT_EQ(dash.out, "");
  EXPECT_EQ(dash.err, "tavrin-convert: --info: Unable to open file!\n");
}

TEST(ConvertCli, ProgressOnlyForSeveralFiles) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  EXPECT_EQ(Convert({"--no-convert", dir / "a.dat"}, true).err, "");
  const CliRun two = Convert({"--no-convert", dir / "a.dat", dir / "missing"}, true);
  EXPECT_EQ(two.err.rfind("\rtavrin-convert: 1/2", 0), 0u) << two.err;
  EXPECT_NE(two.err.find("\r\033[Ktavrin-convert: " + dir / "missing: Unable to open file!\n"), std::string::npos);
}

// On one terminal for stdout and stderr, or stderr's alone: the progress line
// is always erased before other text appears, and that text comes in the
// order it was printed.
TEST(ConvertCli, ProgressNeverSharesALineWithOtherText) {
  TempDir dir;
  std::vector<std::string> args;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = dir / ("f" + std::to_string(i) + ".dat");
    if (i % 7 == 3) {
      expected += "tavrin-convert: " + name + ": Unable to open file!\n";
    } else {
      WriteBytes(name, RampFile(i, i));
      expected += name + "." + std::to_string(i) + "s.txt\n";
    }
    args.push_back(name);
  }
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "stderr alone");
    std::ostringstream terminal, elsewhere;
    EXPECT_EQ(RunConvert(args, shared ? terminal : elsewhere, terminal, true, shared), 1);
    const std::string text = terminal.str();
    std::string rest;  // the text without the progress line's drawings and erases
    bool lineShows = false;
    for (std::size_t at = 0; at < text.size();) {
      if (text.compare(at, 4, "\r\033[K") == 0) {
        lineShows = false;
        at += 4;
      } else if (text.compare(at, 17, "\rtavrin-convert: ") == 0) {
        // Drawn anew from the line's start: the counts only grow, so no old
        // character stays.
        lineShows = true;
        at = std::min(text.size(), text.find_first_not_of("0123456789/", at + 17));
      } else {
        ASSERT_FALSE(lineShows) << "text after the progress line at " << at << ": " << text.substr(at, 40);
        rest.push_back(text[at++]);
      }
    }
    EXPECT_FALSE(lineShows) << "the line stays after the end";
    if (shared) {
      EXPECT_EQ(rest, expected);
    } else {
      // stderr alone holds the messages, stdout the names.
      std::string messages, names;
      std::istringstream lines(expected);
      for (std::string line; std::getline(lines, line);) {
        (line.rfind("tavrin-convert: ", 0) == 0 ? messages : names) += line + "\n";
      }
      EXPECT_EQ(rest, messages);
      EXPECT_EQ(elsewhere.str(), names);
    }
  }
}

TEST(ConvertCli, SeveralFilesHeadTheirBlocksLikeHead) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(600, 0));
  WriteBytes(dir / "b.dat", RampFile(7, 1));
  const std::string a = dir / "a.dat";
  const std::string b = dir / "b.dat";
  const std::string summaryA =
      "\nLeft Pos:\n1\nLeft Count:\n1\n\nRight Pos:\n2\nRight Count:\n2\n\n------------\nArea:\n3\n";
  const std::string summaryB =
      "\nLeft Pos:\n1\nLeft Count:\n2\n\nRight Pos:\n2\nRight Count:\n3\n\n------------\nArea:\n5\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--no-convert", "--info", a, b},
       0,
       "==> " + a + " <==\nDuration(s): 600\nUpper edge = 1126\n\n==> " + b +
           " <==\nDuration(s): 7\nUpper edge = 1127\n"},
      // A refused file prints no block; the first block printed has no empty line before it.
      {{"--no-convert", "--summary", "2", "1", dir / "missing.dat", a, dir / "short.dat", b},
       1,
       "==> " + a + " <==\n" + summaryA + "\n==> " + b + " <==\n" + summaryB},
      {{"--no-convert", "--stdout", a, b},
       0,
       "==> " + a + " <==\n" + Listing(0, "\n") + "\n==> " + b + " <==\n" + Listing(1, "\n")},
      // Converting too: the name written belongs to its file's block.
      {{"--info", a, a},
       0,
       "==> " + a + " <==\nDuration(s): 600\nUpper edge = 1126\n" + a + ".600s.txt\n\n==> " + a +
           " <==\nDuration(s): 600\nUpper edge = 1126\n" + a + ".600s.txt\n"},
      // One FILE, or no block output: no headers.
      {{"--no-convert", "--info", a}, 0, "Duration(s): 600\nUpper edge = 1126\n"},
      {{a, b}, 0, a + ".600s.txt\n" + b + ".7s.txt\n"},
  };
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(ConvertCli, CsvTableWithQuotingZeroDurationAndARefusedFile) {
  TempDir dir;
#ifdef _WIN32
  // Windows names hold neither double quotes nor line ends; a comma still
  // makes the field quoted.
  const std::string oddName = "run 7, 'cold'.dat", quotedOddName = oddName;
  const std::string lfName = "two,lines.dat";
#else
  // A comma and quotes, and a line end: the fields are quoted.
  const std::string oddName = "run 7, \"cold\".dat", quotedOddName = "run 7, \"\"cold\"\".dat";
  const std::string lfName = "two\nlines.dat";
#endif
  const std::string odd = dir / oddName;
  const std::string lf = dir / lfName;
  const std::string zero = dir / "zero.dat";
  const std::string negative = dir / "negative.dat";
  const std::string big = dir / "big.dat";
  WriteStamped(odd, RampFile(7, 0));
  WriteStamped(lf, RampFile(600, 0));
  WriteStamped(zero, RampFile(0, 2));
  WriteStamped(negative, RampFile(-5, 0));
  std::string bigBytes = SpectrumBytes(4106, 6, Le32(3));
  bigBytes.replace(10, 8, Le32(INT32_MAX) + Le32(INT32_MAX));  // channels 1 and 2
  WriteStamped(big, bigBytes);
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));

  const std::string quotedOdd = "\"" + dir.Path() + "/" + quotedOddName + "\"";
  const std::string quotedLf = "\"" + dir.Path() + "/" + lfName + "\"";
  const std::string bigEdge = std::to_string(ComputeUpperEdge([] {
    SpectrumRecord r{};
    r.words[0] = 3;
    r.words[1] = r.words[2] = INT32_MAX;
    return r;
  }()
                                                                  .words));

  // The report's fields for counts 1, 2, 3, ...: edges {1} and 3..6, so a
  // background of 3 * (1 + 4.5) / 2, an uncertainty of sqrt(6 + 1.5^2 *
  // (1 + 18/16)), and no peak. For counts 3, 4, 5, ...: 3 * (3 + 6.5) / 2 and
  // sqrt(12 + 1.5^2 * (3 + 26/16)). The two largest counts then zeros: half
  // the Area is net, its peak at channel 2 with half height at 1.5 and 2.5.
  // Then the net area and its uncertainty per second (none without a
  // positive duration), the time the file was written, and the detection
  // limits of s0^2 = background + 1.5^2 (SL/nL^2 + SR/nR^2): 8.25 + 2.25 *
  // (1 + 18/16), 14.25 + 2.25 * (3 + 26/16), 3 (2^31 - 1) / 2 + 2.25 (2^31 - 1).
  const std::string rampReport = ",8.25,-2.25,3.2834813841409245,,";
  const std::string rampLimits = ",5.937727943934519,14.58099934196445,";
  const std::string noRates = ",,," + kStampText;
  const CliRun run = Convert({"--csv", "--no-convert", "--summary", "3", "1", odd, dir / "short.dat", lf, zero,
                              negative, big, dir / "missing.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kRegionHeader +
                         quotedOdd + ",7,1126,1,1,3,3,6,0.857143" + rampReport +
                         ",-0.32142857142857145,0.46906876916298923," + kStampText + rampLimits +
                         "2.0829999059949214\n" + quotedLf + ",600,1126,1,1,3,3,6,0.01" + rampReport +
                         ",-0.00375,0.005472468973568207," + kStampText + rampLimits + "0.02430166556994075\n" + zero +
                         ",0,1128,1,3,3,5,12,,14.25,-2.25,4.733524057190372,," + noRates +
                         ",8.167530580906325,19.040604615908062,\n" + negative + ",-5,1126,1,1,3,3,6," + rampReport +
                         noRates + rampLimits + "\n" + big + ",3," + bigEdge +
                         ",1,2147483647,3,0,4294967294,1.43166e+09,3221225470.5,1073741823.5,95534.31582290209,2,1,"
                         "357913941.1666667,31844.771940967363," + kStampText +
                         ",147607.29560117185,295217.2967457978,98405.7655819326\n");
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "short.dat: The length of the file is not right! (4105 bytes; a spectrum file has 4106)\n" +
                         "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n");

  // --csv alone is --info --csv; the text files are written, their names not printed.
  const CliRun info = Convert({"--csv", zero, negative});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out, "file,duration_s,upper_edge\n" + zero + ",0,1128\n" + negative + ",-5,1126\n");
  EXPECT_TRUE(Exists(zero + ".0s.txt"));
  EXPECT_TRUE(Exists(negative + ".-5s.txt"));
  EXPECT_EQ(Convert({"--info", "--csv", "--no-convert", zero}).out,
            "file,duration_s,upper_edge\n" + zero + ",0,1128\n");

  // Every file refused: the header alone.
  const CliRun none = Convert({"--csv", "--summary", "1", "2", dir / "missing.dat"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, kRegionHeader);
}

// A locale whose decimal point is a comma, as in much of Europe.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ConvertCli, CsvNumbersIgnoreTheProcessLocale) {
  TempDir dir;
  WriteStamped(dir / "a.dat", RampFile(7, 0));
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const CliRun run = Convert({"--csv", "--no-convert", "--summary", "1", "3", dir / "a.dat"});
  std::locale::global(previous);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kRegionHeader +
                         dir / "a.dat,7,1126,1,1,3,3,6,0.857143,8.25,-2.25,3.2834813841409245,,,-0.32142857142857145,0.46906876916298923," +
                         kStampText + kRampLimits + "\n");
}

// A file whose text file (or picture) fails is a refused file: no row.
TEST(ConvertCli, CsvHasNoRowForAFileWhoseOutputFailed) {
  TempDir dir;
  WriteBytes(dir / "ro.dat", RampFile(7, 0));
  WriteBytes(dir / "ro.dat.7s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.7s.txt"));
  WriteBytes(dir / "ok.dat", RampFile(8, 0));
  const CliRun run = Convert({"--csv", dir / "ro.dat", dir / "ok.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "file,duration_s,upper_edge\n" + dir / "ok.dat,8,1126\n");
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "ro.dat.7s.txt: Unable to write file! (" + PermissionDenied() + ")\n");
}

TEST(ConvertCli, ReportIsCsvWithSummaryAndWritesNoTextFile) {
  TempDir dir;
  WriteStamped(dir / "a.dat", RampFile(7, 0));
  WriteBytes(dir / "b.dat", RampFile(0, 2));
  const CliRun csv = Convert({"--csv", "--no-convert", "--summary", "3", "1", dir / "a.dat", dir / "b.dat"});
  const CliRun report = Convert({"--report", "3", "1", dir / "a.dat", dir / "b.dat"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.out, csv.out);
  EXPECT_EQ(report.out.substr(0, kRegionHeader.size()), kRegionHeader);
  EXPECT_FALSE(Exists(dir / "a.dat.7s.txt"));
  EXPECT_FALSE(Exists(dir / "b.dat.0s.txt"));
  // --csv --summary still writes the text files, and stdout keeps only the table.
  const CliRun converted = Convert({"--csv", "--summary", "1", "3", dir / "a.dat"});
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.out, kRegionHeader + dir / "a.dat,7,1126,1,1,3,3,6,0.857143,8.25,-2.25,3.2834813841409245,,,-0.32142857142857145,0.46906876916298923," +
                         kStampText + kRampLimits + "\n");
  EXPECT_TRUE(Exists(dir / "a.dat.7s.txt"));
}

// Where no text file can be written (a read-only share), the report still
// gives every row.
TEST(ConvertCli, ReportWhereNothingCanBeWritten) {
  TempDir dir;
  WriteStamped(dir / "ro.dat", RampFile(7, 0));
  WriteBytes(dir / "ro.dat.7s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.7s.txt"));
  const CliRun run = Convert({"--report", "1", "3", dir / "ro.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kRegionHeader + dir / "ro.dat,7,1126,1,1,3,3,6,0.857143,8.25,-2.25,3.2834813841409245,,,-0.32142857142857145,0.46906876916298923," +
                         kStampText + kRampLimits + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir / "ro.dat.7s.txt"), "old");
}

TEST(ConvertCli, CsvWithStdoutIsBadUsage) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const CliRun run = Convert({"--csv", "--stdout", dir / "a.dat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--csv"), std::string::npos) << run.err;
  EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
}

// The own name a text file is named after, as the guards of --png see it:
// FILE.<duration>s.txt, the duration a whole number of up to 10 digits with
// an optional minus; on Windows in either case.
TEST(CliPaths, ATextFilesNameGivesItsSpectrumsOwnName) {
  const struct {
    const char16_t* name;
    const char16_t* from;  // "" for no text file's name
  } cases[] = {
      {u"x.dat.600s.txt", u"x.dat"},      {u"x.dat.-5s.txt", u"x.dat"},          {u"run.7.0s.txt", u"run.7"},
      {u"x.dat.2147483647s.txt", u"x.dat"}, {u"x.dat.12345678901s.txt", u""},    {u"x.dat.s.txt", u""},
      {u"x.dat.600.txt", u""},            {u"x.dat.600stxt", u""},               {u".600s.txt", u""},
      {u"x.dat.--5s.txt", u""},           {u"x.dat600s.txt", u""},               {u"s.txt", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert::ConvertedFrom(c.name), convert::FoldCase(c.from)) << ToUtf8(c.name);
  }
#ifdef _WIN32
  EXPECT_EQ(convert::ConvertedFrom(u"X.DAT.600S.TXT"), u"X.DAT");
  EXPECT_EQ(convert::FoldCase(u"Run7.dat"), convert::FoldCase(u"RUN7.Dat"));
#else
  EXPECT_EQ(convert::ConvertedFrom(u"X.DAT.600S.TXT"), u"");
  EXPECT_NE(convert::FoldCase(u"Run7.dat"), convert::FoldCase(u"RUN7.Dat"));
#endif
}

namespace {

// A triangle of net counts 10, 20, 10 at 201..203 on 10 a channel: between
// cursors 198 and 206 its centroid is 202 and its FWHM 2 channels.
std::string TriangleFile(std::int32_t duration) {
  return SpectrumFile(duration, [](int n) { return n >= 200 && n <= 204 ? 10 + 10 * (2 - std::abs(n - 202)) : 10; });
}

// The parts of a line between commas.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(',', start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The lines of a text, each without its LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Whole numbers are digits alone, and leading zeros pad them as a user may
// pad a column ("00005" is 5), as the window's Set Cursors box takes them;
// a sign, a space or a value out of range is still bad usage.
TEST(ConvertCli, WholeNumbersMayHaveLeadingZeros) {
  TempDir dir;
  WriteStamped(dir / "t.dat", TriangleFile(600));
  const CliRun plain = Convert({"--report", "198", "206", dir / "t.dat"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const CliRun padded = Convert({"--report", "00198", "0000000000206", dir / "t.dat"});
  EXPECT_EQ(padded.status, 0) << padded.err;
  EXPECT_EQ(padded.out, plain.out);

  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "plain.png", "--size", "97x61", "--cursors", "5,1024", dir / "t.dat"})
                .status,
            0);
  const CliRun picture = Convert(
      {"--no-convert", "--png", dir / "padded.png", "--size", "00097x0061", "--cursors", "00005,01024", dir / "t.dat"});
  EXPECT_EQ(picture.status, 0) << picture.err;
  EXPECT_EQ(ReadBytes(dir / "padded.png"), ReadBytes(dir / "plain.png"));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--report", "00000", "5", dir / "t.dat"}, {"--report", "+5", "7", dir / "t.dat"},
        {"--report", " 5", "7", dir / "t.dat"}, {"--report", "01025", "7", dir / "t.dat"},
        {"--report", "5", "99999999999999999999", dir / "t.dat"},
        {"--png", dir / "x.png", "--size", "04097x1", dir / "t.dat"}}) {
    const CliRun run = Convert(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
    EXPECT_EQ(run.out, "");
  }
}

// With --calib the table is the same table with the energies after mtime:
// E(198), E(206), E(202) and E(203) - E(201), worked out here for each
// calibration (coefficients of few binary digits, so every value is exact).
TEST(ConvertCli, CalibrationAppendsTheEnergyColumns) {
  TempDir dir;
  WriteStamped(dir / "t.dat", TriangleFile(600));
  WriteStamped(dir / "ramp.dat", RampFile(60, 0));
  const struct {
    const char* calibration;
    const char* triangle;  // the energies of the triangle's row
    const char* ramp;      // and of the ramp's, which has neither centroid nor width
  } cases[] = {
      // E(n) = 1.5 + 2n.
      {"1.5,2", ",397.5,413.5,405.5,4", ",397.5,413.5,,"},
      {"1.5,2,0", ",397.5,413.5,405.5,4", ",397.5,413.5,,"},
      {" +1.5 , 2e0 ", ",397.5,413.5,405.5,4", ",397.5,413.5,,"},
      // E(n) = 10 + n/2 + n^2/512: 109 + 39204/512, 113 + 42436/512,
      // 111 + 40804/512, and 1 + 808/512.
      {"10,0.5,0.001953125", ",185.5703125,195.8828125,190.6953125,2.578125",
       ",185.5703125,195.8828125,,"},
      {"1e1,.5,1.953125E-3", ",185.5703125,195.8828125,190.6953125,2.578125",
       ",185.5703125,195.8828125,,"},
      // A negative offset and a slope that falls but stays positive to 1024:
      // E(n) = -20 + 3n - n^2/1024; E(203) - E(201) = 6 - 808/1024.
      {"-20,3,-0.0009765625", ",535.71484375,556.55859375,546.15234375,5.2109375",
       ",535.71484375,556.55859375,,"},
  };
  const CliRun plain = Convert({"--report", "198", "206", dir / "t.dat", dir / "ramp.dat"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> lines = Lines(plain.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calibration);
    const CliRun run = Convert({"--report", "198", "206", "--calib", c.calibration, dir / "t.dat", dir / "ramp.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, lines[0] + ",left_keV,right_keV,centroid_keV,fwhm_keV\n" + lines[1] + c.triangle + "\n" +
                           lines[2] + c.ramp + "\n");
    // --csv --summary gives the same table, and still writes the text files.
    const CliRun csv = Convert({"--calib", c.calibration, "--csv", "--summary", "206", "198", dir / "t.dat", dir / "ramp.dat"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, run.out);
    EXPECT_TRUE(Exists(dir / "t.dat.600s.txt"));
    EXPECT_TRUE(Exists(dir / "ramp.dat.60s.txt"));
  }
}

namespace {

// The triangle 0, 10, 20, 10, 0 at 200..204 on `flat` counts a channel,
// with `line` counts more at 300: a line the room gives too.
std::string SampleFile(std::int32_t duration, std::int32_t flat, std::int32_t line) {
  return SpectrumFile(duration, [=](int n) {
    return flat + (n >= 200 && n <= 204 ? 10 * (2 - std::abs(n - 202)) : 0) + (n == 300 ? line : 0);
  });
}

// The room measured for 300 s: 2 counts a channel, 6 at 300.
std::string RoomFile(std::int32_t duration = 300) {
  return SpectrumFile(duration, [](int n) { return n == 300 ? 6 : 2; });
}

}  // namespace

// The report of the difference, the background scaled to each FILE's own
// time: k = 2 for 600 s, 1/2 for 150 s. Worked by hand: in 600 s the sample
// is 10 a channel with 8 more at 300, less 2 * 2 (2 * 6 at 300): d is 6 a
// channel and the triangle, the variances 10 + 4 * 2 = 18 a channel and the
// triangle's counts; in 150 s it is 1 a channel and 2 more at 300, less
// 1 (3): d is the triangle alone, the variances 1 + 2/4.
TEST(ConvertCli, BackgroundIsSubtractedScaledToEachFilesTime) {
  TempDir dir;
  WriteStamped(dir / "sample.dat", SampleFile(600, 10, 8));
  WriteStamped(dir / "short.dat", SampleFile(150, 1, 2));
  WriteBytes(dir / "room.dat", RoomFile());
  const CliRun run =
      Convert({"--report", "206", "198", "--background", dir / "room.dat", dir / "sample.dat", dir / "short.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The gross Area and its rate; background, net area, its sigma
  // sqrt(202 + 4.5^2 (72/16 + 72/16)) and the rest from d; the limits of
  // s0^2 = 54 + 182.25 + (2 + 4) 18; k * 18 counts of the room's, and k.
  // In 150 s: sigma sqrt(53.5 + 4.5^2 (6/16 + 6/16)), s0^2 = 15.1875 + 0.75 * 18.
  EXPECT_EQ(run.out,
            kRegionHeader.substr(0, kRegionHeader.size() - 1) + ",background_spectrum_area,background_spectrum_scale\n" +
                dir / "sample.dat,600,660,198,10,206,10,130,0.216667,54,40,19.60229578391266,202,2,0.06666666666666667,"
                      "0.03267049297318776," + kStampText + ",30.518573591705525,63.74269063750646,0.10623781772917744,36,2\n" +
                dir / "short.dat,150,165,198,1,206,1,49,0.326667,0,40,8.287792227125388,202,2,0.26666666666666666,"
                      "0.055251948180835925," + kStampText + ",8.809953339227294,20.32545013255,0.13550300088366665,9,0.5\n");
  EXPECT_FALSE(Exists(dir / "sample.dat.600s.txt"));

  // The room's line at 300 is a peak of the sample's counts, and nothing of the difference's.
  const std::vector<std::string> gross = Lines(Convert({"--report", "296", "304", dir / "sample.dat"}).out);
  const std::vector<std::string> less =
      Lines(Convert({"--report", "296", "304", "--background", dir / "room.dat", dir / "sample.dat"}).out);
  ASSERT_EQ(gross.size(), 2u);
  ASSERT_EQ(less.size(), 2u);
  EXPECT_EQ(Fields(gross[1])[10], "8");
  EXPECT_EQ(Fields(gross[1])[12], "300");
  EXPECT_EQ(Fields(less[1])[10], "0");
  EXPECT_EQ(Fields(less[1])[12], "");
  EXPECT_EQ(Fields(less[1])[7], Fields(gross[1])[7]);  // the same Area

  // --csv --summary gives the same table, with the keV columns last, and
  // writes the text files of the spectra as they are.
  const CliRun csv = Convert({"--csv", "--summary", "198", "206", "--calib", "0,2", "--background", dir / "room.dat",
                              dir / "sample.dat"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> table = Lines(csv.out);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0], Lines(run.out)[0] + ",left_keV,right_keV,centroid_keV,fwhm_keV");
  EXPECT_EQ(table[1], Lines(run.out)[1] + ",396,412,404,4");
  std::string listing;
  for (int n = 1; n <= 1024; ++n) {
    const int count = 10 + (n >= 200 && n <= 204 ? 10 * (2 - std::abs(n - 202)) : 0) + (n == 300 ? 8 : 0);
    listing += std::to_string(n) + "\t" + std::to_string(count) + "\r\n";
  }
  EXPECT_EQ(ReadBytes(dir / "sample.dat.600s.txt"), Utf16Le(listing));
}

// A background that cannot be used is bad usage, named with the reason,
// before anything is written; a FILE whose own time is not positive cannot
// take it: that file is refused, the others are done.
TEST(ConvertCli, BackgroundRefusals) {
  TempDir dir;
  WriteStamped(dir / "sample.dat", SampleFile(600, 10, 8));
  WriteBytes(dir / "room.dat", RoomFile());
  WriteBytes(dir / "short.dat", std::string(2048, '\0'));
  WriteBytes(dir / "still.dat", RoomFile(0));
  WriteBytes(dir / "backwards.dat", RoomFile(-5));
  // A spectrum at the name of the sample's text file.
  WriteBytes(dir / "sample.dat.600s.txt", RoomFile());
  const std::string named = "tavrin-convert: --background '" + dir.Path() + "/";
  const struct {
    const char* background;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {"missing.dat", {"--csv", "--summary", "1", "5"}, "missing.dat': Unable to open file!\n"},
      {"short.dat", {"--report", "1", "5"},
       "short.dat': The length of the file is not right! (2048 bytes; a spectrum file has 4106)\n"},
      {"still.dat", {"--csv", "--summary", "1", "5"}, "still.dat': its duration is 0 s: a background spectrum needs a positive one\n"},
      {"backwards.dat", {"--png", dir / "p.png"},
       "backwards.dat': its duration is -5 s: a background spectrum needs a positive one\n"},
      {"sample.dat.600s.txt", {"--csv", "--summary", "1", "5"},
       "sample.dat.600s.txt': the text file written for '" + dir / "sample.dat" + "' may replace it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.background);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--background", dir / c.background, dir / "sample.dat"});
    const CliRun run = Convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, named + c.err);
    EXPECT_FALSE(Exists(dir / "p.png"));
  }
  EXPECT_EQ(ReadBytes(dir / "sample.dat.600s.txt"), RoomFile());
  // Without a text file to write there, that background serves.
  EXPECT_EQ(Convert({"--report", "1", "5", "--background", dir / "sample.dat.600s.txt", dir / "sample.dat"}).status, 0);

  // Nothing to subtract it from, or a picture over it.
  const CliRun alone = Convert({"--background", dir / "room.dat", dir / "sample.dat"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "tavrin-convert: --background is for --report, --csv --summary, --peaks and --png\n"
                       "Try 'tavrin-convert --help' for more information.\n");
  const CliRun over = Convert({"--png", dir / "room.dat", "--background", dir / "room.dat", dir / "sample.dat"});
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.err.rfind("tavrin-convert: --png: the picture '" + dir / "room.dat" + "' would replace the input", 0), 0u)
      << over.err;
  EXPECT_EQ(ReadBytes(dir / "room.dat"), RoomFile());

  // FILEs of no time: their lines, no rows, no text files; the others done.
  WriteBytes(dir / "zero.dat", SampleFile(0, 10, 8));
  WriteBytes(dir / "negative.dat", SampleFile(-600, 10, 8));
  std::filesystem::remove(std::filesystem::u8path(dir / "sample.dat.600s.txt"));
  const CliRun some = Convert({"--csv", "--summary", "198", "206", "--background", dir / "room.dat", dir / "zero.dat",
                               dir / "sample.dat", dir / "negative.dat"});
  EXPECT_EQ(some.status, 1);
  const std::vector<std::string> rows = Lines(some.out);
  ASSERT_EQ(rows.size(), 2u) << some.out;
  EXPECT_EQ(rows[1].rfind(dir / "sample.dat,600,", 0), 0u);
  EXPECT_EQ(some.err, "tavrin-convert: " + dir / "zero.dat: its duration is 0 s: the background cannot be scaled to it\n" +
                          "tavrin-convert: " + dir / "negative.dat: its duration is -600 s: the background cannot be "
                                                    "scaled to it\n");
  EXPECT_TRUE(Exists(dir / "sample.dat.600s.txt"));
  EXPECT_FALSE(Exists(dir / "zero.dat.0s.txt"));
  EXPECT_FALSE(Exists(dir / "negative.dat.-600s.txt"));
}

// A calibration that cannot be used is bad usage: one line with what was
// given and why, and nothing written.
TEST(ConvertCli, RefusedCalibrationsWriteNothing) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / "spe")));
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const struct {
    const char* calibration;
    const char* why;
  } cases[] = {
      // Falling, or flat, from the start.
      {"1,-2", "the energy does not rise from channel 1 to 2"},
      {"5,0", "the energy does not rise from channel 1 to 2"},
      {"0,-1,0.01", "the energy does not rise from channel 1 to 2"},
      // Rising at first, turning over inside 1..1024: first at 1 - 1001/1000 < 0.
      {"0,1,-0.001", "the energy does not rise from channel 500 to 501"},
      // Rising exactly, but not in doubles: the last step is lost beside
      // 10,000 keV, every step of 1 keV beside 1e20 keV.
      {"10000,1,-0.0004885197850512945", "the energy does not rise from channel 1023 to 1024"},
      {"1e20,1", "the energy does not rise from channel 1 to 2"},
      // Non-finite.
      {"nan,1", "a coefficient is not a finite number"},
      {"0,inf", "a coefficient is not a finite number"},
      {"0,1,-infinity", "a coefficient is not a finite number"},
      {"0,1,1e308", "the energy is not a finite number over channels 1 to 1024"},
      // Malformed.
      {"1", "it needs two or three numbers, A0,A1[,A2]"},
      {"1,2,3,4", "it needs two or three numbers, A0,A1[,A2]"},
      {"", "it needs two or three numbers, A0,A1[,A2]"},
      {"1;2", "it needs two or three numbers, A0,A1[,A2]"},
      {"1,,2", "a1 is not a number: \"\""},
      {"x,1", "a0 is not a number: \"x\""},
      {"0x1,2", "a0 is not a number: \"0x1\""},
      {"1,2 keV", "a1 is not a number: \"2 keV\""},
      {"1,2,1e999", "a2 is out of range: \"1e999\""},
      {"1,+-2", "a1 is not a number: \"+-2\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calibration);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--calib", c.calibration, "--csv", "--summary", "1", "5", dir / "a.dat"},
          std::vector<std::string>{"--spe", dir / "spe", dir / "a.dat", "--calib", c.calibration}}) {
      const CliRun run = Convert(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string("tavrin-convert: --calib '") + c.calibration + "': " + c.why + "\n");
      EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
      EXPECT_FALSE(Exists(dir / "spe/a.dat.spe"));
    }
  }
}

TEST(ConvertCli, CalibrationUsageErrorsWriteNothing) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const std::string file = dir / "a.dat";
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{file, "--report", "1", "5", "--calib"}, "--calib needs A0,A1[,A2]"},
      // Nothing would use it.
      {{"--calib", "1,2", file}, "--calib is for --report, --csv --summary, --peaks, --spe and --reference-lines"},
      {{"--calib", "1,2", "--summary", "1", "5", file}, "--calib is for"},
      {{"--calib", "1,2", "--csv", file}, "--calib is for"},
      {{"--calib", "1,2", "--info", "--no-convert", file}, "--calib is for"},
      {{"--calib", "1,2", "--sum", dir / "sum.dat", file}, "--calib is for"},
      {{"--fit-calib"}, "--fit-calib needs CH=KEV,CH=KEV[,...]"},
      {{"--fit-calib", "1=1,2=2", file}, "--fit-calib takes its points alone"},
      {{"--report", "1", "5", "--fit-calib", "1=1,2=2"}, "--fit-calib takes its points alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(std::string("tavrin-convert: ") + c.says, 0), 0u) << run.err;
    EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
    EXPECT_FALSE(Exists(dir / "sum.dat"));
  }
}

namespace {

// The fit of least squares through `points`, worked out apart from the
// program's: the normal equations of 1, m, m^2 in long double, with m the
// channel less the points' mean channel so that they stay well
// conditioned, solved by Cramer's rule, then moved back to the channel
// n = m + mean.
std::array<long double, 3> NormalEquationsFit(const std::vector<std::pair<double, double>>& points) {
  long double mean = 0;
  for (const auto& point : points) mean += point.first;
  mean /= static_cast<long double>(points.size());
  long double s[5] = {0, 0, 0, 0, 0};  // sums of m^k
  long double t[3] = {0, 0, 0};        // sums of E m^k
  for (const auto& [channel, energy] : points) {
    const long double m = static_cast<long double>(channel) - mean;
    long double power = 1;
    for (int k = 0; k < 5; ++k) {
      s[k] += power;
      if (k < 3) t[k] += power * energy;
      power *= m;
    }
  }
  const auto det = [](long double a, long double b, long double c, long double d, long double e, long double f,
                      long double g, long double h, long double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const long double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  const long double c0 = det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
  const long double c1 = det(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
  const long double c2 = det(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
  // c0 + c1 (n - mean) + c2 (n - mean)^2.
  return {c0 - mean * c1 + mean * mean * c2, c1 - 2 * mean * c2, c2};
}

// "CH=KEV,..." with each number as the shortest decimal that reads back.
std::string PointsText(const std::vector<std::pair<double, double>>& points) {
  std::string text;
  const auto append = [&text](double value) {
    char digits[32];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  for (const auto& [channel, energy] : points) {
    if (!text.empty()) text.push_back(',');
    append(channel);
    text.push_back('=');
    append(energy);
  }
  return text;
}

}  // namespace

// --fit-calib prints A0,A1,A2 that --calib takes; checked by the energies it
// gives over the channels against calibrations worked out here.
TEST(ConvertCli, FitCalibrationThroughTwoThreeAndMorePoints) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> points;
    std::array<long double, 3> want;  // empty name: by the normal equations
  } cases[] = {
      // Two points: the line through them, A2 exactly 0.
      {"line", {{100, 50}, {300, 150}}, {0, 0.5L, 0}},
      {"line, points given right to left", {{662.5, 661.657}, {120.25, 121.78}},
       {121.78L - 120.25L * (661.657L - 121.78L) / (662.5L - 120.25L), (661.657L - 121.78L) / (662.5L - 120.25L), 0}},
      // Three points of E = 2 + n/2 + n^2/10^4: the quadratic through them.
      {"three on a quadratic", {{100, 53}, {500, 277}, {900, 533}}, {2, 0.5L, 0.0001L}},
      {"three, one channel fractional", {{100.5, 2 + 50.25 + 1.010025}, {500, 277}, {1024, 2 + 512 + 104.8576}},
       {2, 0.5L, 0.0001L}},
      // Four on the same quadratic: least squares finds it exactly.
      {"four on a quadratic", {{10, 7.01}, {300, 161}, {640, 362.96}, {1000, 602}}, {2, 0.5L, 0.0001L}},
      // Points off any quadratic: the normal equations' answer.
      {"", {{120, 60.3}, {340, 172.1}, {560, 283.2}, {780, 396.0}, {1000, 509.5}}, {}},
      {"", {{59.5, 26.3}, {122, 59.5}, {344.3, 176.2}, {661.7, 344.6}, {778.9, 406.4}, {964.1, 504.8}}, {}},
      {"", {{1, 3}, {2, 4.6}, {3, 6.1}, {4, 7.75}}, {}},
  };
  for (const auto& c : cases) {
    const std::string points = PointsText(c.points);
    SCOPED_TRACE(points);
    const std::array<long double, 3> want = *c.name ? c.want : NormalEquationsFit(c.points);
    const CliRun run = Convert({"--fit-calib", points});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    ASSERT_EQ(run.out.back(), '\n');
    const std::vector<std::string> fields = Fields(lines[0]);
    ASSERT_EQ(fields.size(), 3u) << run.out;
    std::array<long double, 3> got{};
    for (std::size_t k = 0; k < 3; ++k) {
      std::istringstream in(fields[k]);
      in.imbue(std::locale::classic());
      double value = 0;
      in >> value;
      ASSERT_TRUE(in && in.eof()) << fields[k];
      got[k] = value;
    }
    if (c.points.size() == 2) {
      EXPECT_EQ(fields[2], "0");
    }
    // Three channels settle a quadratic: compare the energies over 1..1024.
    for (const long double n : {1.0L, 256.0L, 512.0L, 768.0L, 1024.0L}) {
      const long double e = want[0] + want[1] * n + want[2] * n * n;
      EXPECT_NEAR(static_cast<double>(got[0] + got[1] * n + got[2] * n * n), static_cast<double>(e),
                  1e-9 * (1 + std::fabs(static_cast<double>(e))))
          << "channel " << static_cast<double>(n);
    }
    // Each point's residual on stderr, in the order given: the fit's energy
    // less the point's, to 0.001 keV.
    const std::vector<std::string> residuals = Lines(run.err);
    ASSERT_EQ(residuals.size(), c.points.size()) << run.err;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const auto [channel, energy] = c.points[i];
      const std::string head = "tavrin-convert: residual at " + PointsText({c.points[i]}) + ": ";
      ASSERT_EQ(residuals[i].rfind(head, 0), 0u) << residuals[i];
      const std::string value = residuals[i].substr(head.size());
      ASSERT_GE(value.size(), 9u) << residuals[i];
      EXPECT_EQ(value.substr(value.size() - 4), " keV");
      EXPECT_EQ(value[value.size() - 8], '.') << "three decimals: " << value;
      const long double fitted = want[0] + want[1] * channel + want[2] * channel * channel;
      EXPECT_NEAR(std::stod(value), static_cast<double>(fitted - energy), 0.0005 + 1e-9 * std::fabs(energy)) << value;
    }
    // And --calib takes what it printed.
    TempDir dir;
    WriteBytes(dir / "a.dat", RampFile(1, 0));
    const CliRun report = Convert({"--report", "1", "5", "--calib", lines[0], dir / "a.dat"});
    EXPECT_EQ(report.status, 0) << report.err;
  }
}

// A mistyped peak stands out by its residual: seven points of E = 0.5 +
// 2.9 n, 400's typed 1106.5 for 1160.5. The quadratic of least squares
// (the normal equations' above) misses it by 36 keV, the others by 15.4 at
// the most.
TEST(ConvertCli, FitCalibrationShowsAMistypedPeak) {
  const std::vector<std::pair<double, double>> points = {{100, 290.5},  {200, 580.5},  {300, 870.5}, {400, 1106.5},
                                                         {500, 1450.5}, {600, 1740.5}, {700, 2030.5}};
  const std::array<long double, 3> want = NormalEquationsFit(points);
  const CliRun run = Convert({"--fit-calib", PointsText(points)});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (const auto& [channel, energy] : points) {
    const long double r = want[0] + want[1] * channel + want[2] * channel * channel - energy;
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", static_cast<double>(r));
    expected += "tavrin-convert: residual at " + PointsText({{channel, energy}}) + ": " + value + " keV\n";
  }
  EXPECT_EQ(run.err, expected);
  EXPECT_NE(run.err.find("residual at 400=1106.5: 36.000 keV\n"), std::string::npos) << run.err;
}

namespace {

// A stream buffer that holds what is written until it is flushed, as
// standard output does, and then adds it to `shared`, where standard error's
// lines go at once: the order a terminal shows them in.
class HeldUntilFlushed : public std::stringbuf {
 public:
  explicit HeldUntilFlushed(std::string& shared) : m_shared(shared) {}

 protected:
  int sync() override {
    m_shared += str();
    str("");
    return 0;
  }

 private:
  std::string& m_shared;
};

class Immediate : public std::streambuf {
 public:
  explicit Immediate(std::string& shared) : m_shared(shared) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) m_shared.push_back(static_cast<char>(c));
    return c;
  }

 private:
  std::string& m_shared;
};

}  // namespace

// On a terminal, where both meet, the calibration comes first.
TEST(ConvertCli, FitCalibrationPrintsTheCalibrationBeforeTheResiduals) {
  std::string terminal;
  HeldUntilFlushed held(terminal);
  Immediate immediate(terminal);
  std::ostream out(&held);
  std::ostream err(&immediate);
  ASSERT_EQ(RunConvert(std::vector<std::string>{"--fit-calib", "100=50,300=150"}, out, err, false), 0);
  EXPECT_EQ(terminal,
            "0,0.5,0\ntavrin-convert: residual at 100=50: 0.000 keV\ntavrin-convert: residual at 300=150: 0.000 keV\n");
}

TEST(ConvertCli, FitCalibrationRefusals) {
  const struct {
    const char* points;
    const char* why;
  } cases[] = {
      {"100=50", "a fit needs at least two points"},
      {"100=50,100=60", "a channel is given twice"},
      {"100=50,300=150,100.0=51", "a channel is given twice"},
      // Falling, and a quadratic that turns over inside 1..1024.
      {"100=50,300=40", "the fitted calibration cannot be used: the energy does not rise from channel 1 to 2"},
      // Its step a1 + a2 (2n + 1), with a1 = 0.85625 and a2 = -0.00059375,
      // first fails at n = 721 (2n + 1 >= 1442.1).
      {"100=100,500=300,900=310",
       "the fitted calibration cannot be used: the energy does not rise from channel 721 to 722"},
      // Two places only, 1e-13 apart at 500: no curvature can be told.
      {"500=1000,500.0000000000001=1000,500.0000000000002=1000,900=1800",
       "the points do not determine a calibration"},
      // Malformed points.
      {"", "\"\" is not CHANNEL=KEV with two finite numbers"},
      {"100=50,", "\"\" is not CHANNEL=KEV with two finite numbers"},
      {"100:50,200=60", "\"100:50\" is not CHANNEL=KEV with two finite numbers"},
      {"100=50,200=inf", "\"200=inf\" is not CHANNEL=KEV with two finite numbers"},
      {"100=50,x=60", "\"x=60\" is not CHANNEL=KEV with two finite numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const CliRun run = Convert({"--fit-calib", c.points});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("tavrin-convert: --fit-calib '") + c.points + "': " + c.why + "\n");
  }
}

// A typed value comes back quoted as a name on a terminal is, value and
// reason alike, wherever stderr goes: no byte of it reaches a terminal as a
// command (here the sequence that retitles it, and one that clears it).
TEST(ConvertCli, TypedValuesAreEchoedQuoted) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(1, 0));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--calib", "0,1\x1B]0;PWN\a", "--report", "1", "2", dir / "a.dat"},
       "tavrin-convert: --calib '$'0,1\\e]0;PWN\\a'': $'a1 is not a number: \"1\\e]0;PWN\\a\"'\n"},
      {{"--fit-calib", "1=2,3=\x1B[2J"},
       "tavrin-convert: --fit-calib '$'1=2,3=\\e[2J'': $'\"3=\\e[2J\" is not CHANNEL=KEV with two finite numbers'\n"},
  };
  for (const auto& c : cases) {
    for (const bool terminal : {false, true}) {
      std::ostringstream out, err;
      EXPECT_EQ(RunConvert(c.args, out, err, false, false, convert::Terminals{terminal, terminal}), 2);
      EXPECT_EQ(out.str(), "");
      EXPECT_EQ(err.str(), c.err);
    }
  }
}
