#pragma once

#include <cstdint>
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
// The same into raw storage of at least 11 units; returns the end.
char16_t* WriteDecimal(char16_t* out, std::int32_t value);

// File names as the OS sees them. Bytes that are not valid UTF-8 become lone
// low surrogates U+DC80..U+DCFF and go back to the same bytes, so every name
// the OS can hand us survives the trip through UTF-16.
std::u16string PathFromNative(std::string_view bytes);
// False when the text holds a surrogate that maps to no byte sequence.
bool PathToNative(std::u16string_view path, std::string& bytes);

// UTF-8 for display; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace tavrin
