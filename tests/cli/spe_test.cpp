#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "cli_run.h"
#include "tavrin/file_time.h"
#include "tavrin/spe_writer.h"
#include "tavrin/version.h"
#include "test_support.h"

namespace {

// An SPE file read as another program would: lines ended by CR LF, a line
// "$NAME:" starting each section, the lines up to the next in it. Fails the
// test on a line end that is not CR LF or a byte that is not ASCII.
struct Spe {
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> sections;
};

Spe ParseSpe(const std::string& text) {
  Spe spe;
  std::vector<std::string>* lines = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text after the last CR LF: " << text.substr(at);
      break;
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        ADD_FAILURE() << "not printable ASCII in: " << line;
      }
    }
    if (!line.empty() && line[0] == '$' && line.back() == ':') {
      const std::string name = line.substr(1, line.size() - 2);
      spe.order.push_back(name);
      lines = &spe.sections[name];
    } else if (lines != nullptr) {
      lines->push_back(line);
    } else {
      ADD_FAILURE() << "a line before any section: " << line;
    }
  }
  return spe;
}

void MakeFolder(const std::string& path) { ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(path))); }

std::int64_t Integer(const std::string& text) {
  std::size_t used = 0;
  const long long value = std::stoll(text, &used);
  EXPECT_EQ(used, text.size()) << text;
  return value;
}

}  // namespace

TEST(Spe, SectionsCountsAndTimeReadBack) {
  TempDir dir;
  MakeFolder(dir / "spe");
  auto count = [](int n) { return n == 1 ? INT32_MIN : n == 2 ? INT32_MAX : n == 3 ? -7 : n * 3 + 1; };
  WriteBytes(dir / "run7.dat", SpectrumFile(3600, count));
  ASSERT_TRUE(SetModificationTime(dir / "run7.dat", 1709210096));  // 2024-02-29 12:34:56 UTC
  const CliRun run = Convert({"--spe", dir / "spe", dir / "run7.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir / "run7.dat.3600s.txt\n");  // the text file too, and its name alone
  EXPECT_TRUE(Exists(dir / "run7.dat.3600s.txt"));

  const Spe spe = ParseSpe(ReadBytes(dir / "spe/run7.dat.spe"));
  EXPECT_EQ(spe.order, (std::vector<std::string>{"SPEC_ID", "SPEC_REM", "DATE_MEA", "MEAS_TIM", "DATA"}));
  EXPECT_EQ(spe.sections.at("SPEC_ID"), std::vector<std::string>{"run7.dat"});
  EXPECT_EQ(spe.sections.at("SPEC_REM"), std::vector<std::string>{"tavrin-convert " TAVRIN_VERSION});
  // The run began an hour before the file was last written.
  EXPECT_EQ(spe.sections.at("DATE_MEA"), std::vector<std::string>{"02/29/2024 11:34:56"});
  EXPECT_EQ(spe.sections.at("MEAS_TIM"), std::vector<std::string>{"3600 3600"});
  const std::vector<std::string>& data = spe.sections.at("DATA");
  ASSERT_EQ(data.size(), 1025u);
  EXPECT_EQ(data[0], "0 1023");
  for (int k = 0; k <= 1023; ++k) {
    ASSERT_EQ(Integer(data[static_cast<std::size_t>(k) + 1]), count(k + 1)) << "SPE channel " << k;
  }
}

TEST(Spe, TheStartIsTheFilesTimeLessTheDuration) {
  const struct {
    std::int64_t modified;
    std::int32_t duration;
    const char* start;
  } cases[] = {
      {1709210096, 0, "02/29/2024 12:34:56"},
      {1709210096, -5, "02/29/2024 12:34:56"},  // no time to take away
      {951782401, 2, "02/28/2000 23:59:59"},
      {86400 * 365, 86400 * 365, "01/01/1970 00:00:00"},
      {1709210096, INT32_MAX, "02/11/1956 09:20:49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modified) + " - " + std::to_string(c.duration));
    TempDir dir;
    WriteBytes(dir / "a.dat", SpectrumFile(c.duration, [](int n) { return n; }));
    ASSERT_TRUE(SetModificationTime(dir / "a.dat", c.modified));
    const CliRun run = Convert({"--no-convert", "--spe", dir.Path(), dir / "a.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const Spe spe = ParseSpe(ReadBytes(dir / "a.dat.spe"));
    EXPECT_EQ(spe.sections.at("DATE_MEA"), std::vector<std::string>{c.start});
    EXPECT_EQ(spe.sections.at("MEAS_TIM"),
              std::vector<std::string>{std::to_string(c.duration) + " " + std::to_string(c.duration)});
    EXPECT_FALSE(Exists(dir / ("a.dat." + std::to_string(c.duration) + "s.txt")));
  }
}

TEST(Spe, NamesOutsideAsciiAreWrittenWithUnderscores) {
  TempDir dir;
  const struct {
    std::string name;
    std::string id;
  } cases[] = {
      {"光谱 run.dat", "__ run.dat"},
      {"Zürich 𝛾.dat", "Z_rich _.dat"},
#ifndef _WIN32
      {"two\nlines.dat", "two_lines.dat"},
#endif
  };
  for (const auto& c : cases) {
    WriteBytes(dir / c.name, SpectrumFile(5, [](int n) { return n; }));
    const CliRun run = Convert({"--no-convert", "--spe", dir.Path(), dir / c.name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ParseSpe(ReadBytes(dir / (c.name + ".spe"))).sections.at("SPEC_ID"), std::vector<std::string>{c.id});
  }
}

TEST(Spe, BadUsageTouchesNothing) {
  TempDir dir;
  MakeFolder(dir / "out");
  MakeFolder(dir / "other");
  const std::string a = dir / "a.dat";
  WriteBytes(a, SpectrumFile(5, [](int n) { return n; }));
  WriteBytes(dir / "other/a.dat", SpectrumFile(6, [](int n) { return n; }));
  WriteBytes(dir / "a.dat.spe", SpectrumFile(7, [](int n) { return n; }));  // a spectrum named like an SPE file
#ifndef _WIN32
  WriteBytes(dir / "b.dat", SpectrumFile(8, [](int n) { return n; }));
  std::filesystem::create_hard_link(std::filesystem::u8path(dir / "b.dat"),
                                    std::filesystem::u8path(dir / "out/a.dat.spe"));
#endif
  ExpectBadUsages({
      {{"--spe"}, "--spe needs an output folder"},
      {{"--spe", "", a}, "--spe needs an output folder"},
      // The folder named, and why it is none.
      {{"--spe", dir / "missing", a}, "--spe needs DIR to be an existing folder: '" + dir / "missing': No such file"},
      {{"--spe", a, a}, "existing folder: '" + a + "': not a folder"},
      // "-" is standard output, which takes no SPE files: never a folder of that name.
      {{"--spe", "-", a}, "--spe -: SPE files go into a folder, not to standard output"},
      {{"--spe", dir / "out", a, dir / "other/a.dat"}, "two FILEs named 'a.dat'"},
      {{"--spe", dir.Path(), a, dir / "a.dat.spe"}, "would replace the input '" + dir / "a.dat.spe'"},
      {{"--spe", dir.Path(), "--png", dir / "a.dat.spe", dir / "other/a.dat"}, "would replace"},
      {{"--spe", dir / "out", "--png", dir / "out/a.dat.spe", a}, "would replace the picture"},
#ifndef _WIN32
      // out/a.dat.spe is another name of the input b.dat.
      {{"--spe", dir / "out", a, dir / "b.dat"}, "would replace the input '" + dir / "b.dat'"},
#endif
  }, [&dir] {
    EXPECT_FALSE(Exists(dir / "a.dat.5s.txt"));
    EXPECT_EQ(ReadBytes(dir / "a.dat.spe"), SpectrumFile(7, [](int n) { return n; }));
#ifndef _WIN32
    EXPECT_EQ(ReadBytes(dir / "out/a.dat.spe"), SpectrumFile(8, [](int n) { return n; }));
#else
    EXPECT_FALSE(Exists(dir / "out/a.dat.spe"));
#endif
  });
}

TEST(Spe, AnSpeFileThatCannotBeWrittenRefusesItsFileOnly) {
  TempDir dir;
  WriteBytes(dir / "a.dat", SpectrumFile(5, [](int n) { return n; }));
  WriteBytes(dir / "b.dat", SpectrumFile(6, [](int n) { return -n; }));
  WriteBytes(dir / "a.dat.spe", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "a.dat.spe"));
  const CliRun run = Convert({"--no-convert", "--csv", "--spe", dir.Path(), dir / "a.dat", dir / "b.dat"});
  EXPECT_EQ(run.status, 1);
  // The name as the program makes it: DIR, the system's separator, the file's own name.
  const std::string spe = dir.Path() + static_cast<char>(tavrin::kFolderSeparator) + "a.dat.spe";
  EXPECT_EQ(run.err, "tavrin-convert: " + spe + ": Unable to write file! (" + PermissionDenied() + ")\n");
  // A refused file has no row.
  EXPECT_EQ(run.out, "file,duration_s,upper_edge\n" + dir / "b.dat,6,6\n");  // the duration is the largest word
  EXPECT_EQ(ReadBytes(dir / "a.dat.spe"), "old");
  EXPECT_EQ(ParseSpe(ReadBytes(dir / "b.dat.spe")).sections.at("DATA").back(), "-1024");
}

// With --calib the file ends with the calibration moved to SPE's channels
// from 0: b0 = a0 + a1 + a2, b1 = a1 + 2 a2, b2 = a2, the line also under
// its older key. The whole text, byte for byte.
TEST(Spe, CalibrationFollowsTheData) {
  const struct {
    const char* calibration;
    const char* keys;  // what follows the counts
  } cases[] = {
      {"1.5,2", "$ENER_FIT:\r\n3.5 2\r\n$MCA_CAL:\r\n3\r\n3.5 2 0 keV\r\n"},
      {"-0.25,0.5,0", "$ENER_FIT:\r\n0.25 0.5\r\n$MCA_CAL:\r\n3\r\n0.25 0.5 0 keV\r\n"},
      // A quadratic has no line to give: 10 + 1/2 + 1/512, 1/2 + 2/512, 1/512.
      {"10,0.5,0.001953125", "$MCA_CAL:\r\n3\r\n10.501953125 0.50390625 0.001953125 keV\r\n"},
      // The sums in doubles, each written with the digits that read back as it:
      // 0.1 + 0.2 + 0.3 is 0.6000000000000001 there.
      {"0.1,0.2,0.3", "$MCA_CAL:\r\n3\r\n0.6000000000000001 0.8 0.3 keV\r\n"},
      {"-1e3,3e-3", "$ENER_FIT:\r\n-999.997 0.003\r\n$MCA_CAL:\r\n3\r\n-999.997 0.003 0 keV\r\n"},
  };
  std::string counts;
  for (int n = 1; n <= 1024; ++n) counts += std::to_string(n % 7 == 0 ? -n : 5 * n) + "\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calibration);
    TempDir dir;
    WriteBytes(dir / "run.dat", SpectrumFile(3600, [](int n) { return n % 7 == 0 ? -n : 5 * n; }));
    ASSERT_TRUE(SetModificationTime(dir / "run.dat", 1709210096));
    const CliRun run = Convert({"--no-convert", "--calib", c.calibration, "--spe", dir.Path(), dir / "run.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dir / "run.dat.spe"), "$SPEC_ID:\r\nrun.dat\r\n$SPEC_REM:\r\ntavrin-convert " TAVRIN_VERSION
                                              "\r\n$DATE_MEA:\r\n02/29/2024 11:34:56\r\n$MEAS_TIM:\r\n3600 3600\r\n"
                                              "$DATA:\r\n0 1023\r\n" +
                                                  counts + c.keys);
  }
}

// Read back as another program would, E(k) = b0 + b1 k + b2 k^2 of the SPE
// channel k is the energy of our channel k + 1.
TEST(Spe, CalibrationReadsBackAsTheSameEnergies) {
  const struct {
    const char* calibration;
    double a0, a1, a2;
  } cases[] = {
      {"-3.25,0.7321,1.5e-6", -3.25, 0.7321, 1.5e-6},
      {"12,2.9", 12, 2.9, 0},
      {"0.5,0.25,-0.0001", 0.5, 0.25, -0.0001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calibration);
    TempDir dir;
    WriteBytes(dir / "a.dat", SpectrumFile(5, [](int n) { return n; }));
    const CliRun run = Convert({"--no-convert", "--spe", dir.Path(), "--calib", c.calibration, dir / "a.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Spe spe = ParseSpe(ReadBytes(dir / "a.dat.spe"));
    const std::vector<std::string>& cal = spe.sections.at("MCA_CAL");
    ASSERT_EQ(cal.size(), 2u);
    EXPECT_EQ(cal[0], "3");
    std::istringstream terms(cal[1]);
    terms.imbue(std::locale::classic());
    double b[3];
    std::string unit;
    terms >> b[0] >> b[1] >> b[2] >> unit;
    ASSERT_TRUE(terms) << cal[1];
    EXPECT_EQ(unit, "keV");
    EXPECT_EQ(spe.sections.count("ENER_FIT"), c.a2 == 0 ? 1u : 0u);
    if (c.a2 == 0) {
      EXPECT_EQ(spe.sections.at("ENER_FIT"), std::vector<std::string>{cal[1].substr(0, cal[1].rfind(' ', cal[1].size() - 5))});
    }
    for (const int k : {0, 1, 511, 1023}) {
      const double n = k + 1;
      const double want = c.a0 + c.a1 * n + c.a2 * n * n;
      EXPECT_NEAR(b[0] + b[1] * k + b[2] * k * k, want, 1e-12 * (1 + std::fabs(want))) << "SPE channel " << k;
    }
  }
}

// A start that four digits cannot hold, or that no seconds count, leaves the
// date out; the sanitizer build stops on any overflow computing it.
TEST(Spe, AStartOutsideTheYearsOneToNineThousandNineHundredNinetyNineHasNoDate) {
  constexpr std::int64_t kYearOne = -62135596800;  // 0001-01-01T00:00:00Z
  const struct {
    std::int64_t modified;
    std::int32_t duration;
    const char* start;  // empty: no $DATE_MEA
  } cases[] = {
      {kYearOne + 10, 10, "01/01/0001 00:00:00"},
      {kYearOne + 10, 11, ""},
      {253402300799, 0, "12/31/9999 23:59:59"},
      {253402300800, 0, ""},
      {INT64_MIN + 5, INT32_MAX, ""},  // the start would be before any the seconds count
      {INT64_MIN, 0, ""},
      {INT64_MAX, 3600, ""},
  };
  const tavrin::SpectrumRecord record{};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modified) + " - " + std::to_string(c.duration));
    const std::optional<std::int64_t> start = tavrin::MeasurementStart(c.modified, c.duration);
    const Spe spe = ParseSpe(tavrin::FormatSpe(u"a.dat", "test", start, record));
    if (*c.start == '\0') {
      EXPECT_EQ(spe.sections.count("DATE_MEA"), 0u);
    } else {
      EXPECT_EQ(spe.sections.at("DATE_MEA"), std::vector<std::string>{c.start});
    }
  }
}

#ifndef _WIN32
// The same from a file's own time at the ends of the clock, which tmpfs can
// hold: the report's time is left empty and the SPE file has no date.
TEST(Spe, AFilesTimeAtTheEndsOfTheClock) {
  FullFolder tmpfs;  // never filled: a file system that holds every 64-bit time
  if (!tmpfs.Available()) GTEST_SKIP() << "needs the superuser to mount a tmpfs";
  for (const std::int64_t time : {INT64_MIN, INT64_MAX}) {
    SCOPED_TRACE(time);
    const std::string m = tmpfs / "m.dat";
    WriteBytes(m, SpectrumFile(INT32_MAX, [](int n) { return n; }));
    ASSERT_TRUE(SetModificationTime(m, time));
    ASSERT_EQ(tavrin::FileModificationTime(U16(m)), time);
    const CliRun report = Convert({"--report", "1", "2", m});
    EXPECT_EQ(report.status, 0) << report.err;
    ASSERT_FALSE(report.out.empty());
    // The mtime field, found by its header, is empty.
    const std::string header = report.out.substr(0, report.out.find('\n'));
    const std::string row = report.out.substr(header.size() + 1);
    const auto fieldsBefore = [](const std::string& line, std::size_t end) {
      return std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end), ',');
    };
    const std::size_t name = header.find(",mtime,");
    ASSERT_NE(name, std::string::npos) << header;
    const std::ptrdiff_t index = fieldsBefore(header, name + 1);
    std::size_t start = 0;
    for (std::ptrdiff_t i = 0; i < index; ++i) start = row.find(',', start) + 1;
    EXPECT_EQ(row.substr(start, 1), ",") << row;
    const CliRun spe = Convert({"--no-convert", "--spe", tmpfs.Path(), m});
    EXPECT_EQ(spe.status, 0) << spe.err;
    EXPECT_EQ(ParseSpe(ReadBytes(m + ".spe")).sections.count("DATE_MEA"), 0u);
  }
}
#endif
