// The calibration file: its exact text, every coefficient read back to the
// same double, what the reader takes besides and what it refuses (with the
// coefficient at fault), and the file itself written whole and read back.
#include "tavrin/calibration_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tavrin/file.h"
#include "test_support.h"

using namespace tavrin;

namespace {

bool SameBits(const Calibration& a, const Calibration& b) {
  return std::signbit(a.a0) == std::signbit(b.a0) && a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2;
}

}  // namespace

TEST(CalibrationFile, TextIsTheFirstLineThenEachCoefficientsShortestNumber) {
  EXPECT_EQ(CalibrationFileText({-1.25, 0.2913, 1e-7}), "tavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07\n");
  const Calibration cases[] = {
      {0.1 + 0.2, 2.0 / 3.0, -2.5e-8},
      {-0.0, 1, 0},
      {0.810019837688825, 2.8975435627179165, 3.982915178254653e-06},
      {-1e300, 1e297, 0},
      {0, 1, std::numeric_limits<double>::denorm_min()},
  };
  for (const Calibration& c : cases) {
    const std::string text = CalibrationFileText(c);
    SCOPED_TRACE(text);
    const Result<Calibration> read = ParseCalibrationFile(text);
    ASSERT_TRUE(read) << read.Why();
    EXPECT_TRUE(SameBits(*read, c));
  }
}

TEST(CalibrationFile, ReadsWhatEditorsMakeOfIt) {
  const char* texts[] = {
      "tavrin-calibration 1\r\na0 = -1.25\r\na1 = 0.2913\r\na2 = 1e-07\r\n",  // CR LF
      "\xEF\xBB\xBFtavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07\n",  // a byte order mark
      "tavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07",  // no last line end
      "tavrin-calibration 1\na0=-1.25\n\ta1 =\t0.2913 \n a2= +1E-7\n\n \n",  // spacing, blank lines after
      "tavrin-calibration 1\na0 = -1.250\na1 = 2.913e-1\na2 = 0.0000001\n",  // other spellings
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Result<Calibration> read = ParseCalibrationFile(text);
    ASSERT_TRUE(read) << read.Why();
    EXPECT_TRUE(SameBits(*read, {-1.25, 0.2913, 1e-7}));
  }
}

TEST(CalibrationFile, RefusesAnythingElseNamingTheLineAndTheCoefficient) {
  const std::string good = "tavrin-calibration 1\na0 = 0\na1 = 1\na2 = 0\n";
  const struct {
    std::string text;
    const char* why;
    int part;
  } cases[] = {
      {"", "it is not a calibration file: its first line is not \"tavrin-calibration 1\"", -1},
      {"tavrin-calibration 2\na0 = 0\na1 = 1\na2 = 0\n", "it is not a calibration file", -1},
      {"tavrin-calibration 1 \na0 = 0\na1 = 1\na2 = 0\n", "it is not a calibration file", -1},
      {"0,1,0\n", "it is not a calibration file", -1},
      {"\xFF\xFEt\0a", "it is not a calibration file", -1},
      {"tavrin-calibration 1\n", "it ends before a0 (line 2)", 0},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\n", "it ends before a2 (line 4)", 2},
      {"tavrin-calibration 1\na0 = 0\n\na1 = 1\na2 = 0\n", "it ends before a1 (line 3)", 1},
      {"tavrin-calibration 1\na1 = 1\na0 = 0\na2 = 0\n", "line 2 is not \"a0 = NUMBER\"", 0},
      {"tavrin-calibration 1\na0 = 0\na1 1\na2 = 0\n", "line 3 is not \"a1 = NUMBER\"", 1},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\nA2 = 0\n", "line 4 is not \"a2 = NUMBER\"", 2},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\na2 =\n", "a2 is not a number (line 4)", 2},
      {"tavrin-calibration 1\na0 = 0\na1 = 1,5\na2 = 0\n", "a1 is not a number (line 3)", 1},
      {"tavrin-calibration 1\na0 = 0\na1 = 1 = 2\na2 = 0\n", "a1 is not a number (line 3)", 1},
      {std::string("tavrin-calibration 1\na0 = 0\na1 = 1\0\na2 = 0\n", 40), "a1 is not a number (line 3)", 1},
      {"tavrin-calibration 1\na0 = 1e999\na1 = 1\na2 = 0\n", "a0 is out of range (line 2)", 0},
      {good + "a3 = 0\n", "there is more after a2 (line 5)", -1},
      {good + "\n\nx", "there is more after a2 (line 7)", -1},
      // What CheckCalibration refuses, as it says it.
      {"tavrin-calibration 1\na0 = nan\na1 = 1\na2 = 0\n", "a coefficient is not a finite number", 0},
      {"tavrin-calibration 1\na0 = 0\na1 = 1\na2 = -0.001\n", "the energy does not rise from channel 500 to 501", 2},
      {"tavrin-calibration 1\na0 = 0\na1 = -1\na2 = 0\n", "the energy does not rise from channel 1 to 2", 1},
      // Longer than any calibration file, even if only by blank lines.
      {good + std::string(kMaxCalibrationFileSize + 1 - good.size(), '\n'), "it is longer than a calibration file", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const Result<Calibration> read = ParseCalibrationFile(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.Why().substr(0, std::string(c.why).size()), c.why) << read.Why();
    EXPECT_EQ(read.Fault().part, c.part) << read.Why();
  }
  // At the limit, blank lines after a2 are still read.
  EXPECT_TRUE(ParseCalibrationFile(good + std::string(kMaxCalibrationFileSize - good.size(), '\n')));
}

TEST(CalibrationFile, WrittenWholeOverTheOldAndReadBack) {
  TempDir dir;
  const std::string path = dir / "detector.calib";
  WriteBytes(path, std::string(5000, 'x'));
  const Calibration calibration{0.810019837688825, 2.8975435627179165, 3.982915178254653e-06};
  WriteCalibrationFile(calibration, U16(path));
  EXPECT_EQ(ReadBytes(path), CalibrationFileText(calibration));
  const Result<Calibration> read = ReadCalibrationFile(U16(path));
  ASSERT_TRUE(read) << read.Why();
  EXPECT_TRUE(SameBits(*read, calibration));

  // A file too long is refused by its length, whatever it starts with.
  WriteBytes(path, CalibrationFileText(calibration) + std::string(1 << 20, '\n'));
  const Result<Calibration> tooLong = ReadCalibrationFile(U16(path));
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.Why(), "it is longer than a calibration file (4096 bytes at most)");
}

TEST(CalibrationFile, AFileThatCannotBeOpenedThrowsNamingIt) {
  TempDir dir;
  const std::u16string missing = U16(dir / "missing.calib");
  try {
    (void)ReadCalibrationFile(missing);
    ADD_FAILURE() << "read a missing file";
  } catch (const FileException& e) {
    EXPECT_EQ(e.FileName(), missing);
    EXPECT_EQ(e.Cause().rfind("Cannot open for reading: ", 0), 0u) << e.Cause();
  }
  const std::u16string nowhere = U16(dir / "no-folder/x.calib");
  try {
    WriteCalibrationFile({0, 1, 0}, nowhere);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const FileException& e) {
    EXPECT_EQ(e.FileName(), nowhere);
    EXPECT_EQ(e.Cause().rfind("Cannot open for writing: ", 0), 0u) << e.Cause();
  }
  EXPECT_FALSE(Exists(dir / "no-folder"));
}
