#include "tavrin/spectrum.h"

#include <cstring>

#include "tavrin/file.h"
#include "tavrin/text.h"
#include "tavrin/wrap.h"

namespace tavrin {

SpectrumRecord Spectrum;

namespace {

std::int32_t DecodeWord(const unsigned char* b) {
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                          (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return WrapToInt32(u);
}

}  // namespace

LoadOutcome LoadSpectrumFile(const std::u16string& path, SpectrumRecord& into) {
  File file;
  if (!file.OpenForRead(path)) return LoadOutcome::CannotOpen;
  return LoadSpectrumFile(file, into);
}

LoadOutcome LoadSpectrumFile(ReadableFile& file, SpectrumRecord& into) {
  if (file.GetLength() != kSpectrumFileSize) return LoadOutcome::WrongLength;
  file.Seek(kHeaderSize);

  // Words go into the record as soon as their four bytes have arrived, so an
  // error part-way leaves exactly the words read before it replaced.
  constexpr std::size_t kBytes = kWordCount * 4;
  unsigned char bytes[kBytes];
  std::size_t have = 0;
  std::size_t decoded = 0;
  while (have < kBytes) {
    const std::size_t got = file.Read(bytes + have, kBytes - have);
    if (got == 0) {
      // The length was checked, yet the data stopped: the file shrank under
      // us. Stale words must not pass for a complete read.
      throw FileException(file.Name(), 0, "unexpected end of file");
    }
    have += got;
    for (; decoded < have / 4; ++decoded) into.words[decoded] = DecodeWord(bytes + decoded * 4);
  }
  file.Close();
  into.loaded = true;
  into.upperEdge = ComputeUpperEdge(into.words);
  return LoadOutcome::Loaded;
}

std::int32_t ComputeUpperEdge(const std::int32_t (&words)[kWordCount]) {
  std::int32_t m = 0;
  for (const std::int32_t w : words) {
    if (w > m) m = w;
  }
  const double scaled = static_cast<double>(m) * 1.1;
  // Converting a product of 2^31 or more would be undefined; its defined
  // counterpart is the "integer indefinite" value.
  if (scaled >= 2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(scaled);
}

std::u16string FormatRawListing(const std::int32_t (&words)[kWordCount]) {
  // Written into room for the longest lines (4 + 1 + 11 + 2), then trimmed.
  std::u16string listing(static_cast<std::size_t>(kChannelCount) * 18, u'\0');
  char16_t* out = listing.data();
  for (int n = 1; n <= kChannelCount; ++n) {
    out = WriteDecimal(out, n);
    *out++ = u'\t';
    out = WriteDecimal(out, words[n]);
    *out++ = u'\r';
    *out++ = u'\n';
  }
  listing.resize(static_cast<std::size_t>(out - listing.data()));
  return listing;
}

}  // namespace tavrin
