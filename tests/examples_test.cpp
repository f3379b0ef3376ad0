#include <gtest/gtest.h>

#include "example_spectra.h"
#include "tavrin/calibration.h"
#include "tavrin/region_report.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

// The bundled examples are exactly what the generator makes, and load.
TEST(BundledExamples, MatchTheGeneratorAndLoad) {
  ASSERT_FALSE(BundledExamples().empty());
  for (const ExampleSpectrum& example : BundledExamples()) {
    const std::string path = std::string(TAVRIN_EXAMPLES_DIR) + "/" + example.fileName;
    const auto words = GenerateWords(example);
    EXPECT_EQ(ReadBytes(path), EncodeSpectrumFile(words)) << path;
    SpectrumRecord record{};
    ASSERT_EQ(LoadSpectrumFile(U16(path), record), LoadOutcome::Loaded) << path;
    EXPECT_EQ(record.words[0], example.duration);
    EXPECT_GT(record.upperEdge, 0);
    for (std::size_t n = 0; n < words.size(); ++n) ASSERT_EQ(record.words[n], words[n]);
  }
}

// The README's worked example of the region report is what the core gives
// for the bundled file.
TEST(BundledExamples, ReadmeRegionReportExampleIsCurrent) {
  SpectrumRecord record{};
  ASSERT_EQ(LoadSpectrumFile(U16(std::string(TAVRIN_EXAMPLES_DIR) + "/single-peak.dat"), record), LoadOutcome::Loaded);
  const std::string header = ReportHeader(ReportColumns::WithRegion, ',');
  std::string row = "single-peak.dat";
  // The example's file as the acquisition left it, at 06:14:02 UTC.
  AppendReportFields(row, ReportColumns::WithRegion, ',', 300, 362, record, 1795155242);
  const std::string readme = ReadBytes(TAVRIN_README);
  const std::string example = "$ tavrin-convert --no-convert --report 300 362 single-peak.dat\n" + header + "\n" + row + "\n";
  EXPECT_NE(readme.find(example), std::string::npos) << "expected in README.md:\n" << example;
}

// The README's example in keV: the fit it shows is what the program prints,
// and the report with its calibration what the core gives.
TEST(BundledExamples, ReadmeEnergyExamplesAreCurrent) {
  const std::string readme = ReadBytes(TAVRIN_README);
  const char* const points = "228.0=661.657,404.4=1173.228,459.3=1332.492";
  const Result<std::vector<CalibrationPoint>> read = ParseCalibrationPoints(points);
  ASSERT_TRUE(read) << read.Why();
  const Result<Calibration> fitted = FitCalibration(*read);
  ASSERT_TRUE(fitted) << fitted.Why();
  const std::string fit = std::string("$ tavrin-convert --fit-calib ") + points + "\n" + FormatCalibration(*fitted) + "\n";
  EXPECT_NE(readme.find(fit), std::string::npos) << "expected in README.md:\n" << fit;

  SpectrumRecord record{};
  ASSERT_EQ(LoadSpectrumFile(U16(std::string(TAVRIN_EXAMPLES_DIR) + "/single-peak.dat"), record), LoadOutcome::Loaded);
  const Calibration calibration{0.5, 2.9, 0};
  std::string row = "single-peak.dat";
  AppendReportFields(row, ReportColumns::WithRegion, ',', 300, 362, record, 1795155242, &calibration);
  const std::string example = "$ tavrin-convert --no-convert --report 300 362 --calib 0.5,2.9 single-peak.dat\n" +
                              ReportHeader(ReportColumns::WithRegion, ',', &calibration) + "\n" + row + "\n";
  EXPECT_NE(readme.find(example), std::string::npos) << "expected in README.md:\n" << example;
}
