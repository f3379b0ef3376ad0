#include "tavrin/background.h"

#include <string>

namespace tavrin {

namespace {

Failure DurationFailure(std::int32_t duration, const char* consequence, int part) {
  return Failure{"its duration is " + std::to_string(duration) + " s: " + consequence, part};
}

}  // namespace

Result<Ok> CheckBackgroundDuration(std::int32_t duration) {
  if (duration <= 0) return DurationFailure(duration, "a background spectrum needs a positive one", 1);
  return Ok{};
}

Result<ScaledBackground> ScaleBackground(const std::int32_t (&spectrum)[kWordCount],
                                         const std::int32_t (&background)[kWordCount]) {
  const Result<Ok> own = CheckBackgroundDuration(background[0]);
  if (!own) return own.Fault();
  if (spectrum[0] <= 0) return DurationFailure(spectrum[0], "the background cannot be scaled to it", 0);
  return ScaledBackground{&background, static_cast<double>(spectrum[0]) / static_cast<double>(background[0])};
}

void MeasuredCounts(const std::int32_t (&words)[kWordCount], ChannelCounts& into, std::int32_t first,
                    std::int32_t last) {
  for (std::int32_t i = first; i <= last; ++i) {
    into.counts[i] = words[i];
    into.variances[i] = words[i];
  }
}

void SubtractBackground(const std::int32_t (&words)[kWordCount], const ScaledBackground& background,
                        ChannelCounts& into, std::int32_t first, std::int32_t last) {
  const double kSquared = background.scale * background.scale;
  const std::int32_t(&b)[kWordCount] = *background.words;
  for (std::int32_t i = first; i <= last; ++i) {
    // The same difference the graph draws.
    into.counts[i] = words[i] - ScaledCount(background, i);
    into.variances[i] = words[i] + kSquared * b[i];
  }
}

std::int64_t BackgroundSum(const ScaledBackground& background, std::int32_t first, std::int32_t last) {
  std::int64_t sum = 0;
  for (std::int32_t i = first; i <= last; ++i) sum += (*background.words)[i];
  return sum;
}

}  // namespace tavrin
