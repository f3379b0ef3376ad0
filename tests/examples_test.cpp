#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "cli/convert_cli.h"
#include "example_spectra.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/calibration_file.h"
#include "tavrin/peak_search.h"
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

namespace {

// The text of a page under docs/.
std::string Page(const std::string& name) { return ReadBytes(std::string(TAVRIN_DOCS_DIR) + "/" + name); }

SpectrumRecord LoadExample(const char* name) {
  SpectrumRecord record{};
  EXPECT_EQ(LoadSpectrumFile(U16(std::string(TAVRIN_EXAMPLES_DIR) + "/" + name), record), LoadOutcome::Loaded) << name;
  return record;
}

// The examples' files as the acquisition left them, at 06:14:02 UTC on 20 November 2026.
constexpr std::int64_t kExampleMtime = 1795155242;

}  // namespace

// The worked example of the region report is what the core gives for the
// bundled file.
TEST(DocumentedExamples, RegionReportExampleIsCurrent) {
  const SpectrumRecord record = LoadExample("single-peak.dat");
  const std::string header = ReportHeader(ReportColumns::WithRegion, ',');
  std::string row = "single-peak.dat";
  AppendReportFields(row, ReportColumns::WithRegion, ',', 300, 362, record, kExampleMtime);
  const std::string example = "$ tavrin-convert --no-convert --report 300 362 single-peak.dat\n" + header + "\n" + row + "\n";
  EXPECT_NE(Page("region-report.md").find(example), std::string::npos) << "expected in docs/region-report.md:\n" << example;
}

// The converter page's table of two spectra is what the core gives, a row
// per file in argument order.
TEST(DocumentedExamples, CsvTableExampleIsCurrent) {
  std::string example = "$ tavrin-convert --no-convert --csv --summary 300 340 single-peak.dat two-peaks.dat\n" +
                        ReportHeader(ReportColumns::WithRegion, ',') + "\n";
  for (const char* name : {"single-peak.dat", "two-peaks.dat"}) {
    std::string row = name;
    AppendReportFields(row, ReportColumns::WithRegion, ',', 300, 340, LoadExample(name), kExampleMtime);
    example += row + "\n";
  }
  EXPECT_NE(Page("converter.md").find(example), std::string::npos) << "expected in docs/converter.md:\n" << example;
}

// The examples in keV: the fit shown is what the program prints, and the
// report with its calibration what the core gives.
TEST(DocumentedExamples, EnergyExamplesAreCurrent) {
  const std::string page = Page("energy.md");
  const char* const points = "228.0=661.657,404.4=1173.228,459.3=1332.492";
  const Result<std::vector<CalibrationPoint>> read = ParseCalibrationPoints(points);
  ASSERT_TRUE(read) << read.Why();
  const Result<Calibration> fitted = FitCalibration(*read);
  ASSERT_TRUE(fitted) << fitted.Why();
  const std::string fit = std::string("$ tavrin-convert --fit-calib ") + points + "\n" + FormatCalibration(*fitted) + "\n";
  EXPECT_NE(page.find(fit), std::string::npos) << "expected in docs/energy.md:\n" << fit;
  // The same fit saved as a calibration file, and set by Calibrate from Peaks.
  const std::string file = "```\n" + CalibrationFileText(*fitted) + "```\n";
  EXPECT_NE(page.find(file), std::string::npos) << "expected in docs/energy.md:\n" << file;
  EXPECT_NE(page.find("1173.228 and 1332.492 sets\n" + FormatCalibration(*fitted) + "."), std::string::npos);

  const Calibration calibration{0.5, 2.9, 0};
  std::string row = "single-peak.dat";
  AppendReportFields(row, ReportColumns::WithRegion, ',', 300, 362, LoadExample("single-peak.dat"), kExampleMtime,
                     &calibration);
  const std::string example = "$ tavrin-convert --no-convert --report 300 362 --calib 0.5,2.9 single-peak.dat\n" +
                              ReportHeader(ReportColumns::WithRegion, ',', &calibration) + "\n" + row + "\n";
  EXPECT_NE(page.find(example), std::string::npos) << "expected in docs/energy.md:\n" << example;
}

// The converter's examples of --peaks, --nuclide and --lines are what it
// prints, run here on the bundled files (named as the examples name them).
TEST(DocumentedExamples, PeaksAndNuclideExamplesAreCurrent) {
  const std::string folder = std::string(TAVRIN_EXAMPLES_DIR) + "/";
  const auto example = [&](const std::vector<std::string>& args) {
    std::string command = "$ tavrin-convert";
    std::vector<std::string> run;
    for (const std::string& arg : args) {
      command += " " + arg;
      run.push_back(arg.size() > 4 && arg.substr(arg.size() - 4) == ".dat" ? folder + arg : arg);
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunConvert(run, out, err, false), 0) << err.str();
    std::string text = out.str();
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
      text.erase(at, folder.size());
    }
    return command + "\n" + text;
  };
  const struct {
    const char* page;
    std::vector<std::string> args;
  } examples[] = {
      {"converter.md", {"--peaks", "single-peak.dat", "two-peaks.dat"}},
      {"converter.md", {"--peaks", "--calib", "0.5,2.9", "single-peak.dat", "two-peaks.dat"}},
      {"converter.md", {"--nuclide", "cs137"}},
      {"converter.md", {"--lines", "1460,5"}},
      {"peaks.md", {"--peaks", "sample-in-room.dat"}},
      {"peaks.md", {"--peaks", "--background", "room-background.dat", "sample-in-room.dat"}},
  };
  for (const auto& e : examples) {
    const std::string text = example(e.args);
    // The whole output, up to the end of its block or the next command.
    const std::string page = Page(e.page);
    EXPECT_TRUE(page.find(text + "```") != std::string::npos || page.find(text + "$ ") != std::string::npos)
        << "expected in docs/" << e.page << ":\n"
        << text;
  }
  // What the text says of them: two peaks of one region in two-peaks.dat;
  // the room's line gone from the difference, the sample's own peak kept.
  const std::string calibrated = example({"--peaks", "--calib", "0.5,2.9", "two-peaks.dat"});
  EXPECT_NE(calibrated.find("two-peaks.dat,1,481,708,"), std::string::npos);
  EXPECT_NE(calibrated.find("two-peaks.dat,2,481,708,"), std::string::npos);
  const std::string gross = example({"--peaks", "sample-in-room.dat"});
  const std::string less = example({"--peaks", "--background", "room-background.dat", "sample-in-room.dat"});
  EXPECT_NE(gross.find("sample-in-room.dat,2,417,542,480.0"), std::string::npos);
  EXPECT_EQ(less.find("sample-in-room.dat,2,"), std::string::npos);
  EXPECT_NE(less.find("sample-in-room.dat,1,281,378,331.0"), std::string::npos);
}

// The region report less the room's background: the line the room gives,
// without and with the background, and the sample's own peak with it.
TEST(DocumentedExamples, BackgroundExamplesAreCurrent) {
  const std::string page = Page("region-report.md");
  const SpectrumRecord sample = LoadExample("sample-in-room.dat");
  const SpectrumRecord room = LoadExample("room-background.dat");
  const Result<ScaledBackground> scaled = ScaleBackground(sample.words, room.words);
  ASSERT_TRUE(scaled) << scaled.Why();
  EXPECT_EQ(scaled->scale, 0.25);
  const struct {
    std::int32_t a, b;
    bool background;
  } examples[] = {{460, 500, false}, {460, 500, true}, {300, 362, true}};
  for (const auto& e : examples) {
    std::string row = "sample-in-room.dat";
    AppendReportFields(row, ReportColumns::WithRegion, ',', e.a, e.b, sample, kExampleMtime, nullptr,
                       e.background ? &*scaled : nullptr);
    const std::string example = "$ tavrin-convert --no-convert --report " + std::to_string(e.a) + " " +
                                std::to_string(e.b) + (e.background ? " --background room-background.dat" : "") +
                                " sample-in-room.dat\n" +
                                ReportHeader(ReportColumns::WithRegion, ',', nullptr, e.background) + "\n" + row + "\n";
    EXPECT_NE(page.find(example), std::string::npos) << "expected in docs/region-report.md:\n" << example;
  }
  // What the text says of them.
  const RegionReport line = ReportRegion(460, 500, sample, nullptr, &*scaled);
  ASSERT_TRUE(line.netAreaSigma && line.criticalLevel && line.detectionLimit && line.detectionLimitPerSecond);
  EXPECT_EQ(std::lround(line.netArea), -64);
  EXPECT_EQ(std::lround(*line.netAreaSigma), 198);
  EXPECT_EQ(std::lround(*line.criticalLevel), 326);
  EXPECT_EQ(std::lround(*line.detectionLimit), 654);
  EXPECT_NE(page.find("the net area, −64 ± 198, is far below the critical level of 326 counts"), std::string::npos);
  EXPECT_NE(page.find("detection limit of 654 counts (0.36 a second)"), std::string::npos);
  EXPECT_NEAR(*line.detectionLimitPerSecond, 0.36, 0.005);
  EXPECT_LT(line.netArea, *line.criticalLevel);
  EXPECT_GT(ReportRegion(460, 500, sample).netArea, *ReportRegion(460, 500, sample).criticalLevel);
}

// The peak search on the sample less the room: the difference's counts and
// variances, as SubtractBackground gives them, are what the search takes,
// so the line that the room gives is no longer found, and the sample's own
// peak still is.
TEST(BundledExamples, TheRoomsLineIsGoneFromTheDifferencesPeaks) {
  const SpectrumRecord sample = LoadExample("sample-in-room.dat");
  const SpectrumRecord room = LoadExample("room-background.dat");
  const auto hasPeakNear = [](const PeakSearch& search, double channel) {
    for (const tavrin::Peak& peak : search.peaks) {
      if (peak.centroid > channel - 3 && peak.centroid < channel + 3) return true;
    }
    return false;
  };
  const PeakSearch gross = SearchPeaks(sample);
  EXPECT_TRUE(hasPeakNear(gross, 331));
  EXPECT_TRUE(hasPeakNear(gross, 480));
  EXPECT_TRUE(hasPeakNear(SearchPeaks(room), 480));

  const Result<ScaledBackground> scaled = ScaleBackground(sample.words, room.words);
  ASSERT_TRUE(scaled) << scaled.Why();
  ChannelCounts difference;
  SubtractBackground(sample.words, *scaled, difference);
  const Result<PeakSearch> less = SearchPeaks(difference.counts + 1, difference.variances + 1, kChannelCount);
  ASSERT_TRUE(less) << less.Why();
  EXPECT_TRUE(hasPeakNear(*less, 331));
  EXPECT_FALSE(hasPeakNear(*less, 480));
}

namespace {

// The anchor a heading gets on the forge: lower case, punctuation dropped,
// spaces as hyphens.
std::string HeadingAnchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::set<std::string> Anchors(const std::string& text) {
  std::set<std::string> anchors;
  std::istringstream lines(text);
  bool inCode = false;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
      inCode = !inCode;
      continue;
    }
    if (inCode || line.empty() || line[0] != '#') continue;
    const std::size_t title = line.find_first_not_of("# ");
    if (title != std::string::npos) anchors.insert(HeadingAnchor(line.substr(title)));
  }
  return anchors;
}

}  // namespace

// Every relative link and picture of the README and the docs pages names a
// file that exists, and a heading of it where it names one.
TEST(DocumentedExamples, RelativeLinksResolve) {
  const std::filesystem::path docs(TAVRIN_DOCS_DIR);
  std::vector<std::filesystem::path> pages{TAVRIN_README};
  for (const auto& entry : std::filesystem::directory_iterator(docs))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  ASSERT_GT(pages.size(), 1u);
  const std::regex link(R"(\]\(([^)\s#]*)(#[^)\s]*)?\))");
  std::size_t links = 0;
  for (const auto& page : pages) {
    const std::string text = ReadBytes(page.string());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1], anchor = (*it)[2];
      if (target.find("://") != std::string::npos) continue;
      ++links;
      const std::filesystem::path file = target.empty() ? page : page.parent_path() / target;
      ASSERT_TRUE(std::filesystem::is_regular_file(file)) << page << " links to " << target;
      if (!anchor.empty()) {
        EXPECT_EQ(Anchors(ReadBytes(file.string())).count(anchor.substr(1)), 1u) << page << " links to " << target << anchor;
      }
    }
  }
  EXPECT_GT(links, 0u);
}
