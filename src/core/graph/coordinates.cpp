#include "tavrin/coordinates.h"

#include <cstdint>

namespace tavrin {

namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kPerChannel = 0.0009765625;  // 2^-10, so i * 2^-10 is exact

// trunc toward zero, saturating where the value leaves the 32-bit range.
std::int32_t Trunc(double v) {
  if (v >= kTwoTo31) return INT32_MAX;
  if (v <= -kTwoTo31 - 1.0) return INT32_MIN;
  if (v != v) return 0;
  return static_cast<std::int32_t>(v);
}

std::int32_t Saturate(std::int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v));
}

}  // namespace

std::int32_t PointX(std::int32_t channel, std::int32_t width) {
  return Trunc(static_cast<double>(width) * (static_cast<double>(channel) * kPerChannel) - 0.5);
}

std::int32_t PointX(double channel, std::int32_t width) {
  return Trunc(static_cast<double>(width) * (channel * kPerChannel) - 0.5);
}

std::int32_t PointY(std::int32_t count, std::int32_t upperEdge, std::int32_t height) {
  return PointY(static_cast<double>(count), upperEdge, height);
}

std::int32_t PointY(double value, std::int32_t upperEdge, std::int32_t height) {
  const double quotient = value / static_cast<double>(upperEdge);
  const double scaled = quotient * static_cast<double>(height);
  const double v = scaled - 0.5;
  // Past the 32-bit range the point is far off the field, on the side its sign says.
  if (v >= kTwoTo31) return INT32_MIN;
  if (v <= -kTwoTo31 - 1.0) return INT32_MAX;
  if (v != v) return INT32_MAX;  // no value: no place on the field
  return Saturate(std::int64_t{height} - static_cast<std::int32_t>(v));
}

std::int32_t CursorX(std::int32_t position, std::int32_t width) {
  return Trunc(static_cast<double>(width) * (static_cast<double>(position) * kPerChannel));
}

namespace {

constexpr std::int64_t kFarChannel = std::int64_t{1} << 20;

// k of a channel in the range, kept within 2^20 so 2 W k fits 64 bits.
std::int64_t PlaceInRange(std::int32_t channel, const ChannelRange& range) {
  const std::int64_t k = std::int64_t{channel} - range.first + 1;
  return k < -kFarChannel ? -kFarChannel : (k > kFarChannel ? kFarChannel : k);
}

}  // namespace

std::int32_t PointX(std::int32_t channel, std::int32_t width, const ChannelRange& range) {
  const std::int64_t n = range.Count();
  // Integer division truncates toward zero, as trunc does.
  return Saturate((2 * std::int64_t{width} * PlaceInRange(channel, range) - n) / (2 * n));
}

std::int32_t CursorX(std::int32_t position, std::int32_t width, const ChannelRange& range) {
  return Saturate(std::int64_t{width} * PlaceInRange(position, range) / range.Count());
}

std::int32_t PointX(double channel, std::int32_t width, const ChannelRange& range) {
  // channel - 0 for the full range, and c / 1024 is c * 2^-10 exactly.
  const double k = channel - static_cast<double>(range.first - 1);
  return Trunc(static_cast<double>(width) * (k / static_cast<double>(range.Count())) - 0.5);
}

std::int32_t QuarterRow(std::int32_t k, std::int32_t height) {
  return Trunc(static_cast<double>(k) * (static_cast<double>(height) * 0.25));
}

std::int32_t QuarterColumn(std::int32_t k, std::int32_t width) {
  return Trunc((static_cast<double>(width) * 0.25) * static_cast<double>(k));
}

}  // namespace tavrin
