#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tavrin {

// Locale-free text helpers. The program's text is UTF-16; the operating
// system's file names are bytes, normally UTF-8.

// Appends value as printf's "%d" would: signed decimal, no padding, no grouping.
void AppendDecimal(std::u16string& out, std::int32_t value);
void AppendDecimal(std::string& out, std::int32_t value);
// The same for 64-bit values (the Area of a region).
void AppendDecimal(std::u16string& out, std::int64_t value);
void AppendDecimal(std::string& out, std::int64_t value);
// The same into raw storage of at least 11 units; returns the end. Inline,
// because a listing writes a thousand numbers in a row.
inline char16_t* WriteDecimal(char16_t* out, std::int32_t value);

// Appends the shortest decimal that reads back as the same double, as the
// tables and the calibration write their numbers ("0.1", "2e-05", "inf").
void AppendShortest(std::string& out, double value);

// Appends `value` with `decimals` (0..60) digits after the point, as
// printf's "%.*f" does, but without a sign on a value that rounds to zero
// ("0.00", never "-0.00"). Infinities and NaN are written "inf", "nan".
void AppendFixed(std::string& out, double value, int decimals);
void AppendFixed(std::u16string& out, double value, int decimals);

// Text without the spaces and tabs around it, as a typed value is read.
std::string_view Trimmed(std::string_view text);
std::u16string_view Trimmed(std::u16string_view text);

// File names as the OS sees them. Bytes that are not valid UTF-8 become lone
// low surrogates U+DC80..U+DCFF and go back to the same bytes, so every name
// the OS can hand us survives the trip through UTF-16.
std::u16string PathFromNative(std::string_view bytes);
// False when the text holds a surrogate that maps to no byte sequence.
bool PathToNative(std::u16string_view path, std::string& bytes);

// UTF-8 for display; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Typed text to quote in a message box's sentence, which no text can take
// over: at most kEchoLength characters (a longer text is cut, "…" after it,
// a surrogate pair never split), each control character or line break
// shown as U+FFFD, and, once it holds anything beyond ASCII, set between
// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so that no
// character in it (a U+202E RIGHT-TO-LEFT OVERRIDE) turns the sentence
// around it. Plain ASCII stays as typed.
inline constexpr std::size_t kEchoLength = 32;
std::u16string EchoedText(std::u16string_view text);

namespace text_detail {

// "00" to "99" in the output's own code units: one division by 100 gives two
// digits, copied together.
template <typename Unit>
struct DigitPairs {
  Unit units[200];
  constexpr DigitPairs() : units() {
    for (int i = 0; i < 100; ++i) {
      units[2 * i] = static_cast<Unit>('0' + i / 10);
      units[2 * i + 1] = static_cast<Unit>('0' + i % 10);
    }
  }
};
template <typename Unit>
inline constexpr DigitPairs<Unit> kDigitPairs{};

inline int DigitCount(std::uint32_t v) {
  // Counts in a spectrum are mostly short, so the short cases come first.
  if (v < 10000u) return v < 100u ? (v < 10u ? 1 : 2) : (v < 1000u ? 3 : 4);
  if (v < 100000000u) return v < 1000000u ? (v < 100000u ? 5 : 6) : (v < 10000000u ? 7 : 8);
  return v < 1000000000u ? 9 : 10;
}

template <typename Unit>
inline Unit* WriteDecimal(Unit* out, std::int32_t value) {
  // Work on the magnitude as unsigned so that -2147483648 needs no negation.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  Unit* const end = out + DigitCount(magnitude);
  Unit* p = end;
  const Unit* const pairs = kDigitPairs<Unit>.units;
  while (magnitude >= 100u) {
    const std::uint32_t pair = (magnitude % 100u) * 2u;
    magnitude /= 100u;
    p -= 2;
    std::memcpy(p, pairs + pair, 2 * sizeof(Unit));
  }
  if (magnitude >= 10u) {
    std::memcpy(p - 2, pairs + magnitude * 2u, 2 * sizeof(Unit));
  } else {
    p[-1] = static_cast<Unit>('0' + magnitude);
  }
  return end;
}

}  // namespace text_detail

inline char16_t* WriteDecimal(char16_t* out, std::int32_t value) { return text_detail::WriteDecimal(out, value); }

}  // namespace tavrin
