// <engine/image.h>: PNG and BMP through the decoder of Debian's libstb-dev, compiled here
// alone with only those two formats, reading from memory only (files are read here, so a
// missing file has its own error and every toolchain builds the same code).
#include <engine/image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS kMaxImageSide
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/runtime/file_bytes.h"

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

// Sorts the decoder's own reasons into the error values. What it does not know at all is
// foreign; everything else it refuses is damage (a file cut short reads as zeros to it, so
// a cut header shows as a bad depth or size).
ImageError errorFor(const std::string& reason) {
  if (reason == "unknown image type") return ImageError::Unsupported;
  if (reason == "too large" || reason == "outofmem") return ImageError::TooLarge;
  return ImageError::Corrupt;
}

const char* errorText(ImageError error) {
  switch (error) {
    case ImageError::Unsupported:
      return "not a PNG or BMP image";
    case ImageError::TooLarge:
      return "too large";
    default:
      return "damaged or cut short";
  }
}

uint32_t littleEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// BMP header fields: where the pixels start and the info header's size; then, in the
// usual header, width, height, bits per pixel and compression, and in the old 12-byte one
// 16-bit width and height and bits per pixel.
constexpr std::size_t kBmpPixelOffsetAt = 10;
constexpr std::size_t kBmpInfoSizeAt = 14;
constexpr std::size_t kBmpWidthAt = 18;
constexpr std::size_t kBmpHeightAt = 22;
constexpr std::size_t kBmpBitsAt = 28;
constexpr std::size_t kBmpCompressionAt = 30;
constexpr std::size_t kBmpHeaderBytes = 34;
constexpr uint32_t kBmpOldInfoSize = 12;
constexpr std::size_t kBmpOldHeightAt = 20;
constexpr std::size_t kBmpOldBitsAt = 24;
// Run-length compressions, which the decoder refuses, and the first of the kinds it refuses.
constexpr int32_t kBmpRle8 = 1;
constexpr int32_t kBmpRle4 = 2;
constexpr int32_t kBmpFirstForeign = 4;

ImageLoad overTheLimit(int64_t width, int64_t height) {
  return failed(ImageError::TooLarge, "too large (" + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels)");
}

// A BMP the decoder must not be given, as the failure to report, or nothing. The decoder
// reads pixels cut short as if the rest were zeros (so raw rows must all be there), takes a
// negative width for a huge one, and negates a negative (top-down) height unchecked, which
// int32's lowest value cannot survive: sides beyond kMaxImageSide are refused here first.
std::optional<ImageLoad> bmpRefusal(const unsigned char* bytes, std::size_t size) {
  const ImageLoad cutShort =
      failed(ImageError::Corrupt, "damaged or cut short (BMP pixels past the data's end)");
  if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  if (size < kBmpInfoSizeAt + 4) return cutShort;
  int64_t width = 0;
  int64_t height = 0;
  int64_t bits = 0;
  bool rawRows = true;
  if (littleEndian(bytes + kBmpInfoSizeAt, 4) == kBmpOldInfoSize) {
    if (size < kBmpOldBitsAt + 2) return cutShort;
    width = littleEndian(bytes + kBmpWidthAt, 2);
    height = littleEndian(bytes + kBmpOldHeightAt, 2);
    bits = littleEndian(bytes + kBmpOldBitsAt, 2);
  } else {
    if (size < kBmpHeaderBytes) return cutShort;
    width = static_cast<int32_t>(littleEndian(bytes + kBmpWidthAt, 4));
    height = static_cast<int32_t>(littleEndian(bytes + kBmpHeightAt, 4));
    bits = littleEndian(bytes + kBmpBitsAt, 2);
    // Signed, as the decoder reads it: a negative value means raw rows to it, like 0 and 3.
    const auto compression = static_cast<int32_t>(littleEndian(bytes + kBmpCompressionAt, 4));
    rawRows = compression != kBmpRle8 && compression != kBmpRle4 && compression < kBmpFirstForeign;
  }
  if (width <= 0) return failed(ImageError::Corrupt, "damaged (a BMP of width 0 or less)");
  const int64_t rows = height < 0 ? -height : height;  // int64: int32's lowest has a twin here
  if (width > kMaxImageSide || rows > kMaxImageSide) return overTheLimit(width, rows);
  // Height 0 and the compressions the decoder refuses are its own to report.
  if (height == 0 || !rawRows) return std::nullopt;
  // Rows are padded to whole 32-bit words.
  const int64_t rowBytes = (width * bits + 31) / 32 * 4;
  const int64_t offset = littleEndian(bytes + kBmpPixelOffsetAt, 4);
  if (offset + rowBytes * rows > static_cast<int64_t>(size)) return cutShort;
  return std::nullopt;
}

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A PNG chunk: a 4-byte length, a 4-byte type, the data and a 4-byte checksum.
constexpr std::size_t kPngChunkFraming = 12;
constexpr std::size_t kPngLengthBytes = 4;

// The decoder sizes its buffer for a PNG's compressed data from the chunk lengths the file
// claims, before it reads them: a few bytes claiming gigabytes would be allocated. So every
// chunk must fit in the data before the decoder sees it.
bool pngChunkPastTheEnd(const unsigned char* bytes, std::size_t size) {
  if (size < sizeof kPngSignature ||
      !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes)) {
    return false;
  }
  std::size_t at = sizeof kPngSignature;
  // Every chunk whose length and type are there must have its data and CRC there too: the
  // decoder grows its buffer to a data chunk's claimed length before it reads the data.
  while (at + kPngLengthBytes + 4 <= size) {
    const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                               (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    const std::size_t left = size - at;
    if (left < kPngChunkFraming || length > left - kPngChunkFraming) return true;
    if (std::memcmp(bytes + at + kPngLengthBytes, "IEND", 4) == 0) return false;
    at += kPngChunkFraming + length;
  }
  return false;  // cut before a chunk's type: the decoder says so itself, allocating nothing
}

// The most bytes a PNG or BMP file of maxPixels pixels takes. PNG's largest pixel is 8
// bytes (16-bit RGBA), and even stored without compression a row adds one filter byte and the
// framing a few bytes per 64 KiB; BMP's largest is 4 bytes with its row padding. Headers,
// palettes and metadata chunks get the overhead on top. Capped at what the decoder counts.
constexpr int64_t kMostFileBytesPerPixel = 10;
constexpr int64_t kFileOverheadBytes = int64_t{1} << 20;
int64_t fileByteLimit(int64_t maxPixels) {
  constexpr auto kMost = static_cast<int64_t>(kMostBytes);
  if (maxPixels <= 0) return kFileOverheadBytes;
  if (maxPixels > (kMost - kFileOverheadBytes) / kMostFileBytesPerPixel) return kMost;
  return maxPixels * kMostFileBytesPerPixel + kFileOverheadBytes;
}

}  // namespace

ImageLoad loadImageMemory(const void* data, std::size_t size, int64_t maxPixels) {
  if (data == nullptr || size == 0) {
    return failed(ImageError::Unsupported, "no image data");
  }
  if (size > kMostBytes) {
    return failed(ImageError::TooLarge, "image data larger than 2 GiB");
  }
  if (std::optional<ImageLoad> refused =
          bmpRefusal(static_cast<const unsigned char*>(data), size)) {
    return std::move(*refused);
  }
  if (pngChunkPastTheEnd(static_cast<const unsigned char*>(data), size)) {
    return failed(ImageError::Corrupt, "damaged or cut short (a PNG chunk past the data's end)");
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header alone first: the pixels of a claimed size are allocated before they are read.
  if (stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &width,
                            &height, &channels) != 0 &&
      int64_t{width} * std::abs(int64_t{height}) > maxPixels) {  // a top-down BMP is negative
    return overTheLimit(width, std::abs(int64_t{height}));
  }
  stbi_uc* decoded = stbi_load_from_memory(
      static_cast<const stbi_uc*>(data), static_cast<int>(size), &width, &height, &channels, kRgba);
  if (decoded == nullptr) {
    const std::string reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "?";
    const ImageError error = errorFor(reason);
    return failed(error, std::string(errorText(error)) + " (" + reason + ")");
  }
  // The decoder takes a BMP of height 0 for an image with no rows.
  if (width <= 0 || height <= 0) {
    stbi_image_free(decoded);
    return failed(ImageError::Corrupt, "damaged (an image with no pixels)");
  }
  // The header alone may have said less than the decoder found: the limit holds either way.
  if (int64_t{width} * int64_t{height} > maxPixels) {
    stbi_image_free(decoded);
    return overTheLimit(width, height);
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

ImageLoad loadImageFile(const std::string& path, int64_t maxPixels) {
  // A C path ends at its first NUL: the rest would name another file.
  if (path.find('\0') != std::string::npos) {
    return failed(ImageError::NotFound, "a path with a NUL byte names no file");
  }
  const int64_t limit = fileByteLimit(maxPixels);
  const eng::FileBytes file = eng::readRegularFile(path, limit);
  switch (file.outcome) {
    case eng::FileBytes::Read:
      break;
    case eng::FileBytes::NotOpened:
      return failed(ImageError::NotFound, path + ": cannot be opened");
    case eng::FileBytes::NotRegular:
      return failed(ImageError::NotFound,
                    path + ": not a regular file (a folder, a device or a pipe), not read");
    case eng::FileBytes::NotRead:
      return failed(ImageError::NotFound, path + ": cannot be read");
    case eng::FileBytes::OverTheLimit:
      return failed(ImageError::TooLarge, path + ": larger than an image of " +
                                              std::to_string(maxPixels) + " pixels can be (" +
                                              std::to_string(limit) + " bytes)");
  }
  ImageLoad load = loadImageMemory(file.bytes.data(), file.bytes.size(), maxPixels);
  if (!load.ok()) load.message = path + ": " + load.message;
  return load;
}
