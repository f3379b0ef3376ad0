// RenderGraph with any words, scale, size up to 4096 x 4096 (the largest
// picture the converter draws), options, shown range and
// cursors, a background (the same words in reverse) drawn or subtracted,
// and every nuclide's reference lines through a calibration made of the
// first words: it must finish, stay in bounds, paint only the graph's
// colours, and give the same picture twice.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <cstring>

#include "tavrin/background.h"
#include "tavrin/canvas.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/reference_lines.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"

using namespace tavrin;

namespace {

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = std::min(sizeof(T), size);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// Every pixel is one of the graph's colours. Kept out of the coverage
// feedback: comparing millions of pixels would swamp it and the run time.
__attribute__((no_sanitize("coverage"))) bool OnlyGraphColours(const Color* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Color c = pixels[i];
    if (c != graph_colors::kBackground && c != graph_colors::kGrid && c != graph_colors::kInk &&
        c != graph_colors::kCursor && c != graph_colors::kBackgroundSpectrum && c != graph_colors::kReferenceLine) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Sizes up to 4096, the converter's limit; most inputs take small ones,
  // which run far faster, so the words, options and cursors get more of the
  // time.
  auto side = [](std::uint16_t v) { return static_cast<std::int32_t>((v & 0xC000) == 0xC000 ? v % 4097 : v % 97); };
  const std::int32_t width = side(Take<std::uint16_t>(data, size));
  const std::int32_t height = side(Take<std::uint16_t>(data, size));
  const auto options = Take<std::uint8_t>(data, size);
  const auto cursorA = Take<std::int32_t>(data, size);
  const auto cursorB = Take<std::int32_t>(data, size);
  // A zoomed range, as the window shows one, when the last option bit asks.
  ChannelRange range;
  if ((options & 128) != 0) {
    const auto a = Take<std::uint16_t>(data, size);
    const auto b = Take<std::uint16_t>(data, size);
    range = ShownRange(a % kChannelCount + 1, b % kChannelCount + 1);
  }
  SpectrumRecord record{};
  record.upperEdge = Take<std::int32_t>(data, size);
  // The words repeat the remaining bytes; with none left they stay 0.
  for (std::size_t k = 0; k < kWordCount && size >= 4; ++k) {
    std::memcpy(&record.words[k], data + (4 * k) % (size - size % 4), 4);
  }
  if (options & 8) record.upperEdge = ComputeUpperEdge(record.words);

  GraphOptions graph;
  graph.grid = (options & 1) != 0;
  graph.ticks = (options & 2) != 0;
  graph.joined = (options & 4) != 0;
  graph.logarithmic = (options & 16) != 0;
  graph.cursorA = cursorA;
  graph.cursorB = cursorB;
  graph.subtractBackground = (options & 64) != 0;
  graph.range = range;
  // Any scale k a pair of positive durations gives, 2^-31 to 2^31.
  std::int32_t backgroundWords[kWordCount];
  backgroundWords[0] = record.words[kWordCount - 1];
  for (std::size_t n = 1; n < kWordCount; ++n) backgroundWords[n] = record.words[kWordCount - n];
  const Result<ScaledBackground> scaled = ScaleBackground(record.words, backgroundWords);
  const ScaledBackground* background = (options & 32) != 0 && scaled ? &*scaled : nullptr;
  // Every nuclide of the library, through a calibration of any offset, a
  // gain from 2^-20 to 2^11 keV a channel and any curvature it allows.
  ReferenceLines lines;
  if ((options & 128) != 0) {
    const auto gain = static_cast<std::uint32_t>(record.words[2]);
    const Calibration calibration{record.words[1] / 64.0,
                                  std::ldexp(1.0 + (gain & 0xFFFFu), -20 + static_cast<int>(gain >> 28)),
                                  record.words[3] * 1e-12};
    if (CheckCalibration(calibration)) {
      std::vector<const Nuclide*> nuclides;
      for (const Nuclide& nuclide : BuiltInNuclideLibrary().Nuclides()) nuclides.push_back(&nuclide);
      lines = PlaceReferenceLines(nuclides, calibration);
    }
  }
  const ReferenceLines* shownLines = lines.empty() ? nullptr : &lines;
  Canvas first(width, height);
  RenderGraph(first, record, graph, background, shownLines);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!OnlyGraphColours(first.Pixels(), pixels)) std::abort();
  if (pixels <= 64 * 64) {
    Canvas second(width, height);
    RenderGraph(second, record, graph, background, shownLines);
    if (std::memcmp(first.Pixels(), second.Pixels(), pixels * sizeof(Color)) != 0) std::abort();
  }
  return 0;
}
