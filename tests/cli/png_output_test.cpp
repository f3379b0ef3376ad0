#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "cli/convert_cli.h"
#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "test_support.h"

using namespace tavrin;

namespace {

int Convert(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out, errors;
  const int status = RunConvert(args, out, errors, false);
  if (err) *err = errors.str();
  return status;
}

// A spectrum with a peak, so that curve, grid and cursors all show.
std::string PeakFile(SpectrumRecord& record) {
  const auto peak = [](int n) {
    const int d = n - 400;
    return 50 + 4000 / (1 + d * d / 16) + n % 13;
  };
  record = {};
  record.words[0] = 1800;
  for (int n = 1; n <= 1024; ++n) record.words[n] = peak(n);
  record.upperEdge = ComputeUpperEdge(record.words);
  return SpectrumFile(1800, peak);
}

void ExpectSamePixels(const QImage& image, const Canvas& canvas) {
  ASSERT_EQ(image.width(), canvas.Width());
  ASSERT_EQ(image.height(), canvas.Height());
  EXPECT_FALSE(image.hasAlphaChannel());
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      ASSERT_EQ(image.pixel(x, y), canvas.PixelAt(x, y)) << x << "," << y;
    }
  }
}

}  // namespace

TEST(PngOutput, HoldsExactlyTheRenderedPixels) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));

  ASSERT_EQ(Convert({"--no-convert", "--png", dir / "default.png", dir / "p.dat"}), 0);
  Canvas plain(400, 300);
  RenderGraph(plain, record, {});
  ExpectSamePixels(QImage(QString::fromStdString(dir / "default.png")), plain);

  ASSERT_EQ(Convert({"--png", dir / "full.png", "--size", "640x257", "--grid", "--ticks", "--connect", "--cursors",
                     "380,420", dir / "p.dat"}),
            0);
  Canvas full(640, 257);
  RenderGraph(full, record, {true, true, true, 380, 420});
  ExpectSamePixels(QImage(QString::fromStdString(dir / "full.png")), full);
  EXPECT_TRUE(Exists(dir / "p.dat.1800s.txt"));  // --png adds a picture; converting still happens
}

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
      {"--cursors", "1,2", file},
  };
  for (const auto& args : usage) {
    EXPECT_EQ(Convert(args), 2);
    EXPECT_FALSE(Exists(png));
    EXPECT_FALSE(Exists(dir / "p.dat.1800s.txt"));
  }
  std::string err;
  EXPECT_EQ(Convert({"--no-convert", "--png", dir / "no/such/dir.png", file}, &err), 1);
  EXPECT_EQ(err.rfind("tavrin-convert: " + dir / "no/such/dir.png: ", 0), 0u) << err;
}

// Each failure names the picture and the operating system's reason, whether
// the file cannot be made or the bytes cannot be put into it.
TEST(PngOutput, FailuresNameTheFileAndTheCause) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  const struct {
    std::string png;
    std::string reason;
  } cases[] = {
      {dir / "no/such/dir.png", "Cannot open for writing: No such file or directory"},
      {dir.Path(), "Cannot open for writing: Is a directory"},
      {"/dev/full", "Cannot write: No space left on device"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Convert({"--no-convert", "--png", c.png, dir / "p.dat"}, &err), 1) << c.png;
    EXPECT_EQ(err, "tavrin-convert: " + c.png + ": " + c.reason + "\n");
  }
}

// Extreme shapes: a single pixel, and rows as long as the option allows.
TEST(PngOutput, SmallestAndWidestPicturesKeepTheirPixels) {
  TempDir dir;
  SpectrumRecord record;
  WriteBytes(dir / "p.dat", PeakFile(record));
  const struct {
    std::string size;
    std::int32_t width, height;
  } shapes[] = {{"1x1", 1, 1}, {"4096x3", 4096, 3}, {"2x4096", 2, 4096}};
  for (const auto& shape : shapes) {
    const std::string png = dir / (shape.size + ".png");
    ASSERT_EQ(Convert({"--no-convert", "--png", png, "--size", shape.size, "--connect", dir / "p.dat"}), 0);
    Canvas canvas(shape.width, shape.height);
    RenderGraph(canvas, record, {false, false, true, 1, 1024});
    ExpectSamePixels(QImage(QString::fromStdString(png)), canvas);
  }
}
