#include "tavrin/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tavrin/file.h"
#include "tavrin/render_graph.h"
#include "test_support.h"

using namespace tavrin;

namespace {

// A PNG file read back independently of the encoder: every chunk's check sum
// verified, the data inflated with zlib and unfiltered with any of the five
// filters, so the test holds whatever filters and chunking the encoder picks.
struct Decoded {
  std::string problem;  // empty when the file is a valid PNG
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 0;
  int colourType = 0;
  std::vector<Color> pixels;  // 0xFFRRGGBB, row-major
};

Decoded Failed(std::string problem) {
  Decoded png;
  png.problem = std::move(problem);
  return png;
}

std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

Decoded Decode(const std::vector<std::uint8_t>& file) {
  Decoded png;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return Failed("no PNG signature");
  std::vector<Color> palette;
  std::vector<std::uint8_t> compressed;
  bool ended = false;
  for (std::size_t at = 8; !ended;) {
    if (file.size() - at < 12) return Failed("chunk cut short");
    const std::uint32_t length = BigEndian(&file[at]);
    if (length > file.size() - at - 12) return Failed("chunk longer than the file");
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const std::uint8_t* data = &file[at + 8];
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &file[at + 4], length + 4);
    if (BigEndian(data + length) != crc) return Failed("bad check sum on " + type);
    if (type == "IHDR") {
      if (length != 13) return Failed("IHDR of length " + std::to_string(length));
      png.width = BigEndian(data);
      png.height = BigEndian(data + 4);
      png.depth = data[8];
      png.colourType = data[9];
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) return Failed("unknown compression, filter or interlace");
    } else if (type == "PLTE") {
      if (length % 3 != 0 || length == 0 || length > 768) return Failed("bad palette");
      for (std::uint32_t i = 0; i < length; i += 3) palette.push_back(Rgb(data[i], data[i + 1], data[i + 2]));
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
      if (at + 12 != file.size()) return Failed("bytes after IEND");
    } else if ((type[0] & 0x20) == 0) {
      return Failed("unknown critical chunk " + type);
    }
    at += 12 + length;
  }
  if (png.width == 0 || png.height == 0) return Failed("no IHDR or an empty picture");
  int channels;
  if (png.colourType == 3 && (png.depth == 1 || png.depth == 2 || png.depth == 4 || png.depth == 8)) {
    channels = 1;
    if (palette.empty() || palette.size() > (std::size_t{1} << png.depth)) return Failed("palette does not fit the depth");
  } else if (png.colourType == 2 && png.depth == 8) {
    channels = 3;
  } else {
    return Failed("unexpected colour type " + std::to_string(png.colourType) + " at depth " + std::to_string(png.depth));
  }
  const std::size_t bitsPerPixel = static_cast<std::size_t>(png.depth) * static_cast<std::size_t>(channels);
  const std::size_t rowBytes = (png.width * bitsPerPixel + 7) / 8;
  std::vector<std::uint8_t> raw((rowBytes + 1) * png.height + 1);  // one byte more: too much data shows
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK) {
    return Failed("data does not inflate");
  }
  if (rawSize != (rowBytes + 1) * png.height) return Failed("inflated to " + std::to_string(rawSize) + " bytes");

  const std::size_t left = (bitsPerPixel + 7) / 8;  // bytes back to the pixel on the left
  std::vector<std::uint8_t> previous(rowBytes, 0), row(rowBytes);
  png.pixels.reserve(static_cast<std::size_t>(png.width) * png.height);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    const std::uint8_t* line = &raw[y * (rowBytes + 1)];
    const int filter = line[0];
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= left ? row[i - left] : 0, b = previous[i], c = i >= left ? previous[i - left] : 0;
      const int predictor = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : Paeth(a, b, c);
      if (filter > 4) return Failed("unknown filter " + std::to_string(filter));
      row[i] = static_cast<std::uint8_t>(line[1 + i] + predictor);
    }
    for (std::uint32_t x = 0; x < png.width; ++x) {
      if (channels == 3) {
        png.pixels.push_back(Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
        continue;
      }
      const std::size_t depth = static_cast<std::size_t>(png.depth);
      const std::size_t bit = x * depth;
      const unsigned index = (unsigned{row[bit / 8]} >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      if (index >= palette.size()) return Failed("index past the palette");
      png.pixels.push_back(palette[index]);
    }
    // Bits past the last pixel of a row are zero.
    const std::size_t usedBits = png.width * bitsPerPixel;
    if (usedBits % 8 != 0 && (row[rowBytes - 1] & ((1u << (8 - usedBits % 8)) - 1)) != 0) return Failed("padding not zero");
    previous.swap(row);
  }
  return png;
}

// Every pixel of the file against the canvas's.
void ExpectSamePixels(const Decoded& png, const Canvas& canvas) {
  ASSERT_EQ(png.problem, "");
  ASSERT_EQ(png.width, static_cast<std::uint32_t>(canvas.Width()));
  ASSERT_EQ(png.height, static_cast<std::uint32_t>(canvas.Height()));
  for (std::int32_t y = 0; y < canvas.Height(); ++y) {
    for (std::int32_t x = 0; x < canvas.Width(); ++x) {
      ASSERT_EQ(png.pixels[static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)],
                canvas.PixelAt(x, y))
          << x << "," << y;
    }
  }
}

// Colour number k of a picture: distinct for every k below 65536.
Color Numbered(int k) {
  return Rgb(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k * 37));
}

// `count` distinct colours in a pattern that changes along both axes.
Canvas Colourful(std::int32_t width, std::int32_t height, int count) {
  Canvas canvas(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) canvas.SetPixel(x, y, Numbered((x * 7 + y * 3) % count));
  }
  // Every colour at least once, whatever the size.
  for (int k = 0; k < count && k < width * height; ++k) canvas.SetPixel(k % width, k / width, Numbered(k));
  return canvas;
}

SpectrumRecord Peak() {
  SpectrumRecord record{};
  record.words[0] = 600;
  for (int n = 1; n <= kChannelCount; ++n) {
    const int d = n - 300;
    record.words[n] = 20 + 5000 / (1 + d * d / 9) + n % 17;
  }
  record.upperEdge = ComputeUpperEdge(record.words);
  return record;
}

}  // namespace

// The smallest depth that holds the colours, at widths that end a row inside
// a byte as well as on a byte's edge; RGB past 256 colours.
TEST(PngWriter, IndexedAtTheSmallestDepthThatHoldsTheColours) {
  const struct {
    int colours;
    int depth;
    int colourType;
  } cases[] = {{1, 1, 3}, {2, 1, 3}, {3, 2, 3}, {4, 2, 3}, {5, 4, 3}, {16, 4, 3},
               {17, 8, 3}, {256, 8, 3}, {257, 8, 2}, {1000, 8, 2}};
  PngEncoder encoder;
  for (const auto& c : cases) {
    for (const std::int32_t width : {1, 3, 7, 8, 9, 33, 64}) {
      const std::int32_t height = c.colours / width + 3;
      SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(width) + " wide");
      const Canvas canvas = Colourful(width, height, c.colours);
      ASSERT_EQ(encoder.Encode(canvas), std::error_code());
      const Decoded png = Decode(encoder.Bytes());
      ExpectSamePixels(png, canvas);
      EXPECT_EQ(png.depth, c.depth);
      EXPECT_EQ(png.colourType, c.colourType);
    }
  }
}

TEST(PngWriter, GraphsKeepEveryPixel) {
  const SpectrumRecord record = Peak();
  const struct {
    std::int32_t width, height;
    GraphOptions options;
  } cases[] = {
      {400, 300, {}},
      {1920, 1080, {true, true, true, 250, 340}},
      {1, 1, {true, true, true, 1, 1024}},
      {4096, 3, {false, true, true, 1, 1024}},
      {2, 4096, {true, false, false, 512, 512}},
      {97, 61, {true, true, false, 1024, 1}},
  };
  PngEncoder encoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Canvas canvas(c.width, c.height);
    RenderGraph(canvas, record, c.options);
    ASSERT_EQ(encoder.Encode(canvas), std::error_code());
    ExpectSamePixels(Decode(encoder.Bytes()), canvas);
  }
}

// Rows further apart than their width (a toolkit's image), and a top byte
// that is not 0xFF: the file holds the opaque colours of the rows' pixels.
TEST(PngWriter, RowsApartAndTheTopByteIgnored) {
  const Canvas canvas = Colourful(5, 4, 6);
  std::vector<Color> spaced(8 * 4, Rgb(1, 2, 3));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) spaced[static_cast<std::size_t>(y * 8 + x)] = canvas.PixelAt(x, y) & (y % 2 ? 0x00FFFFFFu : 0x7FFFFFFFu);
  }
  PngEncoder encoder;
  ASSERT_EQ(encoder.Encode(spaced.data(), 5, 4, 8), std::error_code());
  const Decoded png = Decode(encoder.Bytes());
  ExpectSamePixels(png, canvas);
  EXPECT_EQ(png.depth, 4);  // the colour between the rows is not counted
}

TEST(PngWriter, EmptyPicturesAreRefused) {
  PngEncoder encoder;
  const Color pixel = Rgb(0, 0, 0);
  const struct {
    std::int32_t width, height;
    std::size_t stride;
  } cases[] = {{0, 1, 1}, {1, 0, 1}, {-1, 1, 1}, {1, -5, 1}, {2, 1, 1}};
  for (const auto& c : cases) {
    const std::error_code error = encoder.Encode(&pixel, c.width, c.height, c.stride);
    EXPECT_EQ(error, PngErrc::kEmptyPicture);
    EXPECT_EQ(error.message(), "The picture is empty");
  }
  EXPECT_EQ(encoder.Encode(Canvas(0, 0)), PngErrc::kEmptyPicture);
}

// One encoder through pictures of other sizes and palettes: nothing of one
// picture shows in the next.
TEST(PngWriter, AnEncoderServesManyPictures) {
  const SpectrumRecord record = Peak();
  Canvas big(1920, 1080);
  RenderGraph(big, record, {true, true, true, 100, 900});
  Canvas bigDots(1920, 1080);
  RenderGraph(bigDots, record, {false, false, false, 1, 1024});
  const Canvas pictures[] = {Colourful(300, 200, 300), Colourful(640, 480, 3), Colourful(3, 2, 1), Colourful(50, 50, 200)};
  PngEncoder encoder;
  for (int round = 0; round < 2; ++round) {
    const std::vector<const Canvas*> order = {&big, &pictures[0], &pictures[1], &bigDots, &pictures[2], &pictures[3]};
    for (const Canvas* canvas : order) {
      ASSERT_EQ(encoder.Encode(*canvas), std::error_code());
      ExpectSamePixels(Decode(encoder.Bytes()), *canvas);
    }
  }
  // The same picture gives the same file, fresh encoder or not.
  ASSERT_EQ(encoder.Encode(big), std::error_code());
  const std::vector<std::uint8_t> reused = encoder.Bytes();
  PngEncoder fresh;
  ASSERT_EQ(fresh.Encode(big), std::error_code());
  EXPECT_EQ(fresh.Bytes(), reused);
}

TEST(PngWriter, WritesTheFileOverAnOldOne) {
  TempDir dir;
  WriteBytes(dir / "graph.png", std::string(100000, 'x'));  // longer than the picture
  Canvas canvas(400, 300);
  RenderGraph(canvas, Peak(), {true, true, true, 200, 400});
  WritePng(canvas, U16(dir / "graph.png"));
  const std::string bytes = ReadBytes(dir / "graph.png");
  ExpectSamePixels(Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), canvas);
}

// Each failure says what went wrong with the operating system's reason.
TEST(PngWriter, FailuresGiveTheReason) {
  TempDir dir;
  Canvas canvas(40, 30);
  RenderGraph(canvas, Peak(), {});
  const std::string cases[] = {
      dir / "no/such/folder/graph.png",
      dir.Path(),
#ifndef _WIN32
      "/dev/full",  // a device: nothing a picture takes the place of
#endif
  };
  PngEncoder encoder;
  const std::string what = "Cannot open for writing: ";
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    try {
      encoder.Write(canvas, U16(path));
      ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
      EXPECT_EQ(e.FileName(), U16(path));
      EXPECT_EQ(e.Cause().rfind(what, 0), 0u) << e.Cause();
      EXPECT_EQ(e.Cause(), what + e.code().message());
      EXPECT_GT(e.code().message().size(), 0u) << "no reason given";
    }
  }
  EXPECT_FALSE(Exists(dir / "no"));
}

#ifndef _WIN32
// A full disk: the old picture stays as it was.
TEST(PngWriter, AFullDiskKeepsTheOldFile) {
  FullFolder full;
  if (!full.Available()) GTEST_SKIP() << "no small file system could be mounted";
  WriteBytes(full / "graph.png", "the old picture");
  full.Fill();
  Canvas canvas(400, 300);
  RenderGraph(canvas, Peak(), {true, true, true, 200, 400});
  try {
    WritePng(canvas, U16(full / "graph.png"));
    ADD_FAILURE() << "no exception";
  } catch (const FileException& e) {
    EXPECT_EQ(e.code(), std::errc::no_space_on_device);
    EXPECT_EQ(e.Cause(), "Cannot write: No space left on device");
  }
  EXPECT_EQ(ReadBytes(full / "graph.png"), "the old picture");
  EXPECT_EQ(full.Names(), std::vector<std::string>{"graph.png"});
}
#endif
