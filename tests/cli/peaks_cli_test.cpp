// The converter's peak table (--peaks, with --calib and --background) and its
// nuclide tables (--nuclide, --lines), run as the command line runs them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli/peak_workers.h"
#include "cli_run.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/peak_search.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

using namespace tavrin;

namespace {

const std::string kTryHelp = "Try 'tavrin-convert --help' for more information.\n";
const std::string kHeader =
    "file,peak,left,right,centroid,centroid_sigma,fwhm,net_area,net_area_sigma,significance,net_area_per_s,"
    "net_area_per_s_sigma";

struct Line {
  double centroid;  // channel number
  double area;      // counts
  double fwhm;      // channels
};

// `flat` counts a channel and Gaussian lines on it, each channel's expected
// count rounded: no noise, so that every run finds the same peaks.
std::vector<std::int32_t> Counts(double flat, const std::vector<Line>& lines) {
  std::vector<std::int32_t> counts(kChannelCount + 1, 0);
  for (int n = 1; n <= kChannelCount; ++n) {
    double value = flat;
    for (const Line& line : lines) {
      const double sigma = line.fwhm / 2.3548200450309493;
      const double u = (n - line.centroid) / sigma;
      value += line.area / (sigma * 2.5066282746310002) * std::exp(-0.5 * u * u);
    }
    counts[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(std::lround(value));
  }
  return counts;
}

std::string SpectrumOf(std::int32_t duration, const std::vector<std::int32_t>& counts) {
  return SpectrumFile(duration, [&](int n) { return counts[static_cast<std::size_t>(n)]; });
}

SpectrumRecord Record(std::int32_t duration, const std::vector<std::int32_t>& counts) {
  SpectrumRecord record{};
  record.words[0] = duration;
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = counts[static_cast<std::size_t>(n)];
  return record;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The lines of a table, without the last LF.
std::vector<std::string> Rows(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  return Split(text.empty() ? text : text.substr(0, text.size() - 1), '\n');
}

// A field as a number, which must read back whole.
double Number(const std::string& field) {
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  EXPECT_TRUE(error == std::errc() && end == field.data() + field.size()) << "'" << field << "'";
  return value;
}

// The shortest decimal of a double that reads back as it, written here
// independently of the program's own writer.
std::string Shortest(double value) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, end.ptr);
}

// The rows a file of `duration` seconds must get for the peaks the core
// finds, worked from the Peak figures.
std::string ExpectedRows(const std::string& file, std::int32_t duration, const PeakSearch& found,
                         const Calibration* calibration = nullptr) {
  std::string rows;
  int number = 0;
  for (const Peak& p : found.peaks) {
    rows += file + "," + std::to_string(++number) + "," + std::to_string(p.left) + "," + std::to_string(p.right);
    for (const double v : {p.centroid, p.centroidSigma, p.fwhm, p.netArea, p.netAreaSigma, p.netArea / p.netAreaSigma}) {
      rows += "," + Shortest(v);
    }
    rows += duration > 0 ? "," + Shortest(p.netArea / duration) + "," + Shortest(p.netAreaSigma / duration) : ",,";
    if (calibration != nullptr) {
      const double slope = calibration->a1 + 2 * calibration->a2 * p.centroid;
      const double energy = Energy(*calibration, p.centroid);
      rows += "," + Shortest(energy) + "," + Shortest(p.fwhm * slope) + ",";
      const double tolerance = std::max(0.5 * p.fwhm * slope, 2 * p.centroidSigma * slope);
      const auto names = BuiltInNuclideLibrary().Candidates(energy, tolerance);
      for (std::size_t i = 0; names && i < names->size(); ++i) rows += (i > 0 ? " " : "") + (*names)[i]->name;
    }
    rows += "\n";
  }
  return rows;
}

// Two clear lines, the second on a higher continuum, and a weak one.
const std::vector<Line> kSample = {{300.4, 20000, 6}, {612.25, 8000, 9}, {820, 1500, 10}};

}  // namespace

// One row a peak by centroid, numbered from 1 in each file, files in the
// order given; the figures the core's fit gives, the rates per second of a
// positive duration and empty otherwise; a refused file gets its line and
// no row, a spectrum without a peak no row, and the others are reported.
TEST(PeaksCli, OneRowAPeakInFileOrderWithRatesOfAPositiveDuration) {
  TempDir dir;
  const std::vector<std::int32_t> sample = Counts(40, kSample);
  const std::vector<std::int32_t> single = Counts(5, {{150, 3000, 4}});
  const std::vector<std::int32_t> flat = Counts(30, {});
  WriteBytes(dir / "sample.dat", SpectrumOf(600, sample));
  WriteBytes(dir / "still.dat", SpectrumOf(0, single));
  WriteBytes(dir / "back.dat", SpectrumOf(-20, single));
  WriteBytes(dir / "flat.dat", SpectrumOf(60, flat));
  WriteBytes(dir / "short.dat", std::string(100, '\0'));

  const PeakSearch found = SearchPeaks(Record(600, sample));
  ASSERT_EQ(found.peaks.size(), kSample.size());
  for (std::size_t i = 0; i < kSample.size(); ++i) {
    EXPECT_NEAR(found.peaks[i].centroid, kSample[i].centroid, 0.1);
    EXPECT_LE(found.peaks[i].left, found.peaks[i].centroid);
    EXPECT_GE(found.peaks[i].right, found.peaks[i].centroid);
  }
  const PeakSearch one = SearchPeaks(Record(0, single));
  ASSERT_EQ(one.peaks.size(), 1u);
  EXPECT_TRUE(SearchPeaks(Record(60, flat)).peaks.empty());

  const CliRun run = Convert({"--peaks", dir / "still.dat", dir / "short.dat", dir / "sample.dat", dir / "flat.dat",
                              dir / "missing.dat", dir / "back.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kHeader + "\n" + ExpectedRows(dir / "still.dat", 0, one) +
                         ExpectedRows(dir / "sample.dat", 600, found) + ExpectedRows(dir / "back.dat", -20, one));
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "short.dat" +
                         ": The length of the file is not right! (100 bytes; a spectrum file has 4106)\n"
                         "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n");

  // The sample's rows read as such: a rate of the area over 600 s, the
  // significance the area over its sigma, the columns all there.
  const std::vector<std::string> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 1 + 1 + 3 + 1u);
  const std::vector<std::string> second = Split(rows[3], ',');
  ASSERT_EQ(second.size(), Split(kHeader, ',').size());
  EXPECT_EQ(second[1], "2");
  EXPECT_NEAR(Number(second[7]), 8000, 8000 * 0.02);
  EXPECT_DOUBLE_EQ(Number(second[10]), Number(second[7]) / 600);
  EXPECT_DOUBLE_EQ(Number(second[9]), Number(second[7]) / Number(second[8]));
  EXPECT_EQ(rows.back().substr(rows.back().size() - 2), ",,");

  // No text file is written; everything refused leaves the header alone.
  EXPECT_FALSE(Exists(dir / "sample.dat.600s.txt"));
  const CliRun none = Convert({"--peaks", dir / "missing.dat"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, kHeader + "\n");
  const CliRun nothing = Convert({"--peaks", dir / "flat.dat"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, kHeader + "\n");
}

// Many files are searched side by side, and the table is still in the
// order of the FILEs: each file's rows are those it gets alone.
TEST(PeaksCli, ManyFilesKeepTheirOrder) {
  TempDir dir;
  std::vector<std::string> args = {"--peaks"};
  std::string expected = kHeader + "\n";
  for (int i = 0; i < 40; ++i) {
    const std::string name = dir / ("run" + std::to_string(i) + ".dat");
    // Each file its own peaks, so that a row in the wrong place shows.
    const std::vector<Line> lines = {{100.0 + 12 * i, 1000.0 + 50 * i, 5}, {900.0 - 5 * i, 4000, 8}};
    WriteBytes(name, SpectrumOf(100 + i, Counts(10 + i % 3, lines)));
    args.push_back(name);
    if (i == 23) {
      args.push_back(dir / "missing.dat");
    }
    const CliRun alone = Convert({"--peaks", name});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::vector<std::string> rows = Rows(alone.out);
    ASSERT_GE(rows.size(), 2u) << alone.out;
    for (std::size_t r = 1; r < rows.size(); ++r) expected += rows[r] + "\n";
  }
  const CliRun run = Convert(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "missing.dat: Unable to open file!\n");
}

// With a calibration the rows end with the centroid's energy, the width in
// keV as the region report takes it (f (a1 + 2 a2 c)), and the nuclides
// with a line of 1 % or more within max(fwhm_keV / 2, 2 sigma_E).
TEST(PeaksCli, CalibrationAddsEnergiesAndNuclides) {
  TempDir dir;
  // E = 0.5 + 2 n + 1e-5 n^2: Cs-137's strongest line at the channel
  // where E is its energy, and a line at channel 80 (some 160 keV) that the
  // wide window of a weak peak may name or not; the table must agree with
  // the library either way.
  const Calibration calibration{0.5, 2, 1e-5};
  double line = 0, strongest = 0;
  for (const NuclideLine& l : (*BuiltInNuclideLibrary().Find("Cs-137"))->lines) {
    if (l.intensity_percent > strongest) {
      strongest = l.intensity_percent;
      line = l.energy_kev;
    }
  }
  const double cs137 = (-2 + std::sqrt(4 - 4e-5 * (0.5 - line))) / 2e-5;
  const std::vector<std::int32_t> counts = Counts(20, {{cs137, 30000, 7}, {80, 400, 5}, {900.3, 5000, 12}});
  WriteBytes(dir / "cs.dat", SpectrumOf(300, counts));
  const CliRun run = Convert({"--peaks", "--calib", "0.5,2,1e-5", dir / "cs.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  const PeakSearch found = SearchPeaks(Record(300, counts));
  ASSERT_EQ(found.peaks.size(), 3u);
  EXPECT_EQ(run.out, kHeader + ",centroid_keV,fwhm_keV,nuclides\n" +
                         ExpectedRows(dir / "cs.dat", 300, found, &calibration));
  const std::vector<std::string> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::string> cs = Split(rows[2], ',');
  ASSERT_EQ(cs.size(), 15u);
  EXPECT_NEAR(Number(cs[12]), Energy(calibration, cs137), 0.1);
  EXPECT_DOUBLE_EQ(Number(cs[13]), Number(cs[6]) * (2 + 2e-5 * Number(cs[4])));
  EXPECT_EQ(Split(cs[14], ' ').front(), "Cs-137");
  EXPECT_LE(Split(cs[14], ' ').size(), 3u);
}

// With a background the search runs on the difference c - k b (variances
// c + k^2 b): a line the room gives as much as the sample is gone, the
// sample's own stays with the difference's area, and a FILE of no time
// cannot be scaled: its line, no row.
TEST(PeaksCli, TheBackgroundsLinesAreNotReported) {
  TempDir dir;
  // The room in 1200 s: its line at 500. The sample in 600 s: half the
  // room's counts and line, and its own line at 250.
  const std::vector<std::int32_t> room = Counts(60, {{500, 12000, 8}});
  const std::vector<std::int32_t> sample = Counts(30, {{500, 6000, 8}, {250, 5000, 6}});
  WriteBytes(dir / "room.dat", SpectrumOf(1200, room));
  WriteBytes(dir / "sample.dat", SpectrumOf(600, sample));
  WriteBytes(dir / "still.dat", SpectrumOf(0, sample));

  const std::vector<std::string> gross = Rows(Convert({"--peaks", dir / "sample.dat"}).out);
  ASSERT_EQ(gross.size(), 3u);
  EXPECT_NEAR(Number(Split(gross[2], ',')[4]), 500, 0.2);

  const CliRun run = Convert({"--peaks", "--background", dir / "room.dat", dir / "still.dat", dir / "sample.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrin-convert: " + dir / "still.dat: its duration is 0 s: the background cannot be scaled to it\n");
  // The difference as the core's background takes it, searched by the core.
  const SpectrumRecord sampleRecord = Record(600, sample);
  const SpectrumRecord roomRecord = Record(1200, room);
  const Result<ScaledBackground> scaled = ScaleBackground(sampleRecord.words, roomRecord.words);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->scale, 0.5);
  ChannelCounts difference;
  SubtractBackground(sampleRecord.words, *scaled, difference);
  const Result<PeakSearch> less = SearchPeaks(difference.counts + 1, difference.variances + 1, kChannelCount);
  ASSERT_TRUE(less);
  ASSERT_EQ(less->peaks.size(), 1u);
  EXPECT_EQ(run.out, kHeader + "\n" + ExpectedRows(dir / "sample.dat", 600, *less));
  // Its area is the sample's line's; its sigma takes the room's noise in.
  const std::vector<std::string> own = Split(Rows(run.out)[1], ',');
  EXPECT_NEAR(Number(own[4]), 250, 0.1);
  EXPECT_NEAR(Number(own[7]), 5000, 5000 * 0.02);
  EXPECT_GT(Number(own[8]), Number(Split(gross[1], ',')[8]));
}

// How --peaks goes with the other options: the table alone on stdout.
TEST(PeaksCli, WhatPeaksGoesWith) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumOf(60, Counts(10, {{400, 5000, 6}})));
  const std::string refused = "tavrin-convert: --peaks prints only its table: it cannot go with --stdout, --info, "
                              "--summary, --csv, --report or --sum\n" + kTryHelp;
  const std::string toStdout = "tavrin-convert: --peaks prints its table on standard output: it cannot go with "
                               "--png -, whose picture goes there\n" + kTryHelp;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--peaks", "--report", "1", "9"}, refused}, {{"--peaks", "--csv"}, refused},
      {{"--peaks", "--summary", "1", "9"}, refused}, {{"--peaks", "--info"}, refused},
      {{"--peaks", "--stdout"}, refused},            {{"--peaks", "--sum", dir / "s.dat"}, refused},
      {{"--png", "-", "--peaks"}, toStdout},
  };
  for (auto [args, message] : cases) {
    args.push_back(dir / "a.dat");
    SCOPED_TRACE(args[1]);
    const CliRun run = Convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, message);
  }
  EXPECT_FALSE(Exists(dir / "s.dat"));
  // Given twice it counts once; --no-convert changes nothing.
  const CliRun once = Convert({"--peaks", dir / "a.dat"});
  EXPECT_EQ(once.status, 0);
  EXPECT_EQ(Convert({"--peaks", "--no-convert", "--peaks", dir / "a.dat"}).out, once.out);
  // With a picture: the same table, the picture beside it, no text file.
  const CliRun pictured = Convert({"--peaks", "--png", dir / "a.png", "--grid", dir / "a.dat"});
  EXPECT_EQ(pictured.status, 0) << pictured.err;
  EXPECT_EQ(pictured.out, once.out);
  EXPECT_TRUE(Exists(dir / "a.png"));
  EXPECT_FALSE(Exists(dir / "a.dat.60s.txt"));
}

// --nuclide: each named nuclide's lines by rising energy, in the order
// named, with the library's numbers and its half-life in seconds; --lines:
// those near an energy, nearest first.
TEST(PeaksCli, NuclideAndLinesTables) {
  const std::string header = "nuclide,energy_keV,intensity_percent,half_life_s\n";
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const Nuclide* cs = *library.Find("Cs-137");
  const Nuclide* co = *library.Find("Co-60");

  const CliRun run = Convert({"--nuclide", "cs137, CO-60,137Cs"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 1 + cs->lines.size() + co->lines.size());
  EXPECT_EQ(rows[0] + "\n", header);
  std::vector<const NuclideLine*> expected;
  for (const Nuclide* n : {cs, co}) {
    for (const NuclideLine& line : n->lines) expected.push_back(&line);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> fields = Split(rows[i + 1], ',');
    ASSERT_EQ(fields.size(), 4u) << rows[i + 1];
    EXPECT_EQ(fields[0], expected[i]->nuclide);
    EXPECT_EQ(Number(fields[1]), expected[i]->energy_kev);
    EXPECT_EQ(Number(fields[2]), expected[i]->intensity_percent);
    const Nuclide* of = fields[0] == "Cs-137" ? cs : co;
    EXPECT_EQ(Number(fields[3]), HalfLifeSeconds(*of->half_life));
    if (i > 0 && fields[0] == Split(rows[i], ',')[0]) {
      EXPECT_GT(Number(fields[1]), Number(Split(rows[i], ',')[1]));
    }
  }
  // Cs-137's strongest line leads --lines at its own energy; a window of
  // 0 keV elsewhere holds nothing.
  const std::vector<const NuclideLine*> strongest = [&] {
    std::vector<const NuclideLine*> lines;
    for (const NuclideLine& line : cs->lines) {
      if (lines.empty() || line.intensity_percent > lines.front()->intensity_percent) lines = {&line};
    }
    return lines;
  }();
  const double energy = strongest.front()->energy_kev;
  const CliRun near = Convert({"--lines", Shortest(energy) + ",3"});
  EXPECT_EQ(near.status, 0) << near.err;
  const std::vector<std::string> found = Rows(near.out);
  const Result<std::vector<NuclideLine>> lines = library.LinesNear(energy, 3);
  ASSERT_TRUE(lines);
  ASSERT_EQ(found.size(), 1 + lines->size());
  EXPECT_EQ(Split(found[1], ',')[0], "Cs-137");
  for (std::size_t i = 0; i < lines->size(); ++i) {
    EXPECT_EQ(Split(found[i + 1], ',')[0], (*lines)[i].nuclide);
    EXPECT_EQ(Number(Split(found[i + 1], ',')[1]), (*lines)[i].energy_kev);
  }
  // The default window is 1 keV.
  EXPECT_EQ(Convert({"--lines", Shortest(energy)}).out, [&] {
    std::string table = header;
    const Result<std::vector<NuclideLine>> within = library.LinesNear(energy, 1);
    for (const NuclideLine& line : *within) {
      table += line.nuclide + "," + Shortest(line.energy_kev) + "," + Shortest(line.intensity_percent) + "," +
               Shortest(HalfLifeSeconds(*(*library.Find(line.nuclide))->half_life)) + "\n";
    }
    return table;
  }());
  EXPECT_EQ(Convert({"--lines", "3000.5,0"}).out, header);
  // The annihilation line on its own has no half-life.
  const std::vector<std::string> annihilation = Rows(Convert({"--nuclide", "annihilation"}).out);
  ASSERT_EQ(annihilation.size(), 2u);
  EXPECT_EQ(annihilation[1].substr(annihilation[1].size() - 1), ",");
}

// What the nuclide tables refuse: a name not in the library (named), an
// energy or tolerance that is no number, a negative tolerance, and anything
// given with them.
TEST(PeaksCli, NuclideAndLinesRefusals) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--nuclide", "Cs-137,Xx-999"}, "tavrin-convert: --nuclide 'Xx-999': "},
      {{"--nuclide", "Cs-137,"}, "tavrin-convert: --nuclide '': "},
      {{"--lines", "abc"}, "tavrin-convert: --lines 'abc': the energy: "},
      {{"--lines", "661,x"}, "tavrin-convert: --lines '661,x': the tolerance: "},
      {{"--lines", "661,-1"}, "tavrin-convert: --lines '661,-1': "},
      {{"--lines", "nan"}, "tavrin-convert: --lines 'nan': "},
      {{"--nuclide"}, "tavrin-convert: --nuclide needs NAME[,NAME...]\n" + kTryHelp},
      {{"--lines", "661", "x.dat"},
       "tavrin-convert: --lines takes its energy alone, with no FILE or other option\n" + kTryHelp},
      {{"--no-convert", "--nuclide", "Cs-137"},
       "tavrin-convert: --nuclide takes its names alone, with no FILE or other option\n" + kTryHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
  }
}

// The workers behind --peaks: jobs of any length come back in the order
// they were added, each once, handed back on the adding thread; with no
// helper each is done as it is added.
TEST(PeakWorkers, HandBackEveryJobInOrderOnTheAddingThread) {
  for (const unsigned helpers : {0u, 1u, 3u}) {
    SCOPED_TRACE(helpers);
    const std::thread::id adder = std::this_thread::get_id();
    std::vector<std::string> handed;
    bool elsewhere = false;
    convert::PeakWorkers workers(
        [&](convert::JobOutput& done) {
          elsewhere = elsewhere || std::this_thread::get_id() != adder;
          handed.push_back(done.out + "|" + done.refusal);
        },
        helpers);
    for (int i = 0; i < 300; ++i) {
      // Work of very different lengths, so that later jobs often end first.
      workers.Add([i] {
        volatile double sum = 0;
        for (int k = 0; k < (i % 7) * (i % 7) * 2000; ++k) sum = sum + std::sqrt(static_cast<double>(k));
        convert::JobOutput done;
        done.out = std::to_string(i);
        if (i % 50 == 49) done.refusal = "refused";
        return done;
      });
      // With no helper, a job is handed back as soon as it is added.
      if (helpers == 0) {
        EXPECT_EQ(handed.size(), static_cast<std::size_t>(i + 1));
      }
    }
    workers.Finish();
    ASSERT_EQ(handed.size(), 300u);
    for (int i = 0; i < 300; ++i) {
      EXPECT_EQ(handed[static_cast<std::size_t>(i)], std::to_string(i) + "|" + (i % 50 == 49 ? "refused" : ""));
    }
    EXPECT_FALSE(elsewhere);
    // Finished, the workers take more.
    workers.Add([] { return convert::JobOutput{"more", {}, {}}; });
    workers.Finish();
    EXPECT_EQ(handed.back(), "more|");
  }
}
