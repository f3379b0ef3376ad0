#include "tavrin/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

#include "tavrin/file.h"

namespace tavrin {

namespace {

class PngCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "tavrin.png"; }
  std::string message(int code) const override {
    switch (static_cast<PngErrc>(code)) {
      case PngErrc::kEmptyPicture:
        return "The picture is empty";
      case PngErrc::kNotEnoughMemory:
        return "Not enough memory to encode the picture";
      case PngErrc::kCompressorFailed:
        return "The compressor failed";
    }
    return "unknown error";
  }
};

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr Color kRgbMask = 0x00FFFFFFu;
// The largest chunk PNG allows is 2^31 - 1 bytes; the picture data is split
// into chunks well below that.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  PutBigEndian(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// Colours to palette indices: open addressing over 24-bit keys, so a slot
// whose key has the top byte set is empty.
class ColourTable {
 public:
  void Clear() { m_keys.fill(kEmpty); }

  // The index of `colour`, or -1.
  int Find(Color colour) const {
    for (std::size_t slot = Hash(colour);; slot = (slot + 1) & (kSlots - 1)) {
      if (m_keys[slot] == colour) return m_index[slot];
      if (m_keys[slot] == kEmpty) return -1;
    }
  }
  // Adds a colour not in the table yet; at most 256 are ever added.
  void Add(Color colour, int index) {
    std::size_t slot = Hash(colour);
    while (m_keys[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
    m_keys[slot] = colour;
    m_index[slot] = static_cast<std::uint8_t>(index);
  }

 private:
  static constexpr std::size_t kSlots = 1024;  // at most a quarter full
  static constexpr Color kEmpty = 0xFFFFFFFFu;
  static std::size_t Hash(Color colour) { return (colour * 2654435761u) >> 22; }

  std::array<Color, kSlots> m_keys{};
  std::array<std::uint8_t, kSlots> m_index{};
};

// Most of a graph is long runs of one colour, so both passes look at the
// pixels eight at a time and only take a group apart when it is not wholly
// the colour before it.
constexpr std::size_t kGroup = 8;

bool SameAs(const Color* pixels, Color colour) {
  Color differs = 0;
  for (std::size_t k = 0; k < kGroup; ++k) differs |= pixels[k] ^ colour;
  return (differs & kRgbMask) == 0;
}

}  // namespace

struct PngEncoder::State {
  z_stream stream{};
  bool ready = false;
  ColourTable colours;

  ~State() {
    if (ready) deflateEnd(&stream);
  }
};

PngEncoder::PngEncoder() : m_state(std::make_unique<State>()) {}

PngEncoder::~PngEncoder() = default;

std::error_code PngEncoder::Encode(const Canvas& canvas) {
  return Encode(canvas.Pixels(), canvas.Width(), canvas.Height(), static_cast<std::size_t>(canvas.Width()));
}

std::error_code PngEncoder::Encode(const Color* pixels, std::int32_t width, std::int32_t height,
                                   std::size_t stride) {
  if (width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width)) return PngErrc::kEmptyPicture;
  try {
    int depth = 0;  // bits a pixel of an indexed picture; 0 for RGB
    if (IndexColours(pixels, width, height, stride)) {
      const std::size_t count = m_palette.size();
      depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
      PackIndexed(pixels, width, height, stride, depth);
    } else {
      PackRgb(pixels, width, height, stride);
    }
    if (const std::error_code error = Compress()) return error;

    m_bytes.clear();
    m_bytes.insert(m_bytes.end(), std::begin(kSignature), std::end(kSignature));
    std::uint8_t header[13];
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = static_cast<std::uint8_t>(depth == 0 ? 8 : depth);
    header[9] = depth == 0 ? 2 : 3;  // colour type: RGB, or indexed
    header[10] = 0;                  // deflate
    header[11] = 0;                  // the standard filters
    header[12] = 0;                  // not interlaced
    PutChunk("IHDR", header, sizeof header);
    if (depth != 0) {
      std::uint8_t palette[256 * 3];
      std::size_t size = 0;
      for (const Color colour : m_palette) {
        palette[size++] = static_cast<std::uint8_t>(colour >> 16);
        palette[size++] = static_cast<std::uint8_t>(colour >> 8);
        palette[size++] = static_cast<std::uint8_t>(colour);
      }
      PutChunk("PLTE", palette, size);
    }
    for (std::size_t at = 0; at < m_compressed.size(); at += kMaxChunk) {
      PutChunk("IDAT", m_compressed.data() + at, std::min(kMaxChunk, m_compressed.size() - at));
    }
    PutChunk("IEND", nullptr, 0);
  } catch (const std::bad_alloc&) {
    return PngErrc::kNotEnoughMemory;
  }
  return {};
}

bool PngEncoder::IndexColours(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride) {
  ColourTable& colours = m_state->colours;
  colours.Clear();
  m_palette.clear();
  Color last = pixels[0] & kRgbMask;
  colours.Add(last, 0);
  m_palette.push_back(last);
  // Neighbours mostly share a colour: only a change needs the table.
  const auto note = [&](Color pixel) {
    const Color colour = pixel & kRgbMask;
    if (colour == last) return true;
    last = colour;
    if (colours.Find(colour) >= 0) return true;
    if (m_palette.size() == 256) return false;
    colours.Add(colour, static_cast<int>(m_palette.size()));
    m_palette.push_back(colour);
    return true;
  };
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const Color* row = pixels + y * stride;
    std::size_t x = 0;
    for (; x + kGroup <= w; x += kGroup) {
      if (SameAs(row + x, last)) continue;
      for (std::size_t k = 0; k < kGroup; ++k) {
        if (!note(row[x + k])) return false;
      }
    }
    for (; x < w; ++x) {
      if (!note(row[x])) return false;
    }
  }
  return true;
}

void PngEncoder::PackIndexed(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
                             int depth) {
  const ColourTable& colours = m_state->colours;
  const auto w = static_cast<std::size_t>(width);
  const auto bits = static_cast<std::size_t>(depth);
  const std::size_t rowBytes = 1 + (w * bits + 7) / 8;
  const auto h = static_cast<std::size_t>(height);
  if (rowBytes > SIZE_MAX / h) throw std::bad_alloc();
  m_rows.resize(rowBytes * h);
  // A byte of pixels all of index i is i times this: 0xFF, 0x55, 0x11 or 0x01.
  const unsigned spread = 0xFFu / ((1u << bits) - 1);
  Color last = m_palette[0];
  unsigned index = 0;
  for (std::size_t y = 0; y < h; ++y) {
    const Color* row = pixels + y * stride;
    std::uint8_t* out = m_rows.data() + y * rowBytes;
    *out++ = 0;  // filter None: the indices themselves compress best
    unsigned byte = 0;
    std::size_t filled = 0;
    const auto put = [&](Color pixel) {
      const Color colour = pixel & kRgbMask;
      if (colour != last) {
        last = colour;
        index = static_cast<unsigned>(colours.Find(colour));
      }
      byte = (byte << bits) | index;
      filled += bits;
      if (filled == 8) {
        *out++ = static_cast<std::uint8_t>(byte);
        byte = 0;
        filled = 0;
      }
    };
    // Eight pixels fill whole bytes at every depth.
    std::size_t x = 0;
    for (; x + kGroup <= w; x += kGroup) {
      if (SameAs(row + x, last)) {
        std::memset(out, static_cast<int>(index * spread), bits);
        out += bits;
      } else {
        for (std::size_t k = 0; k < kGroup; ++k) put(row[x + k]);
      }
    }
    for (; x < w; ++x) put(row[x]);
    // The last byte of a row is filled up from the left.
    if (filled != 0) *out = static_cast<std::uint8_t>(byte << (8 - filled));
  }
}

void PngEncoder::PackRgb(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (w > (SIZE_MAX - 1) / 3 || 1 + 3 * w > SIZE_MAX / h) throw std::bad_alloc();
  const std::size_t rowBytes = 1 + 3 * w;
  m_rows.resize(rowBytes * h);
  for (std::size_t y = 0; y < h; ++y) {
    const Color* row = pixels + y * stride;
    std::uint8_t* out = m_rows.data() + y * rowBytes;
    *out++ = 0;
    for (std::size_t x = 0; x < w; ++x) {
      *out++ = static_cast<std::uint8_t>(row[x] >> 16);
      *out++ = static_cast<std::uint8_t>(row[x] >> 8);
      *out++ = static_cast<std::uint8_t>(row[x]);
    }
  }
}

std::error_code PngEncoder::Compress() {
  z_stream& stream = m_state->stream;
  int status;
  if (m_state->ready) {
    status = deflateReset(&stream);
  } else {
    // The best compression: a graph's rows mostly repeat the row above, and
    // level 9 finds those matches. A 1920x1080 graph comes out a third smaller
    // than at the default level, for about 20 ms more a picture.
    status = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
    m_state->ready = status == Z_OK;
  }
  if (status != Z_OK) return status == Z_MEM_ERROR ? PngErrc::kNotEnoughMemory : PngErrc::kCompressorFailed;
  // zlib counts in 32-bit units: both sides go in pieces it can count.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  m_compressed.resize(std::max<std::size_t>(m_rows.size() / 8, 4096));
  std::size_t in = 0;
  std::size_t out = 0;
  do {
    if (out == m_compressed.size()) m_compressed.resize(m_compressed.size() * 2);
    const std::size_t inPiece = std::min(kPiece, m_rows.size() - in);
    const std::size_t outPiece = std::min(kPiece, m_compressed.size() - out);
    stream.next_in = m_rows.data() + in;
    stream.avail_in = static_cast<uInt>(inPiece);
    stream.next_out = m_compressed.data() + out;
    stream.avail_out = static_cast<uInt>(outPiece);
    const bool last = in + inPiece == m_rows.size();
    status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    in += inPiece - stream.avail_in;
    out += outPiece - stream.avail_out;
    if (status == Z_MEM_ERROR || status == Z_STREAM_ERROR) return PngErrc::kCompressorFailed;
  } while (status != Z_STREAM_END);
  m_compressed.resize(out);
  return {};
}

void PngEncoder::PutChunk(const char type[4], const std::uint8_t* data, std::size_t size) {
  PutBigEndian(m_bytes, static_cast<std::uint32_t>(size));
  const std::size_t start = m_bytes.size();
  m_bytes.insert(m_bytes.end(), type, type + 4);
  if (size != 0) m_bytes.insert(m_bytes.end(), data, data + size);
  // The check sum covers the type and the data; zlib counts in 32-bit units.
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = start; at < m_bytes.size(); at += kMaxChunk) {
    crc = crc32(crc, m_bytes.data() + at, static_cast<uInt>(std::min(kMaxChunk, m_bytes.size() - at)));
  }
  PutBigEndian(m_bytes, static_cast<std::uint32_t>(crc));
}

void PngEncoder::Write(const Canvas& canvas, const std::u16string& path) {
  Write(canvas.Pixels(), canvas.Width(), canvas.Height(), static_cast<std::size_t>(canvas.Width()), path);
}

void PngEncoder::Write(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
                       const std::u16string& path) {
  if (const std::error_code error = Encode(pixels, width, height, stride)) throw FileException(path, error);
  // Through the file layer, as every file the program writes: a new file
  // moved over the name once whole, never written through a link.
  File file;
  std::error_code why;
  if (!file.CreateForWrite(path, why)) throw FileException(path, why, "Cannot open for writing");
  PutFile(file, path);
}

void PngEncoder::Write(const Canvas& canvas, const Folder& folder, const std::u16string& name) {
  const std::u16string path = folder.NameOf(name);
  if (const std::error_code error = Encode(canvas)) throw FileException(path, error);
  File file;
  std::error_code why;
  if (!file.CreateForWrite(folder, name, why)) throw FileException(path, why, "Cannot open for writing");
  PutFile(file, path);
}

void PngEncoder::PutFile(File& file, const std::u16string& path) {
  try {
    file.Write(m_bytes.data(), m_bytes.size());
    file.Flush();
    file.Close();
  } catch (const FileException& e) {
    throw FileException(path, e.code(), "Cannot write");
  }
}

void WritePng(const Canvas& canvas, const std::u16string& path) {
  PngEncoder encoder;
  encoder.Write(canvas, path);
}

std::error_code make_error_code(PngErrc error) {
  static const PngCategory category;
  return {static_cast<int>(error), category};
}

}  // namespace tavrin
