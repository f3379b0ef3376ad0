// Any bytes as a spectrum file: the loader must accept exactly the 4106-byte
// files, decode every word, and the listing and conversion bytes must hold
// exactly those words. The first byte chooses whether the file reports its
// true length or claims 4106 bytes whatever it holds (a file that changed).
#include <cstdlib>
#include <cstring>

#include "memory_file.h"
#include "tavrin/conversion.h"
#include "tavrin/file.h"
#include "tavrin/spectrum.h"

using namespace tavrin;

namespace {

std::int32_t Decode(const std::uint8_t* b) {
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                          (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// Parses "%d" back from the listing at pos; advances pos.
long long ParseNumber(const std::u16string& text, std::size_t& pos) {
  bool negative = false;
  if (pos < text.size() && text[pos] == u'-') {
    negative = true;
    ++pos;
  }
  long long value = 0;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') value = value * 10 + (text[pos++] - u'0');
  Check(pos > start && pos - start <= 10);
  Check(!(pos - start > 1 && text[start] == u'0'));  // no leading zeros
  return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool claims4106 = data[0] & 1;
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  MemoryFile memory(file, fileSize, claims4106 ? kSpectrumFileSize : fileSize);

  SpectrumRecord record{};
  for (std::size_t k = 0; k < kWordCount; ++k) record.words[k] = 0x5A5A5A5A;
  record.upperEdge = 77;
  LoadOutcome outcome;
  try {
    outcome = LoadSpectrumFile(memory, record);
  } catch (const FileException&) {
    // Only a file that ended early may fail, and it leaves the record whole.
    Check(claims4106 && fileSize < kSpectrumFileSize);
    Check(!record.loaded && record.upperEdge == 77);
    for (std::size_t k = 0; k < kWordCount; ++k) Check(record.words[k] == 0x5A5A5A5A);
    return 0;
  }
  if (!claims4106 && fileSize != kSpectrumFileSize) {
    Check(outcome == LoadOutcome::WrongLength && !record.loaded && record.upperEdge == 77);
    return 0;
  }
  Check(outcome == LoadOutcome::Loaded && record.loaded && memory.closed);
  long long largest = 0;
  for (std::size_t k = 0; k < kWordCount; ++k) {
    Check(record.words[k] == Decode(file + 6 + 4 * k));
    largest = std::max<long long>(largest, record.words[k]);
  }
  Check(record.upperEdge == (largest > 1952257861 ? INT32_MIN : static_cast<std::int32_t>(largest + largest / 10)));

  const std::u16string listing = FormatRawListing(record.words);
  std::size_t pos = 0;
  for (int n = 1; n <= kChannelCount; ++n) {
    Check(ParseNumber(listing, pos) == n);
    Check(listing[pos++] == u'\t');
    Check(ParseNumber(listing, pos) == record.words[n]);
    Check(listing.compare(pos, 2, u"\r\n") == 0);
    pos += 2;
  }
  Check(pos == listing.size());
  const std::string bytes = EncodeUtf16Le(listing);
  Check(bytes.size() == 2 * listing.size());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    Check(static_cast<unsigned char>(bytes[2 * i]) == (listing[i] & 0xFFu) &&
          static_cast<unsigned char>(bytes[2 * i + 1]) == listing[i] >> 8);
  }
  // What the conversion file gets: the same bytes, copied or not.
  std::string scratch;
  Check(Utf16LeBytes(listing, scratch) == bytes);
  const std::u16string name = ConversionFileName(u"/lab/x.dat", record.words[0]);
  Check(name.compare(0, 11, u"/lab/x.dat.") == 0 && name.compare(name.size() - 5, 5, u"s.txt") == 0);
  return 0;
}
