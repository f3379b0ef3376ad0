#include "cli/png_writer.h"

#include <string>
#include <vector>

#include "tavrin/canvas.h"
#include "tavrin/file.h"

// stb's PNG encoder, compiled into this file only: static symbols, and no
// file functions of its own, since the file is written through the file layer.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

using namespace tavrin;

namespace {

void Append(void* context, void* data, int size) {
  if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

bool WritePng(const Canvas& canvas, const std::u16string& path, std::string& error) {
  // 0xFFRRGGBB pixels become the R, G, B bytes of an opaque 8-bit PNG.
  const auto width = static_cast<std::size_t>(canvas.Width());
  const auto height = static_cast<std::size_t>(canvas.Height());
  std::vector<unsigned char> rgb(width * height * 3);
  const Color* pixel = canvas.Pixels();
  for (std::size_t i = 0; i < width * height; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(pixel[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixel[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixel[i]);
  }

  std::string bytes;
  if (stbi_write_png_to_func(Append, &bytes, canvas.Width(), canvas.Height(), 3, rgb.data(), canvas.Width() * 3) == 0) {
    error = "Not enough memory to encode the picture";
    return false;
  }
  // Through the file layer, as every file the program writes: a new file
  // moved over the name once whole, never written through a link.
  File file;
  if (!file.CreateForWrite(path)) {
    error = "Cannot open for writing: " + OpenFailureReason();
    return false;
  }
  try {
    file.Write(bytes.data(), bytes.size());
    file.Flush();
    file.Close();
  } catch (const FileException& e) {
    error = "Cannot write: " + e.Cause();
    return false;
  }
  return true;
}
