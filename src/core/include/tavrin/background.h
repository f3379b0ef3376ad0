#pragma once

#include <cstdint>

#include "tavrin/result.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// Counts of channels with their variances, indexed by channel number as a
// spectrum's words are (element 0 is no channel). Only the channels a
// caller filled hold anything.
struct ChannelCounts {
  double counts[kWordCount];
  double variances[kWordCount];
};

// A background spectrum measured for another time than the spectrum it is
// taken from (the room's own lines, potassium and the uranium and thorium
// chains, sit under every sample): its words as a spectrum file has them,
// and k = t / t_b, the spectrum's duration over the background's, which
// scales it to the spectrum's time.
struct ScaledBackground {
  const std::int32_t (*words)[kWordCount];
  double scale;
};

// The background scaled to the spectrum's time. Refused when the background's
// duration is 0 or negative (the Failure's part is 1) or the spectrum's is
// (part 0): either way there is no time to scale by. The reason reads after
// the file's name: "its duration is 0 s: ...".
Result<ScaledBackground> ScaleBackground(const std::int32_t (&spectrum)[kWordCount],
                                         const std::int32_t (&background)[kWordCount]);
// The background's own check, made once when it is read, before any spectrum.
Result<Ok> CheckBackgroundDuration(std::int32_t duration);

// k b_i: channel i of the background scaled to the spectrum's time.
inline double ScaledCount(const ScaledBackground& background, std::int32_t channel) {
  return background.scale * (*background.words)[channel];
}

// Channels first..last of a measured spectrum: each count its own variance.
void MeasuredCounts(const std::int32_t (&words)[kWordCount], ChannelCounts& into, std::int32_t first = 1,
                    std::int32_t last = kChannelCount);

// Channels first..last of the difference spectrum d_i = c_i - k b_i, whose
// channel i has the variance c_i + k^2 b_i (the two measurements' counting
// noise adds up).
void SubtractBackground(const std::int32_t (&words)[kWordCount], const ScaledBackground& background,
                        ChannelCounts& into, std::int32_t first = 1, std::int32_t last = kChannelCount);

// The exact sum of the background's counts over channels first..last.
std::int64_t BackgroundSum(const ScaledBackground& background, std::int32_t first, std::int32_t last);

}  // namespace tavrin
