#include "tavrin/spectrum.h"

#include <algorithm>
#include <cstring>

#include "tavrin/file.h"
#include "tavrin/text.h"
#include "tavrin/wrap.h"

namespace tavrin {

SpectrumRecord Spectrum;

namespace {

// Every line's "<channel><TAB>", made once, each in a slot of 8 units so that
// a line starts with one copy of fixed size.
struct LineStarts {
  char16_t units[kChannelCount + 1][8];
  std::uint8_t length[kChannelCount + 1];
  constexpr LineStarts() : units(), length() {
    for (int n = 1; n <= kChannelCount; ++n) {
      int count = 0;
      for (int v = n; v != 0; v /= 10) ++count;
      int v = n;
      for (int i = count - 1; i >= 0; --i, v /= 10) units[n][i] = static_cast<char16_t>(u'0' + v % 10);
      units[n][count] = u'\t';
      length[n] = static_cast<std::uint8_t>(count + 1);
    }
  }
};
constexpr LineStarts kLineStarts{};

}  // namespace

LoadOutcome LoadSpectrumFile(const std::u16string& path, SpectrumRecord& into) {
  File file;
  if (!file.OpenForRead(path)) return LoadOutcome::CannotOpen;
  return LoadSpectrumFile(file, into);
}

LoadOutcome ReadSpectrumBytes(ReadableFile& file, SpectrumFileBytes& into) {
  if (file.GetLength() != kSpectrumFileSize) return LoadOutcome::WrongLength;
  file.Seek(0);
  std::size_t have = 0;
  while (have < into.size()) {
    const std::size_t got = file.Read(into.data() + have, into.size() - have);
    // The length was checked, yet the data stopped: the file shrank under
    // us. Stale bytes must not pass for a complete read.
    if (got == 0) throw FileException(file.Name(), FileErrc::kUnexpectedEnd);
    have += got;
  }
  file.Close();
  return LoadOutcome::Loaded;
}

std::int32_t SpectrumWord(const SpectrumFileBytes& bytes, std::size_t k) {
  const unsigned char* b = bytes.data() + kHeaderSize + 4 * k;
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                          (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return WrapToInt32(u);
}

LoadOutcome LoadSpectrumFile(ReadableFile& file, SpectrumRecord& into) {
  // The bytes are gathered here and reach the record only once the whole
  // file has been read and closed: a read that fails part-way (a file being
  // rewritten, a disk error) leaves the record showing one spectrum, whole.
  SpectrumFileBytes bytes;
  const LoadOutcome outcome = ReadSpectrumBytes(file, bytes);
  if (outcome != LoadOutcome::Loaded) return outcome;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The file's words are already this host's int32 layout.
  std::memcpy(into.words, bytes.data() + kHeaderSize, sizeof into.words);
#else
  for (std::size_t k = 0; k < kWordCount; ++k) into.words[k] = SpectrumWord(bytes, k);
#endif
  into.loaded = true;
  into.upperEdge = ComputeUpperEdge(into.words);
  return LoadOutcome::Loaded;
}

std::int32_t ComputeUpperEdge(const std::int32_t (&words)[kWordCount]) {
  // Word 0 on its own leaves 1024 words, a whole number of vector widths,
  // so the compiler can take the maximum several words at a time.
  std::int32_t m = std::max(words[0], 0);
  for (std::size_t k = 1; k < kWordCount; ++k) m = std::max(m, words[k]);
  return UpperEdgeOf(m);
}

std::int32_t UpperEdgeOf(std::int32_t largest) {
  const double scaled = static_cast<double>(largest) * 1.1;
  // Converting a product of 2^31 or more would be undefined; its defined
  // counterpart is the "integer indefinite" value.
  if (scaled >= 2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(scaled);
}

std::u16string FormatRawListing(const std::int32_t (&words)[kWordCount]) {
  // Formatted into room for the longest lines (4 + 1 + 11 + 2 units), then
  // copied: a string sized first would be cleared unit by unit, which cost as
  // much as the formatting. The 8-unit copy of a line's start never passes
  // the end of the room: at least a digit and CR LF follow it.
  char16_t room[static_cast<std::size_t>(kChannelCount) * 18];
  char16_t* out = room;
  for (int n = 1; n <= kChannelCount; ++n) {
    std::memcpy(out, kLineStarts.units[n], sizeof kLineStarts.units[n]);
    out += kLineStarts.length[n];
    out = WriteDecimal(out, words[n]);
    out[0] = u'\r';
    out[1] = u'\n';
    out += 2;
  }
  return std::u16string(room, out);
}

}  // namespace tavrin
