#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/calibration.h"
#include "tavrin/canvas.h"
#include "tavrin/channel_range.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/result.h"

namespace tavrin {

namespace graph_colors {
constexpr Color kReferenceLine = Rgb(0, 150, 0);  // a library line and its nuclide's name
}  // namespace graph_colors

// The nuclides named in `names`: separated by commas or spaces, any case,
// in any spelling CanonicalNuclideName takes; a name written with a space
// inside ("Cs 137", "137 Cs") is read whole. In the order given, each once.
// Refused when any is not in the library, naming every such one as typed
// ("not in the nuclide library: Xx-1, foo"); an empty list is no refusal.
inline constexpr std::string_view kNotInLibrary = "not in the nuclide library: ";
Result<std::vector<const Nuclide*>> FindNuclides(const NuclideLibrary& library, std::string_view names);

// "Cs-137, Co-60": the names as FindNuclides reads them back.
std::string JoinNuclideNames(const std::vector<const Nuclide*>& nuclides);

// The channel c, 1 <= c <= 1024, whose energy E(c) is `energy_kev`, found by
// halving [1, 1024] until it cannot be halved further; none for an energy
// below E(1) or above E(1024), where the calibration says nothing.
std::optional<double> ChannelOfEnergy(const Calibration& calibration, double energy_kev);

// A nuclide's lines as the graph draws them: each line's channel and
// emission probability, the lines outside channels 1..1024 left out.
struct ReferenceLine {
  double channel;
  double intensity_percent;
};
struct ReferenceNuclide {
  std::string name;
  std::vector<ReferenceLine> lines;  // by rising energy
};
using ReferenceLines = std::vector<ReferenceNuclide>;

ReferenceLines PlaceReferenceLines(const std::vector<const Nuclide*>& nuclides, const Calibration& calibration);

// The vertical lines, in kReferenceLine: each line whose channel c lies in
// the range shown (first <= c <= last) at column PointX(c, W, range), from
// the bottom row up over trunc((p / pmax) * H) rows (at least one), p its
// emission probability and pmax the largest of all lines drawn, so that the
// strongest reaches the top of the field.
void DrawReferenceLines(Canvas& canvas, const ReferenceLines& lines, const ChannelRange& range = {});
// Each nuclide's name beside its strongest line drawn (the first of equals), in
// the graph's own 5 x 7 letters, each letter pixel a square of
// s = max(1, floor(H / 300)) pixels: 2s right of the line, or 2s left of it
// where the name would pass the right edge; its top at the line's top row,
// moved up to fit above the bottom and then down by 10s rows while it
// overlaps a name drawn before it.
void DrawReferenceNames(Canvas& canvas, const ReferenceLines& lines, const ChannelRange& range = {});

// How wide and high a text is in those letters at scale s (descenders
// included), in pixels.
std::int32_t GraphTextWidth(std::string_view text, std::int32_t scale);
std::int32_t GraphTextHeight(std::int32_t scale);
// Draws the text with its top left corner at (x, y).
void DrawGraphText(Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale,
                   Color color);

}  // namespace tavrin
