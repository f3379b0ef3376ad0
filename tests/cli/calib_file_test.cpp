// tavrin-convert --calib-file: the calibration file gives the report and the
// SPE files exactly what --calib gives them with its numbers, and a file
// that cannot be used, or the option where it cannot go, is bad usage that
// writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "tavrin/file.h"
#include "test_support.h"

namespace {

// 1, 2, ..., with a peak of 400 counts over channels 200..204.
std::string Spectrum() {
  return SpectrumFile(600, [](int n) { return n / 4 + (n >= 200 && n <= 204 ? 400 - 100 * std::abs(n - 202) : 0); });
}

}  // namespace

TEST(CalibFile, GivesWhatCalibGivesWithItsNumbers) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum());
  for (const std::string spe : {"by-numbers", "by-file"}) {
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / spe)));
  }
  const struct {
    const char* numbers;
    const char* file;
  } cases[] = {
      {"10,0.5,0.001953125", "tavrin-calibration 1\na0 = 10\na1 = 0.5\na2 = 0.001953125\n"},
      {"0.810019837688825,2.8975435627179165,3.982915178254653e-06",
       "tavrin-calibration 1\r\na0 = 0.810019837688825\r\na1 = 2.8975435627179165\r\na2 = 3.982915178254653e-06\r\n"},
      {"-1.5,2.9", "tavrin-calibration 1\na0=-1.5\na1=2.9\na2=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers);
    WriteBytes(dir / "detector.calib", c.file);
    const CliRun numbers = Convert({"--report", "190", "215", "--calib", c.numbers, "--spe", dir / "by-numbers", dir / "a.dat"});
    const CliRun file =
        Convert({"--report", "190", "215", "--calib-file", dir / "detector.calib", "--spe", dir / "by-file", dir / "a.dat"});
    ASSERT_EQ(numbers.status, 0) << numbers.err;
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.err, "");
    EXPECT_NE(numbers.out.find("centroid_keV"), std::string::npos);
    EXPECT_EQ(file.out, numbers.out);
    EXPECT_EQ(ReadBytes(dir / "by-file/a.dat.spe"), ReadBytes(dir / "by-numbers/a.dat.spe"));
    // --csv --summary takes it as well.
    const CliRun csv = Convert({"--no-convert", "--csv", "--summary", "215", "190", "--calib-file", dir / "detector.calib", dir / "a.dat"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, numbers.out);
    // And the peak table's energies and nuclides.
    const CliRun peaksByNumbers = Convert({"--peaks", "--calib", c.numbers, dir / "a.dat"});
    const CliRun peaksByFile = Convert({"--peaks", "--calib-file", dir / "detector.calib", dir / "a.dat"});
    ASSERT_EQ(peaksByNumbers.status, 0) << peaksByNumbers.err;
    EXPECT_NE(peaksByNumbers.out.find("centroid_keV"), std::string::npos);
    EXPECT_NE(peaksByNumbers.out.find("a.dat,1,190,214,"), std::string::npos) << peaksByNumbers.out;
    EXPECT_EQ(peaksByFile.out, peaksByNumbers.out);
    // And the reference lines of a picture.
    const CliRun pictureByNumbers = Convert(
        {"--no-convert", "--png", dir / "n.png", "--calib", c.numbers, "--reference-lines", "Cs-137,Co-60", dir / "a.dat"});
    const CliRun pictureByFile = Convert({"--no-convert", "--png", dir / "f.png", "--calib-file", dir / "detector.calib",
                                          "--reference-lines", "Cs-137,Co-60", dir / "a.dat"});
    ASSERT_EQ(pictureByNumbers.status, 0) << pictureByNumbers.err;
    EXPECT_EQ(pictureByFile.status, 0) << pictureByFile.err;
    EXPECT_EQ(ReadBytes(dir / "f.png"), ReadBytes(dir / "n.png"));
  }
}

TEST(CalibFile, AFileThatCannotBeUsedIsBadUsageNamingItAndWhy) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum());
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / "spe")));
  const std::string calib = dir / "x.calib";
  const struct {
    const char* bytes;  // nullptr: no file there
    std::string why;
  } cases[] = {
      {nullptr, "Cannot open for reading: " + tavrin::SystemFileError(
#ifdef _WIN32
                                                   2  // ERROR_FILE_NOT_FOUND
#else
                                                   ENOENT
#endif
                                                   ).message()},
      {"", "it is not a calibration file: its first line is not \"tavrin-calibration 1\""},
      {"-1.25,0.2913,1e-7\n", "it is not a calibration file: its first line is not \"tavrin-calibration 1\""},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\n", "it ends before a2 (line 4)"},
      {"tavrin-calibration 1\na0 = 0\na1 = 0,5\na2 = 0\n", "a1 is not a number (line 3)"},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\na2 = -0.001\n", "the energy does not rise from channel 500 to 501"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(std::filesystem::u8path(calib));
    if (c.bytes != nullptr) WriteBytes(calib, c.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--calib-file", calib, "--csv", "--summary", "1", "5", dir / "a.dat"},
          std::vector<std::string>{"--spe", dir / "spe", dir / "a.dat", "--calib-file", calib}}) {
      const CliRun run = Convert(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "tavrin-convert: --calib-file '" + calib + "': " + c.why + "\n");
      EXPECT_FALSE(Exists(dir / "a.dat.600s.txt"));
      EXPECT_FALSE(Exists(dir / "spe/a.dat.spe"));
    }
  }
}

TEST(CalibFile, WhereItCannotGoIsBadUsage) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum());
  const std::string file = dir / "a.dat";
  const std::string calib = dir / "c.calib";
  WriteBytes(calib, "tavrin-calibration 1\na0 = 0\na1 = 1\na2 = 0\n");
  const std::string both = "--calib and --calib-file each give the calibration: give one of them";
  ExpectBadUsages(
      {
          {{file, "--report", "1", "5", "--calib-file"}, "--calib-file needs a calibration file\nTry"},
          {{"--calib-file", calib, file}, "--calib-file is for --report, --csv --summary, --peaks, --spe and --reference-lines\nTry"},
          {{"--calib-file", calib, "--info", "--no-convert", file}, "--calib-file is for"},
          {{"--calib-file", calib, "--sum", dir / "sum.dat", file}, "--calib-file is for"},
          {{"--report", "1", "5", "--calib", "0,1", "--calib-file", calib, file}, both},
          {{"--calib-file", calib, "--report", "1", "5", "--calib", "0,1", file}, both},
          {{"--report", "1", "5", "--calib-file", calib, "--calib-file", calib, file}, "--calib-file can be given only once"},
          // Both is bad usage even when the file could not be read.
          {{"--report", "1", "5", "--calib", "0,1", "--calib-file", dir / "missing", file}, both},
      },
      [&] {
        EXPECT_FALSE(Exists(dir / "a.dat.600s.txt"));
        EXPECT_FALSE(Exists(dir / "sum.dat"));
      });
}
