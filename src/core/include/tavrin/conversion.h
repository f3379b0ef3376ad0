#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tavrin {

class Folder;
class WritableFile;

enum class WriteOutcome { Written, CannotCreate };

// The spectrum file's whole path, then ".<duration>s.txt".
std::u16string ConversionFileName(const std::u16string& path, std::int32_t duration);

// The text's UTF-16 code units as little-endian bytes, whatever the host.
std::string EncodeUtf16Le(const std::u16string& text);
// The same bytes without a copy where the host is little-endian: a view of
// the text's own storage. Elsewhere EncodeUtf16Le's result, kept in scratch.
std::string_view Utf16LeBytes(const std::u16string& text, std::string& scratch);

// Writes the listing as UTF-16LE without a byte-order mark beside the
// spectrum file: one File::Write of the whole text, one flush, one close. An
// existing file of that name is replaced whole, or left as it was when
// anything fails. OS errors after the create throw FileException; the
// system's reason for a file that cannot be created goes to `why`.
WriteOutcome WriteConversionFile(const std::u16string& path, std::int32_t duration, const std::u16string& listing,
                                 std::error_code& why);
WriteOutcome WriteConversionFile(const std::u16string& path, std::int32_t duration, const std::u16string& listing);
// The same for the spectrum file `name` in an open folder: the text file is
// made in that folder itself.
WriteOutcome WriteConversionFile(const Folder& folder, const std::u16string& name, std::int32_t duration,
                                 const std::u16string& listing, std::error_code& why);
// The write, flush and close of that sequence, on a file already created.
void WriteConversionFile(WritableFile& file, const std::u16string& listing);

}  // namespace tavrin
