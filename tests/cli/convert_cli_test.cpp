#include "cli/convert_cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/version.h"
#include "test_support.h"

using namespace tavrin;

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun Convert(const std::vector<std::string>& args, bool progress = false) {
  std::ostringstream out, err;
  const int status = RunConvert(args, out, err, progress);
  return {status, out.str(), err.str()};
}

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
  ASSERT_EQ(chmod((dir / "ro.dat.7s.txt").c_str(), 0444), 0);
  const CliRun run = Convert({dir / "missing.dat", dir / "short.dat", dir / "ro.dat", dir / "good.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir / "good.dat.10s.txt\n");
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n" +
                         "tavrin-convert: " + dir / "short.dat: The length of the file is not right!\n" +
                         "tavrin-convert: " + dir / "ro.dat.7s.txt: Unable to write file!\n");
  EXPECT_EQ(ReadBytes(dir / "ro.dat.7s.txt"), "old");
  EXPECT_TRUE(Exists(dir / "good.dat.10s.txt"));
}

TEST(ConvertCli, AnOsErrorNamesTheFileAndTheCause) {
  TempDir dir;
  WriteBytes(dir / "a.dat", RampFile(3, 0));
  ASSERT_EQ(symlink("/dev/full", (dir / "a.dat.3s.txt").c_str()), 0);
  const CliRun run = Convert({dir / "a.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "a.dat.3s.txt: No space left on device\n");
}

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
  };
  for (const auto& args : cases) {
    const CliRun run = Convert(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("tavrin-convert: "), std::string::npos);
    EXPECT_FALSE(Exists(dir / "a.dat.1s.txt"));
  }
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
  EXPECT_NE(two.err.find("\rtavrin-convert: 2/2"), std::string::npos);
  EXPECT_NE(two.err.find("\r\033[Ktavrin-convert: " + dir / "missing: Unable to open file!\n"), std::string::npos);
  EXPECT_EQ(two.err.substr(two.err.size() - 4), "\r\033[K");
}
