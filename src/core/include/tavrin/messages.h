#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/version.h"

namespace tavrin {

// The texts the program shows its user, in one place for the window and the
// converter.
namespace messages {

// The application's name: the caption of the window and of every message box.
inline constexpr std::u16string_view kAppName = u"" TAVRIN_APP_NAME;

// The label of a spectrum's duration, in the window and the converter's --info.
inline constexpr std::u16string_view kDurationLabel = u"Duration(s):";

// A spectrum file that cannot be opened, or is not exactly a spectrum's size.
inline constexpr std::u16string_view kUnableToOpen = u"Unable to open file!";
inline constexpr std::u16string_view kWrongLength = u"The length of the file is not right!";
// The converter's refusal of a wrong length, naming the size it found:
// "The length of the file is not right! (<size> bytes; a spectrum file has 4106)".
// The window's message box keeps kWrongLength alone.
std::u16string WrongLength(std::uint64_t size);
// A text conversion file that cannot be created.
inline constexpr std::u16string_view kUnableToWrite = u"Unable to write file!";
// A command, or one file of a run, that could not get the memory it needs.
inline constexpr std::u16string_view kNotEnoughMemory = u"Not enough memory";

// The cause given for a picture that Save Graph As would put over the
// spectrum file it shows.
inline constexpr std::string_view kPictureOverSpectrum = "A picture cannot replace the spectrum file it is drawn from";

// The report of an operating-system error on a file: its name and the cause
// (UTF-8), as "An error occurred with the file\r\n<name>\r\n\r\n<cause>.".
std::u16string FileError(std::u16string_view fileName, std::string_view cause);

// A background spectrum read but not taken, and why (the core's reason,
// "its duration is 0 s: ..."): "The background spectrum cannot be
// used:\r\n<name>\r\n\r\n<Why>.".
std::u16string UnusableBackground(std::u16string_view fileName, std::string_view why);
// The same for a calibration file read but not taken: "The calibration file
// cannot be used:\r\n<name>\r\n\r\n<Why>.".
std::u16string UnusableCalibrationFile(std::u16string_view fileName, std::string_view why);

// "Upper edge = <value>".
std::u16string UpperEdge(std::int32_t value);

}  // namespace messages
}  // namespace tavrin
