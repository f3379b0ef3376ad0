#include "cli/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tavrin/canvas.h"
#include "tavrin/text.h"

// stb's PNG encoder, compiled into this file only: static symbols, and no
// file functions of its own, since the file is opened and reported on here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

using namespace tavrin;

namespace {

struct Output {
  std::FILE* file;
  int osError;  // errno of the first failed write, 0 while all went well
};

void WriteChunk(void* context, void* data, int size) {
  auto& output = *static_cast<Output*>(context);
  if (output.osError != 0 || size <= 0) return;
  const auto count = static_cast<std::size_t>(size);
  if (std::fwrite(data, 1, count, output.file) != count) output.osError = errno != 0 ? errno : EIO;
}

// The file under the name the system knows: UTF-16 on Windows, the name's
// own bytes elsewhere.
std::FILE* OpenForWriting(const std::u16string& path) {
#ifdef _WIN32
  const std::wstring name(path.begin(), path.end());
  return _wfopen(name.c_str(), L"wb");
#else
  std::string native;
  if (!PathToNative(path, native)) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(native.c_str(), "wb");
#endif
}

std::string Reason(const char* what, int osError) { return std::string(what) + ": " + std::strerror(osError); }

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

  errno = 0;
  Output output{OpenForWriting(path), 0};
  if (output.file == nullptr) {
    error = Reason("Cannot open for writing", errno != 0 ? errno : EIO);
    return false;
  }
  errno = 0;
  const bool encoded = stbi_write_png_to_func(WriteChunk, &output, canvas.Width(), canvas.Height(), 3, rgb.data(),
                                              canvas.Width() * 3) != 0;
  if (output.osError == 0 && std::fflush(output.file) != 0) output.osError = errno != 0 ? errno : EIO;
  const int closeError = std::fclose(output.file) != 0 ? (errno != 0 ? errno : EIO) : 0;
  if (!encoded) {
    error = "Not enough memory to encode the picture";
    return false;
  }
  if (output.osError == 0) output.osError = closeError;
  if (output.osError != 0) {
    error = Reason("Cannot write", output.osError);
    return false;
  }
  return true;
}
