#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/file.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// How opening a spectrum file ended; each refusal has its message.
enum class OpenOutcome { Opened, CannotOpen, WrongLength, CannotWrite };

struct OpenResult {
  OpenOutcome outcome;
  // With a conversion asked for: the text file written, or the one that
  // could not be created.
  std::u16string textFile;
  // The opened file as the one look at it saw it (nothing for CannotOpen),
  // so that a file replaced since is never described by another's facts:
  // its length (0 for a FIFO or a device; the size a WrongLength names) and
  // when it was last written (none when the system cannot say).
  std::uint64_t length = 0;
  std::optional<std::int64_t> modified;
  // For CannotWrite: why the text file was not written, the check's reason
  // or the system's; empty when nobody said.
  std::string notWritten;
};

// Asked about the text file's name just before it is written: a reason
// keeps it from being written (CannotWrite, with that reason); none lets it.
using OutputCheck = std::function<std::optional<std::string>(const std::u16string& textFile)>;

struct OpenRequest {
  bool convert;  // write the text file beside the spectrum file
  bool listing;  // the caller wants the raw listing even without a conversion
  OutputCheck check = {};
};

// Sees the spectrum just loaded and its raw listing (empty when neither the
// conversion nor the caller asked for it), before any text file is written.
using LoadedFn = std::function<void(const SpectrumRecord& record, const std::u16string& listing)>;

// Opens a spectrum file for reading; nothing when it cannot be opened.
using SpectrumOpener = std::function<std::unique_ptr<ReadableFile>(const std::u16string& path)>;

// The Open command's steps, for the window and the converter alike: loads the
// file into `record`, tells `loaded`, then writes the text file when asked.
// A refused file leaves `record` as it was and calls nothing. OS errors after
// an open throw FileException. The file is opened with the file layer's File
// unless `open` (a test's) says otherwise.
OpenResult OpenSpectrumFile(const std::u16string& path, SpectrumRecord& record, const OpenRequest& request,
                            const LoadedFn& loaded, const SpectrumOpener& open = {});

// The bytes of the spectrum file at `path`, read whole with the loader's
// checks through the same open (`open`, a test's, or the file layer's
// File): the outcome Opened, CannotOpen or WrongLength, with the facts of
// that one look at the file. OS errors after the open throw FileException.
OpenResult ReadSpectrumFile(const std::u16string& path, SpectrumFileBytes& bytes, const SpectrumOpener& open = {});

// What the user is told of a refusal ("Unable to open file!" and so on);
// empty for Opened.
std::u16string_view OpenMessage(OpenOutcome outcome);
// The same with what the look at the file saw, as the converter tells it:
// a wrong length names the size found.
std::u16string OpenMessage(const OpenResult& result);

}  // namespace tavrin
