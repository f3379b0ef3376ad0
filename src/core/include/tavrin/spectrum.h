#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin {

class ReadableFile;

// Word 0 is the duration in seconds; word n is the count of channel n.
constexpr std::size_t kWordCount = 1025;
constexpr int kChannelCount = 1024;
// 6 header bytes nobody reads, then the 1025 little-endian words.
constexpr std::uint64_t kHeaderSize = 6;
constexpr std::uint64_t kSpectrumFileSize = kHeaderSize + kWordCount * 4;

struct SpectrumRecord {
  std::int32_t words[kWordCount];
  std::int32_t upperEdge;
  bool loaded;
};

// The last spectrum read; zero-initialised static storage, never cleared.
extern SpectrumRecord Spectrum;

enum class LoadOutcome { CannotOpen, WrongLength, Loaded };

// A spectrum file's bytes as they are on the disk, its header included.
using SpectrumFileBytes = std::array<unsigned char, kSpectrumFileSize>;

// Reads an open spectrum file whole into `into` and closes it: WrongLength
// when its length is not a spectrum file's (nothing read then), else
// Loaded. A file that ends before that length (it shrank under us) or an OS
// error throws FileException, with `into` partly overwritten.
LoadOutcome ReadSpectrumBytes(ReadableFile& file, SpectrumFileBytes& into);

// Word k of a spectrum file's bytes (0 the duration, n the count of channel
// n), decoded from little endian whatever the host's order.
std::int32_t SpectrumWord(const SpectrumFileBytes& bytes, std::size_t k);

// Reads a spectrum file into `into`, which changes only when the whole file
// was read and accepted: CannotOpen, WrongLength and an OS error after the
// open (or a file that ends early), thrown as FileException, leave it as it
// was.
LoadOutcome LoadSpectrumFile(const std::u16string& path, SpectrumRecord& into = Spectrum);
// The same steps on a file that is already open; closes it on success.
LoadOutcome LoadSpectrumFile(ReadableFile& file, SpectrumRecord& into);

// The largest of 0 and the 1025 words, times 1.1 in double precision,
// truncated; -2147483648 once that product leaves the 32-bit range.
std::int32_t ComputeUpperEdge(const std::int32_t (&words)[kWordCount]);
// The same rule for a largest value already found: largest * 1.1, truncated.
std::int32_t UpperEdgeOf(std::int32_t largest);

// 1024 lines of "%d\t%d\r\n": channel number and count.
std::u16string FormatRawListing(const std::int32_t (&words)[kWordCount]);

}  // namespace tavrin
