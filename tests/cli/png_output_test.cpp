/*
 * Runs the converter in-process on small made-up spectra and checks the PNG pictures it writes.
 * Where a picture is expected, the test draws the same spectrum itself with RenderGraph on a
 * Canvas of the same size, with GraphOptions that mirror the command line, then reads the PNG back
 * through QImage and compares it pixel by pixel. That proves the command line and the renderer
 * agree, not that the drawing itself is right, so several tests also count coloured pixels or
 * compare two pictures. The remaining tests pin the exit status and messages: 2 for a request
 * refused before anything is written, 1 when an input or an output fails during the run. Each test
 * works in its own TempDir, and the spectrum file must be written there before Convert is called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cmath>
#include <sstream>

#include "cli/convert_cli.h"
#include "tavrin/background.h"
#include "tavrin/canvas.h"
#include "tavrin/coordinates.h"
#include "tavrin/peak_marks.h"
#include "tavrin/reference_lines.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// Standard output is dropped; the error text is handed back only when asked for, and it replaces
// what the string held rather than adding to it.
int Convert(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out, errors;
  const int status = RunConvert(args, out, errors, false);
  if (err) *err = errors.str();
  return status;
}

// A spectrum with a peak, so that curve, grid and cursors all show.
std::string PeakFile(SpectrumRecord& record) {
  // Integer division shapes the peak. For d from -3 to 3, d * d / 16 is 0, so the top is flat at
  // 4000 above the base; at d = 4 it is 1 and the height halves to 2000. Channel 400 gets 50 +
  // 4000 + 10 = 4060. The n % 13 term keeps neighbouring channels unequal, so a picture shifted by
  // one channel would not match.
  const auto peak = [](int n) {
    const int d = n - 400;
    return 50 + 4000 / (1 + d * d / 16) + n % 13;
  };
  // Clears whatever the caller's record held, so that a field not set below has its default value
  // when the expected picture is drawn.
  record = {};
  // Must equal the first argument of SpectrumFile below: the record and the file have to describe
  // the same spectrum, or the expected picture belongs to other data. The 1800 also turns up in
  // the name of the converted text, p.dat.1800s.txt.
  record.words[0] = 1800;
  for (int n = 1; n <= 1024; ++n) record.words[n] = peak(n);
  // Worked out from the words, so it has to come after the loop that fills them.
  record.upperEdge = ComputeUpperEdge(record.words);
  return SpectrumFile(1800, peak);
}

// The ASSERTs end this helper, not the test that called it: the test is marked failed but goes on
// with its next line. Stopping at the first differing pixel keeps a wrong picture from printing up
// to 120000 failures at 400x300.
void ExpectSamePixels(const QImage& image, const Canvas& canvas) {
  // A QImage that could not be loaded is null and has width 0, so a missing or unreadable PNG is
  // caught here, before any pixel is read.
  ASSERT_EQ(image.width(), canvas.Width());
  ASSERT_EQ(image.height(), canvas.Height());
  EXPECT_FALSE(image.hasAlphaChannel());
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      // QImage::pixel gives 0xAARRGGBB with alpha 255 for an opaque picture, so the canvas colours
      // have to carry the same layout and a full alpha to compare equal.
      ASSERT_EQ(image.pixel(x, y), canvas.PixelAt(x, y)) << x << "," << y;
    }
  }
}

}  // namespace

// Pairs each command line with a GraphOptions that says the same, from the bare default to
// everything at once. The linear canvases, plain and full, are kept because the logarithmic pass
// compares against them.
TEST(PngOutput, HoldsExactlyTheRenderedPixels) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));

  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "default.png", dir / "p.dat"}), 0);
  // No --size was given, so this also pins the default picture size at 400x300.
  Canvas plain(400, 300);
  RenderGraph(plain, record, {});
  ExpectSamePixels(QImage(QString::fromStdString(dir / "default.png")), plain);

  ASSERT_EQ(Convert({"--png", dir / "full.png", "--size", "640x257", "--grid", "--ticks", "--connect", "--cursors",
                     "380,420", dir / "p.dat"}),
            0);
  Canvas full(640, 257);
  GraphOptions everything;
  everything.grid = true;
  everything.ticks = true;
  everything.joined = true;
  everything.cursorA = 380;
  everything.cursorB = 420;
  RenderGraph(full, record, everything);
  ExpectSamePixels(QImage(QString::fromStdString(dir / "full.png")), full);
  EXPECT_TRUE(Exists(dir / "p.dat.1800s.txt"));  // --png adds a picture; converting still happens

  // The logarithmic scale, on its own and with everything else.
  for (const bool all : {false, true}) {
    const std::string out = dir / (all ? "log-full.png" : "log.png");
    std::vector<std::string> args = {"--no-convert", "--png", out, "--log"};
    if (all) args.insert(args.end(), {"--size", "640x257", "--grid", "--ticks", "--connect", "--cursors", "380,420"});
    args.push_back(dir / "p.dat");
    ASSERT_EQ(Convert(args), 0);
    // Copies the options, so that everything itself stays linear.
    GraphOptions options = all ? everything : GraphOptions{};
    options.logarithmic = true;
    Canvas log(all ? 640 : 400, all ? 257 : 300);
    RenderGraph(log, record, options);
    ExpectSamePixels(QImage(QString::fromStdString(out)), log);
    // The small counts beside the peak climb well off the bottom edge.
    const Canvas& linear = all ? full : plain;
    // If the renderer ignored the logarithmic option, both sides of the comparison above would be
    // equally wrong and still match. Requiring a difference from the linear picture of the same
    // size and options catches that.
    EXPECT_NE(std::vector<Color>(log.Pixels(), log.Pixels() + log.Width() * log.Height()),
              std::vector<Color>(linear.Pixels(), linear.Pixels() + linear.Width() * linear.Height()));
  }
}

// --range: the channels given over the whole width on their own scale, a
// cursor outside them without a line; the full range is the plain picture.
TEST(PngOutput, ARangeDrawsOnlyItsChannels) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  // The pairs cover a window round the peak, the narrowest range allowed (16 channels), a leading
  // zero that must be read as decimal 700, and the full range, which has to equal a default
  // ChannelRange.
  const struct { const char* range; ChannelRange channels; } cases[] = {
      {"380,420", {380, 420}}, {"1,16", {1, 16}}, {"0700,1024", {700, 1024}}, {"1,1024", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // All the cases write the same zoom.png, so from the second one on the run also has to replace
    // an existing picture. Of the cursors, 390 lies inside 380 to 420 while 500 does not; neither
    // lies inside 1 to 16 or 700 to 1024.
    ASSERT_EQ(Convert({"--no-convert", "--png", dir / "zoom.png", "--connect", "--log", "--cursors", "390,500",
                       "--range", c.range, dir / "p.dat"}),
              0);
    GraphOptions options;
    options.joined = true;
    options.logarithmic = true;
    options.cursorA = 390;
    options.cursorB = 500;
    options.range = c.channels;
    Canvas expected(400, 300);
    RenderGraph(expected, record, options);
    ExpectSamePixels(QImage(QString::fromStdString(dir / "zoom.png")), expected);
  }
}

// With a background the picture is the window's with it subtracted: the
// difference in black over the scaled background in grey, on the
// spectrum's scale, linear or logarithmic.
TEST(PngOutput, TheDifferenceOverTheBackgroundWithABackground) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  SpectrumRecord room{};
  room.words[0] = 3600;  // k = 1/2
  // Channel 700 holds 60 + 900 + 3 = 963 counts, about 481 once halved, against 61 in the
  // spectrum. The difference is therefore well below zero there, and the picture has to cope with
  // that too.
  for (int n = 1; n <= 1024; ++n) room.words[n] = 60 + (n == 700 ? 900 : 0) + n % 17;
  WriteBytes(dir / "room.dat", SpectrumFile(3600, [&](int n) { return room.words[n]; }));
  const Result<ScaledBackground> scaled = ScaleBackground(record.words, room.words);
  // The result is dereferenced below, so the test must stop here if scaling failed.
  ASSERT_TRUE(scaled);
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "logarithmic" : "linear");
    const std::string out = dir / (log ? "log.png" : "lin.png");
    std::vector<std::string> args = {"--no-convert", "--png", out, "--background", dir / "room.dat", "--connect"};
    if (log) args.push_back("--log");
    args.push_back(dir / "p.dat");
    ASSERT_EQ(Convert(args), 0);
    GraphOptions options;
    options.joined = true;
    options.logarithmic = log;
    options.subtractBackground = true;
    Canvas expected(400, 300);
    RenderGraph(expected, record, options, &*scaled);
    ExpectSamePixels(QImage(QString::fromStdString(out)), expected);
    // Counted in the expected canvas: two pictures that both lacked the background would still
    // match each other, and this count rules that out.
    std::size_t grey = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) grey += expected.PixelAt(x, y) == graph_colors::kBackgroundSpectrum;
    }
    EXPECT_GT(grey, 200u);  // the grey curve shows
  }
}

// The library's lines through the calibration, as the window draws them;
// with the background and the other options too, several FILEs alike.
TEST(PngOutput, ReferenceLinesThroughTheCalibration) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  // The same three numbers as in the --calib argument below; change both together, or the lines
  // land in different places.
  const Calibration k{3, 0.8, 1e-5};
  // The names are spelled differently on the command line: lower case, upper case, mass number
  // first, and a blank after a comma. Matching pictures show that those spellings find the same
  // nuclides.
  const Result<std::vector<const Nuclide*>> nuclides = FindNuclides(BuiltInNuclideLibrary(), "Cs-137 Ba-133 Am-241");
  ASSERT_TRUE(nuclides);
  const ReferenceLines lines = PlaceReferenceLines(*nuclides, k);
  for (const bool everything : {false, true}) {
    const std::string out = dir / (everything ? "all.png" : "lines.png");
    std::vector<std::string> args = {"--no-convert", "--png", out, "--calib", "3,0.8,1e-5", "--reference-lines",
                                     "cs137,BA-133, 241am"};
    GraphOptions options;
    if (everything) {
      args.insert(args.end(), {"--size", "800x600", "--grid", "--ticks", "--connect", "--log", "--cursors", "380,420"});
      // Filled by position: grid, ticks and joined, then the two cursors, then logarithmic. A
      // field inserted ahead of these in GraphOptions would shift the values without changing this
      // line; the fields after them keep their defaults.
      options = {true, true, true, 380, 420, true};
    }
    args.push_back(dir / "p.dat");
    std::string err;
    ASSERT_EQ(Convert(args, &err), 0) << err;
    Canvas expected(everything ? 800 : 400, everything ? 600 : 300);
    RenderGraph(expected, record, options, nullptr, &lines);
    ExpectSamePixels(QImage(QString::fromStdString(out)), expected);
    std::size_t green = 0;
    for (int y = 0; y < expected.Height(); ++y) {
      for (int x = 0; x < expected.Width(); ++x) green += expected.PixelAt(x, y) == graph_colors::kReferenceLine;
    }
    EXPECT_GT(green, 300u);  // lines and names show
  }
}

// Every case must end with status 2 and exactly the text given, leaving neither a picture nor a
// converted text behind. A name missing from the library gets no pointer to --help, unlike the
// other refusals. That message repeats the argument as typed and then lists just the unknown
// names, so Cs-137 is not among them.
TEST(PngOutput, ReferenceLinesNeedACalibrationAndKnownNames) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  const std::string file = dir / "p.dat";
  const std::string png = dir / "x.png";
  const std::string tryHelp = "Try 'tavrin-convert --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--png", png, "--reference-lines", "Cs-137", file},
       "tavrin-convert: --reference-lines needs --calib A0,A1[,A2] or --calib-file CFILE\n" + tryHelp},
      {{"--reference-lines", "Cs-137", "--calib", "0,1", file}, "tavrin-convert: picture options need --png OUT\n" + tryHelp},
      {{"--png", png, "--calib", "0,1", "--reference-lines", "Cs-137,Xx-1, foo", file},
       "tavrin-convert: --reference-lines 'Cs-137,Xx-1, foo': not in the nuclide library: Xx-1, foo\n"},
      {{"--png", png, "--calib", "0,1", "--reference-lines", " , ", file},
       "tavrin-convert: --reference-lines needs nuclide names NAME[,NAME...]\n" + tryHelp},
      {{"--png", png, "--calib", "0,1", "--reference-lines"},
       "tavrin-convert: --reference-lines needs nuclide names NAME[,NAME...]\n" + tryHelp},
  };
  // The cases share one directory and one picture name, so a file left by an earlier case would
  // also fail the later ones.
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Convert(c.args, &err), 2);
    EXPECT_EQ(err, c.err);
    EXPECT_FALSE(Exists(png));
    EXPECT_FALSE(Exists(dir / "p.dat.1800s.txt"));
  }
}

// Bad options are refused with status 2 before any output, even the converted text that
// --no-convert would otherwise be needed to suppress. The limits sit one step outside what is
// allowed: 4097 where 4096 is the largest side, channels 0 and 1025 round 1 to 1024, and 5,19,
// which spans 15 channels. A well-formed request whose picture cannot be written gives status 1
// instead.
TEST(PngOutput, BadUsageAndWriteFailures) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  const std::string file = dir / "p.dat";
  const std::string png = dir / "x.png";
  const std::vector<std::vector<std::string>> usage = {
      {"--png", png, file, file},
      {"--png"},
      {"--png", png, "--size", "0x10", file},
      {"--png", png, "--size", "4097x1", file},
      {"--png", png, "--size", "10x", file},
      {"--png", png, "--size", "10", file},
      {"--png", png, "--cursors", "0,5", file},
      {"--png", png, "--cursors", "5;6", file},
      {"--grid", file},
      {"--log", file},
      {"--cursors", "1,2", file},
      {"--png", png, "--range", "5,19", file},  // fewer than 16 channels
      {"--png", png, "--range", "20,5", file},
      {"--png", png, "--range", "0,100", file},
      {"--png", png, "--range", "1,1025", file},
      {"--png", png, "--range", "100", file},
      {"--range", "1,100", file},
  };
  for (const auto& args : usage) {
    EXPECT_EQ(Convert(args), 2);
    EXPECT_FALSE(Exists(png));
    EXPECT_FALSE(Exists(dir / "p.dat.1800s.txt"));
  }
  std::string err;
  EXPECT_EQ(Convert({"--no-convert", "--png", dir / "no/such/dir.png", file}, &err), 1);
  // rfind with position 0 can match at the very start only, so this is a test for a prefix; the
  // reason after it is left open here. The / binds tighter than +, so the path is joined first,
  // with the colon and blank already in its last part.
  EXPECT_EQ(err.rfind("tavrin-convert: " + dir / "no/such/dir.png: ", 0), 0u) << err;
}

// Each failure names the picture and the operating system's reason, whether
// the file cannot be made or the bytes cannot be put into it.
TEST(PngOutput, FailuresNameTheFileAndTheCause) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  // In a folder the picture is p.dat.png, here taken by a folder of that name.
  ASSERT_EQ(mkdir((dir / "pictures").c_str(), 0755), 0);
  // The folder takes the very name the picture would get, so opening it for writing fails even
  // though the folder around it is fine.
  ASSERT_EQ(mkdir((dir / "pictures/p.dat.png").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "devices").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (dir / "devices/p.dat.png").c_str()), 0);
  // png is what the command line gives and named is the path the message must show. They differ
  // when a folder is given, because the picture's own name is then added to it.
  const struct {
    std::string png;
    std::string named;
    std::string reason;
  } cases[] = {
      {dir / "no/such/dir.png", dir / "no/such/dir.png", "Cannot open for writing: No such file or directory"},
      {dir / "pictures", dir / "pictures/p.dat.png", "Cannot open for writing: Is a directory"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Convert({"--no-convert", "--png", c.png, dir / "p.dat"}, &err), 1) << c.png;
    EXPECT_EQ(err, "tavrin-convert: " + c.named + ": " + c.reason + "\n");
  }
  // A link to a device in the folder: nothing a picture takes the place of,
  // refused before the run as OUT itself is (safe_output_test).
  std::string err;
  // Status 2, not 1 as in the cases above: the link is found before the run starts, so nothing is
  // ever written to the device.
  EXPECT_EQ(Convert({"--no-convert", "--png", dir / "devices", dir / "p.dat"}, &err), 2);
  EXPECT_NE(err.find("--png: the picture '" + dir / "devices/p.dat.png' is a link to a device, not a regular file"),
            std::string::npos)
      << err;
}

// Extreme shapes: a single pixel, and rows as long as the option allows.
TEST(PngOutput, SmallestAndWidestPicturesKeepTheirPixels) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  // 4096 is the largest side accepted, tried here once as a width and once as a height; 1x1 leaves
  // the renderer no room for anything but a single point.
  const struct {
    std::string size;
    std::int32_t width, height;
  } shapes[] = {{"1x1", 1, 1}, {"4096x3", 4096, 3}, {"2x4096", 2, 4096}};
  for (const auto& shape : shapes) {
    const std::string png = dir / (shape.size + ".png");
    ASSERT_EQ(Convert({"--no-convert", "--png", png, "--size", shape.size, "--connect", dir / "p.dat"}), 0);
    Canvas canvas(shape.width, shape.height);
    GraphOptions joined;
    joined.joined = true;
    RenderGraph(canvas, record, joined);
    ExpectSamePixels(QImage(QString::fromStdString(png)), canvas);
  }
}

// With a folder as OUT, each picture is named after its input plus .png, and the input's own
// folder is dropped: in/run8.dat becomes out/run8.dat.png. Both good inputs hold the same bytes,
// so one expected canvas serves for both.
TEST(PngOutput, SeveralFilesIntoAFolderEachUnderItsOwnName) {
  TempDir dir;
  SpectrumRecord record;
  const std::string bytes = PeakFile(record);
  ASSERT_EQ(mkdir((dir / "in").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
  WriteBytes(dir / "run7.dat", bytes);
  WriteBytes(dir / "in/run8.dat", bytes);
  // One byte short of the 4106 a spectrum file has. It is passed between the two good files, so
  // run8.dat gets its picture only if the run goes on after a refusal.
  WriteBytes(dir / "short.dat", std::string(4105, '\0'));

  std::string err;
  // A refused file gets no picture; the others still get theirs.
  EXPECT_EQ(Convert({"--no-convert", "--png", dir / "out", "--size", "97x61", "--grid", dir / "run7.dat",
                     dir / "short.dat", dir / "in/run8.dat"},
                    &err),
            1);
  EXPECT_EQ(err, "tavrin-convert: " + dir / "short.dat: The length of the file is not right! (4105 bytes; a spectrum file has 4106)\n");
  Canvas expected(97, 61);
  GraphOptions grid;
  grid.grid = true;
  RenderGraph(expected, record, grid);
  ExpectSamePixels(QImage(QString::fromStdString(dir / "out/run7.dat.png")), expected);
  ExpectSamePixels(QImage(QString::fromStdString(dir / "out/run8.dat.png")), expected);
  EXPECT_FALSE(Exists(dir / "out/short.dat.png"));

  // One FILE and an existing folder (given with a slash): the same rule.
  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "in/", dir / "run7.dat"}), 0);
  Canvas plain(400, 300);
  RenderGraph(plain, record, {});
  ExpectSamePixels(QImage(QString::fromStdString(dir / "in/run7.dat.png")), plain);
}

// Several inputs need a folder that already exists, and no two of them may lead to the same
// picture. Here in/a.dat and a.dat would both become out/a.dat.png, as would b.dat given twice
// with its own name. The whole run is refused up front, so even the first input of a clashing pair
// gets no picture.
TEST(PngOutput, SeveralFilesNeedAnExistingFolderAndDistinctNames) {
  TempDir dir;
  SpectrumRecord record;
  ASSERT_EQ(mkdir((dir / "in").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
  WriteBytes(dir / "a.dat", PeakFile(record));
  WriteBytes(dir / "in/a.dat", PeakFile(record));
  WriteBytes(dir / "b.dat", PeakFile(record));
  WriteBytes(dir / "file.png", "old");
  const std::vector<std::vector<std::string>> usage = {
      {"--png", dir / "missing", dir / "a.dat", dir / "b.dat"},
      {"--png", dir / "file.png", dir / "a.dat", dir / "b.dat"},
      {"--png", dir / "out", dir / "a.dat", dir / "in/a.dat"},
      {"--png", dir / "out", dir / "b.dat", dir / "b.dat"},
  };
  for (const auto& args : usage) {
    std::string err;
    // args[1] is the value of --png, which tells the cases apart when one fails.
    EXPECT_EQ(Convert(args, &err), 2) << args[1];
    EXPECT_NE(err.find("--png"), std::string::npos) << err;
  }
  // The missing folder must not be created, and the existing file must keep its old bytes.
  EXPECT_FALSE(Exists(dir / "missing"));
  EXPECT_EQ(ReadBytes(dir / "file.png"), "old");
  EXPECT_FALSE(Exists(dir / "out/a.dat.png"));
  EXPECT_FALSE(Exists(dir / "out/b.dat.png"));
  // --no-convert was not given, so this shows that the refusal stops the conversion to text as
  // well.
  EXPECT_FALSE(Exists(dir / "a.dat.1800s.txt"));
}

// --peaks marks the peaks as the window does while its Peak List is shown:
// the same pixels as the renderer given the search's centroids, of the
// difference with a background; a line the room explains loses its mark.
TEST(PngOutput, PeaksMarkedAsTheWindowMarksThem) {
  TempDir dir;
  WriteBytes(dir / "lines.dat", SpectrumFile(600, KnownLinesCounts));
  // Counts are whole numbers, so the curve is rounded once here; the file and roomRecord below
  // both take their counts from this lambda and cannot drift apart.
  const auto room = [](int n) { return static_cast<std::int32_t>(std::lround(10 + GaussianLine(850, 8, 80000, n))); };
  WriteBytes(dir / "room.dat", SpectrumFile(1200, room));
  SpectrumRecord record{};
  record.words[0] = 600;
  for (int n = 1; n <= kChannelCount; ++n) record.words[n] = KnownLinesCounts(n);
  record.upperEdge = ComputeUpperEdge(record.words);
  record.loaded = true;

  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "marked.png", "--peaks", "--cursors", "430,460", dir / "lines.dat"}),
            0);
  // The null pointer means no background. The search runs on the test's own record, so the marks
  // do not depend on anything the command printed.
  const std::vector<double> marks = PeakCentroids(SearchShownPeaks(record, nullptr));
  // One mark for each known line; without this check, two pictures with the same marks missing
  // would still match.
  ASSERT_EQ(marks.size(), std::size(kKnownLines));
  GraphOptions options;
  options.cursorA = 430;
  options.cursorB = 460;
  Canvas marked(400, 300);
  RenderGraph(marked, record, options, nullptr, nullptr, &marks);
  const QImage image(QString::fromStdString(dir / "marked.png"));
  ExpectSamePixels(image, marked);
  int red = 0;
  // Only the top row is looked at: the marks reach it, and 25 red pixels there are enough to show
  // that they were drawn.
  for (int x = 0; x < image.width(); ++x) red += image.pixel(x, 0) == graph_colors::kPeakMark ? 1 : 0;
  EXPECT_GE(red, 5 * 5);

  // Less the room: four marks, none at 850.
  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "net.png", "--peaks", "--background", dir / "room.dat",
                     dir / "lines.dat"}),
            0);
  SpectrumRecord roomRecord{};
  roomRecord.words[0] = 1200;
  for (int n = 1; n <= kChannelCount; ++n) roomRecord.words[n] = room(n);
  const Result<ScaledBackground> scaled = ScaleBackground(record.words, roomRecord.words);
  ASSERT_TRUE(scaled);
  // With the background passed in, the search works on the difference. The line at 850 is in the
  // room spectrum too and drops out, which leaves four.
  const std::vector<double> net = PeakCentroids(SearchShownPeaks(record, &*scaled));
  ASSERT_EQ(net.size(), 4u);
  GraphOptions subtracted;
  subtracted.subtractBackground = true;
  Canvas netPicture(400, 300);
  RenderGraph(netPicture, record, subtracted, &*scaled, nullptr, &net);
  const QImage netImage(QString::fromStdString(dir / "net.png"));
  ExpectSamePixels(netImage, netPicture);
  // The same column is checked in both pictures. It is red without the background, which proves
  // that the probe hits the mark's place, so its absence in the second picture means the mark is
  // really gone.
  EXPECT_NE(netImage.pixel(PointX(850, 400), 0), graph_colors::kPeakMark);
  EXPECT_EQ(image.pixel(PointX(850, 400), 0), graph_colors::kPeakMark);
}
