#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tavrin/canvas.h"

namespace tavrin {

class File;
class Folder;

// Why a picture could not be encoded.
enum class PngErrc { kEmptyPicture = 1, kNotEnoughMemory, kCompressorFailed };
std::error_code make_error_code(PngErrc error);

// Turns opaque pictures into PNG files, pixel for pixel. A graph has only a
// handful of colours, so a picture of up to 256 colours is stored as indexed
// colour at the smallest bit depth that holds them (1, 2, 4 or 8 bits a
// pixel); others as 8-bit RGB. One encoder keeps its buffers and its
// compressor from picture to picture, so a run of many pictures allocates
// once.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Encodes `width` x `height` pixels, each row `stride` pixels after the one
  // before (stride >= width), into Bytes(). The top byte of each pixel is not
  // looked at: the picture is opaque. On failure (an empty picture, or no
  // memory) returns the reason; nothing on success.
  std::error_code Encode(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride);
  std::error_code Encode(const Canvas& canvas);
  // The whole file of the last successful Encode.
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

  // Encodes, then writes the file through the file layer in one write,
  // replacing any file of that name. Any failure, the encoder's included,
  // throws FileException naming the file: "Cannot open for writing: <the
  // system's reason>", "Cannot write: ..." or the encoder's reason.
  void Write(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
             const std::u16string& path);
  void Write(const Canvas& canvas, const std::u16string& path);
  // The same for the file `name` in an open folder.
  void Write(const Canvas& canvas, const Folder& folder, const std::u16string& name);

 private:
  bool IndexColours(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride);
  void PackIndexed(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride, int depth);
  void PackRgb(const Color* pixels, std::int32_t width, std::int32_t height, std::size_t stride);
  std::error_code Compress();
  void PutChunk(const char type[4], const std::uint8_t* data, std::size_t size);
  // Writes Bytes() into a file just created, shown as `path`.
  void PutFile(File& file, const std::u16string& path);

  struct State;
  std::unique_ptr<State> m_state;  // zlib's compressor and the colour lookup
  std::vector<Color> m_palette;          // 0xRRGGBB, in order of first appearance
  std::vector<std::uint8_t> m_rows;      // the rows as PNG stores them, each after its filter byte
  std::vector<std::uint8_t> m_compressed;
  std::vector<std::uint8_t> m_bytes;
};

// Saves the canvas's pixels, unchanged, as a PNG file (see PngEncoder::Write).
void WritePng(const Canvas& canvas, const std::u16string& path);

}  // namespace tavrin

template <>
struct std::is_error_code_enum<tavrin::PngErrc> : std::true_type {};
