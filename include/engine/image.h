/// @file
/// Images for drawing: PNG and BMP files loaded into a plain record of pixels, which
/// drawImage (draw.h) copies into the frame.
///
/// Thread rule: any thread; loading touches no engine state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// width x height pixels, 0xAARRGGBB (alpha 0xFF opaque), rows one after another with no
/// padding. Plain data: copy it freely. An empty image has no pixels and draws nothing.
struct Image {
  int32_t width = 0;             ///< in pixels
  int32_t height = 0;            ///< in pixels
  std::vector<uint32_t> pixels;  ///< width x height, row after row

  /// No pixels.
  bool empty() const { return pixels.empty(); }
  /// The pixel at (x, y), which must be inside the image.
  uint32_t at(int32_t x, int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

/// How a load went.
enum class ImageError : int32_t {
  None = 0,         ///< loaded
  NotFound = 1,     ///< the file could not be opened or read
  Unsupported = 2,  ///< not a PNG or BMP file (or a kind of one the decoder does not read)
  Corrupt = 3,      ///< a PNG or BMP file whose data is damaged or cut short
  TooLarge = 4,     ///< wider or higher than kMaxImageSide, or more than memory allows
};

/// Largest image side: as the frame's own limit (gfx.h), and it keeps a damaged header from
/// asking for gigabytes.
inline constexpr int32_t kMaxImageSide = 16384;

/// Most pixels a load decodes by default (256 MiB of pixels): a small damaged or hostile
/// file can claim a huge image, and its pixels would be allocated before anything else is
/// read.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

/// What a load gives: the image, or why there is none.
struct ImageLoad {
  Image image;                          ///< empty unless error is None
  ImageError error = ImageError::None;  ///< how the load went
  std::string message;                  ///< empty on success, else one line saying what went wrong
  /// The load went well: error is None.
  bool ok() const { return error == ImageError::None; }
};

/// Loads a PNG or BMP file (told apart by their contents, not by the name). Palette, grey and
/// 16-bit files come as 8-bit RGBA; files without alpha come opaque. An image of more than
/// maxPixels pixels is TooLarge before any of it is decoded. Only a regular file is read: a
/// folder, a device or a pipe is NotFound without a byte read, so neither an endless device
/// nor a pipe's writer can hold the call. A file larger than any image of maxPixels pixels
/// can be (10 bytes a pixel, the most a PNG of 16-bit RGBA takes stored uncompressed, and
/// 1 MiB more for headers and metadata, up to 2 GiB) is TooLarge by the size it claims,
/// before it is read.
ImageLoad loadImageFile(const std::string& path, int64_t maxPixels = kMaxImagePixels);

/// The same from bytes in memory (a file embedded in the program, or fetched by a web page).
/// Reads nothing beyond size bytes.
ImageLoad loadImageMemory(const void* data, std::size_t size, int64_t maxPixels = kMaxImagePixels);
