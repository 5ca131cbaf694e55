// <engine/image.h>: PNG and BMP through the decoder of Debian's libstb-dev, compiled here
// alone with only those two formats, reading from memory only (files are read here, so a
// missing file has its own error and every toolchain builds the same code).
#include <engine/image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS kMaxImageSide
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Channels asked of the decoder: R, G, B, A bytes per pixel.
constexpr int kRgba = 4;
// The decoder counts sizes in int.
constexpr std::size_t kMostBytes = static_cast<std::size_t>(std::numeric_limits<int>::max());

ImageLoad failed(ImageError error, std::string message) {
  ImageLoad load;
  load.error = error;
  load.message = std::move(message);
  return load;
}

// Sorts the decoder's own reasons into the error values.
ImageError errorFor(const char* reason) {
  const std::string said = reason != nullptr ? reason : "";
  if (said.find("unknown image type") != std::string::npos ||
      said.find("not PNG") != std::string::npos || said.find("not BMP") != std::string::npos ||
      said.find("unsupported") != std::string::npos ||
      said.find("16-bit only") != std::string::npos) {
    return ImageError::Unsupported;
  }
  if (said.find("too large") != std::string::npos ||
      said.find("outofmem") != std::string::npos ||
      said.find("Out of memory") != std::string::npos) {
    return ImageError::TooLarge;
  }
  return ImageError::Corrupt;
}

const char* errorName(ImageError error) {
  switch (error) {
    case ImageError::Unsupported:
      return "not a PNG or BMP image the loader reads";
    case ImageError::TooLarge:
      return "too large";
    default:
      return "damaged or cut short";
  }
}

}  // namespace

ImageLoad loadImageMemory(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) {
    return failed(ImageError::Unsupported, "no image data");
  }
  if (size > kMostBytes) {
    return failed(ImageError::TooLarge, "image data larger than 2 GiB");
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* decoded = stbi_load_from_memory(static_cast<const stbi_uc*>(data),
                                           static_cast<int>(size), &width, &height, &channels,
                                           kRgba);
  if (decoded == nullptr) {
    const char* reason = stbi_failure_reason();
    const ImageError error = errorFor(reason);
    return failed(error, std::string(errorName(error)) + " (" + (reason ? reason : "?") + ")");
  }
  ImageLoad load;
  try {
    load.image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    stbi_image_free(decoded);
    return failed(ImageError::TooLarge, "out of memory for the image's pixels");
  }
  load.image.width = width;
  load.image.height = height;
  const stbi_uc* byte = decoded;
  for (uint32_t& pixel : load.image.pixels) {
    pixel = (uint32_t{byte[3]} << 24) | (uint32_t{byte[0]} << 16) | (uint32_t{byte[1]} << 8) |
            uint32_t{byte[2]};
    byte += kRgba;
  }
  stbi_image_free(decoded);
  return load;
}

ImageLoad loadImageFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return failed(ImageError::NotFound, path + ": cannot be opened");
  }
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    return failed(ImageError::TooLarge, path + ": too large to read");
  }
  if (file.bad()) {
    return failed(ImageError::NotFound, path + ": cannot be read");
  }
  ImageLoad load = loadImageMemory(bytes.data(), bytes.size());
  if (!load.ok()) load.message = path + ": " + load.message;
  return load;
}
