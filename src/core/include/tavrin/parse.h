#pragma once

#include <cstdint>
#include <string_view>

#include "tavrin/result.h"

namespace tavrin {

// Numbers as a user types them, into a box or on a command line, read
// without any locale. Each caller words its own refusal: the Failures here
// say only what the text is not.

// Why ParseNumber and ParseTypedNumber refuse a text: one of these, as the
// Failure's why.
inline constexpr std::string_view kNotANumber = "not a number";
inline constexpr std::string_view kOutOfRange = "out of range";
inline constexpr std::string_view kNotAFiniteNumber = "not a finite number";

// One number: the C locale's decimal syntax (no hexadecimal) with an
// optional sign ("+-1" is none), spaces and tabs around it allowed. "inf"
// and "nan" are numbers here; one written well but beyond the doubles
// ("1e999", or "1e-999" below their smallest) is kOutOfRange, anything else
// that is no number kNotANumber.
Result<double> ParseNumber(std::string_view text);

// A number typed into a box: ParseNumber's syntax, and finite. A character
// outside ASCII makes it kNotANumber; "inf" or "nan", kNotAFiniteNumber.
Result<double> ParseTypedNumber(std::u16string_view text);

// A whole number from 1 to `max`: decimal digits and nothing else (no sign,
// point or spaces); leading zeros are allowed, as a user who pads to a width
// expects ("0005" and "00005" are 5).
Result<std::int32_t> ParseWholeNumber(std::u16string_view text, std::int32_t max);

}  // namespace tavrin
