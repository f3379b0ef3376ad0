#include "tavrin/reference_lines.h"

#include <algorithm>
#include <cstdint>

#include "tavrin/coordinates.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

// The graph's letters: 5 columns, 7 rows above the baseline and 2 below it
// for descenders, rows top to bottom, '|' between rows, 'X' a pixel. Names
// of the library need letters, digits and '-'; anything else is a box.
struct Glyph {
  char c;
  const char* rows;
};

constexpr int kGlyphWidth = 5;
constexpr int kGlyphRows = 9;
constexpr int kAdvance = kGlyphWidth + 1;

constexpr Glyph kGlyphs[] = {
    {'-', ".....|.....|.....|.XXX.|.....|.....|....."},
    {'0', ".XXX.|X...X|X..XX|X.X.X|XX..X|X...X|.XXX."},
    {'1', "..X..|.XX..|..X..|..X..|..X..|..X..|.XXX."},
    {'2', ".XXX.|X...X|....X|...X.|..X..|.X...|XXXXX"},
    {'3', "XXXXX|...X.|..X..|...X.|....X|X...X|.XXX."},
    {'4', "...X.|..XX.|.X.X.|X..X.|XXXXX|...X.|...X."},
    {'5', "XXXXX|X....|XXXX.|....X|....X|X...X|.XXX."},
    {'6', "..XX.|.X...|X....|XXXX.|X...X|X...X|.XXX."},
    {'7', "XXXXX|....X|...X.|..X..|.X...|.X...|.X..."},
    {'8', ".XXX.|X...X|X...X|.XXX.|X...X|X...X|.XXX."},
    {'9', ".XXX.|X...X|X...X|.XXXX|....X|...X.|.XX.."},
    {'A', ".XXX.|X...X|X...X|XXXXX|X...X|X...X|X...X"},
    {'B', "XXXX.|X...X|X...X|XXXX.|X...X|X...X|XXXX."},
    {'C', ".XXX.|X...X|X....|X....|X....|X...X|.XXX."},
    {'D', "XXX..|X..X.|X...X|X...X|X...X|X..X.|XXX.."},
    {'E', "XXXXX|X....|X....|XXXX.|X....|X....|XXXXX"},
    {'F', "XXXXX|X....|X....|XXXX.|X....|X....|X...."},
    {'G', ".XXX.|X...X|X....|X.XXX|X...X|X...X|.XXXX"},
    {'H', "X...X|X...X|X...X|XXXXX|X...X|X...X|X...X"},
    {'I', ".XXX.|..X..|..X..|..X..|..X..|..X..|.XXX."},
    {'J', "..XXX|...X.|...X.|...X.|...X.|X..X.|.XX.."},
    {'K', "X...X|X..X.|X.X..|XX...|X.X..|X..X.|X...X"},
    {'L', "X....|X....|X....|X....|X....|X....|XXXXX"},
    {'M', "X...X|XX.XX|X.X.X|X.X.X|X...X|X...X|X...X"},
    {'N', "X...X|X...X|XX..X|X.X.X|X..XX|X...X|X...X"},
    {'O', ".XXX.|X...X|X...X|X...X|X...X|X...X|.XXX."},
    {'P', "XXXX.|X...X|X...X|XXXX.|X....|X....|X...."},
    {'Q', ".XXX.|X...X|X...X|X...X|X.X.X|X..X.|.XX.X"},
    {'R', "XXXX.|X...X|X...X|XXXX.|X.X..|X..X.|X...X"},
    {'S', ".XXXX|X....|X....|.XXX.|....X|....X|XXXX."},
    {'T', "XXXXX|..X..|..X..|..X..|..X..|..X..|..X.."},
    {'U', "X...X|X...X|X...X|X...X|X...X|X...X|.XXX."},
    {'V', "X...X|X...X|X...X|X...X|X...X|.X.X.|..X.."},
    {'W', "X...X|X...X|X...X|X.X.X|X.X.X|X.X.X|.X.X."},
    {'X', "X...X|X...X|.X.X.|..X..|.X.X.|X...X|X...X"},
    {'Y', "X...X|X...X|.X.X.|..X..|..X..|..X..|..X.."},
    {'Z', "XXXXX|....X|...X.|..X..|.X...|X....|XXXXX"},
    {'a', ".....|.....|.XXX.|....X|.XXXX|X...X|.XXXX"},
    {'b', "X....|X....|X.XX.|XX..X|X...X|X...X|XXXX."},
    {'c', ".....|.....|.XXX.|X....|X....|X...X|.XXX."},
    {'d', "....X|....X|.XX.X|X..XX|X...X|X...X|.XXXX"},
    {'e', ".....|.....|.XXX.|X...X|XXXXX|X....|.XXX."},
    {'f', "..XX.|.X..X|.X...|XXX..|.X...|.X...|.X..."},
    {'g', ".....|.....|.XXXX|X...X|X...X|X...X|.XXXX|....X|.XXX."},
    {'h', "X....|X....|X.XX.|XX..X|X...X|X...X|X...X"},
    {'i', "..X..|.....|.XX..|..X..|..X..|..X..|.XXX."},
    {'j', "...X.|.....|..XX.|...X.|...X.|...X.|...X.|X..X.|.XX.."},
    {'k', "X....|X....|X..X.|X.X..|XX...|X.X..|X..X."},
    {'l', ".XX..|..X..|..X..|..X..|..X..|..X..|.XXX."},
    {'m', ".....|.....|XX.X.|X.X.X|X.X.X|X...X|X...X"},
    {'n', ".....|.....|X.XX.|XX..X|X...X|X...X|X...X"},
    {'o', ".....|.....|.XXX.|X...X|X...X|X...X|.XXX."},
    {'p', ".....|.....|XXXX.|X...X|X...X|X...X|XXXX.|X....|X...."},
    {'q', ".....|.....|.XXXX|X...X|X...X|X...X|.XXXX|....X|....X"},
    {'r', ".....|.....|X.XX.|XX..X|X....|X....|X...."},
    {'s', ".....|.....|.XXX.|X....|.XXX.|....X|XXXX."},
    {'t', ".X...|.X...|XXX..|.X...|.X...|.X..X|..XX."},
    {'u', ".....|.....|X...X|X...X|X...X|X..XX|.XX.X"},
    {'v', ".....|.....|X...X|X...X|X...X|.X.X.|..X.."},
    {'w', ".....|.....|X...X|X...X|X.X.X|X.X.X|.X.X."},
    {'x', ".....|.....|X...X|.X.X.|..X..|.X.X.|X...X"},
    {'y', ".....|.....|X...X|X...X|X...X|X...X|.XXXX|....X|.XXX."},
    {'z', ".....|.....|XXXXX|...X.|..X..|.X...|XXXXX"},
};

constexpr const char* kUnknownGlyph = "XXXXX|X...X|X...X|X...X|X...X|X...X|XXXXX";

const char* GlyphRows(char c) {
  if (c == ' ') return "";
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.c == c) return glyph.rows;
  }
  return kUnknownGlyph;
}

// A square of side s, pixel by pixel: FillRect would change the canvas's
// background for dotted lines.
void PaintSquare(Canvas& canvas, std::int64_t x, std::int64_t y, std::int32_t s, Color color) {
  for (std::int64_t dy = 0; dy < s; ++dy) {
    for (std::int64_t dx = 0; dx < s; ++dx) {
      const std::int64_t px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < canvas.Width() && py < canvas.Height()) {
        canvas.SetPixel(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), color);
      }
    }
  }
}

std::int32_t TextScale(std::int32_t height) { return std::max<std::int32_t>(1, height / 300); }

// A line is drawn when its channel is one the picture shows.
bool Shown(const ReferenceLine& line, const ChannelRange& range) {
  return line.channel >= range.first && line.channel <= range.last;
}

// The largest emission probability of the lines drawn; 0 when none is.
double StrongestIntensity(const ReferenceLines& lines, const ChannelRange& range) {
  double strongest = 0;
  for (const ReferenceNuclide& nuclide : lines) {
    for (const ReferenceLine& line : nuclide.lines) {
      if (Shown(line, range)) strongest = std::max(strongest, line.intensity_percent);
    }
  }
  return strongest;
}

// The topmost row of a line: it covers the rows from there to the bottom.
std::int32_t LineTop(const ReferenceLine& line, double strongest, std::int32_t height) {
  const double rows = (line.intensity_percent / strongest) * static_cast<double>(height);
  // 0 < rows <= height: the quotient is at most 1.
  const auto length = std::max<std::int32_t>(1, static_cast<std::int32_t>(rows));
  return height - length;
}

std::vector<std::string_view> SplitNames(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto separator = [&](std::size_t at) {
      return text[at] == ',' || text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n';
    };
    while (i < text.size() && separator(i)) ++i;
    const std::size_t start = i;
    while (i < text.size() && !separator(i)) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

Result<std::vector<const Nuclide*>> FindNuclides(const NuclideLibrary& library, std::string_view names) {
  const std::vector<std::string_view> words = SplitNames(names);
  std::vector<const Nuclide*> found;
  std::vector<std::string> unknown;
  for (std::size_t i = 0; i < words.size(); ++i) {
    Result<const Nuclide*> nuclide = library.Find(words[i]);
    // "Cs 137": a word that is no name may be half of one written with a space.
    if (!nuclide && i + 1 < words.size() && words[i + 1].data() > words[i].data()) {
      const char* start = words[i].data();
      const std::string_view pair(start, static_cast<std::size_t>(words[i + 1].data() - start) + words[i + 1].size());
      if (pair.find(',') == std::string_view::npos) {
        if (Result<const Nuclide*> joined = library.Find(pair)) {
          nuclide = *joined;
          ++i;
        }
      }
    }
    if (!nuclide) {
      unknown.emplace_back(words[i]);
      continue;
    }
    if (std::find(found.begin(), found.end(), *nuclide) == found.end()) found.push_back(*nuclide);
  }
  if (!unknown.empty()) {
    std::string why(kNotInLibrary);
    for (std::size_t i = 0; i < unknown.size(); ++i) why += (i > 0 ? ", " : "") + unknown[i];
    return Failure{why};
  }
  return found;
}

std::string JoinNuclideNames(const std::vector<const Nuclide*>& nuclides) {
  std::string text;
  for (const Nuclide* nuclide : nuclides) text += (text.empty() ? "" : ", ") + nuclide->name;
  return text;
}

std::optional<double> ChannelOfEnergy(const Calibration& calibration, double energy_kev) {
  double low = 1, high = kChannelCount;
  if (!(energy_kev >= Energy(calibration, low) && energy_kev <= Energy(calibration, high))) return std::nullopt;
  // E rises over 1..1024: halve the interval that holds the energy until
  // its middle is one of its ends.
  for (;;) {
    const double middle = low + (high - low) * 0.5;
    if (middle <= low || middle >= high) break;
    (Energy(calibration, middle) < energy_kev ? low : high) = middle;
  }
  return energy_kev - Energy(calibration, low) <= Energy(calibration, high) - energy_kev ? low : high;
}

ReferenceLines PlaceReferenceLines(const std::vector<const Nuclide*>& nuclides, const Calibration& calibration) {
  ReferenceLines placed;
  for (const Nuclide* nuclide : nuclides) {
    ReferenceNuclide shown{nuclide->name, {}};
    for (const NuclideLine& line : nuclide->lines) {
      if (const std::optional<double> channel = ChannelOfEnergy(calibration, line.energy_kev)) {
        shown.lines.push_back({*channel, line.intensity_percent});
      }
    }
    placed.push_back(std::move(shown));
  }
  return placed;
}

void DrawReferenceLines(Canvas& canvas, const ReferenceLines& lines, const ChannelRange& range) {
  const double strongest = StrongestIntensity(lines, range);
  if (!(strongest > 0)) return;
  const std::int32_t w = canvas.Width(), h = canvas.Height();
  for (const ReferenceNuclide& nuclide : lines) {
    for (const ReferenceLine& line : nuclide.lines) {
      if (!Shown(line, range)) continue;
      const std::int32_t x = PointX(line.channel, w, range);
      for (std::int32_t y = LineTop(line, strongest, h); y < h; ++y) canvas.SetPixel(x, y, graph_colors::kReferenceLine);
    }
  }
}

void DrawReferenceNames(Canvas& canvas, const ReferenceLines& lines, const ChannelRange& range) {
  const double strongest = StrongestIntensity(lines, range);
  if (!(strongest > 0)) return;
  const std::int32_t w = canvas.Width(), h = canvas.Height();
  const std::int32_t s = TextScale(h);
  const std::int32_t textHeight = GraphTextHeight(s);
  struct Box {
    std::int64_t x, y, w, h;
  };
  std::vector<Box> drawn;
  const auto overlaps = [&](const Box& box) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const Box& o) {
      return box.x < o.x + o.w && o.x < box.x + box.w && box.y < o.y + o.h && o.y < box.y + box.h;
    });
  };
  for (const ReferenceNuclide& nuclide : lines) {
    const ReferenceLine* top = nullptr;
    for (const ReferenceLine& line : nuclide.lines) {
      if (Shown(line, range) && (top == nullptr || line.intensity_percent > top->intensity_percent)) top = &line;
    }
    if (top == nullptr) continue;
    const std::int64_t x = PointX(top->channel, w, range);
    const std::int64_t width = GraphTextWidth(nuclide.name, s);
    Box box{x + 2 * s, std::min<std::int64_t>(LineTop(*top, strongest, h), std::int64_t{h} - textHeight), width,
            textHeight};
    if (box.x + box.w > w) box.x = x - 2 * s - width;
    if (box.y < 0) box.y = 0;
    while (overlaps(box) && box.y < h) box.y += 10 * s;
    drawn.push_back(box);
    DrawGraphText(canvas, static_cast<std::int32_t>(std::max<std::int64_t>(box.x, INT32_MIN)),
                  static_cast<std::int32_t>(std::min<std::int64_t>(box.y, INT32_MAX)), nuclide.name, s,
                  graph_colors::kReferenceLine);
  }
}

std::int32_t GraphTextWidth(std::string_view text, std::int32_t scale) {
  if (text.empty()) return 0;
  return static_cast<std::int32_t>(text.size() * kAdvance - 1) * scale;
}

std::int32_t GraphTextHeight(std::int32_t scale) { return kGlyphRows * scale; }

void DrawGraphText(Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale,
                   Color color) {
  std::int64_t left = x;
  for (const char c : text) {
    std::int64_t row = 0, column = 0;
    for (const char* p = GlyphRows(c); *p != '\0'; ++p) {
      if (*p == '|') {
        ++row;
        column = 0;
        continue;
      }
      if (*p == 'X') PaintSquare(canvas, left + column * scale, std::int64_t{y} + row * scale, scale, color);
      ++column;
    }
    left += std::int64_t{kAdvance} * scale;
  }
}

}  // namespace tavrin
